/*
 * Splits a script's lines into statements and runs them through an fb::Statement in the caller's
 * transaction. A character scanner keeps its state (open comment, quoted literal, q-literal,
 * current terminator) across lines. A regular-expression classifier then sorts each statement into
 * runner commands (terminator change, commit, rollback, AUTODDL) or plain SQL. validate() prepares
 * each SQL statement without executing it, and execute() runs them in order and commits after DDL
 * while AUTODDL is on. Both parse the whole script before they touch the database, so a parse
 * error anywhere means nothing runs.
 */
#include "fb/scriptrunner.h"

#include "fb/database.h"
#include "fb/statement.h"
#include "fb/transaction.h"

#include <QHash>
#include <QRegularExpression>
#include <ibase.h>

namespace fb
{

namespace
{

// A ":name" or "?" outside a PSQL body would run with NULL silently.
const QString kNoParameters = QStringLiteral("A script statement cannot have parameters (:name or ?).");

QString scriptMessage(const Error &cause, const QString &statement, int lineIndex)
{
    const QString &text = cause.message();
    QString shown = statement.trimmed();
    if (shown.size() > 2000)
        shown = shown.left(2000) + QStringLiteral(" ...");
    return QStringLiteral("Script error at line %1:\n%2\nStatement: %3").arg(lineIndex + 1).arg(text, shown);
}

// A parse error has no Firebird status, so its ScriptError carries sqlCode 0, no gds codes and an
// empty SQLSTATE.
[[noreturn]] void parseError(const QString &what, const QString &statement, int lineIndex)
{
    throw ScriptError(Error(what), statement, lineIndex);
}

// Patterns are compiled once; the key is the literal's address.
bool matches(const QString &text, const char *pattern, QRegularExpressionMatch *match = nullptr)
{
    // The cache is keyed by the pointer of the pattern literal, not by its text, and each thread
    // has its own copy. Every pattern is compiled case-insensitive with "." matching newlines,
    // because one statement's text can span several lines.
    thread_local QHash<const char *, QRegularExpression> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.insert(pattern, QRegularExpression(QString::fromLatin1(pattern),
                                                         QRegularExpression::CaseInsensitiveOption |
                                                             QRegularExpression::DotMatchesEverythingOption));
    // The match is copied out only when the caller asked for the captured groups.
    const QRegularExpressionMatch m = it->match(text);
    if (match)
        *match = m;
    return m.hasMatch();
}

// The statement kinds the runner takes care of itself; Sql for the rest.
ScriptStatement classify(const QString &text, int lineIndex, QString *newTerminator)
{
    // The kind starts as Sql, and each branch below either overrides it or throws, so text that no
    // pattern matches goes to the server unchanged. The patterns are anchored at both ends of the
    // trimmed text. For example, "COMMIT WORK" becomes Commit, while "COMMIT RETAIN" stays Sql and
    // is sent to the server.
    ScriptStatement st;
    st.text = text;
    st.lineIndex = lineIndex;
    QRegularExpressionMatch m;
    // With "SET TERM ^" ended by ";", the capture is "^" and finish() switches to it. The
    // statement is marked Accepted but is never added to the result.
    if (matches(text, "^SET\\s+TERM(?:INATOR)?\\s+(\\S+)\\s*$", &m)) {
        *newTerminator = m.captured(1);
        st.kind = ScriptStatement::Accepted;
    } else if (matches(text, "^SET\\s+TERM(?:INATOR)?\\b")) {
        // Reached by any other SET TERM form, such as one with no token or with two tokens. These
        // forms are rejected instead of being sent to the server as SQL.
        parseError(QStringLiteral("SET TERM needs exactly one new terminator."), text, lineIndex);
    } else if (matches(text, "^COMMIT(\\s+WORK)?$")) {
        st.kind = ScriptStatement::Commit;
    } else if (matches(text, "^ROLLBACK(\\s+WORK)?$")) {
        st.kind = ScriptStatement::Rollback;
    } else if (matches(text, "^SET\\s+AUTO(?:DDL)?(?:\\s+(ON|OFF))?$", &m)) {
        st.kind = ScriptStatement::AutoDdl;
        // The flag is true unless the captured word is OFF in any case. A bare "SET AUTODDL"
        // captures an empty word and therefore means ON.
        st.flag = m.captured(1).compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0;
    } else if (matches(text, "^SET\\s+SQL\\s+DIALECT\\s+(\\S+)$", &m)) {
        // The dialect is compared as text, so "3", and also "01", are rejected.
        if (m.captured(1) != QLatin1String("1"))
            parseError(QStringLiteral("Only SQL dialect 1 is supported here."), text, lineIndex);
        st.kind = ScriptStatement::Accepted;
    } else if (matches(text, "^SET\\s+NAMES\\s+\\S+$")) {
        st.kind = ScriptStatement::Accepted;
    } else if (matches(text,
                       "^SET\\s+(ECHO|LIST|STATS|COUNT|PLAN|PLANONLY|WARNINGS|WNG|HEADING|BAIL|BLOBDISPLAY|"
                       "ROWCOUNT|WIDTH|TIME)\\b")) {
        st.kind = ScriptStatement::Accepted; // settings of the interactive tool's output
    } else if (matches(text, "^(CONNECT|RECONNECT|DISCONNECT|QUIT|EXIT|INPUT|OUTPUT|SHOW)\\b") ||
               matches(text, "^CREATE\\s+(DATABASE|SCHEMA)\\b") || matches(text, "^SET\\s+TRANSACTION\\b")) {
        // These commands of the interactive tool are refused outright; none of them is passed on
        // to the server.
        parseError(QStringLiteral("This command is not supported in scripts."), text, lineIndex);
    }
    return st;
}

// The first word of an SQL statement, upper case.
QString firstWord(const QString &text)
{
    QRegularExpressionMatch m;
    // Takes only the leading letters after blanks. Text starting with "(" or a digit gives an
    // empty word, and such text never counts as DDL.
    return matches(text, "^\\s*([A-Za-z]+)", &m) ? m.captured(1).toUpper() : QString();
}

// Used only for a statement that could not be prepared; its first word decides whether it counts
// as DDL for the statements after it.
bool isDdlText(const QString &text)
{
    // Only the first word is looked at, so for example "ALTER SEQUENCE" and "COMMENT ON" both
    // count as DDL here.
    const QString w = firstWord(text);
    return w == QLatin1String("CREATE") || w == QLatin1String("ALTER") || w == QLatin1String("RECREATE") ||
           w == QLatin1String("DROP") || w == QLatin1String("DECLARE") || w == QLatin1String("COMMENT") ||
           w == QLatin1String("GRANT") || w == QLatin1String("REVOKE");
}

// The error counts as an unknown object when its SQLCODE is -204 or -206, or when any of these
// isc_dsql_*_err codes appears anywhere in the status vector, not only as its first code.
bool isUnknownObject(const Error &e)
{
    return e.sqlCode() == -204 || e.sqlCode() == -206 || e.hasGdsCode(isc_dsql_function_err) ||
           e.hasGdsCode(isc_dsql_relation_err) || e.hasGdsCode(isc_dsql_procedure_err) ||
           e.hasGdsCode(isc_dsql_field_err);
}

} // namespace

// Keeps the cause's SQLCODE, gds codes and SQLSTATE, so callers can still decide by them. The
// message gains the line and the statement text, and the statement also goes to
// Error::statement().
ScriptError::ScriptError(const Error &cause, const QString &statement, int lineIndex)
    : Error(scriptMessage(cause, statement, lineIndex), cause.sqlCode(), cause.gdsCodes(), cause.sqlState(),
            statement),
      m_lineIndex(lineIndex)
{
}

// Scans the script one character at a time. The flags below persist from one line to the next, so
// a comment or literal can span lines. A statement's text begins at its first significant
// character: blanks and comments before it are dropped, and those inside it are kept.
QVector<ScriptStatement> ParseScript(const QStringList &lines, const QString &terminator)
{
    QVector<ScriptStatement> result;
    QString term = terminator;
    // An empty terminator would match before every character, because an empty view compares equal
    // to the empty string.
    if (term.isEmpty())
        parseError(QStringLiteral("The terminator is empty."), QString(), 0);

    QString current;    // text of the statement being read
    int startLine = -1; // its first line; -1 while nothing significant was read
    QChar quote;        // inside a literal when not null
    QString qEnd;       // inside q'{...}' when not empty: the text that ends it
    // The line where the currently open literal began, used only for the error about an unclosed
    // literal.
    int quoteLine = 0;
    bool inComment = false;
    int commentLine = 0;

    // Classifies the trimmed text of the statement just read. A SET TERM changes the terminator
    // for the rest of the scan and is not kept. Empty text adds nothing, which happens with two
    // terminators in a row or with only comments between them.
    auto finish = [&](int line) {
        const QString text = current.trimmed();
        if (!text.isEmpty()) {
            QString newTerm;
            ScriptStatement st = classify(text, startLine, &newTerm);
            if (!newTerm.isEmpty())
                term = newTerm;
            else
                result << st;
        }
        // The line argument is not used; the statement's line comes from startLine.
        Q_UNUSED(line);
        current.clear();
        // Resetting startLine makes blanks and comments before the next statement be dropped
        // again.
        startLine = -1;
    };

    for (int ln = 0; ln < lines.size(); ++ln) {
        const QString &line = lines[ln];
        const int n = line.size();
        int i = 0;
        while (i < n) {
            const QChar c = line[i];
            if (inComment) {
                const int end = line.indexOf(QLatin1String("*/"), i);
                const int stop = end < 0 ? n : end + 2;
                if (startLine >= 0)
                    current += QStringView(line).mid(i, stop - i);
                i = stop;
                inComment = end < 0;
                continue;
            }
            // Inside q'...': qEnd is the closing character followed by a quote, so end + 2 takes
            // both. Terminators and comment openers found before it are plain text.
            if (!qEnd.isEmpty()) {
                const int end = line.indexOf(qEnd, i);
                const int stop = end < 0 ? n : end + 2;
                current += QStringView(line).mid(i, stop - i);
                i = stop;
                if (end >= 0)
                    qEnd.clear();
                continue;
            }
            // Inside '...' or "...": the terminator and the comment openers are literal text here
            // and are searched past.
            if (!quote.isNull()) {
                const int end = line.indexOf(quote, i);
                if (end < 0) {
                    current += QStringView(line).mid(i);
                    i = n;
                    continue;
                }
                current += QStringView(line).mid(i, end + 1 - i);
                i = end + 1;
                // In 'it''s' the quote after "it" is followed by another quote, so the scan stays
                // inside the literal and the literal ends at the final quote.
                if (i < n && line[i] == quote) { // doubled quote: still inside
                    current += quote;
                    ++i;
                    continue;
                }
                quote = QChar();
                continue;
            }
            // The terminator is matched before comment openers and quotes, and it matches
            // case-insensitively. It is found anywhere outside literals and comments, even in the
            // middle of a word.
            if (QStringView(line).mid(i, term.size()).compare(term, Qt::CaseInsensitive) == 0) {
                i += int(term.size());
                finish(ln);
                continue;
            }
            // Records the line where the comment opened; if the script ends with the comment still
            // open, that line is the one reported.
            if (c == QLatin1Char('/') && i + 1 < n && line[i + 1] == QLatin1Char('*')) {
                inComment = true;
                commentLine = ln;
                if (startLine >= 0)
                    current += QLatin1String("/*");
                i += 2;
                continue;
            }
            // A "--" comment runs to the end of the line. It is kept only inside a statement,
            // where it ends up before the newline added below.
            if (c == QLatin1Char('-') && i + 1 < n && line[i + 1] == QLatin1Char('-')) {
                if (startLine >= 0)
                    current += QStringView(line).mid(i);
                i = n;
                continue;
            }
            // Blanks before the statement's first character are dropped, so the text and lineIndex
            // both start at that character.
            if (c.isSpace()) {
                if (startLine >= 0)
                    current += c;
                ++i;
                continue;
            }
            if (startLine < 0)
                startLine = ln;
            // A q or Q followed by a quote opens a q-literal only when it is not the last
            // character of an identifier. For example, q'{a;b}' ends at "}'" and its ";" is not a
            // terminator.
            if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n &&
                line[i + 1] == QLatin1Char('\'') &&
                (i == 0 || !(line[i - 1].isLetterOrNumber() || line[i - 1] == QLatin1Char('_') ||
                             line[i - 1] == QLatin1Char('$')))) {
                // q'<...>': the text ends with the closing bracket and a quote
                const QChar open = line[i + 2];
                // The four bracket pairs close with their partner; any other opening character
                // closes with itself, as in q'!text!'.
                const QChar close = open == QLatin1Char('(')   ? QLatin1Char(')')
                                    : open == QLatin1Char('[') ? QLatin1Char(']')
                                    : open == QLatin1Char('{') ? QLatin1Char('}')
                                    : open == QLatin1Char('<') ? QLatin1Char('>')
                                                               : open;
                qEnd = QString(close) + QLatin1Char('\'');
                quoteLine = ln;
                current += QStringView(line).mid(i, 3);
                i += 3;
                continue;
            }
            // Opens an ordinary literal; the quote character itself is appended just below.
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                quoteLine = ln;
            }
            current += c;
            ++i;
        }
        // The newline is added only after a statement has started, which keeps the line layout of
        // a statement that spans several lines.
        if (startLine >= 0)
            current += QLatin1Char('\n');
    }
    // Checked only after all lines are read. The error shows the line where the comment opened,
    // and that line's text.
    if (inComment)
        parseError(QStringLiteral("A comment opened with /* is not closed."), lines.value(commentLine),
                   commentLine);
    // An unclosed literal is reported at quoteLine, together with the statement text collected so
    // far.
    if (!quote.isNull() || !qEnd.isEmpty())
        parseError(QStringLiteral("A text literal is not closed."), current.trimmed(), quoteLine);
    // Text after the last terminator becomes a last statement, unless it is empty or only
    // comments.
    finish(int(lines.size()));
    return result;
}

