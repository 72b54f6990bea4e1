// The condition model on a real database: the filter fields of sets 1 and 2
// run inside the goods list and the invoices query, saved sets (round trip,
// replacing by name, DEFAULT undeletable, nothing partial on a failure), and
// an injection table of hostile values and set names.
#include "catalogue/f_filtrdlg.h"
#include "core/sqltext.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "store/catalogue.h"
#include "store/conditions.h"
#include "store/invoices.h"
#include "store/transaction.h"
#include "tests/widgets/guidb.h"

#include <QSet>
#include <gtest/gtest.h>

using store::TCondition;
using store::TCondSet;
using testsupport::DbMode;

namespace
{

// Each test runs once per DbMode on a fresh database file filter.fdb. tr is the store::Transaction
// passed to the store functions. addGoods and goods open and commit their own fb::Transaction, so
// the goods they write are committed before tr or the next query reads them.
class FilterStore : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        db = std::make_unique<guitest::TestDb>(GetParam(), QStringLiteral("filter.fdb"));
        // Code 1 of VYROBCE and CIS_DRUH and price list 'A' are the keys that addGoods writes into
        // every ZBOZI row, so these rows must exist before any goods. Local user 2 is the "other
        // user" of the tests. The last test expects two USER_LOCAL rows, so the database already
        // holds one user besides this one.
        db->exec(
            {QStringLiteral("insert into USER_LOCAL (ID, LOGIN, REMOTE_USER_ID, JMENO, PROCENTO, MIN_EXPIR, "
                            "NEEVIDOVAT) values (2, 'eva', 1, 'Eva', 0, 90, 0)"),
             QStringLiteral("insert into VYROBCE (KOD_VYR, NAZEV) values (1, 'Výrobce')"),
             QStringLiteral("insert into CIS_CENIK (KOD_CEN, POPIS) values ('A', 'Ceník A')"),
             QStringLiteral("insert into CIS_DRUH (ID) values (1)")});
        // Opened only after the seeding. TearDown drops it first because it is built on db->db.
        tr = std::make_unique<store::Transaction>(db->db);
    }
    void TearDown() override { tr.reset(); }

    // Every goods row shares the seeded keys and the fixed VAT and flag columns; only code, name,
    // price and stock vary. A nonzero skladem makes VOLNO 5, otherwise VOLNO is 0: addGoods(1,
    // "Pes", 5, 1) stores CENA 5 and VOLNO 5, while the defaults give CENA 10 and VOLNO 0.
    void addGoods(int kod, const QString &nazev, double cena = 10, int skladem = 0)
    {
        fb::Transaction t(db->db);
        fb::Statement q(
            t, QStringLiteral("insert into ZBOZI (KOD_ZBO, NAZEV, KOD_VYR, VOLNO, CENA, KOD_DPH, KOD_CEN, "
                              "AKTIVA, KOD_CSK, VOLNE, KOD_DPH_ACTUAL, DRUH_ID) values "
                              "(:kod, :nazev, 1, :volno, :cena, 21, 'A', 1, 'CZ', 1, 21, 1)"));
        q.param("kod").setInt(kod);
        q.param("nazev").setText(nazev);
        q.param("cena").setDouble(cena);
        q.param("volno").setInt(skladem ? 5 : 0); // SKLADEM follows VOLNO
        q.execute();
        // Committed here so that the goods list query and tr, which run in other transactions, see
        // the row.
        t.commit();
    }

    // The goods list with the lines in its section "filtr": the goods codes listed.
    QList<int> goods(const QStringList &filter)
    {
        QStringList sql = store::goodsListSql(1);
        // The lines go in from the last to the first. The section check in the hostile-values test
        // shows that an inserted line lands right after the section's start marker, so lines {A,
        // B} inserted as B then A end up in the order A, B.
        for (auto it = filter.crbegin(); it != filter.crend(); ++it)
            SqlSectionInsert(sql, *it, QStringLiteral("filtr"));
        fb::Transaction t(db->db);
        // Ordering by code makes the result comparable with a QList literal such as {1, 2}.
        fb::Statement q(t, sql.join(QLatin1Char('\n')) + QStringLiteral("\norder by kod_zbo"));
        // The goods list statement declares the parameter volne; every run in this file binds it
        // to 0.
        q.param("volne").setInt(0);
        q.execute();
        QList<int> out;
        while (q.fetch())
            out << q.field("KOD_ZBO").toInt();
        t.commit();
        return out;
    }

    // Looks the definition up by its display name among the fields of set sada. An unknown name
    // records a non-fatal failure and returns an empty TCondSet, so the test goes on and fails
    // later at its own checks.
    TCondSet field(int sada, const QString &name)
    {
        for (const TCondSet &s : store::LoadFilterFields(*tr, sada))
            if (s.name == name)
                return s;
        ADD_FAILURE() << "no field " << name.toStdString();
        return {};
    }

    // Reads the first value of the first row. It is used for count(*) and, in the own-price test,
    // for a single kod_zbo.
    int rows(const QString &sql) { return db->scalar(sql).toInt(); }

    std::unique_ptr<guitest::TestDb> db;
    std::unique_ptr<store::Transaction> tr;
};

