/*
 * Maps each LogColor to its 0xRRGGBB value and its lowercase name, and builds the two texts a
 * listener displays: a timestamped log line and a kB progress figure.
 */
#include "protocol/listener.h"

quint32 LogColorRgb(LogColor color)
{
    switch (color) {
    case LogColor::White:
        return 0xFFFFFF;
    case LogColor::Yellow:
        return 0xFFFF00;
    case LogColor::Aqua:
        return 0x00FFFF;
    case LogColor::Orange:
        return 0xFF8040;
    case LogColor::Red:
        return 0xFF0000;
    case LogColor::LightBlue:
        return 0xD0E0FB;
    }
    // Reached only for a value outside the enumerators, such as a cast integer; like LogColorName,
    // it falls back to white.
    return 0xFFFFFF;
}

const char *LogColorName(LogColor color)
{
    switch (color) {
    case LogColor::White:
        return "white";
    case LogColor::Yellow:
        return "yellow";
    case LogColor::Aqua:
        return "aqua";
    case LogColor::Orange:
        return "orange";
    case LogColor::Red:
        return "red";
    case LogColor::LightBlue:
        return "lightblue";
    }
    return "white";
}

QString LogLineText(const QDateTime &when, const QString &text)
{
    // In the Qt format, MM is the month and mm the minutes.
    return QLatin1Char('[') + when.toString(QStringLiteral("dd.MM.yy HH:mm:ss")) + QLatin1String("] ") + text;
}

QString TransferKBText(qint64 done, qint64 total)
{
    // Each side is divided on its own with truncation, so 1536 of 10239 bytes gives "1/9 kB".
    return QStringLiteral("%1/%2 kB").arg(done / 1024).arg(total / 1024);
}
