/*
 * Opens, creates and closes a Firebird attachment through the OO API, and turns failures into
 * errors whose first line says in plain words what went wrong. Database keeps the attachment, the
 * name it was opened under and a generation counter that moves on attach, create and detach. It
 * also keeps the Transaction and Statement objects registered on it; detach drops those before the
 * attachment itself goes. IsServerName tells local paths from host:path names, and explain reads
 * the status vector to choose the message.
 */
#include "fb/database.h"

#include "fb/fbapi.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "fb/win1250.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <ibase.h>
#include <langinfo.h>
#include <mutex>

namespace fb
{

using namespace detail;

namespace
{

// Builds the attachment's parameter block: user and password only when non-empty, then WIN1250 as
// the connection character set, UTF-8 file names and dialect 1; creating adds page size, default
// character set and forced writes.
QByteArray buildDpb(const DatabaseCredentials &credentials, const CreateOptions *create)
{
    Status status;
    Firebird::IXpbBuilder *dpb = Util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::DPB, nullptr, 0);
    status.check();
    const QByteArray user = credentials.user.toUtf8();
    const QByteArray password = credentials.password.toUtf8();
    if (!user.isEmpty())
        dpb->insertString(status.get(), isc_dpb_user_name, user.constData());
    if (!password.isEmpty())
        dpb->insertString(status.get(), isc_dpb_password, password.constData());
    dpb->insertString(status.get(), isc_dpb_lc_ctype, "WIN1250");
    dpb->insertTag(status.get(), isc_dpb_utf8_filename); // the name is passed as UTF-8
    dpb->insertInt(status.get(), isc_dpb_sql_dialect, 1);
    if (create) {
        dpb->insertInt(status.get(), isc_dpb_page_size, create->pageSize);
        dpb->insertString(status.get(), isc_dpb_set_db_charset,
                          create->defaultCharacterSet.toLatin1().constData());
        dpb->insertInt(status.get(), isc_dpb_force_write, create->forcedWrites ? 1 : 0);
    }
    // The bytes are copied out before dispose(), which frees the builder together with the buffer
    // it returned.
    QByteArray bytes(reinterpret_cast<const char *>(dpb->getBuffer(status.get())),
                     int(dpb->getBufferLength(status.get())));
    dpb->dispose();
    status.check();
    return bytes;
}

// The operating system's error number in a status vector, 0 when none.
int osError(Firebird::IStatus *status)
{
    // Each entry of the vector is a kind followed by one value, except isc_arg_cstring, which is
    // followed by a length and a pointer; the walk stops at isc_arg_end.
    const ISC_STATUS *p = status->getErrors();
    while (*p != isc_arg_end) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_unix)
            return int(*p);
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    return 0;
}