// A value that suits the type, for running every definition.
QVariant sampleValue(const TCondSet &s)
{
    // Types starting with N and the type LI take the integer 1, types starting with D take a date,
    // and every other type takes the text "A". A field whose SetValue refuses this value stops the
    // first test at its ASSERT with the field's name.
    if (s.ftyp.startsWith(QLatin1Char('N')) || s.ftyp == QLatin1String("LI"))
        return 1;
    if (s.ftyp.startsWith(QLatin1Char('D')))
        return QDate(2026, 1, 31);
    return QStringLiteral("A");
}

// For every field of sets 1 and 2 and every operator text of its operator type, builds one
// condition and runs its SQL line inside the query of its window. Set 1 runs inside the goods list
// and set 2 inside the invoices query.
TEST_P(FilterStore, EveryFieldOfSetsOneAndTwoRunsInItsWindowsQuery)
{
    addGoods(1, QStringLiteral("Pes"));
    // One invoice of remote user 1 and one statistics row for goods 1 in 2025 give the invoices
    // query and the parametrised fields a row to work on.
    db->exec(
        {QStringLiteral(
             "insert into FAKTURA (ID_FAKTURA, DOKLAD, DATUM_F, DATUM_SPL, SUMA_DPH, SUMA_UHR, DOBROPIS, "
             "USER_REMOTE_ID) values (1, 'F1', '01.01.2026', '15.01.2026', 100, 0, 0, 1)"),
         QStringLiteral("insert into STAT_SORT_ZBO (USER_REMOTE_ID, ROK, MESIC, KOD_ZBO, POC_KS) values "
                        "(1, 2025, 1, 1, 3)")});
    const QList<TCondSet> goodsFields = store::LoadFilterFields(*tr, 1);
    const QList<TCondSet> invoiceFields = store::LoadFilterFields(*tr, 2);
    // The counts come from the field definitions stored in the database, so a field added there
    // changes them.
    ASSERT_EQ(goodsFields.size(), 20);
    ASSERT_EQ(invoiceFields.size(), 10);
    EXPECT_EQ(goodsFields.first().name, QStringLiteral("Aktualizovaná položka")) << "by name";

    for (int sada : {1, 2}) {
        for (const TCondSet &s : sada == 1 ? goodsFields : invoiceFields) {
            // Parametrised fields are built with the parameter 2025 and its text "2025", the year
            // of the statistics row above.
            TCondition base = s.isParametrised() ? TCondition::Parametrised(s, 2025, QStringLiteral("2025"))
                                                 : TCondition(s);
            for (const QString &op : store::OperatorTexts(s.opTyp())) {
                // A fresh copy per operator, so an operator or value set in one pass does not
                // carry into the next.
                TCondition c = base;
                c.SetOperator(op);
                // Null operators and logic fields run without a value; every other pair must
                // accept the sample value.
                if (!c.IsNullOperator() && s.opTyp() != store::TOpTyp::opLogic) {
                    ASSERT_TRUE(c.SetValue(sampleValue(s))) << s.name.toStdString();
                }
                const QStringList lines = store::ConditionSqlLines({c}, QStringLiteral("AND"));
                // Exactly one line is required because only lines.first() goes into the query
                // below.
                ASSERT_EQ(lines.size(), 1) << s.name.toStdString() << " " << op.toStdString();
                QStringList sql = sada == 1 ? store::goodsListSql(1) : store::invoicesSql();
                SqlSectionInsert(sql, lines.first(), QStringLiteral("filtr"));
                try {
                    fb::Transaction t(db->db);
                    fb::Statement q(t, sql.join(QLatin1Char('\n')));
                    // The invoices query declares urid instead of volne; 1 is the remote user of
                    // the inserted invoice.
                    if (sada == 1)
                        q.param("volne").setInt(0);
                    else
                        q.param("urid").setInt(1);
                    q.execute();
                    // Reading every row makes the whole statement run, not just its preparation.
                    while (q.fetch()) {
                    }
                    t.commit();
                } catch (const std::exception &e) {
                    // Caught per field and operator, so one failing definition is reported with
                    // its name and operator and the loop goes on with the rest.
                    ADD_FAILURE() << s.name.toStdString() << " " << op.toStdString() << ": " << e.what();
                }
            }
        }
    }
    // The lookups of the fields list kod and popis.
    for (const TCondSet &s : goodsFields + invoiceFields) {
        // Fields without a lookup statement have nothing to check. Every lookup must return
        // columns named KOD and POPIS.
        if (s.lookSql.isEmpty())
            continue;
        fb::Transaction t(db->db);
        fb::Statement q(t, s.lookSql);
        q.execute();
        EXPECT_GE(q.fieldIndex("KOD"), 0) << s.name.toStdString();
        EXPECT_GE(q.fieldIndex("POPIS"), 0) << s.name.toStdString();
        t.commit();
    }
}

