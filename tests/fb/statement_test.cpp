// Statements: texts in WIN1250, dialect 1, BLOBs, NULLs, parameters, types.

#include "tests/fb/fbtestsupport.h"

#include "core/exchangeformat.h"
#include "fb/win1250.h"

#include <QRandomGenerator>

using namespace fbtest;

namespace
{

// Czech letters that each have one byte in WIN1250, so byte counts and character counts are equal
// in the checks below.
const QString kCzech = QStringLiteral("ěščřžýáíéůúťďňĚŠČŘŽÝÁÍÉŮÚŤĎŇ");

class StatementTest : public DbTest
{
};

TEST_P(StatementTest, CzechTextSurvivesVarcharCharAndTextBlob)
{
    // exec, from DbTest, creates the table. The same text then goes into VARCHAR, CHAR and a text
    // BLOB through parameters.
    exec({"create table t (id integer, v varchar(60), c char(40), b blob sub_type text)"});
    fb::Transaction tr(db);
    fb::Statement ins(tr, QStringLiteral("insert into t (id, v, c, b) values (1, :v, :c, :b)"));
    ins.param("v").setText(kCzech);
    ins.param("c").setText(kCzech);
    ins.param("b").setText(kCzech);
    ins.execute();
    tr.commit();

    // sel runs on tr again after its commit. On the server, v || '' = :v compares the stored text
    // with the parameter and gives 1 when they are equal.
    fb::Statement sel(tr, QStringLiteral("select v, c, b, char_length(v) n, v || '' = :v same from t"));
    sel.param("v").setText(kCzech);
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.field("v").toString(), kCzech);
    EXPECT_EQ(sel.field("c").toString(), kCzech); // CHAR(40) read without its padding
    EXPECT_EQ(sel.field("b").toString(), kCzech);
    EXPECT_EQ(sel.field("b").toVariant(), QVariant(kCzech));
    EXPECT_EQ(sel.field("n").toInt(), kCzech.size()); // one character each on the server side
    EXPECT_EQ(sel.field("same").toInt(), 1);
    // toBytes gives the raw WIN1250 bytes, one per letter.
    EXPECT_EQ(sel.field("v").toBytes().size(), kCzech.size());
    EXPECT_FALSE(sel.fetch());
}

// In dialect 1, double quotes mark a string literal, 7/2 divides as floating point to give 3.5,
// and the cast to DATE keeps the time 10:20:30.
TEST_P(StatementTest, DialectOneLiteralsDivisionAndDates)
{
    fb::Transaction tr(db);
    fb::Statement q(
        tr, QStringLiteral("select \"dvojité uvozovky\" s, 7/2 d, cast('17.03.2024 10:20:30' as date) dt "
                           "from rdb$database"));
    q.execute();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.field("s").toString(), QStringLiteral("dvojité uvozovky"));
    EXPECT_DOUBLE_EQ(q.field("d").toDouble(), 3.5);
    EXPECT_EQ(q.fieldInfo(2).type, fb::FieldType::Timestamp); // DATE carries a time in dialect 1
    EXPECT_EQ(q.field("dt").toDateTime(), WallClock(QDate(2024, 3, 17), QTime(10, 20, 30)));
    EXPECT_EQ(q.field("dt").toDate(), QDate(2024, 3, 17));
}

TEST_P(StatementTest, BlobRoundTrip)
{
    exec({"create table b (id integer, data blob)"});
    // The explicit length keeps all six bytes, including the embedded NULs.
    QByteArray zeros("a\0b\0\0c", 6);
    // 1024 * 1024 + 17 = 1048593 random bytes.
    QByteArray big(1024 * 1024 + 17, Qt::Uninitialized);
    for (char &c : big)
        c = char(QRandomGenerator::global()->bounded(256));
    // The empty QByteArray in the middle must come back as an empty BLOB that is not NULL. That
    // makes it distinct from the NULL written for id 99.
    const QList<QByteArray> values{zeros, QByteArray(), big};

    fb::Transaction tr(db);
    fb::Statement ins(tr, QStringLiteral("insert into b (id, data) values (:id, :data)"));
    // The Param handles are kept and reused; each round sets new values before execute without
    // taking new handles.
    fb::Param id = ins.param("id"), data = ins.param("data");
    for (int i = 0; i < values.size(); ++i) {
        id.setInt(i);
        data.setBytes(values[i]);
        ins.execute();
    }
    id.setInt(99);
    data.setNull();
    ins.execute();
    tr.commit();

    fb::Statement sel(tr, QStringLiteral("select id, data from b order by id"));
    sel.execute();
    for (int i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(sel.fetch());
        EXPECT_EQ(sel.field(0).toInt(), i);
        EXPECT_FALSE(sel.field(1).isNull());
        EXPECT_EQ(sel.field(1).toBytes(), values[i]) << "value " << i;
    }
    ASSERT_TRUE(sel.fetch());
    EXPECT_TRUE(sel.field(1).isNull());
    EXPECT_FALSE(sel.field(1).toVariant().isValid());
}

