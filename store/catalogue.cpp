#include "store/catalogue.h"

#include "core/sqltext.h"
#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "store/sqlnames.h"
#include "store/statements.h"
#include "store/transaction.h"

namespace store
{
namespace
{
// The cena markers receive the purchase-price subselect. The from markers enclose the from clause,
// the join and every narrowing section, so ownPricesSql can cut out that whole span. :volne is
// bound by whoever runs the list.
const QStringList kGoodsList = {
    QStringLiteral("select AKTIVA, BALENI1, CENA, CENA_DPH, DRUH_ID, KOD_CEN, KOD_CSK, KOD_DPH, KOD_OBJTYP, "
                   "KOD_VYR, KOD_PRI, MA_RABAT,KOD_ZBO, NAZEV, SKLADEM, VOLNE, VOLNO, ZMENENO, "
                   "KOD_DPH_ACTUAL, CENA_DPH_OWN,"),
    QStringLiteral("/*cena_start*/"),
    QStringLiteral("/*cena_end*/ CENA_NAKUP, "),
    QStringLiteral("(select co.na_objednavku from  CIS_OBJTYP CO where z.kod_objtyp=co.KOD_OBJTYP) "
                   "NA_OBJEDNAVKU"),
    QStringLiteral("/*from_start*/"),
    QStringLiteral("from ZBOZI Z"),
    QStringLiteral("join cis_druh cd on z.druh_id=cd.id and z.aktiva=1 and z.volne>=:volne"),
    QStringLiteral("/*fav_start*/"),
    QStringLiteral("/*fav_end*/"),
    QStringLiteral("/*qsearch_start*/"),
    QStringLiteral("/*qsearch_end*/"),
    QStringLiteral("/*filtr_start*/"),
    QStringLiteral("/*filtr_end*/"),
    QStringLiteral("/*tree_start*/"),
    QStringLiteral("/*tree_end*/"),
    QStringLiteral("/*fast_filtr_start*/"),
    QStringLiteral("/*fast_filtr_end*/"),
    QStringLiteral("/*from_end*/")};
// This is also the fallback sort order when a requested column is rejected.
const QString kInitialSort = QStringLiteral(" order by nazev");

// The union adds a row of zeros (key, depth and id 0) with a fixed caption next to the real tree
// nodes; order by 1 sorts all rows by key.
const QStringList kCategoryTree = {
    QStringLiteral("SELECT pp.idkey,pp.depth,eks.id,ek.nazev"),
    QStringLiteral("from P_GET_E_STROM_DEPTH(null,null,null) pp"),
    QStringLiteral("join e_kat_strom eks on eks.id=pp.id_kat_strom"),
    QStringLiteral(" join e_kategorie ek on eks.id_kategorie=ek.id"),
    QStringLiteral("union"),
    QStringLiteral("select 0,0,cast(0 as integer), cast('Všechny kategorie' as varchar(50))"),
    QStringLiteral("from rdb$database"),
    QStringLiteral("order by 1")};

const QStringList kGoodsCard = {
    QStringLiteral("select Z.*, V.nazev Nazev_vyr, co.na_objednavku,cd.popis z_druh, cc.popis z_cenik, "
                   "C.cena cena_nakup"),
    QStringLiteral("from ZBOZI Z JOIN VYROBCE V ON V.kod_vyr=Z.kod_vyr and z.kod_zbo=:kod_zbo"),
    QStringLiteral("join v_cis_druh cd on z.druh_id=cd.id"),
    QStringLiteral("join cis_cenik cc on z.kod_cen=cc.kod_cen"),
    QStringLiteral("left join CENIK C on C.kod_zbo=z.kod_zbo and c.user_remote_id=:urid "),
    QStringLiteral("left join CIS_OBJTYP CO on z.kod_objtyp=co.KOD_OBJTYP")};
// Only the two own-price columns are written, and the row is found by its key as it was loaded
// (:OLD_KOD_ZBO).
const QStringList kGoodsCardSave = {QStringLiteral("update ZBOZI"),
                                    QStringLiteral("set"),
                                    QStringLiteral("  CENA_DPH_OWN = :CENA_DPH_OWN,"),
                                    QStringLiteral("  KOD_DPH_ACTUAL = :KOD_DPH_ACTUAL"),
                                    QStringLiteral("where"),
                                    QStringLiteral("  KOD_ZBO = :OLD_KOD_ZBO")};
const QStringList kSubstitutes = {
    QStringLiteral("select Z.nazev,zn.poznamka"),
    QStringLiteral("from  ZBOZI_NAHR zn join ZBOZI Z  ON zn.kod_zbo_nahr=Z.kod_zbo and zn.kod_zbo=:kod_zbo"),
    QStringLiteral("order by z.nazev")};
const QStringList kDiscountTexts = {QStringLiteral("select *"),
                                    QStringLiteral("from GET_RABAT_POPIS(:kod_zbo)")};
const QStringList kDiscountActions = {QStringLiteral("select distinct RR.*"),
                                      QStringLiteral("from R_RABAT RR join R_ZA RZ on RZ.id_rabat=RR.id"),
                                      QStringLiteral("where rz.kod_zbo=:kod_zbo"),
                                      QStringLiteral("order by RR.ID")};
const QStringList kActionGoods = {QStringLiteral("select RZ.*,Z.nazev"),
                                  QStringLiteral("from R_ZA RZ join ZBOZI Z  on RZ.kod_zbo=Z.kod_zbo"),
                                  QStringLiteral("where rz.id_rabat=:id"), QStringLiteral("order by RZ.ID")};
const QStringList kActionGifts = {QStringLiteral("select RC.*,Z.nazev"),
                                  QStringLiteral("from R_CO RC join ZBOZI Z  on RC.kod_zbo=Z.kod_zbo"),
                                  QStringLiteral("where rc.id_rabat=:id"), QStringLiteral("order by RC.ID")};
} // namespace

QStringList goodsListSql(int ruId)
{
    QStringList lines = kGoodsList;
    // The purchase-price subselect for this account fills the cena section between its markers.
    SqlSectionInsert(lines, goodsPurchasePriceSection(ruId), QStringLiteral("cena"));
    return lines;
}

QString goodsListInitialSortLine()
{
    return kInitialSort;
}

QString goodsListSortLine(const QString &column, bool descending)
{
    // A column that fails the name check never reaches the SQL. For example, ("KOD_PRI", true)
    // gives " ORDER BY KOD_PRI DESC", while an unchecked text gives " order by nazev".
    if (!isSqlName(column))
        return kInitialSort;
    return QStringLiteral(" ORDER BY ") + column + (descending ? QStringLiteral(" DESC") : QString());
}

QString goodsPurchasePriceSection(int ruId)
{
    // ruId is formatted as an integer, so it needs no quoting.
    return QStringLiteral("(select c.cena from  CENIK C where C.kod_zbo=z.kod_zbo and c.user_remote_id=%1)")
        .arg(ruId);
}

QString goodsFavouritesSection(int luId)
{
    return QStringLiteral("join zbozi_fav zf on z.kod_zbo=zf.kod_zbo and zf.user_local_id=%1").arg(luId);
}

// Spaces separate alternatives and '+' separates groups that must all match. For example, "a b+c"
// gives "AND (…'%a%'… OR …'%b%'…)\n AND (…'%c%'…)". Each word passes through SqlEscapeInSection
// before it is placed inside the quoted pattern.
QString goodsQuickSearchSection(const QString &text)
{
    QStringList groups;
    for (const QString &group : text.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        QStringList words;
        for (const QString &word : group.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            words << QStringLiteral("Upper(z.nazev) LIKE Upper('%") + SqlEscapeInSection(word) +
                         QStringLiteral("%' collate pxw_csy)");
        if (!words.isEmpty())
            groups << QLatin1Char('(') + words.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // A text made only of spaces and '+' gives no groups and therefore an empty section.
    if (groups.isEmpty())
        return {};
    return QStringLiteral("AND ") + groups.join(QStringLiteral("\n AND "));
}

QString goodsTreeSection(int nodeId)
{
    return QStringLiteral(
               "and exists (select ez.id_zbozi from e_zbozi_kategorie ez where ez.id_zbozi=z.kod_zbo "
               "and ez.id_kat_strom=%1)")
        .arg(nodeId);
}

QString goodsFastFilterText(const QString &field, const QString &text)
{
    // A rejected field gives an empty fragment, which adds no condition.
    if (!isSqlName(field))
        return {};
    // Dialect 1 reads a double-quoted text as a string literal.
    return QStringLiteral("and %1=%2").arg(field, SqlQuoteInSection(text, QLatin1Char('"')));
}

QString goodsFastFilterFlag(const QString &field, int value)
{
    if (!isSqlName(field))
        return {};
    return QStringLiteral("and %1=%2").arg(field).arg(value);
}

QString goodsFastFilterOrderType(int naObjednavku)
{
    return QStringLiteral("and z.kod_objtyp in (select cot.kod_objtyp from cis_objtyp cot where "
                          "cot.na_objednavku=%1)")
        .arg(naObjednavku);
}

QString goodsFastFilterNumber(const QString &field, double value)
{
    if (!isSqlName(field))
        return {};
    // The number's SQL text comes from FloatToSql, as in ownPricesSql.
    return QStringLiteral("and %1=%2").arg(field, FloatToSql(false, value));
}

QString goodsFastFilterNull(const QString &field)
{
    if (!isSqlName(field))
        return {};
    return QStringLiteral("and %1 is null").arg(field);
}

QString goodsFastFilterNoOrderType()
{
    return QStringLiteral(
        "and (select co.na_objednavku from  CIS_OBJTYP CO where z.kod_objtyp=co.KOD_OBJTYP) is null");
}

QString goodsFastFilterPurchasePrice(int ruId, const QVariant &value)
{
    const QString price = goodsPurchasePriceSection(ruId);
    // A null or invalid value tests the account's purchase price for null. For example, QVariant()
    // gives "and (select c.cena … user_remote_id=1) is null", while 12.5 compares the subselect
    // with FloatToSql's text for 12.5.
    if (value.isNull() || !value.isValid())
        return QStringLiteral("and %1 is null").arg(price);
    return QStringLiteral("and %1=%2").arg(price, FloatToSql(false, value.toDouble()));
}

QStringList categoryTreeSql()
{
    return kCategoryTree;
}

QList<CategoryNode> readCategoryTree(Transaction &tr)
{
    fb::TransactionGuard guard(tr.native());
    // The statement run is the same text that categoryTreeSql returns, joined into one string.
    fb::Statement q(tr.native(), kCategoryTree.join(QLatin1Char('\n')));
    q.execute();
    QList<CategoryNode> nodes;
    while (q.fetch())
        nodes.append({q.field(1).toInt(), q.field(2).toInt(), q.field(3).toString()});
    q.close();
    guard.commit();
    return nodes;
}

QString ownPricesSql(double procento, const QStringList &goodsList)
{
    QStringList lines;
    // For procento 12.5, a row with CENA 100 and KOD_DPH_ACTUAL 21 gets CENA_DPH_OWN = 100 × 1.125
    // × 1.21 = 136.125.
    lines << QStringLiteral("UPDATE ZBOZI zb set CENA_DPH_OWN=CENA*(1+(%1/100))*(1+(KOD_DPH_ACTUAL/100))")
                 .arg(FloatToSql(false, procento))
          << QStringLiteral("where zb.kod_zbo in ( select z.kod_zbo ")
          // The marker lines themselves: a filter value may hold the bare words.
          << ExtractSqlLines(goodsList, QStringLiteral("/*from_start*/"), QStringLiteral("/*from_end*/"))
          << QStringLiteral(")");
    return lines.join(QLatin1Char('\n'));
}

int applyOwnPrices(Transaction &tr, double procento, const QStringList &goodsList, int volne)
{
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), ownPricesSql(procento, goodsList));
    // :volne is bound only when the copied from part contains it.
    if (q.paramIndex("volne") >= 0)
        q.param("volne").setInt(volne);
    q.execute();
    // The count of changed rows is read before the commit.
    const int changed = int(q.rowsAffected());
    guard.commit();
    return changed;
}

double priceWithVat(double price, double vatRate)
{
    // For 100 at a rate of 21, the result is 121; priceWithoutVat turns 121 at 21 back into 100.
    return price * (1 + vatRate / 100);
}

double priceWithoutVat(double priceWithVat, double vatRate)
{
    return priceWithVat / (1 + vatRate / 100);
}

namespace
{
// Runs one call of the named procedure for a local user and a goods code, committed in its own
// guard.
void runFavourite(Transaction &tr, const char *procedure, int luId, int kodZbo)
{
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QString::fromLatin1(procedure));
    sp.param("USER_LOCAL_ID").setInt(luId);
    sp.param("KOD_ZBO").setInt(kodZbo);
    sp.execute();
    guard.commit();
}
} // namespace