TEST_P(FilterStore, SavedSetRoundTripAndDefaultFilterLines)
{
    addGoods(1, QStringLiteral("Pes"), 5, 1);
    addGoods(2, QStringLiteral("Kočka"), 10, 1);
    addGoods(3, QStringLiteral("Pes velký"), 50, 0);
    // Before any save the user has no DEFAULT set, and the helper returns no lines.
    EXPECT_TRUE(DefaultFilterLines(db->db, 1, 1).isEmpty()) << "no DEFAULT yet";

    TCondition name(field(1, QStringLiteral("Název")));
    name.SetOperator(QStringLiteral("Na začátku"));
    name.SetValue(QStringLiteral("pes"));
    name.ValueName = QStringLiteral("pes");
    // OR on the name joins it with the next condition, the price, into one bracketed group. The
    // expected line below shows the result: AND ((name) OR (price)) AND (stock).
    name.SetAndOr(QStringLiteral("OR"));
    TCondition price(field(1, QStringLiteral("Katalogová cena")));
    price.SetOperator(QStringLiteral("<"));
    price.SetValue(12.5);
    price.ValueName = QStringLiteral("12,5");
    TCondition stock(field(1, QStringLiteral("Skladem")));
    // Kód is left without a value; it must neither be stored nor add SQL.
    TCondition noValue(field(1, QStringLiteral("Kód")));
    const QList<TCondition> conditions = {name, price, stock, noValue};

    const int id = store::SaveConditionsAs(*tr, 1, 1, store::DefaultSetName(), conditions);
    ASSERT_GE(id, 0);
    const QList<TCondition> loaded = store::LoadSavedConditions(*tr, 1, store::DefaultSetName(), 1);
    ASSERT_EQ(loaded.size(), 3) << "the condition without value is not stored";
    EXPECT_EQ(loaded.at(0), name);
    EXPECT_EQ(loaded.at(1), price);
    EXPECT_EQ(loaded.at(2), stock);

    const QStringList lines = DefaultFilterLines(db->db, 1, 1);
    // The lines built from the stored set equal those built from all four conditions in memory, so
    // the valueless condition adds no SQL either way.
    EXPECT_EQ(lines, store::ConditionSqlLines(conditions, QStringLiteral("AND")));
    EXPECT_EQ(lines, QStringList{QStringLiteral("AND ((Upper(z.nazev) LIKE Upper('pes%') collate pxw_csy) OR "
                                                "(z.cena< 12.5)) AND (z.skladem=1)")});
    // Traced: goods 1 "Pes" matches the name and has VOLNO 5. Goods 2 "Kočka" costs 10 < 12.5 and
    // has VOLNO 5. Goods 3 "Pes velký" matches the name but has VOLNO 0, so it fails the stock
    // condition ANDed to the group.
    EXPECT_EQ(goods(lines), (QList<int>{1, 2})) << "Pes (stock), Kočka (stock, cheap); not the big dog";
    // The fourth argument replaces the leading AND, so the lines can open a WHERE clause.
    EXPECT_EQ(DefaultFilterLines(db->db, 1, 1, QStringLiteral("WHERE")).first().left(6),
              QStringLiteral("WHERE "));

    // A DEFAULT is found by user and set number together, so user 2 and set 2 see none.
    EXPECT_TRUE(DefaultFilterLines(db->db, 2, 1).isEmpty()) << "another user's DEFAULT is his own";
    EXPECT_TRUE(DefaultFilterLines(db->db, 1, 2).isEmpty()) << "and so is another set number's";
    EXPECT_TRUE(store::LoadSavedConditions(*tr, 9999, 1).isEmpty()) << "a missing set";
}

