#pragma once
// What tests share: scratch folders, database names for the embedded engine and
// for the server on localhost, and the server's credentials.

#include "core/settings.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace testsupport
{

enum class DbMode { Embedded, Server };

// A folder of this test process, removed at exit; readable and writable by the
// database server's own user too.
QString ScratchDir();
// A fresh path inside ScratchDir() (nothing is created there).
QString ScratchFile(const QString &name);

// True when the server-mode tests can run: a server answers on localhost:3050
// and ORBELIN_TEST_SERVER is not "0". Set ORBELIN_TEST_SERVER=1 to make a
// missing server a failure instead of a skip (./test does).
bool ServerAvailable();
bool ServerRequired();

// A database name for the mode: a plain path, or "localhost:" + path.
QString DbName(DbMode mode, const QString &fileName);
// The user and password to use in the mode (the server's SYSDBA account,
// read from ISC_USER/ISC_PASSWORD or the server's password file).
DatabaseCredentials Credentials(DbMode mode);

std::string ModeName(DbMode mode);

// Source tree root, for fixture files: $ORBELIN_SOURCE_DIR, else the tree the
// tests were built from.
QString SourceDir();

// The process runs in time zone `zone` (TZ, e.g. "Europe/Prague") while the
// object lives, as a workstation set to that zone does; then the former
// setting comes back.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool had_;
    std::string saved_;
};

} // namespace testsupport

// Puts GTEST_SKIP in a server-mode test when no server is there.
#define ORBELIN_REQUIRE_MODE(mode)                                                                           \
    do {                                                                                                     \
        if ((mode) == ::testsupport::DbMode::Server && !::testsupport::ServerAvailable()) {                  \
            if (::testsupport::ServerRequired())                                                             \
                FAIL() << "no Firebird server on localhost";                                                 \
            GTEST_SKIP() << "no Firebird server on localhost";                                               \
        }                                                                                                    \
    } while (0)

namespace testsupport
{
// gtest prints the mode by name ("Embedded", "Server") in test listings.
inline void PrintTo(DbMode mode, std::ostream *os)
{
    *os << ModeName(mode);
}
inline std::string ModeParamName(const ::testing::TestParamInfo<DbMode> &info)
{
    return ModeName(info.param);
}
} // namespace testsupport

// Runs a TEST_P suite parametrised over DbMode in both modes, named by mode.
#define ORBELIN_INSTANTIATE_BOTH_MODES(Suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Modes, Suite, ::testing::Values(::testsupport::DbMode::Embedded, ::testsupport::DbMode::Server),     \
        ::testsupport::ModeParamName)