bool hasCode(Firebird::IStatus *status, ISC_STATUS code)
{
    const ISC_STATUS *p = status->getErrors();
    while (*p != isc_arg_end) {
        const ISC_STATUS kind = *p++;
        // Only codes tagged isc_arg_gds count; the same number appearing as the value of another
        // kind is skipped.
        if (kind == isc_arg_gds && *p == code)
            return true;
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    return false;
}

QString hostOf(const QString &name)
{
    // e.g. "srv:/data/x.fdb" gives host "srv" and path "/data/x.fdb"; a local name gives an empty
    // host and itself as path.
    return IsServerName(name) ? name.left(name.indexOf(QLatin1Char(':'))) : QString();
}

QString pathOf(const QString &name)
{
    return IsServerName(name) ? name.mid(name.indexOf(QLatin1Char(':')) + 1) : name;
}

// The operating system's error: its number when the status carries it (the
// embedded engine), else recognised in the text (the server sends it as text).
int osErrorOf(Firebird::IStatus *status)
{
    if (const int os = osError(status))
        return os;
    // Zeroed and formatted into one byte less than its size, so the text always stays terminated.
    char buffer[4096] = {};
    Util()->formatStatus(buffer, sizeof buffer - 1, status);
    const QString text = QString::fromUtf8(buffer);
    struct Known {
        int code;
        const char *english;
    };
    static const Known known[] = {{EEXIST, "File exists"},
                                  {EACCES, "Permission denied"},
                                  {EPERM, "Operation not permitted"},
                                  {EROFS, "Read-only file system"},
                                  {ENOENT, "No such file or directory"}};
    // The first entry whose English text, or this locale's strerror text, appears in the message
    // wins; EEXIST is tried first.
    for (const Known &k : known)
        if (text.contains(QLatin1String(k.english)) ||
            text.contains(QString::fromLocal8Bit(std::strerror(k.code))))
            return k.code;
    return 0;
}

// A first line that says in plain words what went wrong, before Firebird's text.
QString explain(Firebird::IStatus *status, const QString &name, bool creating)
{
    // Checks run in order and the first match chooses the line: unreachable server, engine
    // folders, file held by another program, then file errors told apart by errno and by whether
    // creating, then a refused login, else a generic line. For example, isc_io_error with ENOENT
    // reports a missing folder when creating but a missing file when opening.
    const int os = osErrorOf(status);
    if (hasCode(status, isc_network_error) || hasCode(status, isc_net_connect_err) ||
        hasCode(status, isc_net_connect_listen_err))
        return QStringLiteral("The database server on \"%1\" does not answer.").arg(hostOf(name));
    if (hasCode(status, isc_sys_request) || hasCode(status, isc_lock_dir_access))
        return QStringLiteral("The database engine cannot use a folder it needs (lock or temporary files).");
    if (hasCode(status, isc_already_opened))
        return QStringLiteral(
                   "The database file \"%1\" is in use by another program that opened it directly; "
                   "close it there, or let both go through the database server (\"localhost:\").")
            .arg(pathOf(name));
    const bool io = hasCode(status, isc_io_error);
    if (creating && io && os == EEXIST)
        return QStringLiteral("The database file \"%1\" already exists.").arg(pathOf(name));
    if (creating && io && (os == EACCES || os == EPERM || os == EROFS))
        return QStringLiteral("The folder of \"%1\" cannot be written.").arg(pathOf(name));
    if (creating && io && os == ENOENT)
        return QStringLiteral("The folder of \"%1\" does not exist.").arg(pathOf(name));
    if (!creating && io && os == ENOENT)
        return QStringLiteral("The database file \"%1\" does not exist.").arg(pathOf(name));
    if (!creating && io && (os == EACCES || os == EPERM || os == EROFS))
        return QStringLiteral("The database file \"%1\" cannot be read and written.").arg(pathOf(name));
    if (hasCode(status, isc_login))
        return QStringLiteral("The database refused the user name or password.");
    return creating ? QStringLiteral("Cannot create the database \"%1\".").arg(name)
                    : QStringLiteral("Cannot open the database \"%1\".").arg(name);
}

} // namespace

bool IsServerName(const QString &name)
{
    // Examples: "/a:b" and "C:\db" are local and "srv:/db" is a server name; a name starting with
    // a colon has colon 0 and is local.
    if (name.startsWith(QLatin1Char('/')))
        return false; // an absolute path, even with a colon in it
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    if (colon == 1 && name.size() > 2 && (name.at(2) == QLatin1Char('/') || name.at(2) == QLatin1Char('\\')))
        return false; // a drive letter
    return colon > 0;
}

Database::Database() = default;

Database::~Database()
{
    detach();
}

namespace
{

// Names are passed as UTF-8 and the client library turns them into the
// system's file name encoding, which it takes from the process's LC_CTYPE.
// Qt treats file names as UTF-8 whatever the locale; in a process that runs
// in the plain "C" locale (no LANG, as under cron or a bare service) the
// library would refuse every name with a letter outside ASCII. Such a process
// gets a UTF-8 LC_CTYPE once, before the first attachment.
void ensureUtf8FileNames()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Nothing changes when the codeset is already UTF-8. Otherwise C.UTF-8 is tried, then
        // en_US.UTF-8, and if neither exists the locale stays as it was. The change is
        // process-wide and is tried at most once.
        const char *codeset = nl_langinfo(CODESET);
        if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))
            return;
        if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
            std::setlocale(LC_CTYPE, "en_US.UTF-8");
    });
}