TEST_P(FilterStore, SaveNewWithAnExistingNameReplacesTheSetAndKeepsItsId)
{
    TCondition price(field(1, QStringLiteral("Katalogová cena")));
    price.SetValue(10);
    TCondition name(field(1, QStringLiteral("Název")));
    name.SetValue(QStringLiteral("pes"));

    // The same name for users 1 and 2 gives two sets with different ids.
    const int first = store::SaveConditionsAs(*tr, 1, 1, QStringLiteral("Levné"), {price, name});
    const int other = store::SaveConditionsAs(*tr, 2, 1, QStringLiteral("Levné"), {price});
    ASSERT_GE(first, 0);
    ASSERT_GE(other, 0);
    EXPECT_NE(first, other) << "each user has his own sets";
    // Saving under an existing name of the same user returns that set's id and replaces its
    // conditions. The count below shows no second row under that name.
    const int again = store::SaveConditionsAs(*tr, 1, 1, QStringLiteral("Levné"), {name});
    EXPECT_EQ(again, first);
    EXPECT_EQ(store::LoadSavedConditions(*tr, first, 1), QList<TCondition>{name});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from f_saves where kod_uziv=1 and name='Levné'")), 1);
    EXPECT_EQ(store::LoadSavedConditions(*tr, other, 1), QList<TCondition>{price})
        << "the other user's set stays";

    // A name is cut to 40 characters, and the cut name finds the same set.
    const QString longName = QString(39, QLatin1Char('x')) + QStringLiteral("yz");
    // longName has 41 characters: 39 x then "yz". Its cut to 40 is 39 x then "y", and saving under
    // that cut name must return this id.
    const int cut = store::SaveConditionsAs(*tr, 1, 1, longName, {price});
    EXPECT_EQ(store::SaveConditionsAs(*tr, 1, 1, longName.left(40), {name}), cut);
    const QList<store::SavedFilter> sets = store::LoadSavedFilters(*tr, 1, 1);
    QStringList names;
    for (const store::SavedFilter &s : sets)
        names << s.name;
    // The list holds only user 1's two sets; user 2's set of the same name is not among them.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Levné"), longName.left(40)}));
}

