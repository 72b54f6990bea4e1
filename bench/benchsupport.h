#pragma once
// What the benchmark programs share.

#include <QByteArray>
#include <QFile>
#include <cstring>

namespace bench
{

// Resident memory of this process from /proc/self/status, in MB: "VmHWM:" the
// peak so far, "VmRSS:" now; -1 when it cannot be read.
inline double ResidentMb(const char *key = "VmHWM:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

} // namespace bench
