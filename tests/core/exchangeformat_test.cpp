/*
 * ExchangeDateTimeToText writes dd.MM.yyyy, adding HH:mm:ss only when the time is not midnight,
 * and ExchangeTextToDateTime reads both forms back as an optional that is empty on bad input. Date
 * readings are checked in a fixed zone around the summer-time changes. They are also checked to
 * survive a write-then-read round trip. Float conversion uses a dot and no digit grouping whatever
 * the default locale is, and unreadable text gives an empty result.
 */
#include "core/exchangeformat.h"
#include "tests/support/testsupport.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(ExchangeFormat, MidnightIsWrittenAsDateOnly)
{
    EXPECT_EQ(ExchangeDateTimeToText(QDateTime(QDate(2009, 2, 1), QTime(0, 0, 0))),
              QStringLiteral("01.02.2009"));
    // One second past midnight is enough to keep the time part.
    EXPECT_EQ(ExchangeDateTimeToText(QDateTime(QDate(2009, 2, 1), QTime(0, 0, 1))),
              QStringLiteral("01.02.2009 00:00:01"));
    EXPECT_EQ(ExchangeDateTimeToText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
              QStringLiteral("05.03.2024 14:07:09"));
}

// Read on a workstation in Central European time: a reading in the hour that
// the change to summer time skips, or the change back repeats, is kept.
TEST(ExchangeFormat, ReadsDatesWithAndWithoutTime)
{
    const testsupport::ScopedTimeZone prague("Europe/Prague");
    struct Case {
        const char *text;
        bool ok;
        QDateTime expected;
    };
    // 29.03.2026 02:30 falls in the hour skipped by the spring change and 25.10.2026 02:30 in the
    // hour repeated in autumn. Both are expected to keep 02:30 as read. Surrounding spaces and
    // single-digit day and month are accepted.
    const Case cases[] = {
        {"01.02.2026", true, WallClock(QDate(2026, 2, 1), QTime(0, 0))},
        {"01.02.2026 00:00:00", true, WallClock(QDate(2026, 2, 1), QTime(0, 0))},
        {" 5.3.2024 14:07:09 ", true, WallClock(QDate(2024, 3, 5), QTime(14, 7, 9))},
        {"29.03.2026 02:30:00", true, WallClock(QDate(2026, 3, 29), QTime(2, 30))},
        {"25.10.2026 02:30:00", true, WallClock(QDate(2026, 10, 25), QTime(2, 30))},
        {"31.02.2026", false, {}},
        {"2026-02-01", false, {}},
        {"01.02.2026 25:00:00", false, {}},
        {"", false, {}},
    };
    for (const auto &c : cases) {
        const auto got = ExchangeTextToDateTime(QString::fromLatin1(c.text));
        EXPECT_EQ(got.has_value(), c.ok) << c.text;
        if (got && c.ok) {
            EXPECT_EQ(*got, c.expected) << c.text;
            // QDateTime equality compares instants, so the wall-clock time is checked on its own,
            // which catches a reading moved out of the skipped hour.
            EXPECT_EQ(got->time(), c.expected.time()) << c.text;
            EXPECT_EQ(ExchangeTextToDateTime(ExchangeDateTimeToText(*got)), got) << c.text;
        }
    }
}

TEST(ExchangeFormat, NumbersIgnoreTheWorkstationLocale)
{
    // The default locale is saved and put back, so the Czech default does not leak into later
    // tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    EXPECT_EQ(ExchangeFloatToText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(ExchangeFloatToText(1234567.25), QStringLiteral("1234567.25"));
    EXPECT_EQ(ExchangeFloatToText(-0.1), QStringLiteral("-0.1"));
    // A whole number is written without a decimal point.
    EXPECT_EQ(ExchangeFloatToText(0.0), QStringLiteral("0"));
    EXPECT_EQ(ExchangeTextToFloat(QStringLiteral("12.50")), 12.5);
    EXPECT_EQ(ExchangeTextToFloat(QStringLiteral("-3")), -3.0);
    // A decimal comma, a grouping space, empty text and letters all give an empty result, even
    // under the Czech default locale.
    EXPECT_FALSE(ExchangeTextToFloat(QStringLiteral("12,50")));
    EXPECT_FALSE(ExchangeTextToFloat(QStringLiteral("1 000")));
    EXPECT_FALSE(ExchangeTextToFloat(QStringLiteral("")));
    EXPECT_FALSE(ExchangeTextToFloat(QStringLiteral("abc")));
    QLocale::setDefault(saved);
}