TEST_P(FilterStore, DefaultCannotBeDeletedOthersCan)
{
    TCondition price(field(1, QStringLiteral("Katalogová cena")));
    price.SetValue(10);
    const int def = store::SaveConditionsAs(*tr, 1, 1, store::DefaultSetName(), {price});
    const int mine = store::SaveConditionsAs(*tr, 1, 1, QStringLiteral("Můj"), {price});
    try {
        // Deleting DEFAULT must throw UserRefusal with the message checked below; reaching the
        // next line fails the test.
        store::DeleteSavedFilter(*tr, {def, store::DefaultSetName()});
        FAIL() << "DEFAULT deleted";
    } catch (const UserRefusal &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nelze zrušit výchozí uložení!"));
    }
    EXPECT_TRUE(store::DeleteSavedFilter(*tr, {mine, QStringLiteral("Můj")}));
    EXPECT_EQ(store::FindSavedFilter(*tr, 1, QStringLiteral("Můj"), 1), -1);
    // The set's conditions in f_save go with it.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from f_save where id_saves=%1").arg(mine)), 0);
    // DEFAULT and its one condition remain after the refusal.
    EXPECT_EQ(store::FindSavedFilter(*tr, 1, store::DefaultSetName(), 1), def);
    EXPECT_EQ(store::LoadSavedConditions(*tr, def, 1).size(), 1);
}

