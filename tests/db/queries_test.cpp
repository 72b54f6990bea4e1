// Every statement the program runs (store::ProgramStatements(): the texts of
// the data layer, with their sections filled as the windows fill them),
// prepared and run against the schema: a missing column, a wrong type or an
// ambiguous name shows here, not later in a window.

#include "core/sqltext.h"
#include "store/catalogue.h"
#include "store/filters.h"
#include "store/invoices.h"
#include "store/statements.h"
#include "tests/db/dbtestsupport.h"

#include <QDate>

namespace
{

// Binds one parameter of a prepared statement with a value of its declared type, so that every
// statement can run without real input. Text gets "A", which matches the price-list row with
// kod_cen 'A' in sampleData. Dates and timestamps get one fixed date, blobs are bound as null, and
// every other type gets an integer.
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
    // A parameter named "id" or "Old_Id" matches without regard to case and gets 4242. A parameter
    // named KOD_ZBO gets 1, the key of the single sample goods row.
    default:
        // New rows get a key of their own; every other number refers to the sample rows.
        p.setInt(p.name().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
                         p.name().compare(QLatin1String("OLD_ID"), Qt::CaseInsensitive) == 0
                     ? 4242
                     : 1);
        break;
    }
}

// Builds on dbtest::SchemaTest and uses its tr transaction and its exec helper. run rolls tr back
// after every statement, so the changes of one statement never reach the next one.
class DbQueries : public dbtest::SchemaTest
{
protected:
    // Prepares and runs the statement; returns "" or the error text.
    QString run(const QString &sql)
    {
        try {
            // The statement lives on the fixture's transaction, and its parameters are bound
            // before execute. That lets statements with parameters run here too, and not only be
            // prepared.
            fb::Statement st(*tr);
            st.prepare(sql);
            for (int i = 0; i < st.paramCount(); ++i)
                setSample(st.param(i));
            st.execute();
            // A select is fetched to its end and its rows are thrown away. Errors that appear only
            // while rows are produced, in joins and sub-queries over the sample rows, therefore
            // show as well.
            if (st.type() == fb::StatementType::Select)
                while (st.fetch()) {
                }
            st.close();
            // The rollback also follows a statement that succeeded, so an insert, update or delete
            // under test leaves the sample rows as they were for the next one.
            tr->rollback();
            return {};
        } catch (const fb::Error &e) {
            // The failing call may already have ended the transaction, so rollback runs only while
            // it is active. The message is returned instead of escaping, so one bad statement does
            // not stop the loop over the rest.
            if (tr->isActive())
                tr->rollback();
            return e.message();
        }
    }

    // A little data, so that joins and sub-queries really run.
    void sampleData()
    {
        // One row in each table that the queries join, with keys chosen to fit setSample: most
        // numeric keys are 1 and the price-list code is 'A'. The category tree node 5 and the link
        // row '1-5' tie goods 1 to category 1.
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

// The sample rows go in first. Each statement's lines are joined with newlines, and a failure
// names q.where, so the message shows which statement failed.
TEST_P(DbQueries, ProgramStatementsRunAgainstTheSchema)
{
    sampleData();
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
    struct Field {
        int id, sada;
        QString field, ftyp, lookSql, subquery;
    };
    // Each set (sada 1 and 2) is read through filterFieldsSql with its own parameter. The
    // transaction is committed before the next set reuses tr.
    QList<Field> list;
    for (int sada : {1, 2}) {
        fb::Statement fields(*tr, store::filterFieldsSql().join(QLatin1Char('\n')));
        fields.param("sada").setInt(sada);
        fields.execute();
        while (fields.fetch())
            list.append({fields.field("ID").toInt(), sada, fields.field("FIELD").toString(),
                         fields.field("FTYP").toString(), fields.field("LOOK_SQL").toString(),
                         fields.field("SUBQUERY").toString()});
        tr->commit();
    }
    // At least 16 fields over both sets, so an empty or cut-short filter table fails here instead
    // of passing with nothing checked.
    ASSERT_GT(list.size(), 15);
    for (const Field &f : list) {
        QString field = f.field;
        // N1 fields hold a %s placeholder, which is filled with the number 2026 before the field
        // goes into a condition.
        if (f.ftyp == QLatin1String("N1"))
            field.replace(QLatin1String("%s"), QLatin1String("2026"));
        QString cond;
        // The condition is chosen by ftyp. Types starting with B compare to 1, S does a
        // case-folded LIKE under pxw_csy, D compares to a date literal, LS compares to 'A', and
        // everything else compares to 1. For example, an S field NAZEV becomes (Upper(NAZEV) LIKE
        // Upper('%x%') collate pxw_csy).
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
        // A subquery takes the condition in place of its %s. A subquery that is empty or only
        // whitespace leaves the condition as it is.
        if (!f.subquery.trimmed().isEmpty())
            cond = QString(f.subquery).replace(QLatin1String("%s"), cond);
        // Set 1 is tested inside the goods list query and set 2 inside the invoices query. "AND
        // cond" goes into the section named filtr.
        QStringList query = f.sada == 1 ? store::goodsListSql(1) : store::invoicesSql();
        SqlSectionInsert(query, QStringLiteral("AND ") + cond, QStringLiteral("filtr"));
        // Only the goods query also gets its initial sort line, appended after the filled
        // sections.
        if (f.sada == 1)
            query << store::goodsListInitialSortLine();
        const QString sql = query.join(QLatin1Char('\n'));
        QString error = run(sql);
        EXPECT_TRUE(error.isEmpty()) << "field " << f.id << ": " << error.toStdString();
        // The lookup is run once to show that it executes, then built again without execute just
        // to read its columns. A negative fieldIndex means KOD or POPIS is missing, and the
        // rollback ends the transaction that statement used.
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

// Runs every test of the suite once for each mode parameter the macro supplies.
ORBELIN_INSTANTIATE_BOTH_MODES(DbQueries);

} // namespace