void addFavourite(Transaction &tr, int luId, int kodZbo)
{
    runFavourite(tr, "ZBOZI_FAV_I", luId, kodZbo);
}

void removeFavourite(Transaction &tr, int luId, int kodZbo)
{
    runFavourite(tr, "ZBOZI_FAV_D", luId, kodZbo);
}

QString favouritesExportSql(int luId)
{
    return QStringLiteral("select kod_zbo from zbozi_fav where user_local_id=%1").arg(luId);
}

// Reads the codes as 64-bit values, the same width that importFavourites binds.
QList<qint64> favouriteCodes(Transaction &tr, int luId)
{
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), favouritesExportSql(luId));
    q.execute();
    QList<qint64> codes;
    while (q.fetch())
        codes.append(q.field(0).toInt64());
    q.close();
    guard.commit();
    return codes;
}

// Reuses one stored-procedure object, binding both parameters before every call, and commits once
// after the whole list. An empty list only commits, and a failing call leaves before the commit.
void importFavourites(Transaction &tr, int luId, const QList<qint64> &codes)
{
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QStringLiteral("ZBOZI_FAV_I"));
    for (qint64 code : codes) {
        sp.param("USER_LOCAL_ID").setInt(luId);
        sp.param("KOD_ZBO").setInt64(code);
        sp.execute();
    }
    guard.commit();
}