TEST_P(FilterStore, AFailedSaveStoresNothingAndKeepsTheFormerSet)
{
    TCondition price(field(1, QStringLiteral("Katalogová cena")));
    price.SetValue(10);
    TCondition name(field(1, QStringLiteral("Název")));
    name.SetValue(QStringLiteral("pes"));
    const int id = store::SaveConditionsAs(*tr, 1, 1, QStringLiteral("Můj"), {price, name});
    ASSERT_GE(id, 0);

    // The second condition cannot be stored (its name is longer than the
    // column): the first is not stored either and the former set stays.
    TCondition tooLong = name;
    // 300 characters do not fit the condition name column, so writing the second condition fails.
    tooLong.Name = QString(300, QLatin1Char('n'));
    // SaveConditions is given the existing id; -1 reports the failure.
    EXPECT_EQ(store::SaveConditions(*tr, 1, 1, id, QStringLiteral("Můj"), {price, tooLong}), -1);
    EXPECT_EQ(store::LoadSavedConditions(*tr, id, 1), (QList<TCondition>{price, name}));

    // A new set of a user who does not exist: no set row at all.
    const int before = rows(QStringLiteral("select count(*) from f_saves"));
    // User 77 was never inserted. The save returns -1 and leaves no set row and no condition row
    // without its set.
    EXPECT_EQ(store::SaveConditionsAs(*tr, 77, 1, QStringLiteral("Cizí"), {price}), -1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from f_saves")), before);
    EXPECT_EQ(
        rows(QStringLiteral("select count(*) from f_save where id_saves not in (select id from f_saves)")),
        0);
    // The transaction goes on working.
    EXPECT_GE(store::SaveConditionsAs(*tr, 1, 1, QStringLiteral("Další"), {price}), 0);
}

// Hostile texts: quotes of both kinds (both are string delimiters in dialect 1),
// comment markers, section markers, statement separators, parameter markers,
// LIKE wildcards and very long input.
QStringList hostileTexts()
{
    // The last two entries are 5000 apostrophes, and 3000 double quotes followed by a comment
    // opener and 3000 semicolons. Both are far longer than the name column and the saved name
    // length.
    return {QStringLiteral("O'Brien"),
            QStringLiteral("Pes \"Rex\""),
            QStringLiteral("a''b\"\"c"),
            QStringLiteral("x' or '1'='1"),
            QStringLiteral("x\" or \"1\"=\"1"),
            QStringLiteral("') or 1=1 --"),
            QStringLiteral("\") or 1=1 --"),
            QStringLiteral("-- komentář"),
            QStringLiteral("/* komentář"),
            QStringLiteral("*/ konec"),
            QStringLiteral("a/*filtr_end*/b"),
            QStringLiteral("/*tree_start*/"),
            QStringLiteral("/*fast_filtr_start*/x"),
            QStringLiteral("'/*from_end*/'"),
            QStringLiteral("; delete from zbozi; --"),
            QStringLiteral("'; delete from zbozi; --"),
            QStringLiteral(":volne"),
            QStringLiteral("?"),
            QStringLiteral("100%_x"),
            QStringLiteral("back\\slash'"),
            QStringLiteral("řádek\nna dva"),
            QString(5000, QLatin1Char('\'')),
            QString(3000, QLatin1Char('"')) + QStringLiteral("/*") + QString(3000, QLatin1Char(';'))};
}

// Feeds each hostile text through several fields and operators into the goods list. It checks the
// result count against what the operator means, that every other section marker is still found,
// and that clearing the filter section restores the plain list.
TEST_P(FilterStore, HostileValuesNeverChangeTheGoodsListQuery)
{
    const QStringList texts = hostileTexts();
    // Goods named exactly as the texts that fit the name column.
    QMap<int, QString> named;
    // Only texts of at most 54 characters become goods names. Goods 100+i carries text i, so an
    // exact match of text i must list goods 100+i.
    for (int i = 0; i < texts.size(); ++i)
        if (texts.at(i).size() <= 54) {
            addGoods(100 + i, texts.at(i));
            named.insert(100 + i, texts.at(i));
        }
    addGoods(1, QStringLiteral("Obyčejné zboží"));
    // Counted after all inserts, so it includes goods 1 and every named goods.
    const int goodsCount = rows(QStringLiteral("select count(*) from zbozi"));
    const QStringList base = store::goodsListSql(1);

    const TCondSet nazev = field(1, QStringLiteral("Název"));
    const TCondSet cenik = field(1, QStringLiteral("Zařazení v ceníku"));
    TCondSet quoted = nazev; // a lookup with another kind of key: double-quoted literal
    quoted.ftyp = QStringLiteral("L");
    for (int i = 0; i < texts.size(); ++i) {
        const QString &text = texts.at(i);
        SCOPED_TRACE(text.left(60).toStdString());
        // Empty when the text was too long to be a name; then "=" must list nothing.
        const QList<int> exact = named.contains(100 + i) ? QList<int>{100 + i} : QList<int>{};
        struct Probe {
            TCondSet def;
            QString op;
            std::function<bool(const QList<int> &)> check;
        };
        // "=" must list only the goods of that name, and "!=" every other goods. The LIKE
        // operators only bound the count, because texts such as "100%_x" hold wildcards. Every
        // goods has price list 'A', which no text equals, so the lookup "=" lists nothing.
        const QList<Probe> probes = {
            {nazev, QStringLiteral("="), [&](const QList<int> &l) { return l == exact; }},
            {quoted, QStringLiteral("="), [&](const QList<int> &l) { return l == exact; }},
            {nazev, QStringLiteral("!="),
             [&](const QList<int> &l) { return l.size() == goodsCount - exact.size(); }},
            {nazev, QStringLiteral("Na začátku"),
             [&](const QList<int> &l) { return l.size() <= goodsCount; }},
            {nazev, QStringLiteral("Kdekoliv"), [&](const QList<int> &l) { return l.size() <= goodsCount; }},
            {cenik, QStringLiteral("="), [&](const QList<int> &l) { return l.isEmpty(); }},
        };
        for (const Probe &p : probes) {
            TCondition c(p.def);
            c.SetOperator(p.op);
            c.SetValue(text);
            c.ValueName = text;
            // Every goods was added with VOLNO 0, so "Skladem NE" keeps all of them. It puts a
            // second condition after the hostile one in the SQL.
            TCondition stock(field(1, QStringLiteral("Skladem")));
            stock.SetOperator(QStringLiteral("NE"));
            const QStringList lines = store::ConditionSqlLines({c, stock}, QStringLiteral("AND"));
            QStringList sql = base;
            for (auto it = lines.crbegin(); it != lines.crend(); ++it)
                SqlSectionInsert(sql, *it, QStringLiteral("filtr"));
            // The other sections are still found where they are.
            for (const char *section : {"fav", "qsearch", "tree", "fast_filtr"}) {
                QStringList narrowed = sql;
                SqlSectionInsert(narrowed, QStringLiteral("and 1=1"), QLatin1String(section));
                // The expected index is the marker's index in base plus one, plus the number of
                // filter lines when the marker lies after the filtr start marker, since those
                // lines were inserted before it. For example, fast_filtr_start at 12, filtr_start
                // at 8 and two filter lines give 15.
                EXPECT_EQ(narrowed.indexOf(QStringLiteral("and 1=1")),
                          base.indexOf(QStringLiteral("/*%1_start*/").arg(QLatin1String(section))) + 1 +
                              (base.indexOf(QStringLiteral("/*%1_start*/").arg(QLatin1String(section))) >
                                       base.indexOf(QStringLiteral("/*filtr_start*/"))
                                   ? lines.size()
                                   : 0))
                    << section;
            }
            QStringList cleared = sql;
            SqlSectionClear(cleared, QStringLiteral("filtr"));
            EXPECT_EQ(cleared, base) << "clearing the section removes the whole filter";
            try {
                // goods inserts the lines itself into a fresh goods list, so this runs the same
                // SQL as sql above.
                const QList<int> listed = goods(lines);
                EXPECT_TRUE(p.check(listed)) << p.def.ftyp.toStdString() << " " << p.op.toStdString() << ": "
                                             << listed.size() << " goods";
            } catch (const std::exception &e) {
                ADD_FAILURE() << p.def.ftyp.toStdString() << " " << p.op.toStdString() << ": " << e.what();
            }
        }
        // Number, date and key fields take no text at all.
        for (const QString &name : {QStringLiteral("Katalogová cena"), QStringLiteral("Výrobce")}) {
            // The number and key fields refuse text: SetValue returns false and the condition
            // gives no SQL.
            TCondition c(field(1, name));
            EXPECT_FALSE(c.SetValue(text));
            EXPECT_EQ(c.Sql(), QString());
        }
        // The date field of set 2 refuses every text in the same way.
        TCondition d(field(2, QStringLiteral("Datum")));
        EXPECT_FALSE(d.SetValue(text));
    }
    // Some texts hold delete statements; the goods count must be unchanged after all of them.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from zbozi")), goodsCount) << "nothing was deleted";
}

// Runs extreme prices and dates through the queries; only an equal price may list goods.
TEST_P(FilterStore, ExtremeNumbersAndDatesRunInTheQuery)
{
    addGoods(1, QStringLiteral("Pes"), 12.5);
    struct Case {
        QVariant value;
        QList<int> equal; // the goods whose price equals the value
    };
    // Goods 1 costs 12.5, so the number 12.5 and the text "12,5" with a decimal comma both find
    // it. Every other value must be accepted by SetValue and run without error, but match nothing.
    const QList<Case> cases = {{12.5, {1}},
                               {QStringLiteral("12,5"), {1}},
                               {1e300, {}},
                               {-1e300, {}},
                               {QStringLiteral("1e-300"), {}},
                               {1e-7, {}},
                               {123456789012345678.0, {}},
                               {0.1 + 0.2, {}},
                               {-0.0, {}},
                               {9007199254740993.0, {}}};
    for (const Case &k : cases) {
        TCondition c(field(1, QStringLiteral("Katalogová cena")));
        ASSERT_TRUE(c.SetValue(k.value)) << k.value.toString().toStdString();
        try {
            EXPECT_EQ(goods(store::ConditionSqlLines({c}, QStringLiteral("AND"))), k.equal)
                << c.Sql().toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.Sql().toStdString() << ": " << e.what();
        }
    }
    // No invoice exists in this test, so each date runs in the invoices query and must return no
    // row.
    for (const QDate &day : {QDate(1, 1, 1), QDate(9999, 12, 31), QDate(1900, 2, 28)}) {
        TCondition c(field(2, QStringLiteral("Datum")));
        ASSERT_TRUE(c.SetValue(day));
        QStringList sql = store::invoicesSql();
        SqlSectionInsert(sql, store::ConditionSqlLines({c}, QStringLiteral("AND")).first(),
                         QStringLiteral("filtr"));
        try {
            fb::Transaction t(db->db);
            fb::Statement q(t, sql.join(QLatin1Char('\n')));
            q.param("urid").setInt(1);
            q.execute();
            EXPECT_FALSE(q.fetch());
            t.commit();
        } catch (const std::exception &e) {
            ADD_FAILURE() << c.Sql().toStdString() << ": " << e.what();
        }
    }
}

TEST_P(FilterStore, OwnPricesTouchExactlyTheGoodsTheFilterLists)
{
    // A value holding the words of the goods list's markers must not cut the
    // list out of the own-price update.
    addGoods(1, QStringLiteral("Pes"));
    addGoods(2, QStringLiteral("x from_end /*from_end*/"));
    TCondition c(field(1, QStringLiteral("Název")));
    c.SetValue(QStringLiteral("x from_end /*from_end*/"));
    QStringList list = store::goodsListSql(1);
    SqlSectionInsert(list, store::ConditionSqlLines({c}, QStringLiteral("AND")).first(),
                     QStringLiteral("filtr"));
    // Only goods 2 has that name.
    ASSERT_EQ(goods(store::ConditionSqlLines({c}, QStringLiteral("AND"))), QList<int>{2});

    fb::Transaction t(db->db);
    // The own-price update is built from the filtered list; afterwards only goods 2 may have an
    // own price.
    fb::Statement q(t, store::ownPricesSql(10, list));
    q.param("volne").setInt(0);
    q.execute();
    t.commit();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from zbozi where cena_dph_own is not null")), 1);
    // With a single such row this reads its code, which must be 2.
    EXPECT_EQ(rows(QStringLiteral("select kod_zbo from zbozi where cena_dph_own is not null")), 2);
}

// Saves, finds, lists and deletes one set per hostile text, using the text both as the set name
// and as the condition value.
TEST_P(FilterStore, HostileValuesAndSetNamesAreStoredAsTheyAre)
{
    const TCondSet nazev = field(1, QStringLiteral("Název"));
    for (const QString &text : hostileTexts()) {
        SCOPED_TRACE(text.left(60).toStdString());
        TCondition c(nazev);
        c.SetOperator(QStringLiteral("Kdekoliv"));
        c.SetValue(text);
        // ValueName is cut to kMaxValueLength so that the loaded condition can equal c.
        c.ValueName = text.left(store::kMaxValueLength);
        const int id = store::SaveConditionsAs(*tr, 1, 1, text, {c});
        ASSERT_GE(id, 0) << "the database refused";
        // The full text finds the set even when it is longer than kMaxSetNameLength. The list
        // shows the name cut to that length, and the delete takes the cut name.
        EXPECT_EQ(store::FindSavedFilter(*tr, 1, text, 1), id);
        EXPECT_EQ(store::LoadSavedConditions(*tr, id, 1), QList<TCondition>{c});
        bool listed = false;
        for (const store::SavedFilter &s : store::LoadSavedFilters(*tr, 1, 1))
            listed = listed || (s.id == id && s.name == text.left(store::kMaxSetNameLength));
        EXPECT_TRUE(listed);
        EXPECT_TRUE(store::DeleteSavedFilter(*tr, {id, text.left(store::kMaxSetNameLength)}));
        EXPECT_EQ(store::FindSavedFilter(*tr, 1, text, 1), -1);
    }
    // All sets were deleted one by one, and USER_LOCAL still holds its two users.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from f_saves")), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from user_local")), 2);
}

// Runs every test of the fixture once per database mode.
ORBELIN_INSTANTIATE_BOTH_MODES(FilterStore);

} // namespace
