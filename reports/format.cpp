/*
 * Turns report values into text for the named formats. FormatValue dispatches on the format name.
 * MoneyText builds the money form, using grouped to put blanks between thousands. MoneyValue
 * rounds a number exactly as MoneyText shows it.
 */
#include "reports/format.h"

#include "core/exchangeformat.h"

#include <QDateTime>
#include <cmath>

namespace reports
{
namespace
{
QString grouped(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A blank goes before each digit whose count of remaining digits is a multiple of three:
        // "1234567" becomes "1 234 567". The i > 0 test stops a leading blank in "123456".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(' ');
        out += digits.at(i);
    }
    return out;
}

} // namespace

bool IsKnownFormat(const QString &f)
{
    static const QStringList known = {QString(),
                                      QStringLiteral("money"),
                                      QStringLiteral("int"),
                                      QStringLiteral("count"),
                                      QStringLiteral("date"),
                                      QStringLiteral("datetime"),
                                      QStringLiteral("flag"),
                                      QStringLiteral("percent")};
    return known.contains(f);
}

QString MoneyText(double value)
{
    // The sign is added back separately. Rounding to two decimals happens here: -1234.567 gives
    // "1234.57", then "1 234,57", then "-1 234,57".
    QString text = QString::number(std::fabs(value), 'f', 2);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    text = grouped(text.left(dot)) + QLatin1Char(',') + text.mid(dot + 1);
    // No "-0,00" for a value that rounds to zero.
    if (value < 0 && text != QLatin1String("0,00"))
        text.prepend(QLatin1Char('-'));
    return text;
}

double MoneyValue(double value)
{
    // Rounding goes through the same two-decimal text, so the number equals the one displayed.
    return QString::number(value, 'f', 2).toDouble();
}

QString FormatValue(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (format.isEmpty()) {
        // At midnight only the date is shown; any other time adds hours, minutes and seconds.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time() == QTime(0, 0)
                       ? value.toDateTime().toString(QStringLiteral("dd.MM.yyyy"))
                       : value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        if (value.typeId() == QMetaType::Double)
            return ExchangeFloatToText(value.toDouble()).replace(QLatin1Char('.'), QLatin1Char(','));
        return value.toString();
    }
    if (format == QLatin1String("date") || format == QLatin1String("datetime")) {
        // A QDate is taken as midnight of that day. An unparsable value gives an invalid date-time
        // and an empty result.
        const QDateTime dt =
            value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
        if (!dt.isValid())
            return {};
        return dt.toString(format == QLatin1String("date") ? QStringLiteral("dd.MM.yyyy")
                                                           : QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return value.toString(); // a text in a number column stays readable
    if (format == QLatin1String("money"))
        return MoneyText(d);
    if (format == QLatin1String("flag"))
        return d != 0 ? QStringLiteral("ano") : QString();
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The int format, and any
    // other name not matched above, ends with the plain whole number.
    const qlonglong whole = std::llround(d);
    if (format == QLatin1String("count") && whole == 0)
        return {};
    if (format == QLatin1String("percent"))
        return QString::number(whole) + QStringLiteral(" %");
    return QString::number(whole);
}

} // namespace reports
