#include "core/sqltext.h"

#include "core/exchangeformat.h"

namespace
{
QString marker(const QString &section, const char *suffix)
{
    return QStringLiteral("/*") + section + QLatin1String(suffix) + QStringLiteral("*/");
}

// The match is a case-sensitive substring test, and it returns -1 when no line from index from
// onward contains needle.
int findLine(const QStringList &lines, const QString &needle, int from = 0)
{
    for (int i = from; i < lines.size(); ++i)
        if (lines.at(i).contains(needle))
            return i;
    return -1;
}
} // namespace

void SqlSectionInsert(QStringList &lines, const QString &text, const QString &section)
{
    const int start = findLine(lines, marker(section, "_start"));
    if (start >= 0)
        lines.insert(start + 1, text);
}

void SqlSectionClear(QStringList &lines, const QString &section)
{
    const int start = findLine(lines, marker(section, "_start"));
    if (start < 0)
        return;
    // The end marker is searched for only after the start, so an end line that comes earlier is
    // ignored.
    int end = findLine(lines, marker(section, "_end"), start + 1);
    if (end < 0)
        end = lines.size();
    lines.erase(lines.begin() + start + 1, lines.begin() + end);
}

QStringList ExtractSqlLines(const QStringList &lines, const QString &start, const QString &stop)
{
    QStringList out;
    bool collecting = false;
    for (const QString &line : lines) {
        // The stop test comes first, so a line holding both start and stop ends the scan with
        // nothing collected, and the stop line itself is never included.
        if (!stop.isEmpty() && line.contains(stop, Qt::CaseInsensitive))
            break;
        if (!collecting && line.contains(start, Qt::CaseInsensitive))
            collecting = true;
        if (collecting && !line.trimmed().isEmpty())
            out << line.trimmed();
    }
    return out;
}

QStringList SplitFieldList(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

QString FloatToSql(bool quote, double value)
{
    const QString text = ExchangeFloatToText(value);
    if (!quote)
        return text;
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString SqlEscape(const QString &value, QChar delim)
{
    QString out = value;
    out.replace(delim, QString(2, delim));
    return out;
}

QString SqlQuote(const QString &value, QChar delim)
{
    return QString(delim + SqlEscape(value, delim) + delim);
}

QString SqlEscapeInSection(const QString &value, QChar delim)
{
    QString out = SqlEscape(value, delim);
    out.replace(QStringLiteral("/*"),
                QLatin1Char('/') + QString(delim) + QStringLiteral("||") + QString(delim) + QLatin1Char('*'));
    return out;
}

QString SqlQuoteInSection(const QString &value, QChar delim)
{
    return QString(delim + SqlEscapeInSection(value, delim) + delim);
}