// Attaches to the database, or creates it when `create` is given; throws with
// a text that says why not.
Firebird::IAttachment *openAttachment(const QString &name, const DatabaseCredentials &credentials,
                                      const CreateOptions *create)
{
    ensureUtf8FileNames();
    const QByteArray dpb = buildDpb(credentials, create);
    const QByteArray file = name.toUtf8();
    const auto *items = reinterpret_cast<const unsigned char *>(dpb.constData());
    Status status;
    Firebird::IProvider *provider = Master()->getDispatcher();
    // A non-null create selects createDatabase. Either way the dispatcher is released straight
    // after the call, while the returned attachment is kept.
    Firebird::IAttachment *att =
        create ? provider->createDatabase(status.get(), file.constData(), unsigned(dpb.size()), items)
               : provider->attachDatabase(status.get(), file.constData(), unsigned(dpb.size()), items);
    provider->release();
    if (status.failed())
        throw MakeError(status.get(), explain(status.get(), name, create != nullptr));
    return att;
}

} // namespace

void Database::attach(const QString &name, const DatabaseCredentials &credentials)
{
    // Detaching first drops the previous attachment's statements and transactions. If opening then
    // throws, the object is left unconnected while m_name still holds the earlier name.
    detach();
    m_attachment = openAttachment(name, credentials, nullptr);
    m_name = name;
    // Moving the counter lets statements prepared on an earlier attachment notice that they must
    // prepare again.
    ++m_generation;
}

bool IsSupportedPageSize(int bytes)
{
    return std::find(std::begin(kPageSizes), std::end(kPageSizes), bytes) != std::end(kPageSizes);
}

QString SupportedPageSizesText()
{
    QStringList sizes;
    for (const int size : kPageSizes)
        sizes << QString::number(size);
    // The last size is joined with " or " and the rest with commas; takeLast needs at least one
    // size.
    const QString last = sizes.takeLast();
    return sizes.join(QLatin1String(", ")) + QLatin1String(" or ") + last;
}

void Database::create(const QString &name, const DatabaseCredentials &credentials,
                      const CreateOptions &options)
{
    detach();
    if (!IsSupportedPageSize(options.pageSize))
        throw Error(QStringLiteral("The page size %1 is not one the database engine makes (%2).")
                        .arg(options.pageSize)
                        .arg(SupportedPageSizesText()));
    // Only a local file can be checked from this process; for a server name, an existing file
    // shows up as the engine's error, which explain reads.
    if (!IsServerName(name) && QFileInfo::exists(name))
        throw Error(QStringLiteral("The database file \"%1\" already exists.").arg(name));
    m_attachment = openAttachment(name, credentials, &options);
    m_name = name;
    ++m_generation;
}

void Database::detach()
{
    if (!m_attachment)
        return;
    // The loops run over copies so that an object unregistering itself during the call cannot
    // invalidate the iteration; statements are handled before transactions.
    const std::vector<Statement *> statements = m_statements;
    for (Statement *s : statements)
        s->dropBeforeDetach();
    const std::vector<Transaction *> transactions = m_transactions;
    for (Transaction *t : transactions)
        t->dropAfterDetach();
    Status status;
    m_attachment->detach(status.get());
    // A successful detach() also frees the interface; after a failure, release() frees it instead,
    // and the pointer is cleared in both cases.
    if (status.failed())
        m_attachment->release(); // the connection is gone anyway; free our side
    m_attachment = nullptr;
    ++m_generation;
}

void Database::registerTransaction(Transaction *t)
{
    m_transactions.push_back(t);
}

void Database::unregisterTransaction(Transaction *t)
{
    // Removes every occurrence and keeps the order of the rest.
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), t), m_transactions.end());
}

void Database::registerStatement(Statement *s)
{
    m_statements.push_back(s);
}

void Database::unregisterStatement(Statement *s)
{
    const auto it = std::find(m_statements.begin(), m_statements.end(), s);
    if (it != m_statements.end()) {
        *it = m_statements.back();
        m_statements.pop_back();
    }
}

void Database::closeCursorsOf(const Transaction *t)
{
    for (Statement *s : m_statements)
        if (s->isOpen() && &s->transaction() == t)
            s->close(); // outputs of EXECUTE PROCEDURE stay readable
}

void CreateEmptyDatabase(const QString &name, const DatabaseCredentials &credentials,
                         const CreateOptions &options)
{
    // The explicit detach closes the new database before returning, so the destructor finds
    // nothing attached.
    Database db;
    db.create(name, credentials, options);
    db.detach();
}

} // namespace fb
