/*
 * Helpers the tests share: one scratch folder per process, made on first use and removed at exit,
 * with unique file names inside it. A probe for a database server on localhost port 3050 runs once
 * and is cached for the process. Also database names and credentials for each mode, and a guard
 * that sets TZ for a scope.
 */
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace testsupport
{

namespace
{
// The holder is a function-local static, so the folder lives until the process exits, when the
// QTemporaryDir removes it.
std::unique_ptr<QTemporaryDir> &scratch()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

QString ScratchDir()
{
    if (!scratch()) {
        scratch() =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orbelin-test-XXXXXX"));
        // Everyone gets read, write and execute on the folder, so a server running as another user
        // can make database files in it.
        QFile::setPermissions(scratch()->path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    }
    return scratch()->path();
}

QString ScratchFile(const QString &name)
{
    // Eight hex digits of a random UUID go before the name, so two calls with the same name give
    // two different paths.
    return ScratchDir() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128).left(8) +
           QLatin1Char('-') + name;
}

bool ServerRequired()
{
    return qEnvironmentVariable("ORBELIN_TEST_SERVER") == QLatin1String("1");
}

bool ServerAvailable()
{
    // -1 means not yet probed, 0 no server, 1 a server; the probe runs once per process.
    // ORBELIN_TEST_SERVER=0 skips it, and otherwise a connect waits up to two seconds.
    static int state = -1;
    if (state < 0) {
        if (qEnvironmentVariable("ORBELIN_TEST_SERVER") == QLatin1String("0")) {
            state = 0;
        } else {
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), 3050);
            state = socket.waitForConnected(2000) ? 1 : 0;
        }
    }
    return state == 1;
}

QString DbName(DbMode mode, const QString &fileName)
{
    return mode == DbMode::Server ? QStringLiteral("localhost:") + fileName : fileName;
}

DatabaseCredentials Credentials(DbMode mode)
{
    DatabaseCredentials c;
    c.user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    c.password = qEnvironmentVariable("ISC_PASSWORD");
    // The server's password file is read only in server mode, and only when ISC_PASSWORD is empty
    // or unset.
    if (mode == DbMode::Server && c.password.isEmpty())
        c.password = ReadPasswordFile(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    return c;
}

std::string ModeName(DbMode mode)
{
    return mode == DbMode::Server ? "Server" : "Embedded";
}

QString SourceDir()
{
    const QString dir = qEnvironmentVariable("ORBELIN_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(ORBELIN_SOURCE_DIR_DEFAULT) : dir;
}

ScopedTimeZone::ScopedTimeZone(const char *zone)
{
    // Whether TZ was set at all is kept apart from its text, so the destructor can unset a
    // variable that was never there rather than leave it empty.
    const char *old = std::getenv("TZ");
    had_ = old != nullptr;
    saved_ = old ? old : "";
    setenv("TZ", zone, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (had_)
        setenv("TZ", saved_.c_str(), 1);
    else
        unsetenv("TZ");
    // tzset makes the C library take up the restored TZ again; without it the zone set in the
    // constructor would stay in use.
    tzset();
}

} // namespace testsupport
