#pragma once
// The connection to a Firebird database (the main window's `IBDB`).
//
// Names follow Firebird's own rules: a plain path ("/var/lib/orbelin/OFF.fbd")
// is opened by the embedded engine in this process (no server needed, works as
// root); "localhost:/path" or "host:/path" goes through the server. Every
// connection uses SQL dialect 1 and the client character set WIN1250.
//
//     fb::Database IBDB;
//     IBDB.attach(name, GetDatabaseCredentials());
//     fb::Transaction IBTrDef(IBDB);                    // read_committed, rec_version, nowait
//     fb::Statement q(IBTrDef, QStringLiteral("select ... where id = :id"));
//
// A Database must outlive the Transaction, Statement and StoredProc objects
// made on it. Objects of this layer are not thread-safe: use a connection from
// one thread at a time.

#include "core/settings.h"
#include "fb/error.h"

#include <QString>
#include <vector>

namespace Firebird
{
class IAttachment;
} // namespace Firebird

namespace fb
{

class Transaction;
class Statement;

// The page sizes the engine (Firebird 3) makes. It takes any other size too,
// silently making 1024 and 2048 as 4096 and anything above 16384 as 16384 or
// less, so other sizes are refused before the engine is asked.
inline constexpr int kPageSizes[] = {4096, 8192, 16384};
bool IsSupportedPageSize(int bytes);
// "4096, 8192 or 16384", for messages.
QString SupportedPageSizesText();

struct CreateOptions {
    // Page size of a new database in bytes: one of kPageSizes. 16384 makes the
    // photo BLOB writes noticeably faster.
    int pageSize = 16384;
    // Default character set of a new database.
    QString defaultCharacterSet = QStringLiteral("WIN1250");
    // Every page write waits for the disk. Keep it on for real databases
    // (orders live there); scratch databases of benchmarks may turn it off.
    bool forcedWrites = true;
};

class Database
{
public:
    Database();
    ~Database(); // detaches (rolling back what is still open)
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the database name. Throws fb::Error with Firebird's text when the
    // file is missing, the server does not answer, the login is refused ...
    // An open connection is detached first.
    void attach(const QString &name, const DatabaseCredentials &credentials);

    // Creates a new dialect-1 database (default character set WIN1250, the
    // given page size, forced writes on) and stays attached to it. Throws
    // fb::Error with a clear first line when the page size is not one of
    // kPageSizes, the file already exists, its folder cannot be written or the
    // server does not answer.
    void create(const QString &name, const DatabaseCredentials &credentials,
                const CreateOptions &options = {});

    // Closes the connection. Open cursors are closed and statements freed,
    // active transactions made on this connection are rolled back first;
    // statements are prepared again on their next use after a new attach.
    // Nothing happens when not connected.
    void detach();

    bool isConnected() const { return m_attachment != nullptr; }
    // The name given to attach()/create(), unchanged ("" before).
    const QString &databaseName() const { return m_name; }
    // Always 1: the layer prepares everything in dialect 1.
    static constexpr int sqlDialect() { return 1; }

    // The raw attachment for the few places that need the OO API directly
    // (benchmarks); nullptr when not connected. Do not release it.
    Firebird::IAttachment *handle() const { return m_attachment; }
    // Changes with every attach/create: statements use it to notice a new
    // attachment and prepare again.
    quint64 generation() const { return m_generation; }

private:
    friend class Transaction;
    friend class Statement;
    void registerTransaction(Transaction *t);
    void unregisterTransaction(Transaction *t);
    void registerStatement(Statement *s);
    void unregisterStatement(Statement *s);
    void closeCursorsOf(const Transaction *t); // before t ends

    Firebird::IAttachment *m_attachment = nullptr;
    QString m_name;
    quint64 m_generation = 0;
    std::vector<Transaction *> m_transactions;
    std::vector<Statement *> m_statements;
};

// Creates an empty database at name (as Database::create) and detaches again.
// The step `orbelin init-db` starts with; the schema is brought up afterwards.
void CreateEmptyDatabase(const QString &name, const DatabaseCredentials &credentials,
                         const CreateOptions &options = {});

// True when name goes through a server ("host:path"; a one-letter drive such as
// "C:/x" does not count).
bool IsServerName(const QString &name);

} // namespace fb
