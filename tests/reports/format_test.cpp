// The texts of report values and the arithmetic of columns.

#include "reports/expression.h"
#include "reports/format.h"
#include "reports/reportengine.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace
{

// Checks reports::FormatValue against a table of values and format names, ExpandText against a
// lookup callback, and reports::Expression parsing and evaluation against the numbers and errors
// it must give. The tests use literal inputs only and no database.
TEST(ReportFormat, ValuesInEachFormat)
{
    const struct {
        QVariant value;
        const char *format;
        const char *text;
    } cases[] = {
        {1234567.891, "money", "1 234 567,89"},
        {0.005, "money", "0,01"},
        {-0.001, "money", "0,00"},
        {-1234.5, "money", "-1 234,50"},
        {100, "money", "100,00"},
        {QVariant(), "money", ""},
        {0, "count", ""},
        {7, "count", "7"},
        {0, "int", "0"},
        {21.0, "percent", "21 %"},
        {1, "flag", "ano"},
        {0, "flag", ""},
        {12.5, "", "12,5"},
        {QStringLiteral("Kůň"), "", "Kůň"},
        {QDateTime(QDate(2026, 3, 14), QTime(8, 30, 5), Qt::UTC), "datetime", "14.03.2026 08:30"},
        {QDateTime(QDate(2026, 3, 14), QTime(0, 0), Qt::UTC), "", "14.03.2026"},
        {QDateTime(QDate(2026, 3, 14), QTime(8, 30, 5), Qt::UTC), "date", "14.03.2026"},
    };
    // Money rounds to two places, with a space between thousands and a comma for decimals. So
    // 0.005 becomes 0,01, and -0.001 becomes 0,00 with no minus sign. count shows zero as empty
    // while int shows 0. A midnight QDateTime with no format drops the time, while date drops it
    // at any hour.
    for (const auto &c : cases)
        EXPECT_EQ(reports::FormatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.format << " " << c.value.toString().toStdString();
}

TEST(ReportFormat, TextPlaces)
{
    // The lookup returns nullopt for an unknown name, which ExpandText must reject. For a known
    // but empty name it returns an empty QVariant, which prints nothing.
    const auto lookup = [](const QString &name) -> std::optional<QVariant> {
        if (name == QLatin1String("datum_akt"))
            return QVariant(QDateTime());
        if (name == QLatin1String("cena"))
            return QVariant(1500.0);
        if (name == QLatin1String("prazdne"))
            return QVariant();
        return std::nullopt;
    };
    // The text after '|' is used when the value is an invalid QDateTime. In the next check, '{{'
    // writes a single brace and the lone '}' after x stays as it is.
    EXPECT_EQ(reports::ExpandText(QStringLiteral("Datum: {datum_akt:datetime|není}"), lookup),
              QStringLiteral("Datum: není"));
    EXPECT_EQ(reports::ExpandText(QStringLiteral("{cena:money} Kč, {{x}"), lookup),
              QStringLiteral("1 500,00 Kč, {x}"));
    EXPECT_EQ(reports::ExpandText(QStringLiteral("[{prazdne}]"), lookup), QStringLiteral("[]"));
    // An unknown name, an unknown format and an unclosed brace each throw ReportError.
    EXPECT_THROW(reports::ExpandText(QStringLiteral("{neco}"), lookup), reports::ReportError);
    EXPECT_THROW(reports::ExpandText(QStringLiteral("{cena:eur}"), lookup), reports::ReportError);
    EXPECT_THROW(reports::ExpandText(QStringLiteral("{cena"), lookup), reports::ReportError);
}

TEST(ReportExpression, ComputesLikeTheListAndRefusesGarbage)
{
    const reports::Expression e =
        reports::Expression::parse(QStringLiteral("CENA * prir * (1 + KOD_DPH / 100)"));
    // names() lists each name once, in order of first use, and evaluate asks for values by that
    // index. Here that gives 99.9 x 1.1 x 1.21 = 132.9669.
    EXPECT_EQ(e.names(),
              (QStringList{QStringLiteral("CENA"), QStringLiteral("prir"), QStringLiteral("KOD_DPH")}));
    const QVariantList values = {99.9, 1.1, 21};
    EXPECT_EQ(e.evaluate([&](int i) { return values.at(i); }).toDouble(), 99.9 * 1.1 * (1 + 21 / 100.0));
    // A null value or a division by zero makes the result null, not zero or infinite.
    EXPECT_TRUE(e.evaluate([&](int i) { return i == 0 ? QVariant() : values.at(i); }).isNull());
    EXPECT_TRUE(reports::Expression::parse(QStringLiteral("1 / (A - A)"))
                    .evaluate([](int) { return QVariant(2); })
                    .isNull());
    // Unary minus binds to each operand: -5 - -2 = -3.
    EXPECT_EQ(reports::Expression::parse(QStringLiteral("-A - -2"))
                  .evaluate([](int) { return QVariant(5); })
                  .toDouble(),
              -3);
    // A lone name keeps its value as it is.
    EXPECT_EQ(reports::Expression::parse(QStringLiteral("NAZEV")).evaluate([](int) {
        return QVariant(QStringLiteral("Kůň"));
    }),
              QVariant(QStringLiteral("Kůň")));
    // Each malformed text must throw at parse time, including trailing SQL and deep nesting left
    // unclosed.
    for (const char *bad : {"", "A +", "(A", "A B", "A * / B", "3..1", "A; drop table zbozi",
                            "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((A"})
        EXPECT_THROW(reports::Expression::parse(QString::fromUtf8(bad)), reports::ReportError) << bad;
}

} // namespace
