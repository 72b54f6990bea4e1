/*
 * Splits the compiled-in script into lines and picks the part that a database at a given version
 * still needs, using the section markers.
 */
#include "db/schema.h"

#include <QRegularExpression>

QStringList db::SchemaScriptLines()
{
    QString text = QString::fromUtf8(SchemaScriptText());
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline would leave an empty last item, so it is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int db::SectionNumber(const QString &line)
{
    if (!line.contains(QLatin1String("ver__[")))
        return -1;
    static const QRegularExpression separators(QStringLiteral("[\\[\\]]"));
    const QStringList words = line.split(separators, Qt::SkipEmptyParts);
    if (words.size() < 2)
        return -1;
    bool ok = false;
    const int number = words.at(1).trimmed().toInt(&ok);
    return ok ? number : -1;
}

QStringList db::UpgradeScriptFor(const QStringList &scriptLines, int current, int target)
{
    QStringList out;
    bool taking = false;
    for (const QString &line : scriptLines) {
        // Once taking starts, every later line is kept, whatever number its section has.
        if (!taking && SectionNumber(line) > current)
            taking = true;
        if (taking)
            out << line;
    }
    out << QStringLiteral("insert into versions(ver,datum) values(%1,'now');").arg(target);
    out << QStringLiteral("commit work;");
    return out;
}