TEST_P(StatementTest, NullsAndTypesBothWays)
{
    exec({"create table v (i integer, s smallint, n numeric(9,2), f double precision, t varchar(10), "
          "d date, big numeric(15,2))"});
    fb::Transaction tr(db);
    fb::Statement ins(tr, QStringLiteral("insert into v values (:i, :s, :n, :f, :t, :d, :big)"));
    // Executing before any parameter is set inserts a row that is all NULLs.
    ins.execute(); // all NULL
    ins.param("i").setInt(-7);
    ins.param("s").setInt(12);
    // This text and the -0.015 set later read back below as 1234.57 and -0.02 at the column's
    // scale of 2.
    ins.param("n").setText(QStringLiteral("1234.565"));
    ins.param("f").setDouble(0.1);
    ins.param("t").setText(QStringLiteral("abc"));
    ins.param("d").setDate(QDate(2001, 2, 3));
    ins.param("big").setDouble(1234567.89);
    ins.execute();
    // clearParams sets every parameter back to NULL, so the third row has only n set.
    ins.clearParams();
    ins.param("n").setDouble(-0.015);
    ins.execute();

    // Both rows with NULL i come first. The all-NULL row comes before n = -0.02, and the i = -7
    // row comes last.
    fb::Statement sel(tr, QStringLiteral("select * from v order by i nulls first, n"));
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    for (int i = 0; i < sel.fieldCount(); ++i) {
        EXPECT_TRUE(sel.field(i).isNull()) << i;
        EXPECT_FALSE(sel.value(i).isValid()) << i;
    }
    // A NULL field still converts, with toInt giving 0 and toString an empty string. value gives
    // an invalid QVariant.
    EXPECT_EQ(sel.field("i").toInt(), 0);
    EXPECT_EQ(sel.field("t").toString(), QString());
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.field("n").toString(), QStringLiteral("-0.02"));
    ASSERT_TRUE(sel.fetch());
    // Field names match without regard to case, so "I" and "i" find the same field.
    EXPECT_EQ(sel.field("I").toInt(), -7);
    EXPECT_EQ(sel.field("s").toVariant(), QVariant(12));
    EXPECT_EQ(sel.field("n").toString(), QStringLiteral("1234.57"));
    EXPECT_DOUBLE_EQ(sel.field("n").toDouble(), 1234.57);
    // A scale of -2 stands for the two decimals of numeric(9,2).
    EXPECT_EQ(sel.fieldInfo(sel.fieldIndex("n")).scale, -2);
    EXPECT_DOUBLE_EQ(sel.field("f").toDouble(), 0.1);
    EXPECT_EQ(sel.field("t").toVariant(), QVariant(QStringLiteral("abc")));
    // The date column reads back as midnight on that day, because DATE carries a time in dialect
    // 1.
    EXPECT_EQ(sel.field("d").toVariant(), QVariant(WallClock(QDate(2001, 2, 3), QTime(0, 0))));
    EXPECT_DOUBLE_EQ(sel.field("big").toDouble(), 1234567.89);
    EXPECT_FALSE(sel.fetch());
    // No current row: everything reads as NULL.
    EXPECT_TRUE(sel.field("i").isNull());
    EXPECT_EQ(sel.field("i").toInt(), 0);
}

