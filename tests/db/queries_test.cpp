// The statements the windows and the update handlers run, taken as the
// program writes them, prepared and run against the schema: a missing column,
// a wrong type or an ambiguous name shows here, not later in a window.

#include "store/statements.h"
#include "tests/db/dbtestsupport.h"

#include <QDate>

namespace
{

// One statement; selects are opened and read, other statements run in a
// transaction that is rolled back.
struct Query {
    const char *where;
    QStringList lines;
};

QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out;
}

// The goods list's base text with its sections (optionally filled) and the sort line.
QStringList goodsQuery(const QString &fav = {}, const QString &qsearch = {}, const QString &filtr = {},
                       const QString &tree = {}, const QString &fast = {})
{
    QStringList q =
        L({"select AKTIVA, BALENI1, CENA, CENA_DPH, DRUH_ID, KOD_CEN, KOD_CSK, KOD_DPH, KOD_OBJTYP, "
           "KOD_VYR, KOD_PRI, MA_RABAT,KOD_ZBO, NAZEV, SKLADEM, VOLNE, VOLNO, ZMENENO, KOD_DPH_ACTUAL, "
           "CENA_DPH_OWN,",
           "/*cena_start*/", "(select c.cena from  CENIK C where C.kod_zbo=z.kod_zbo and c.user_remote_id=1)",
           "/*cena_end*/ CENA_NAKUP, ",
           "(select co.na_objednavku from  CIS_OBJTYP CO where z.kod_objtyp=co.KOD_OBJTYP) NA_OBJEDNAVKU",
           "/*from_start*/", "from ZBOZI Z",
           "join cis_druh cd on z.druh_id=cd.id and z.aktiva=1 and z.volne>=:volne"});
    auto section = [&](const char *name, const QString &text) {
        q << QStringLiteral("/*%1_start*/").arg(QLatin1String(name));
        if (!text.isEmpty())
            q << text;
        q << QStringLiteral("/*%1_end*/").arg(QLatin1String(name));
    };
    section("fav", fav);
    section("qsearch", qsearch);
    section("filtr", filtr);
    section("tree", tree);
    section("fast_filtr", fast);
    q << QStringLiteral("/*from_end*/") << QStringLiteral(" order by nazev");
    return q;
}

QStringList statQuery(QStringList head, const char *tail, bool ordered, const char *order = "1")
{
    const QString mesic = QStringLiteral("AND ((MESIC+(ROK*100))>=202601) AND ((MESIC+(ROK*100))<=202612)");
    QStringList q = std::move(head);
    q << QStringLiteral("WHERE user_remote_id=:urid") << QStringLiteral("/*mesic_start*/") << mesic
      << QStringLiteral("/*mesic_end*/");
    if (tail)
        q << QString::fromUtf8(tail).split(QLatin1Char('\n'));
    if (ordered)
        q << QStringLiteral("ORDER BY") << QStringLiteral("/*order_start*/") << QString::fromUtf8(order)
          << QStringLiteral("/*order_end*/");
    return q;
}

