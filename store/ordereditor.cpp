/*
 * Builds the SQL for the order editor and the order windows, mostly as line lists that keep the
 * filtr start and end markers as separate entries. The editor's item query and its one-row refresh
 * share editorItemColumns, and the overview and view queries reuse the reply sums.
 * orderEditorStatements gathers every statement under a descriptive name.
 */
#include "store/ordereditor.h"

#include "store/statements.h"

namespace store
{
namespace
{
// The confirmed, backorder and bonus quantities of an item and the days to
// the earliest expiry of its delivered batches (999999: none).
const QStringList kReplySums = {
    QStringLiteral(" invl (cast((select SUM(ozr.pocet) from obj_zbo_reply ozr where ozr.obj_zbo_id=oz.id) as "
                   "integer),0) pocet_obj ,"),
    QStringLiteral(
        "  invl (cast((select SUM(ozr1.pocet) from obj_zbo_reply ozr1 where ozr1.obj_zbo_id=oz.id and "
        "ozr1.dluh=1) as integer),0) pocet_dluh ,"),
    QStringLiteral(
        "  invl (cast((select SUM(ozr2.pocet) from obj_zbo_reply ozr2 where ozr2.obj_zbo_id=oz.id and "
        "ozr2.rabat=1) as integer),0) pocet_rabat,"),
    QStringLiteral(
        "  invl (cast((select MIN(ozr3.expirace) from obj_zbo_reply ozr3 where ozr3.obj_zbo_id=oz.id "
        "and ozr3.dluh=0) - 'now' as integer),999999) min_expr")};

// The editor's item columns; the items query and its row refresh share them.
QStringList editorItemColumns()
{
    // The all_obj column is 0 while the ordered POCET exceeds the sum of the replies, and 1
    // otherwise. Example: POCET 10 with replies summing to 6 gives 0, and replies summing to 10
    // give 1. The item query's "order by 1" therefore puts uncovered items first. kReplySums comes
    // last, and its final line has no trailing comma, so a FROM line can follow.
    return QStringList{
               QStringLiteral("select "), QStringLiteral("  case when"),
               QStringLiteral("   (OZ.POCET - invl (cast((select SUM(ozr.pocet) from obj_zbo_reply ozr where "
                              "ozr.obj_zbo_id=oz.id) as integer),0)) > 0"),
               QStringLiteral("    then 0 else 1 end all_obj ,"),
               QStringLiteral(
                   "Z.kod_zbo,Z.nazev, OZ.EVIDOVAT,OZ.POCET, OZ.OBJ_ID, OZ.ID,OZ.ID,OZ.CENA,OZ.CENA_KS,")} +
           kReplySums;
}

// Replies are grouped by batch, expiry, cancel, backorder and bonus flags, summing POCET and
// keeping the fewest days to expiry; a null expiry counts as 999999.
const QStringList kBatches = {
    QStringLiteral("select SARZE, EXPIRACE, OBJ_ZBO_ID, ZRUSIT, DLUH, RABAT,SUM(POCET) "
                   "POCET,min(invl(CAST(EXPIRACE - 'now'  as INTEGER),999999)) MIN_EXPR"),
    QStringLiteral("from OBJ_ZBO_REPLY"),
    QStringLiteral("where obj_zbo_id=:id"),
    QStringLiteral("group by SARZE, EXPIRACE, OBJ_ZBO_ID, ZRUSIT, DLUH, RABAT"),
    QStringLiteral("/*filtr_start*/"),
    QStringLiteral("/*filtr_end*/")};
const QStringList kSums = {QStringLiteral("select * from objednavka_sumar(:id,:ru_id)")};
const QStringList kCounters = {QStringLiteral("select * from objednavka_souhrn(:id,:expr_dny)")};
// Only substitutes with SKLADEM=1 are offered.
const QStringList kSubstitutes = {
    QStringLiteral("select zn.kod_zbo_nahr,z.nazev"),
    QStringLiteral("from zbozi_nahr zn join zbozi z on z.kod_zbo=zn.kod_zbo_nahr"),
    QStringLiteral("join obj_zbo oz on zn.kod_zbo=oz.kod_zbo"),
    QStringLiteral("where oz.id=:id_obj_zbo and z.SKLADEM=1"), QStringLiteral("order by z.nazev")};
// Each order carries the sum of its items' cena_ks as cena; the orders are sorted by descending
// id.
const QStringList kOverview = {
    QStringLiteral("select o.*,"),
    QStringLiteral(" (select sum(oz.cena_ks) from obj_zbo oz where oz.obj_id=o.id) cena"),
    QStringLiteral(" from OBJEDNAVKA o"), QStringLiteral("WHERE USER_REMOTE_ID=:urid"),
    QStringLiteral("order by id desc")};
} // namespace

// The update identifies the row by :OLD_ID, and the refresh reads it again by :ID.
DatasetSql orderHeaderDataset()
{
    DatasetSql d;
    d.select = QStringList{QStringLiteral("select * from OBJEDNAVKA"), QStringLiteral("where id=:id")};
    d.keyField = QStringLiteral("ID");
    d.updateSql =
        QStringLiteral("update OBJEDNAVKA set POZN = :POZN, NEEVIDOVAT = :NEEVIDOVAT where ID = :OLD_ID");
    d.refreshSql =
        QStringLiteral("select ID, EL_N, EL_N_DLUH, USER_REMOTE_ID, POZN, DOKONCENO, DTM, NEEVIDOVAT "
                       "from OBJEDNAVKA where ID = :ID");
    return d;
}

DatasetSql orderItemsDataset()
{
    DatasetSql d;
    // Kept as separate lines so the filtr markers stay intact; the join limits the rows to
    // :obj_id.
    d.select =
        editorItemColumns() +
        QStringList{QStringLiteral("from OBJ_ZBO OZ JOIN ZBOZI Z on z.kod_zbo=oz.kod_zbo and obj_id=:obj_id"),
                    QStringLiteral("/*filtr_start*/"), QStringLiteral("/*filtr_end*/"),
                    QStringLiteral("order by 1,oz.id desc")};
    d.keyField = QStringLiteral("ID");
    d.updateSql =
        QStringLiteral("update OBJ_ZBO set EVIDOVAT = :EVIDOVAT, POCET = :POCET where ID = :OLD_ID");
    d.deleteSql = QStringLiteral("delete from OBJ_ZBO where ID = :OLD_ID");
    // Joined with newlines into one string. It selects by OZ.ID alone, so one item is read again
    // whatever its order.
    d.refreshSql =
        (editorItemColumns() + QStringList{QStringLiteral("from OBJ_ZBO OZ JOIN ZBOZI Z on "
                                                          "z.kod_zbo=oz.kod_zbo"),
                                           QStringLiteral("where"), QStringLiteral("  OZ.ID = :ID")})
            .join(QLatin1Char('\n'));
    return d;
}

QStringList orderBatchesSql()
{
    return kBatches;
}

QStringList orderSumsSql()
{
    return kSums;
}

QStringList orderCountersSql()
{
    return kCounters;
}

QStringList orderSubstitutesSql()
{
    return kSubstitutes;
}

// The visibility is written into the text as a number, and only goods with aktiva=1 and volne at
// least that level pass. Example: at level 1, goods with volne 0 are rejected.
QString importGoodsCheckSql(int visibility)
{
    return QStringLiteral(
               "Select z.kod_zbo from zbozi z where z.aktiva=1 and z.volne>=%1 and z.kod_zbo=:kod_zbo")
        .arg(visibility);
}

QStringList orderOverviewSql()
{
    return kOverview;
}

// Uses the editor's item columns without all_obj and with OZ.ID once, filtered by :id_obj in a
// WHERE clause.
QStringList orderOverviewItemsSql()
{
    return QStringList{QStringLiteral("select Z.kod_zbo,Z.nazev, OZ.EVIDOVAT,OZ.POCET, OZ.OBJ_ID, "
                                      "OZ.ID,OZ.CENA,OZ.CENA_KS,")} +
           kReplySums +
           QStringList{QStringLiteral("from OBJ_ZBO OZ JOIN ZBOZI Z on z.kod_zbo=oz.kod_zbo"),
                       QStringLiteral("where obj_id=:id_obj"), QStringLiteral("order by z.nazev")};
}

// Lists OZ.ID twice, like the editor's columns, and adds a filtr section.
QStringList orderViewSql()
{
    return QStringList{QStringLiteral("select Z.kod_zbo,Z.nazev, OZ.EVIDOVAT,OZ.POCET, OZ.OBJ_ID, "
                                      "OZ.ID,OZ.ID,OZ.CENA,OZ.CENA_KS,")} +
           kReplySums +
           QStringList{
               QStringLiteral("from OBJ_ZBO OZ JOIN ZBOZI Z on z.kod_zbo=oz.kod_zbo and obj_id=:obj_id"),
               QStringLiteral("/*filtr_start*/"), QStringLiteral("/*filtr_end*/"),
               QStringLiteral("order by Z.nazev")};
}

// The goods check is listed at visibility 1 as a sample.
QList<NamedSql> orderEditorStatements()
{
    const DatasetSql header = orderHeaderDataset();
    const DatasetSql items = orderItemsDataset();
    return {{"order header", header.select},
            {"order header save", {header.updateSql}},
            {"order header refresh", {header.refreshSql}},
            {"order items", items.select},
            {"order item save", {items.updateSql}},
            {"order item delete", {items.deleteSql}},
            {"order item refresh", {items.refreshSql}},
            {"batches", kBatches},
            {"order sums", kSums},
            {"order counters", kCounters},
            {"substitute choice", kSubstitutes},
            {"import goods check", {importGoodsCheckSql(1)}},
            {"orders", kOverview},
            {"orders items", orderOverviewItemsSql()},
            {"order view", orderViewSql()}};
}

} // namespace store