ScriptRunner::ScriptRunner(Database &db, Transaction &tr) : m_db(db), m_tr(tr)
{
    // Compares object identity: the transaction must belong to this very Database object.
    if (&tr.database() != &db)
        throw Error(QStringLiteral("The script runner's transaction belongs to another database."));
}

// Every SQL statement is prepared in its own Statement, which is destroyed before the next one.
// Nothing is executed, so objects that the script's DDL would create still do not exist on the
// server.
void ScriptRunner::validate()
{
    m_lastError.clear();
    const QVector<ScriptStatement> statements = ParseScript(m_lines, m_terminator);
    if (!m_db.isConnected())
        throw Error(QStringLiteral("The database is not connected."));
    // Preparing starts tr when it is not active; wasActive records whether validate() or the
    // caller owns that start.
    const bool wasActive = m_tr.isActive();
    bool ddlBefore = false;
    try {
        for (const ScriptStatement &st : statements) {
            if (st.kind != ScriptStatement::Sql)
                continue;
            // A prepare that fails leaves check unprepared. The code below then falls back to
            // isDdlText() instead of the server's statement type.
            Statement check(m_tr);
            try {
                check.prepare(st.text);
            } catch (const Error &e) {
                // An unknown-object error is forgiven only after an earlier statement counted as
                // DDL, because that statement may create the object. Every other failure stops the
                // check at this statement.
                if (!(ddlBefore && isUnknownObject(e)))
                    throw ScriptError(e, st.text, st.lineIndex);
            }
            // paramCount() comes from the server's parameter places, so a stray ":name" or "?"
            // outside a PSQL body is caught here.
            if (check.isPrepared() && check.paramCount() > 0)
                throw ScriptError(Error(kNoParameters), st.text, st.lineIndex);
            if (check.isPrepared() ? check.type() == StatementType::Ddl : isDdlText(st.text))
                ddlBefore = true;
        }
    } catch (...) {
        // Rolls back only a transaction that this call started itself, so a caller's active
        // transaction keeps its work.
        if (!wasActive && m_tr.isActive())
            m_tr.rollback();
        throw;
    }
    if (!wasActive && m_tr.isActive())
        m_tr.rollback();
}