QList<Query> windowQueries()
{
    const QString itemsSelect =
        QStringLiteral(" invl (cast((select SUM(ozr.pocet) from obj_zbo_reply ozr where "
                       "ozr.obj_zbo_id=oz.id) as integer),0) pocet_obj ,\n"
                       "  invl (cast((select SUM(ozr1.pocet) from obj_zbo_reply ozr1 where "
                       "ozr1.obj_zbo_id=oz.id and ozr1.dluh=1) as integer),0) pocet_dluh ,\n"
                       "  invl (cast((select SUM(ozr2.pocet) from obj_zbo_reply ozr2 where "
                       "ozr2.obj_zbo_id=oz.id and ozr2.rabat=1) as integer),0) pocet_rabat,\n"
                       "  invl (cast((select MIN(ozr3.expirace) from obj_zbo_reply ozr3 where "
                       "ozr3.obj_zbo_id=oz.id and ozr3.dluh=0) - 'now' as integer),999999) min_expr");
    // The order editor's item list and its row refresh share their select list.
    const QStringList orderItemsSelect = {
        QStringLiteral("select "),
        QStringLiteral("  case when"),
        QStringLiteral("   (OZ.POCET - invl (cast((select SUM(ozr.pocet) from obj_zbo_reply ozr where "
                       "ozr.obj_zbo_id=oz.id) as integer),0)) > 0"),
        QStringLiteral("    then 0 else 1 end all_obj ,"),
        QStringLiteral("Z.kod_zbo,Z.nazev, OZ.EVIDOVAT,OZ.POCET, OZ.OBJ_ID, OZ.ID,OZ.ID,OZ.CENA,OZ.CENA_KS,"),
        itemsSelect};
    QList<Query> q = {
        // Goods list: base, every narrowing, tree, own prices.
        {"goods list", goodsQuery()},
        {"goods list narrowed",
         goodsQuery(
             QStringLiteral("join zbozi_fav zf on z.kod_zbo=zf.kod_zbo and zf.user_local_id=1"),
             QStringLiteral("AND (Upper(z.nazev) LIKE Upper('%%1%' collate pxw_csy) OR Upper(z.nazev) LIKE "
                            "Upper('%O''Brien%' collate pxw_csy))\n AND (Upper(z.nazev) LIKE Upper('%kg%' "
                            "collate pxw_csy))")
                 .arg(QStringLiteral("žluťoučký")),
             QStringLiteral("AND (z.cena >= 10.5) AND (z.skladem=1)"),
             QStringLiteral("and exists (select ez.id_zbozi from e_zbozi_kategorie ez where "
                            "ez.id_zbozi=z.kod_zbo and ez.id_kat_strom=5)"),
             QStringLiteral(
                 "and NAZEV=\"Pes \"\"Rex\"\"\" and MA_RABAT=1 and z.kod_objtyp in (select "
                 "cot.kod_objtyp from cis_objtyp cot where cot.na_objednavku=1) and CENA=1234.5"))},
        {"category tree",
         L({"SELECT pp.idkey,pp.depth,eks.id,ek.nazev", "from P_GET_E_STROM_DEPTH(null,null,null) pp",
            "join e_kat_strom eks on eks.id=pp.id_kat_strom",
            " join e_kategorie ek on eks.id_kategorie=ek.id", "union",
            "select 0,0,cast(0 as integer), cast('Všechny kategorie' as varchar(50))", "from rdb$database",
            "order by 1"})},
        {"own prices", L({"UPDATE ZBOZI zb set CENA_DPH_OWN=CENA*(1+(12.5/100))*(1+(KOD_DPH_ACTUAL/100))",
                          "where zb.kod_zbo in ( select z.kod_zbo ", "from ZBOZI Z",
                          "join cis_druh cd on z.druh_id=cd.id and z.aktiva=1 and z.volne>=:volne",
                          "join zbozi_fav zf on z.kod_zbo=zf.kod_zbo and zf.user_local_id=1", ")"})},
        {"favourites export", L({"select kod_zbo from zbozi_fav where user_local_id=1"})},
        // Filter dialog.
        {"filter fields", L({"SELECT * ", "FROM F_SET fs join F_SET_SADA fsd on fsd.id_set=fs.id",
                             "where fsd.sada=:sada", "order by NAME"})},
        {"saved set",
         L({"select * ", "from f_saves", "where kod_uziv = :user and name= :name and sada=:sada"})},
        {"saved conditions",
         L({"select f.* ,fs.ftyp,fs.look_sql,fs.subquery", "from f_save f join f_set fs on f.id_set=fs.id",
            "      join f_saves fa on fa.id=f.id_saves", "where f.id_saves = :id and fa.sada=:sada"})},
        {"saved sets list",
         L({"SELECT * ", "FROM F_SAVES", "where sada=:sada and kod_uziv=:kod_uziv", "order by NAME"})},
        {"save set", L({"INSERT INTO F_SAVES (ID,KOD_UZIV,NAME,SADA) VALUES", "(77,1,\"DEFAULT\",1)"})},
        {"save condition",
         L({"INSERT INTO F_SAVE (ID_SAVES,ID_SET,VAL,VAL_NAME,FIELD_NAME,NAME,OP,AND_OR) VALUES",
            "(1,1,\"x\",\"x\",\"z.nazev\",\"Název\",0,0)"})},
        {"delete set", L({"DELETE FROM F_SAVES where id=1"})},
        {"delete conditions", L({"DELETE FROM F_SAVE where id_saves=1"})},
        // Goods detail.
        {"goods card",
         L({"select Z.*, V.nazev Nazev_vyr, co.na_objednavku,cd.popis z_druh, cc.popis z_cenik, C.cena "
            "cena_nakup",
            "from ZBOZI Z JOIN VYROBCE V ON V.kod_vyr=Z.kod_vyr and z.kod_zbo=:kod_zbo",
            "join v_cis_druh cd on z.druh_id=cd.id", "join cis_cenik cc on z.kod_cen=cc.kod_cen",
            "left join CENIK C on C.kod_zbo=z.kod_zbo and c.user_remote_id=:urid ",
            "left join CIS_OBJTYP CO on z.kod_objtyp=co.KOD_OBJTYP"})},
        {"goods card save", L({"update ZBOZI", "set", "  CENA_DPH_OWN = :CENA_DPH_OWN,",
                               "  KOD_DPH_ACTUAL = :KOD_DPH_ACTUAL", "where", "  KOD_ZBO = :OLD_KOD_ZBO"})},
        {"substitutes",
         L({"select Z.nazev,zn.poznamka",
            "from  ZBOZI_NAHR zn join ZBOZI Z  ON zn.kod_zbo_nahr=Z.kod_zbo and zn.kod_zbo=:kod_zbo",
            "order by z.nazev"})},
        {"discounts in words", L({"select *", "from GET_RABAT_POPIS(:kod_zbo)"})},
        {"discount actions", L({"select distinct RR.*", "from R_RABAT RR join R_ZA RZ on RZ.id_rabat=RR.id",
                                "where rz.kod_zbo=:kod_zbo", "order by RR.ID"})},
        {"action goods", L({"select RZ.*,Z.nazev", "from R_ZA RZ join ZBOZI Z  on RZ.kod_zbo=Z.kod_zbo",
                            "where rz.id_rabat=:id", "order by RZ.ID"})},
        {"action gifts", L({"select RC.*,Z.nazev", "from R_CO RC join ZBOZI Z  on RC.kod_zbo=Z.kod_zbo",
                            "where rc.id_rabat=:id", "order by RC.ID"})},
        // Order editor.
        {"order header", L({"select * from OBJEDNAVKA", "where id=:id"})},
        {"order header save",
         L({"update OBJEDNAVKA set POZN = :POZN, NEEVIDOVAT = :NEEVIDOVAT where ID = :OLD_ID"})},
        {"order header refresh",
         L({"select ID, EL_N, EL_N_DLUH, USER_REMOTE_ID, POZN, DOKONCENO, DTM, NEEVIDOVAT "
            "from OBJEDNAVKA where ID = :ID"})},
        {"order items",
         orderItemsSelect +
             QStringList{
                 QStringLiteral("from OBJ_ZBO OZ JOIN ZBOZI Z on z.kod_zbo=oz.kod_zbo and obj_id=:obj_id"),
                 QStringLiteral("/*filtr_start*/"), QStringLiteral("/*filtr_end*/"),
                 QStringLiteral("order by 1,oz.id desc")}},
        {"order item refresh",
         orderItemsSelect +
             QStringList{QStringLiteral("from OBJ_ZBO OZ JOIN ZBOZI Z on z.kod_zbo=oz.kod_zbo"),
                         QStringLiteral("where"), QStringLiteral("  OZ.ID = :ID")}},
        {"order item save",
         L({"update OBJ_ZBO set EVIDOVAT = :EVIDOVAT, POCET = :POCET where ID = :OLD_ID"})},
        {"order item delete", L({"delete from OBJ_ZBO where ID = :OLD_ID"})},
        {"batches", L({"select SARZE, EXPIRACE, OBJ_ZBO_ID, ZRUSIT, DLUH, RABAT,SUM(POCET) "
                       "POCET,min(invl(CAST(EXPIRACE - 'now'  "
                       "as INTEGER),999999)) MIN_EXPR",
                       "from OBJ_ZBO_REPLY", "where obj_zbo_id=:id",
                       "group by SARZE, EXPIRACE, OBJ_ZBO_ID, ZRUSIT, DLUH, RABAT", "/*filtr_start*/",
                       "/*filtr_end*/"})},
        {"order sums", L({"select * from objednavka_sumar(:id,:ru_id)"})},
        {"order counters", L({"select * from objednavka_souhrn(:id,:expr_dny)"})},
        {"substitute choice",
         L({"select zn.kod_zbo_nahr,z.nazev", "from zbozi_nahr zn join zbozi z on z.kod_zbo=zn.kod_zbo_nahr",
            "join obj_zbo oz on zn.kod_zbo=oz.kod_zbo", "where oz.id=:id_obj_zbo and z.SKLADEM=1",
            "order by z.nazev"})},
        {"import goods check",
         L({"Select z.kod_zbo from zbozi z where z.aktiva=1 and z.volne>=1 and z.kod_zbo=:kod_zbo"})},
        // Order overview and order view.
        {"orders", L({"select o.*,", " (select sum(oz.cena_ks) from obj_zbo oz where oz.obj_id=o.id) cena",
                      " from OBJEDNAVKA o", "WHERE USER_REMOTE_ID=:urid", "order by id desc"})},
        {"orders items",
         QStringList{
             QStringLiteral(
                 "select Z.kod_zbo,Z.nazev, OZ.EVIDOVAT,OZ.POCET, OZ.OBJ_ID, OZ.ID,OZ.CENA,OZ.CENA_KS,"),
             itemsSelect, QStringLiteral("from OBJ_ZBO OZ JOIN ZBOZI Z on z.kod_zbo=oz.kod_zbo"),
             QStringLiteral("where obj_id=:id_obj"), QStringLiteral("order by z.nazev")}},
        {"order view",
         QStringList{
             QStringLiteral("select Z.kod_zbo,Z.nazev, OZ.EVIDOVAT,OZ.POCET, OZ.OBJ_ID, "
                            "OZ.ID,OZ.ID,OZ.CENA,OZ.CENA_KS,"),
             itemsSelect,
             QStringLiteral("from OBJ_ZBO OZ JOIN ZBOZI Z on z.kod_zbo=oz.kod_zbo and obj_id=:obj_id"),
             QStringLiteral("/*filtr_start*/"), QStringLiteral("/*filtr_end*/"),
             QStringLiteral("order by Z.nazev")}},
        // Send and confirmation handlers.
        {"order read", L({"Select * from objednavka where id=1"})},
        {"order lines to send", L({"Select * from obj_zbo_s_1(1)"})},
        {"order cancellations", L({"Select ozr.id from obj_zbo_reply ozr join obj_zbo oz",
                                   "on oz.id=ozr.obj_zbo_id and oz.obj_id=1 and ozr.zrusit=1"})},
        {"post delete", L({"execute procedure OBJ_ZBO_POST_DELETE(1)"})},
        {"deleted at supplier", L({"execute procedure UPDATE_DELETED_OBJ(1)"})},
        // Invoices.
        {"invoices", L({"select F.*", "from FAKTURA F", "where f.user_remote_id=:urid", "/*filtr_start*/",
                        "AND (f.datum_f >= '01.01.2026') AND (f.pspl > 7) AND (f.suma_dluh > 0)",
                        "/*filtr_end*/", "order by f.datum_f desc"})},
        // Statistics.
        {"turnover",
         statQuery(L({"SELECT MESIC, ROK,  POC_DODAVEK, POC_FAK,SUMA, SUMA_DPH, SUMA_DPH_EL, SUMA_ZAKL   ",
                      " from STAT_OBRAT"}),
                   nullptr, true, "MESIC DESC, ROK DESC")},
        {"turnover totals",
         statQuery(L({"SELECT SUM(poc_dodavek)  S_poc_dodavek, SUM(poc_fak)               S_poc_fak, "
                      "SUM(SUMA) S_SUMA ,  "
                      "SUM(SUMA_DPH) S_SUMA_DPH, ",
                      "              SUM(SUMA_DPH_EL) S_SUMA_DPH_EL,  SUM(SUMA_ZAKL) S_SUMA_ZAKL",
                      "from STAT_OBRAT"}),
                   nullptr, false)},
        {"assortment", statQuery(L({"SELECT MESIC,ROK,CELK_POL, CELK_ZBO       ", " from STAT_SORTIMENT"}),
                                 nullptr, true, "3 DESC ,2 DESC")},
        {"assortment totals",
         statQuery(L({"SELECT SUM(celk_pol)  S_celk_pol, ", "               SUM(celk_zbo)  S_celk_zbo",
                      "from STAT_SORTIMENT"}),
                   nullptr, false)},
        {"by goods",
         statQuery(L({"SELECT z.nazev, SUM(s.poc_ks)  poc_ks, ",
                      "     SUM(s.pocet_aj) pocet_aj, SUM(s.cena_dph) cena_dph, z.kod_vyr",
                      " from STAT_SORT_ZBO s join ZBOZI z ON z.kod_zbo = s.kod_zbo"}),
                   "/*vyr_start*/\nAND KOD_VYR=3\n/*vyr_end*/\nGROUP BY s.kod_zbo,z.nazev,z.kod_vyr", true,
                   "NAZEV")},
        {"by producer", statQuery(L({"SELECT v.nazev, SUM(s.suma_dph) suma_dph",
                                     "from STAT_SORT_VYR s join vyrobce v ON v.kod_vyr = s.kod_vyr"}),
                                  "GROUP BY s.kod_vyr, v.nazev", true, "NAZEV")},
        {"by price list", statQuery(L({"SELECT c.popis, SUM(s.suma_dph) suma_dph ",
                                       "from STAT_SORT_CEN s join CIS_CENIK c ON c.kod_cen = s.kod_cen"}),
                                    "GROUP BY s.kod_cen, c.popis", true, "POPIS")},
        {"producers in period",
         statQuery(L({"Select DISTINCT v.nazev,v.kod_vyr from vyrobce v",
                      "join zbozi z on z.kod_vyr=v.kod_vyr", "join STAT_SORT_ZBO s on s.kod_zbo=z.kod_zbo"}),
                   "order by v.nazev", false)},
        // Ordered items, dates panel.
        {"ordered items", L({"select Z.nazev, E.*",
                             "from   EVID_POL E JOIN ZBOZI Z on z.kod_zbo=e.kod_zbo and user_remote_id=:idur",
                             "/*filtr_start*/", "/*filtr_end*/", "order by  Z.nazev"})},
        // Update handlers' own statements.
        {"catalogue flags", L({"UPDATE ZBOZI SET ZMENENO=0 WHERE ZMENENO=1"})},
        {"offline leftovers", L({"SELECT KOD_ZBO FROM ZBOZI WHERE ZMENENO=0"})},
        {"stock 1", L({"UPDATE ZBOZI SET ZMENENO_VOLNO=0 WHERE ZMENENO_VOLNO=1"})},
        {"stock 2", L({"UPDATE ZBOZI SET VOLNO=:volno, ZMENENO_VOLNO=1 WHERE KOD_ZBO=:kod_zbo"})},
        {"stock 3", L({"UPDATE ZBOZI SET VOLNO=0 WHERE ZMENENO_VOLNO=0 and VOLNO!=0"})},
        {"topic dates",
         L({"UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='16.12.2026 08:00:00' WHERE "
            "ID_CIS_AKT=3 and ID_UR=1"})},
        {"topic local date", L({"UPDATE AKTUALIZACE SET DATUM_LOCAL='now' WHERE ID_CIS_AKT=2 and ID_UR=1"})},
        {"catalogue topics", L({"UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='16.12.2026' WHERE "
                                "ID_CIS_AKT in (1,7)"})},
        {"topic all accounts", L({"UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='16.12.2026' WHERE "
                                  "ID_CIS_AKT=1"})},
        {"discount topic", L({"UPDATE AKTUALIZACE SET DATUM_LOCAL='now' WHERE ID_CIS_AKT=5 "})},
        {"discount refresh", L({"DELETE FROM R_RABAT"})},
        {"simple discount refresh", L({"DELETE FROM RABATY"})},
        {"ordered items refresh", L({"DELETE FROM EVID_POL"})},
        {"source tables", L({"SELECT * from CIS_CENIK"})},
        {"version", L({"select max(ver) v from VERSIONS"})},
    };
    return q;
}

