/*
 * Converts numbers and dates to and from the fixed exchange text. Input is checked against
 * anchored regular expressions before Qt parses it, and every date-time is kept as a UTC-based
 * wall-clock reading.
 */
#include "core/exchangeformat.h"

#include <QLocale>
#include <QRegularExpression>

QDateTime WallClock(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

QString ExchangeDateToText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString ExchangeDateTimeToText(const QDateTime &stamp)
{
    const QTime t = stamp.time();
    // Only hours, minutes and seconds are checked, so 00:00:00.500 still prints as the date alone;
    // milliseconds are never written.
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return ExchangeDateToText(stamp.date());
    return ExchangeDateToText(stamp.date()) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

QString ExchangeFloatToText(double value)
{
    // This also catches -0.0, which compares equal to 0.0 and would otherwise print as "-0".
    if (value == 0.0)
        return QStringLiteral("0");
    // Fixed notation with the fewest digits that read back the same: 0.1 gives "0.1", and 1e20
    // gives "100000000000000000000".
    QString text = QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
    text.remove(QLatin1Char(','));
    return text;
}

std::optional<double> ExchangeTextToFloat(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toLatin1().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QDate> ExchangeTextToDate(const QString &text)
{
    auto stamp = ExchangeTextToDateTime(text);
    if (!stamp)
        return std::nullopt;
    return stamp->date();
}

std::optional<QDateTime> ExchangeTextToDateTime(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The captures are day, month and year in that order; QDate rejects "31.02.2026" here, and
    // QTime below rejects "24:00".
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0, 0);
    // Group 4 is empty when no time was given, which leaves midnight; "1.2.2026 7:05" gives
    // 07:05:00.
    if (m.capturedLength(4) > 0) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return WallClock(date, time);
}