// No insert, delete or generator is given, so the card can only update an existing row; keyField
// matches the :OLD_KOD_ZBO parameter of the update.
DatasetSql goodsCardDataset()
{
    DatasetSql d;
    d.select = kGoodsCard;
    d.keyField = QStringLiteral("KOD_ZBO");
    d.updateSql = kGoodsCardSave.join(QLatin1Char('\n'));
    return d;
}

QStringList goodsSubstitutesSql()
{
    return kSubstitutes;
}

QStringList goodsDiscountTextsSql()
{
    return kDiscountTexts;
}

QStringList goodsDiscountActionsSql()
{
    return kDiscountActions;
}

QStringList discountActionGoodsSql()
{
    return kActionGoods;
}

QStringList discountActionGiftsSql()
{
    return kActionGifts;
}

QList<NamedSql> catalogueStatements()
{
    // The goods list as it opens, and with every section filled as the
    // narrowing commands fill them.
    QStringList narrowed = goodsListSql(1);
    // The fill lambda clears a section before inserting into it, so that section holds only the
    // new text. The later plain inserts into fast_filtr then add several conditions one after
    // another.
    const auto fill = [&narrowed](const QString &section, const QString &text) {
        SqlSectionClear(narrowed, section);
        SqlSectionInsert(narrowed, text, section);
    };
    fill(QStringLiteral("fav"), goodsFavouritesSection(1));
    // The sample text yields two groups, and its apostrophe goes through the word escaping.
    fill(QStringLiteral("qsearch"), goodsQuickSearchSection(QStringLiteral("žluťoučký O'Brien++ kg ")));
    fill(QStringLiteral("filtr"), QStringLiteral("AND (z.cena >= 10.5) AND (z.skladem=1)"));
    fill(QStringLiteral("tree"), goodsTreeSection(5));
    fill(QStringLiteral("fast_filtr"),
         goodsFastFilterText(QStringLiteral("NAZEV"), QStringLiteral("Pes \"Rex\"")));
    SqlSectionInsert(narrowed, goodsFastFilterFlag(QStringLiteral("MA_RABAT"), 1),
                     QStringLiteral("fast_filtr"));
    SqlSectionInsert(narrowed, goodsFastFilterOrderType(1), QStringLiteral("fast_filtr"));
    SqlSectionInsert(narrowed, goodsFastFilterNumber(QStringLiteral("CENA"), 1234.5),
                     QStringLiteral("fast_filtr"));
    SqlSectionInsert(narrowed, goodsFastFilterPurchasePrice(1, 12.5), QStringLiteral("fast_filtr"));
    SqlSectionInsert(narrowed, goodsFastFilterPurchasePrice(1, QVariant()), QStringLiteral("fast_filtr"));
    SqlSectionInsert(narrowed, goodsFastFilterNull(QStringLiteral("z.KOD_PRI")),
                     QStringLiteral("fast_filtr"));
    SqlSectionInsert(narrowed, goodsFastFilterNoOrderType(), QStringLiteral("fast_filtr"));

    const DatasetSql card = goodsCardDataset();
    // "goods list" is built again from goodsListSql(1), so it stays unnarrowed; narrowed and the
    // own-prices update share the filled sections.
    return {
        {"goods list", goodsListSql(1) + QStringList{kInitialSort}},
        {"goods list narrowed", narrowed + QStringList{goodsListSortLine(QStringLiteral("KOD_PRI"), true)}},
        {"category tree", kCategoryTree},
        {"own prices", {ownPricesSql(12.5, narrowed)}},
        {"favourites export", {favouritesExportSql(1)}},
        {"goods card", card.select},
        {"goods card save", {card.updateSql}},
        {"substitutes", kSubstitutes},
        {"discounts in words", kDiscountTexts},
        {"discount actions", kDiscountActions},
        {"action goods", kActionGoods},
        {"action gifts", kActionGifts}};
}

} // namespace store