TEST_P(StatementTest, NamedParametersRepeatAndSkipLiteralsAndComments)
{
    fb::Transaction tr(db);
    fb::Statement q(
        tr, QStringLiteral("select cast(:a as integer) + cast(:b as integer) + cast(:a as integer) x, "
                           "':a' s1, \":b\" s2 /* :c */ -- :d\n"
                           "from rdb$database where cast(:B as integer) = 1"));
    EXPECT_EQ(q.paramNames(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    q.param("A").setInt(10);
    q.param("b").setInt(1);
    q.execute();
    ASSERT_TRUE(q.fetch());
    // x = a + b + a = 10 + 1 + 10 = 21.
    EXPECT_EQ(q.field("x").toInt(), 21);
    EXPECT_EQ(q.field("s1").toString(), QStringLiteral(":a"));
    EXPECT_EQ(q.field("s2").toString(), QStringLiteral(":b"));
    EXPECT_THROW(q.param("c"), fb::Error);
    EXPECT_THROW(q.field("nope"), fb::Error);
    // The statement runs again with other values without being prepared again.
    q.param("a").setInt(1);
    q.execute();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.field("x").toInt(), 3);
    q.param("b").setInt(2);
    q.execute();
    EXPECT_FALSE(q.fetch());
}

TEST_P(StatementTest, CommitRetainingKeepsTheTransactionUsable)
{
    exec({"create table r (id integer)"});
    fb::Transaction tr(db);
    fb::Statement ins(tr, QStringLiteral("insert into r values (:id)"));
    ins.param("id").setInt(1);
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
    // commitRetaining makes row 1 permanent and keeps tr active, so the rollback below undoes only
    // row 2.
    tr.commitRetaining();
    ASSERT_TRUE(tr.isActive());
    ins.param("id").setInt(2);
    ins.execute();
    tr.rollback(); // undoes the second row only

    // A separate transaction sees only the committed row, so the count is 1.
    fb::Transaction other(db);
    fb::Statement count(other, QStringLiteral("select count(*) from r"));
    count.execute();
    ASSERT_TRUE(count.fetch());
    EXPECT_EQ(count.field(0).toInt(), 1);

    // An open cursor goes on after commit retaining (grids keep their rows).
    ins.param("id").setInt(3);
    ins.execute();
    fb::Statement all(tr, QStringLiteral("select id from r order by id"));
    all.execute();
    ASSERT_TRUE(all.fetch());
    EXPECT_EQ(all.field(0).toInt(), 1);
    tr.commitRetaining();
    ASSERT_TRUE(all.fetch());
    EXPECT_EQ(all.field(0).toInt(), 3);
    EXPECT_FALSE(all.fetch());
}

TEST_P(StatementTest, VariantValuesForGridModels)
{
    exec({"create table m (i integer, s varchar(20), n numeric(9,2), d date, b blob, t blob sub_type text)"});
    fb::Transaction tr(db);
    fb::Statement ins(tr, QStringLiteral("insert into m values (:i, :s, :n, :d, :b, :t)"));
    // One value for each column type: an int, text, a double into the numeric column, a WallClock
    // for the date, bytes containing NULs, and text for the text BLOB. bind takes QVariants, and
    // value must give back equal ones.
    const QVariantList values{QVariant(42),
                              QVariant(QStringLiteral("Řeřicha")),
                              QVariant(12.5),
                              QVariant(WallClock(QDate(2020, 2, 29), QTime(23, 59, 58))),
                              QVariant(QByteArray("\0\1\2", 3)),
                              QVariant(QStringLiteral("dlouhý text"))};
    const QStringList names{QStringLiteral("i"), QStringLiteral("s"), QStringLiteral("n"),
                            QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("t")};
    for (int k = 0; k < names.size(); ++k)
        ins.bind(names[k], values[k]);
    ins.execute();
    // Binding an invalid QVariant sets each parameter to NULL, and "nulls last" puts that row
    // second.
    for (int k = 0; k < names.size(); ++k)
        ins.bind(names[k], QVariant());
    ins.execute();

    fb::Statement sel(tr, QStringLiteral("select * from m order by i nulls last"));
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    for (int k = 0; k < names.size(); ++k)
        EXPECT_EQ(sel.value(names[k]), values[k]) << names[k].toStdString();
    ASSERT_TRUE(sel.fetch());
    for (int k = 0; k < names.size(); ++k)
        EXPECT_FALSE(sel.value(k).isValid()) << k;
    // Texts into number and date parameters are parsed, bad ones refused.
    fb::Statement upd(tr, QStringLiteral("update m set n = :n, d = :d where i = 42"));
    // setText parses text for numeric and date parameters. "12,5" and a word that is not a date
    // throw from setText itself, before any execute.
    upd.param("n").setText(QStringLiteral("-3.14159"));
    upd.param("d").setText(QStringLiteral("01.02.2003 04:05:06"));
    upd.execute();
    EXPECT_EQ(upd.rowsAffected(), 1);
    EXPECT_THROW(upd.param("n").setText(QStringLiteral("12,5")), fb::Error);
    EXPECT_THROW(upd.param("d").setText(QStringLiteral("zítra")), fb::Error);
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    // At scale 2, -3.14159 reads back as -3.14, and "01.02.2003" is read as day.month.year, giving
    // the first of February.
    EXPECT_EQ(sel.field("n").toString(), QStringLiteral("-3.14"));
    EXPECT_EQ(sel.field("d").toDateTime(), WallClock(QDate(2003, 2, 1), QTime(4, 5, 6)));
}

TEST_P(StatementTest, CursorLeftOpenAcrossCommitAndRollback)
{
    fb::Transaction tr(db);
    fb::Statement q(tr, QStringLiteral("select rdb$relation_name from rdb$relations"));
    // Round 0 ends the transaction with commit and round 1 with rollback; either way the open
    // cursor closes with it.
    for (int round = 0; round < 2; ++round) {
        q.execute();
        ASSERT_TRUE(q.fetch());
        if (round == 0)
            tr.commit();
        else
            tr.rollback();
        EXPECT_FALSE(q.fetch()); // the cursor ended with its transaction
        EXPECT_FALSE(q.isOpen());
    }
    q.execute(); // starts the transaction again
    EXPECT_TRUE(q.fetch());
    tr.commit();
}

TEST_P(StatementTest, GuardRollsBackWhenAnExceptionLeaves)
{
    exec({"create table g (id integer)"});
    fb::Transaction tr(db);
    try {
        // The second insert throws, and as the exception leaves the try block the guard rolls tr
        // back. That undoes the first insert as well, so tr is inactive and g stays empty.
        fb::TransactionGuard guard(tr);
        tr.executeImmediate(QStringLiteral("insert into g values (1)"));
        tr.executeImmediate(QStringLiteral("insert into no_such_table values (1)"));
        guard.commit();
        FAIL() << "the second insert must fail";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.sqlCode(), -204);
        EXPECT_TRUE(e.message().contains(QLatin1String("NO_SUCH_TABLE"))) << e.message().toStdString();
    }
    EXPECT_FALSE(tr.isActive());
    {
        fb::TransactionGuard guard(tr);
        fb::Statement count(tr, QStringLiteral("select count(*) from g"));
        count.execute();
        ASSERT_TRUE(count.fetch());
        EXPECT_EQ(count.field(0).toInt(), 0);
        guard.commit();
    }
}

