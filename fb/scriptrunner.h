#pragma once
// Runs SQL scripts written for the interactive script tool (`IBScriptDBUpdate`,
// the update window's `ibscrptDB`).
//
// The script is a list of lines. Statements end with the current terminator
// (";" at first). Understood besides plain SQL:
//   SET TERM x ;  /  SET TERM ; x      change the terminator (ended by the current one)
//   COMMIT [WORK]                      commits and starts the next transaction
//   ROLLBACK [WORK]                    rolls back and starts the next transaction
//   SET AUTODDL ON|OFF                 ON (the default): each DDL statement is committed
//                                      right after it ran, with the work before it in the
//                                      transaction; a DDL whose commit fails is rolled back
//                                      (with that work) and reported as its error
//   SET SQL DIALECT 1                  accepted (any other dialect is an error)
//   SET NAMES x                        accepted (the connection is always WIN1250)
//   SET GENERATOR name TO n            executed
//   /* ... */ comments over several lines, also holding terminators, and "--"
//   line comments; string literals ('...' and "...", quotes doubled inside,
//   and q'{...}') may hold the terminator or comment openers.
// Text after the last terminator that is not only blanks and comments is run
// as a last statement. Statements cannot have parameters: a ":name" or "?"
// outside a PSQL body is an error (it would otherwise run as NULL).
//
// Line indexes are 0-based indexes into the script's lines; messages show the
// 1-based line number.

#include "fb/error.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace fb
{

class Database;
class Transaction;

struct ScriptStatement {
    enum Kind {
        Sql,      // sent to the server (also SET GENERATOR)
        Commit,   // COMMIT [WORK]
        Rollback, // ROLLBACK [WORK]
        AutoDdl,  // SET AUTODDL; flag holds ON
        Accepted, // SET SQL DIALECT 1, SET NAMES: nothing to do
    };
    Kind kind = Sql;
    QString text;      // without the terminator, comments kept, blanks around trimmed
    int lineIndex = 0; // line of the statement's first character
    bool flag = false;
};

// An error of a script: the Firebird error (or a parse error of the runner)
// with the failing statement and its first line.
class ScriptError : public Error
{
public:
    ScriptError(const Error &cause, const QString &statement, int lineIndex);
    int lineIndex() const { return m_lineIndex; }

private:
    int m_lineIndex;
};

// Splits lines into statements. Throws ScriptError for an unterminated
// comment or string literal, a SET TERM without a terminator, an unsupported
// dialect, CONNECT / CREATE DATABASE / SET TRANSACTION (not for scripts here).
QVector<ScriptStatement> ParseScript(const QStringList &lines,
                                     const QString &terminator = QStringLiteral(";"));

class ScriptRunner
{
public:
    enum class ErrorAction { Stop, Ignore };
    // Called when a statement fails while running: the error, the statement's
    // text and its first line index. Ignore skips the statement (its own
    // changes are undone by Firebird) and goes on; Stop ends execute() with a
    // ScriptError. Without a handler every error stops.
    using ErrorHandler =
        std::function<ErrorAction(const Error &error, const QString &sqlText, int lineIndex)>;

    // Runs on db through tr (the caller's transaction, e.g. the default one).
    ScriptRunner(Database &db, Transaction &tr);

    void setScript(const QStringList &lines) { m_lines = lines; }
    const QStringList &script() const { return m_lines; }
    void clear() { m_lines.clear(); }
    // The terminator the script starts with (";" by default).
    void setTerminator(const QString &terminator) { m_terminator = terminator; }
    const QString &terminator() const { return m_terminator; }
    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }

    // Checks the whole script without running anything: it is split into
    // statements, and every SQL statement is prepared (not executed) against
    // the database. A statement that uses a table, column or procedure the
    // server does not know passes when an earlier statement of the script is
    // DDL (it may create the object); any other failure - a syntax error, a
    // name unknown in a script without DDL - is thrown as ScriptError with the
    // statement and its line. The transaction is left as it was found (started
    // and rolled back again when it was not active).
    void validate();
    // validate() answering true/false; the error is kept for lastError().
    bool isValid();
    const QString &lastError() const { return m_lastError; }

    // Runs the script in tr (started when not active). COMMIT lines commit and
    // start the next transaction. When a statement fails, the error handler
    // decides; a stop throws ScriptError and leaves tr as it is (active, with
    // the work since the last commit): the caller rolls back. At the end tr is
    // left active and uncommitted: the caller commits.
    void execute();

private:
    Database &m_db;
    Transaction &m_tr;
    QStringList m_lines;
    QString m_terminator = QStringLiteral(";");
    ErrorHandler m_onError;
    QString m_lastError;
};

} // namespace fb
