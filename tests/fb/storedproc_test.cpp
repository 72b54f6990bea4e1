// Stored procedures by name, with parameters from the database's declaration.

#include "tests/fb/fbtestsupport.h"

using namespace fbtest;

namespace
{

// Each test gets two procedures. ZBOZI_IU is executable and returns kod + 1000, nazev with '!'
// appended, and cena doubled. RADKY is selectable and suspends n rows numbered from 1, each with
// 'ř' followed by its number.
class StoredProcTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The base SetUp may have skipped this mode; returning here creates no procedures then.
        if (IsSkipped())
            return;
        exec({"create procedure ZBOZI_IU (KOD integer, NAZEV varchar(20), CENA numeric(9,2)) "
              "returns (ID integer, POPIS varchar(40), DVOJ numeric(9,2)) as "
              "begin id = :kod + 1000; popis = :nazev || '!'; dvoj = :cena * 2; end",
              "create procedure RADKY (N integer) returns (I integer, TXT varchar(10)) as "
              "begin i = 0; while (i < n) do begin i = i + 1; txt = 'ř' || i; suspend; end end"});
    }
};

TEST_P(StoredProcTest, ExecutableTakesItsParametersFromTheDeclaration)
{
    fb::Transaction tr(db);
    // The procedure is named in lower case, but the parameter names come back in upper case from
    // its declaration.
    fb::StoredProc sp(tr, QStringLiteral("zbozi_iu"));
    sp.prepare();
    EXPECT_FALSE(sp.isSelectable());
    EXPECT_EQ(sp.inputNames(),
              (QStringList{QStringLiteral("KOD"), QStringLiteral("NAZEV"), QStringLiteral("CENA")}));
    EXPECT_EQ(sp.outputNames(),
              (QStringList{QStringLiteral("ID"), QStringLiteral("POPIS"), QStringLiteral("DVOJ")}));
    for (int round = 1; round <= 2; ++round) {
        sp.param("kod").setInt(round);
        sp.param("NAZEV").setText(QStringLiteral("čaj"));
        sp.param("cena").setDouble(1.25);
        // Round 1 gives 1001 and round 2 gives 1002; dvoj is 1.25 * 2 = 2.5.
        sp.execute();
        EXPECT_EQ(sp.field("id").toInt(), 1000 + round);
        EXPECT_EQ(sp.field("popis").toString(), QStringLiteral("čaj!"));
        EXPECT_DOUBLE_EQ(sp.field("dvoj").toDouble(), 2.5);
    }
    tr.commit(); // outputs stay readable after the commit
    EXPECT_EQ(sp.field("id").toInt(), 1002);
    // After a new attach the call is prepared again, the values stay.
    db.detach();
    db.attach(name, testsupport::Credentials(GetParam()));
    sp.execute();
    EXPECT_EQ(sp.field("id").toInt(), 1002);
    EXPECT_EQ(sp.field("popis").toString(), QStringLiteral("čaj!"));
    sp.clearParams();
    sp.execute();
    EXPECT_TRUE(sp.field("id").isNull());
}

TEST_P(StoredProcTest, SelectableReturnsRows)
{
    fb::Transaction tr(db);
    fb::StoredProc sp(tr, QStringLiteral("RADKY"));
    sp.prepare();
    EXPECT_TRUE(sp.isSelectable());
    EXPECT_EQ(sp.inputNames(), QStringList{QStringLiteral("N")});
    sp.param("n").setInt(3);
    // open runs the procedure as a cursor, and fetch returns its rows 1 to 3.
    sp.open();
    QStringList rows;
    while (sp.fetch())
        rows << QString::number(sp.field("I").toInt()) + sp.field("txt").toString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1ř1"), QStringLiteral("2ř2"), QStringLiteral("3ř3")}));
    // On a selectable procedure, execute returns only its first row.
    sp.execute(); // EXECUTE PROCEDURE gives the first row
    EXPECT_EQ(sp.field("i").toInt(), 1);
}

TEST_P(StoredProcTest, UnknownProcedureAndBadNames)
{
    fb::Transaction tr(db);
    fb::StoredProc sp(tr, QStringLiteral("NEEXISTUJE"));
    try {
        sp.execute();
        FAIL();
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("NEEXISTUJE"))) << e.message().toStdString();
    }
    // A name containing parentheses and ';' is refused when it is set.
    EXPECT_THROW(sp.setProcName(QStringLiteral("x(1); drop table y")), fb::Error);
}

ORBELIN_INSTANTIATE_BOTH_MODES(StoredProcTest);

} // namespace