TEST_P(StatementTest, TooLongTextIsAClearErrorNotATruncation)
{
    exec({"create table s (v varchar(3))"});
    fb::Transaction tr(db);
    fb::Statement ins(tr, QStringLiteral("insert into s values (:v)"));
    // "abcd" is four characters for varchar(3), so setText throws at once. "žlu" is three
    // characters and three WIN1250 bytes, so it fits.
    EXPECT_THROW(ins.param("v").setText(QStringLiteral("abcd")), fb::Error);
    ins.param("v").setText(QStringLiteral("žlu"));
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
}

TEST_P(StatementTest, FieldInfoForGrids)
{
    exec({"create table z (kod_zbo integer not null, nazev varchar(40))"});
    fb::Transaction tr(db);
    // name is the alias when there is one (JMENO), and column is the source column (NAZEV); both
    // come back in upper case. relation is the table, and nullable is false because of NOT NULL.
    fb::Statement q(tr, QStringLiteral("select kod_zbo, nazev as nazev_zbo, nazev jmeno from z"));
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.fieldInfo(0).name, QStringLiteral("KOD_ZBO"));
    EXPECT_EQ(q.fieldInfo(0).relation, QStringLiteral("Z"));
    EXPECT_FALSE(q.fieldInfo(0).nullable);
    EXPECT_EQ(q.fieldInfo(0).type, fb::FieldType::Integer);
    EXPECT_EQ(q.fieldInfo(2).name, QStringLiteral("JMENO"));
    EXPECT_EQ(q.fieldInfo(2).column, QStringLiteral("NAZEV"));
    EXPECT_EQ(q.fieldInfo(2).type, fb::FieldType::VarChar);
    EXPECT_EQ(q.fieldInfo(2).length, 40);
    EXPECT_EQ(q.fieldIndex("jmeno"), 2);
}

