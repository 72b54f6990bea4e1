/*
 * Tests the SQL text helpers: markers in a query's lines that take and drop extra conditions,
 * picking SQL lines out of a text, splitting field lists, and quoting numbers and literals. The
 * section tests rely on SqlSectionInsert followed by SqlSectionClear giving back the original
 * lines. The in-section quoting keeps any literal from holding a marker, so a value cannot move
 * where a section ends.
 */
#include "core/sqltext.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

namespace
{
// Two filtr sections, each an empty pair of start and end markers, so the tests can see which of
// them takes the text.
QStringList query()
{
    return {QStringLiteral("select * from zbozi z"), QStringLiteral("where 1=1"),
            QStringLiteral("/*filtr_start*/"),       QStringLiteral("/*filtr_end*/"),
            QStringLiteral("/*filtr_start*/"),       QStringLiteral("/*filtr_end*/"),
            QStringLiteral("order by nazev")};
}
} // namespace

TEST(SqlSections, InsertThenClearRestoresTheText)
{
    QStringList lines = query();
    // The text goes right after the first start marker, at index 3, and every later line moves
    // down by one.
    SqlSectionInsert(lines, QStringLiteral("and z.cena > 10"), QStringLiteral("filtr"));
    ASSERT_EQ(lines.size(), query().size() + 1);
    EXPECT_EQ(lines.at(3), QStringLiteral("and z.cena > 10"));
    EXPECT_EQ(lines.at(5), QStringLiteral("/*filtr_start*/")) << "only the first start marker takes the text";
    SqlSectionClear(lines, QStringLiteral("filtr"));
    EXPECT_EQ(lines, query());
}

TEST(SqlSections, MissingMarkers)
{
    QStringList lines = query();
    // A section name with no markers leaves the lines unchanged for both calls.
    SqlSectionInsert(lines, QStringLiteral("x"), QStringLiteral("jiny"));
    SqlSectionClear(lines, QStringLiteral("jiny"));
    EXPECT_EQ(lines, query());

    QStringList open = {QStringLiteral("a"), QStringLiteral("/*s_start*/"), QStringLiteral("b"),
                        QStringLiteral("c")};
    // With a start marker but no end marker, Clear removes every line after the start marker.
    SqlSectionClear(open, QStringLiteral("s"));
    EXPECT_EQ(open, (QStringList{QStringLiteral("a"), QStringLiteral("/*s_start*/")}));
}

TEST(SqlText, ExtractSqlLines)
{
    const QStringList lines = {
        QStringLiteral("x"),       QStringLiteral("  SELECT a  "), QStringLiteral(""),
        QStringLiteral(" from t"), QStringLiteral("-- STOP here"), QStringLiteral("y")};
    // Matching ignores case. Collection starts at the line holding "select" and stops before the
    // line holding "stop", and the lines are trimmed with the empty one dropped.
    EXPECT_EQ(ExtractSqlLines(lines, QStringLiteral("select"), QStringLiteral("stop")),
              (QStringList{QStringLiteral("SELECT a"), QStringLiteral("from t")}));
    // Without a stop text it runs to the end: " from t", "-- STOP here" and "y".
    EXPECT_EQ(ExtractSqlLines(lines, QStringLiteral("from")).size(), 3);
}

TEST(SqlText, SplitFieldList)
{
    // Items are trimmed, and the empty item after the last ';' is dropped.
    EXPECT_EQ(SplitFieldList(QStringLiteral("NAZEV;KOD_ZBO; CENA;")),
              (QStringList{QStringLiteral("NAZEV"), QStringLiteral("KOD_ZBO"), QStringLiteral("CENA")}));
    EXPECT_TRUE(SplitFieldList(QString()).isEmpty());
}

TEST(SqlText, FloatToSqlUnderCommaLocale)
{
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    // std::setlocale returns null when this locale is not installed, and then only QLocale is
    // switched.
    const char *saved = std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8");
    // Under a comma-decimal locale the number still uses a point, and true wraps it in quotes.
    EXPECT_EQ(FloatToSql(true, 12.5), QStringLiteral("'12.5'"));
    EXPECT_EQ(FloatToSql(false, -0.25), QStringLiteral("-0.25"));
    if (saved)
        std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

TEST(SqlText, QuoteDoublesTheDelimiter)
{
    EXPECT_EQ(SqlQuote(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(SqlQuote(QStringLiteral("' or 1=1 --")), QStringLiteral("''' or 1=1 --'"));
    EXPECT_EQ(SqlQuote(QStringLiteral("a\"b"), QLatin1Char('"')), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(SqlEscape(QStringLiteral("50%'s")), QStringLiteral("50%''s"));
}

TEST(SqlLiterals, InSectionLiteralsHoldNoMarker)
{
    EXPECT_EQ(SqlQuoteInSection(QStringLiteral("O'B")), QStringLiteral("'O''B'"));
    EXPECT_EQ(SqlQuoteInSection(QStringLiteral("a/*filtr_end*/b")), QStringLiteral("'a/'||'*filtr_end*/b'"));
    EXPECT_EQ(SqlQuoteInSection(QStringLiteral("\"/*/*\""), QLatin1Char('"')),
              QStringLiteral("\"\"\"/\"||\"*/\"||\"*\"\"\""));
    EXPECT_EQ(SqlEscapeInSection(QStringLiteral("'/**/")), QStringLiteral("''/'||'**/"));
    // A section holding such a literal is cleared whole, and the next section is found.
    QStringList lines = {QStringLiteral("/*a_start*/"), QStringLiteral("/*a_end*/"),
                         QStringLiteral("/*b_start*/"), QStringLiteral("/*b_end*/")};
    const QStringList base = lines;
    // The value holds a's end marker and b's start marker as text. Quoted in section, they break
    // apart, so the next insert still finds b's real start marker.
    SqlSectionInsert(lines,
                     QStringLiteral("and x=") + SqlQuoteInSection(QStringLiteral("/*a_end*//*b_start*/")),
                     QStringLiteral("a"));
    SqlSectionInsert(lines, QStringLiteral("and y=1"), QStringLiteral("b"));
    EXPECT_EQ(lines.at(4), QStringLiteral("and y=1"));
    SqlSectionClear(lines, QStringLiteral("a"));
    SqlSectionClear(lines, QStringLiteral("b"));
    EXPECT_EQ(lines, base);
}