void setSample(fb::Param p)
{
    switch (p.info().type) {
    case fb::FieldType::Char:
    case fb::FieldType::VarChar:
        p.setText(QStringLiteral("A"));
        break;
    case fb::FieldType::Timestamp:
    case fb::FieldType::Date:
        p.setDate(QDate(2026, 12, 16));
        break;
    case fb::FieldType::Blob:
    case fb::FieldType::TextBlob:
        p.setNull();
        break;
    default:
        // New rows get a key of their own; every other number refers to the sample rows.
        p.setInt(p.name().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
                         p.name().compare(QLatin1String("OLD_ID"), Qt::CaseInsensitive) == 0
                     ? 4242
                     : 1);
        break;
    }
}

class DbQueries : public dbtest::SchemaTest
{
protected:
    // Prepares and runs the statement; returns "" or the error text.
    QString run(const QString &sql)
    {
        try {
            fb::Statement st(*tr);
            st.prepare(sql);
            for (int i = 0; i < st.paramCount(); ++i)
                setSample(st.param(i));
            st.execute();
            if (st.type() == fb::StatementType::Select)
                while (st.fetch()) {
                }
            st.close();
            tr->rollback();
            return {};
        } catch (const fb::Error &e) {
            if (tr->isActive())
                tr->rollback();
            return e.message();
        }
    }