TEST_P(StatementTest, GeneratorsWithStep)
{
    exec({"create generator gen_x"});
    fb::Transaction tr(db);
    fb::Generator gen(tr, QStringLiteral("gen_x"));
    // next() steps by 1 and next(10) by 10, so the values are 1 and then 11. current reads 11
    // without stepping. NextGeneratorValue reaches the same generator under an upper-case name and
    // gives 12.
    EXPECT_EQ(gen.next(), 1);
    EXPECT_EQ(gen.next(10), 11);
    EXPECT_EQ(gen.current(), 11);
    EXPECT_EQ(fb::NextGeneratorValue(tr, QStringLiteral("GEN_X")), 12);
    // A name containing ';' and spaces is refused when the Generator is constructed.
    EXPECT_THROW(fb::Generator(tr, QStringLiteral("gen_x; drop table x")), fb::Error);
}

ORBELIN_INSTANTIATE_BOTH_MODES(StatementTest);

TEST(NamedParams, ReplacementTable)
{
    struct Case {
        const char *sql;
        const char *expected;
        QStringList names;
    };
    // Each case lists the input, the text after each :name becomes ?, and the names in order.
    // Quoted text, comments, q-literals and the a[1:2] slice are left unchanged. A ? that is
    // already there adds an empty name.
    const Case cases[] = {
        {"select :a from t where b = :b_1",
         "select ? from t where b = ?",
         {QStringLiteral("a"), QStringLiteral("b_1")}},
        {"select ':a', \":a\", 'it''s :x' from t", "select ':a', \":a\", 'it''s :x' from t", {}},
        {"select 1 /* :a\n:b */ -- :c\n from t where x = ?",
         "select 1 /* :a\n:b */ -- :c\n from t where x = ?",
         {QString()}},
        {"select a[1:2] from t", "select a[1:2] from t", {}},
        {"select q'{:a}' from t where y = :y", "select q'{:a}' from t where y = ?", {QStringLiteral("y")}},
    };
    for (const Case &c : cases) {
        QStringList names;
        EXPECT_EQ(fb::ReplaceNamedParams(QString::fromUtf8(c.sql), &names), QString::fromUtf8(c.expected))
            << c.sql;
        EXPECT_EQ(names, c.names) << c.sql;
    }
    // HasPsqlBody finds create procedure even after a leading comment, and it finds execute block
    // too; a select with :x has no such body.
    EXPECT_TRUE(fb::HasPsqlBody(QStringLiteral("/* x */ create procedure p as begin end")));
    EXPECT_TRUE(fb::HasPsqlBody(QStringLiteral("execute block as declare x int; begin x = :x; end")));
    EXPECT_FALSE(fb::HasPsqlBody(QStringLiteral("select :x from rdb$database")));
}

TEST(Win1250, EveryByteRoundTrips)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    // All 256 byte values survive FromWin1250 followed by ToWin1250.
    EXPECT_EQ(fb::ToWin1250(fb::FromWin1250(all)), all);
    EXPECT_EQ(fb::ToWin1250(kCzech).size(), kCzech.size());
    EXPECT_EQ(fb::FromWin1250(fb::ToWin1250(kCzech)), kCzech);
    // The euro sign maps to the byte shown, and the character with no WIN1250 byte becomes '?'.
    EXPECT_EQ(fb::ToWin1250(QStringLiteral("€ 日")), QByteArray("\x80 ?"));
}

} // namespace
