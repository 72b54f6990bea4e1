#pragma once
// What the benchmark programs share.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstring>
#include <memory>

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

// The benchmarks over a database of their own take [--server] [--rows N]
// [--dir DIR]: the server instead of the embedded engine, the number of rows,
// and the folder of the database file (by default a temporary folder that the
// server may write into too).
struct DatabaseBench {
    bool ok = false; // false: an argument it does not know (the usage has been printed)
    bool server = false;
    int rows = 0;
    QString dir;  // the folder used
    QString file; // the database file in it
    QString name; // the database to create: the file, or "localhost:" + the file
    std::unique_ptr<QTemporaryDir> tmp;
};

inline DatabaseBench ParseDatabaseBench(const QStringList &args, int defaultRows, const char *program,
                                        const QString &fileName)
{
    DatabaseBench b;
    b.rows = defaultRows;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--server"))
            b.server = true;
        else if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            b.rows = args[++i].toInt();
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            b.dir = args[++i];
        else {
            QTextStream(stderr) << "usage: " << program << " [--server] [--rows N] [--dir DIR]\n";
            return b;
        }
    }
    if (b.dir.isEmpty()) {
        b.tmp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orbelin-bench-XXXXXX"));
        b.dir = b.tmp->path();
        QFile::setPermissions(b.dir, QFileDevice::Permissions(0x7777));
    }
    b.file = b.dir + QLatin1Char('/') + fileName;
    QFile::remove(b.file);
    b.name = b.server ? QStringLiteral("localhost:") + b.file : b.file;
    b.ok = true;
    return b;
}

} // namespace bench