// Only fb::Error is caught; any other exception goes on to the caller. validate() clears lastError
// first, so it is empty after a true answer.
bool ScriptRunner::isValid()
{
    try {
        validate();
        return true;
    } catch (const Error &e) {
        m_lastError = e.message();
        return false;
    }
}

void ScriptRunner::execute()
{
    // The whole script is parsed before anything runs, so a parse error anywhere in it means no
    // statement is executed.
    const QVector<ScriptStatement> statements = ParseScript(m_lines, m_terminator);
    if (!m_db.isConnected())
        throw Error(QStringLiteral("The database is not connected."));
    m_tr.ensureStarted();
    // AUTODDL starts ON at every call; a SET AUTODDL OFF in an earlier run does not carry over.
    bool autoDdl = true;
    for (const ScriptStatement &st : statements) {
        switch (st.kind) {
        // A fresh transaction is started at once, so the statements after COMMIT run in it.
        case ScriptStatement::Commit:
            m_tr.commit();
            m_tr.start();
            continue;
        case ScriptStatement::Rollback:
            m_tr.rollback();
            m_tr.start();
            continue;
        case ScriptStatement::AutoDdl:
            autoDdl = st.flag;
            continue;
        case ScriptStatement::Accepted:
            continue;
        case ScriptStatement::Sql:
            break;
        }
        // Each SQL statement gets its own Statement, so its handles and any cursor are freed
        // before the next statement.
        try {
            Statement sql(m_tr, st.text);
            if (sql.paramCount() > 0)
                throw Error(kNoParameters);
            // A SELECT only opens a cursor here, and close() just below drops it without fetching
            // any rows.
            sql.execute();
            sql.close();
            // Commits only after statements whose server type is DDL. SET GENERATOR has its own
            // type and is not committed here.
            if (autoDdl && sql.type() == StatementType::Ddl) {
                try {
                    m_tr.commit();
                } catch (const Error &) {
                    // The DDL cannot be committed: it must not stay pending either.
                    m_tr.rollback();
                    m_tr.start();
                    throw;
                }
                // A new transaction follows each successful DDL commit, so later statements always
                // have an active transaction.
                m_tr.start();
            }
        } catch (const Error &e) {
            // With no handler, or when the handler answers Stop, the error is thrown as a
            // ScriptError with the statement and its line.
            const ErrorAction action = m_onError ? m_onError(e, st.text, st.lineIndex) : ErrorAction::Stop;
            if (action == ErrorAction::Stop)
                throw ScriptError(e, st.text, st.lineIndex);
            // Ignore goes on with the next statement, and ensureStarted() makes sure a transaction
            // is active for it.
            m_tr.ensureStarted();
        }
    }
}

} // namespace fb