    // A little data, so that joins and sub-queries really run.
    void sampleData()
    {
        exec(
            {QStringLiteral("insert into vyrobce (kod_vyr, nazev, aktiva) values (1, 'Výrobce', 1)"),
             QStringLiteral("insert into cis_cenik (kod_cen, popis) values ('A', 'Ceník A')"),
             QStringLiteral("insert into cis_dz (id, popis) values (1, 'Krmivo')"),
             QStringLiteral("insert into cis_druh (id, dz1_id) values (1, 1)"),
             QStringLiteral("insert into cis_objtyp (kod_objtyp, typobj) values ('OB', 'Na objednávku')"),
             QStringLiteral(
                 "insert into zbozi (kod_zbo, nazev, kod_vyr, volno, cena, kod_dph, kod_cen, aktiva, "
                 "kod_csk, volne, druh_id, kod_objtyp) values (1, 'Žluťoučký kůň 3kg', 1, 2, 10, 21, "
                 "'A', 1, 'CS', 1, 1, 'OB')"),
             QStringLiteral("insert into e_kategorie (id, nazev, poradi) values (1, 'Psi', 1)"),
             QStringLiteral("insert into e_kat_strom (id, id_parent, id_kategorie) values (5, null, 1)"),
             QStringLiteral("insert into e_zbozi_kategorie (id, id_zbozi, id_kat_strom, is_last) values "
                            "('1-5', 1, 5, 1)"),
             QStringLiteral("insert into zbozi_fav (user_local_id, kod_zbo) values (1, 1)"),
             QStringLiteral("insert into f_saves (id, kod_uziv, name, sada) values (1, 1, 'Můj', 1)"),
             QStringLiteral("insert into stat_sort_zbo (user_remote_id, rok, mesic, kod_zbo, poc_ks) values "
                            "(1, 2026, 3, 1, 4)"),
             QStringLiteral("insert into objednavka (id, user_remote_id) values (1, 1)"),
             QStringLiteral("insert into obj_zbo (id, obj_id, kod_zbo, pocet, cena) values (1, 1, 1, 2, 10)"),
             QStringLiteral(
                 "insert into obj_zbo_reply (id, obj_zbo_id, sarze, expirace, pocet, dluh, rabat) values "
                 "(1, 1, 'S', '01.01.2027', 1, 0, 0)")});
    }
};

TEST_P(DbQueries, WindowAndHandlerStatementsRunAgainstTheSchema)
{
    sampleData();
    for (const Query &q : windowQueries()) {
        const QString error = run(q.lines.join(QLatin1Char('\n')));
        EXPECT_TRUE(error.isEmpty()) << q.where << ":\n" << error.toStdString();
    }
    for (const store::NamedSql &q : store::ProgramStatements()) {
        const QString error = run(q.lines.join(QLatin1Char('\n')));
        EXPECT_TRUE(error.isEmpty()) << q.where << ":\n" << error.toStdString();
    }
}

// Every filter field of both sets works inside its window's query, and every
// lookup returns KOD and POPIS.
TEST_P(DbQueries, FilterFieldsFitTheirQueries)
{
    sampleData();
    fb::Statement fields(
        *tr, QStringLiteral("SELECT fs.id, fs.field, fs.ftyp, fs.look_sql, fs.subquery, fsd.sada "
                            "FROM F_SET fs join F_SET_SADA fsd on fsd.id_set=fs.id order by fs.id"));
    fields.execute();
    struct Field {
        int id, sada;
        QString field, ftyp, lookSql, subquery;
    };
    QList<Field> list;
    while (fields.fetch())
        list.append({fields.field("ID").toInt(), fields.field("SADA").toInt(),
                     fields.field("FIELD").toString(), fields.field("FTYP").toString(),
                     fields.field("LOOK_SQL").toString(), fields.field("SUBQUERY").toString()});
    tr->commit();
    ASSERT_GT(list.size(), 15);
    for (const Field &f : list) {
        QString field = f.field;
        if (f.ftyp == QLatin1String("N1"))
            field.replace(QLatin1String("%s"), QLatin1String("2026"));
        QString cond;
        if (f.ftyp.startsWith(QLatin1Char('B')))
            cond = QStringLiteral("(%1=1)").arg(field);
        else if (f.ftyp.startsWith(QLatin1Char('S')))
            cond = QStringLiteral("(Upper(%1) LIKE Upper('%x%') collate pxw_csy)").arg(field);
        else if (f.ftyp.startsWith(QLatin1Char('D')))
            cond = QStringLiteral("(%1>= '01.01.2026')").arg(field);
        else if (f.ftyp == QLatin1String("LS"))
            cond = QStringLiteral("(%1= 'A')").arg(field);
        else
            cond = QStringLiteral("(%1= 1)").arg(field);
        if (!f.subquery.trimmed().isEmpty())
            cond = QString(f.subquery).replace(QLatin1String("%s"), cond);
        const QString sql =
            f.sada == 1 ? goodsQuery({}, {}, QStringLiteral("AND ") + cond).join(QLatin1Char('\n'))
                        : QStringLiteral("select F.* from FAKTURA F where f.user_remote_id=1\nAND %1\n"
                                         "order by f.datum_f desc")
                              .arg(cond);
        QString error = run(sql);
        EXPECT_TRUE(error.isEmpty()) << "field " << f.id << ": " << error.toStdString();
        if (!f.lookSql.isEmpty()) {
            error = run(f.lookSql);
            EXPECT_TRUE(error.isEmpty()) << "lookup " << f.id << ": " << error.toStdString();
            fb::Statement look(*tr, f.lookSql);
            EXPECT_GE(look.fieldIndex("KOD"), 0) << f.id;
            EXPECT_GE(look.fieldIndex("POPIS"), 0) << f.id;
            tr->rollback();
        }
    }
}

ORBELIN_INSTANTIATE_BOTH_MODES(DbQueries);

} // namespace
