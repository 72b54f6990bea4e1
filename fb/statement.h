#pragma once
// Prepared statements (the queries `IBQRTemp`, `IBQ...`, `IBSQL`).
//
// A statement is prepared once in dialect 1 and executed many times: the
// parameter and result buffers are laid out at prepare time from the
// statement's metadata, and parameter values are written straight into them.
//
//     fb::Statement q(tr, QStringLiteral("select ID, NAZEV from ZBOZI where KOD = :kod or EAN = :kod"));
//     q.param("kod").setText(code);           // both ":kod" places get the value
//     q.execute();
//     while (q.fetch())
//         list << q.field("nazev").toString(); // field names are case-insensitive
//
// Named parameters: ":name" (letters, digits, "_" and "$") is replaced by a
// positional "?" before preparing; the same name may appear several times and
// then is one parameter. Texts in single or double quotes (both are string
// literals in dialect 1), "--" line comments and "/* */" comments are left
// alone. Plain "?" placeholders are kept as unnamed parameters set by index.
// Statements that carry PSQL bodies (CREATE/ALTER/RECREATE ..., EXECUTE BLOCK,
// DECLARE) use ":var" for their own variables and are passed on unchanged.
//
// Texts: QString on this side, WIN1250 in the database; converted here and
// nowhere else. Characters WIN1250 cannot hold become "?". CHAR(n) values are
// read with their trailing blanks removed (as users expect); VARCHAR values
// are read exactly as stored. Columns with character set OCTETS are bytes.
//
// Values read from a NULL column, and from any field while there is no current
// row (before the first fetch, after the last), are NULL: toInt() 0,
// toString() "", toDate() an invalid QDate, toVariant() an invalid QVariant.
//
// Dialect 1: "text" in double quotes is a string literal, 7/2 is 3.5, DATE
// columns hold a date and a time (read them with toDateTime(), or toDate()).
//
// TIMESTAMP and DATE values have no time zone: they are readings of the clock,
// written as date() and time() of the QDateTime given, whatever its time base,
// and read as WallClock values (core/exchangeformat.h, Qt::UTC), so that a reading
// in the hour a daylight-saving change skips or repeats stays what it is.
// NUMERIC/DECIMAL with precision up to 9 are scaled integers (set and read as
// double or exactly as text); wider ones are DOUBLE PRECISION in dialect 1.

#include "fb/error.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <memory>

namespace Firebird
{
class IStatement;
class IResultSet;
class IMessageMetadata;
class IAttachment;
} // namespace Firebird

namespace fb
{

class Transaction;
class Statement;

enum class FieldType {
    Unknown,
    Char,     // CHAR(n): trailing blanks trimmed when read
    VarChar,  // VARCHAR(n)
    SmallInt, // 16 bit (also NUMERIC(4,x) scaled)
    Integer,  // 32 bit (also NUMERIC(9,x) scaled)
    BigInt,   // 64 bit
    Float,
    Double, // DOUBLE PRECISION, and NUMERIC(p>9) in dialect 1
    Date,   // a dialect-3 DATE (CAST(x AS DATE) in dialect 1 gives Timestamp)
    Time,
    Timestamp, // TIMESTAMP, and every DATE column of a dialect-1 database
    Blob,      // binary BLOB (any sub-type other than 1)
    TextBlob,  // BLOB SUB_TYPE TEXT, read as QString
    Boolean,
    Null, // a parameter whose type the server left open ("? is null")
};

// What a grid needs to know of a result column (or a parameter).
struct FieldInfo {
    QString name;     // the name in the select list (alias, else column); what field() finds
    QString column;   // the underlying column, "" for expressions
    QString relation; // the table or view, "" for expressions
    FieldType type = FieldType::Unknown;
    int scale = 0;   // 0, or minus the digits after the point (NUMERIC(9,2): -2)
    int length = 0;  // bytes of the value (for texts: the declared length)
    int subType = 0; // BLOB sub-type
    int charSet = 0; // Firebird character set id of texts (0 NONE, 1 OCTETS, 51 WIN1250)
    bool nullable = true;
};

QString FieldTypeName(FieldType type);

enum class StatementType {
    Unknown,
    Select,
    SelectForUpdate,
    Insert,
    Update,
    Delete,
    Ddl,
    ExecProcedure,
    SetGenerator,
    Savepoint,
    StartTransaction, // transaction control is done with fb::Transaction;
    Commit,           // statements of these kinds are refused by execute()
    Rollback,
    GetSegment,
    PutSegment,
};

// A parameter (all of its places in the text). Cheap to copy; valid while the
// statement stays prepared with the same text. Keep one in hot loops to skip
// the name look-up:
//     fb::Param id = st.param("id");  for (...) { id.setInt(n); st.execute(); }
class Param
{
public:
    void setNull();
    void setInt(qint32 value);
    void setInt64(qint64 value);
    void setDouble(double value); // scaled NUMERIC/DECIMAL: rounded to the scale
    void setBool(bool value);
    void setText(const QString &value); // number/date params parse the text ("." decimal point;
                                        // "dd.mm.yyyy[ hh:nn:ss]" or ISO dates)
    void setDate(const QDate &value);   // midnight for TIMESTAMP params
    void setTime(const QTime &value);
    void setDateTime(const QDateTime &value); // its date() and time(), no zone conversion
    void setBytes(const QByteArray &value);   // BLOB contents, or raw bytes of a text param
    // Dispatches on the QVariant's type; an invalid or null QVariant sets NULL.
    void setValue(const QVariant &value);

    const QString &name() const;   // "" for a "?" placeholder
    const FieldInfo &info() const; // type as the server described it
    int index() const { return m_index; }

private:
    friend class Statement;
    Param(Statement *st, int index) : m_st(st), m_index(index) {}
    Statement *m_st;
    int m_index;
};

// A column of the current row. Cheap to copy; reads the current row when asked.
class Field
{
public:
    bool isNull() const;
    qint32 toInt() const; // numbers are converted (scaled and doubles rounded), texts parsed
    qint64 toInt64() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const; // texts and text BLOBs; numbers with "." ; dates as ISO text
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const; // a WallClock value
    QByteArray toBytes() const;   // BLOB contents, or the raw (WIN1250) bytes of a text
    // QString, int, qlonglong, double (also scaled numbers), bool, QDate, QTime,
    // QDateTime, QByteArray (binary BLOB), QString (text BLOB); NULL: QVariant().
    QVariant toVariant() const;

    const FieldInfo &info() const;
    const QString &name() const { return info().name; }
    int index() const { return m_index; }

private:
    friend class Statement;
    Field(const Statement *st, int index) : m_st(st), m_index(index) {}
    const Statement *m_st;
    int m_index;
};

class Statement
{
public:
    explicit Statement(Transaction &tr);
    Statement(Transaction &tr, const QString &sql); // prepares at once
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // The transaction executions run in (may be changed while no cursor is open).
    void setTransaction(Transaction &tr);
    Transaction &transaction() const { return *m_tr; }

    // Prepares sql in dialect 1 (the transaction is started when it is not
    // active). Throws fb::Error with Firebird's text and the statement.
    // Preparing again with the same text does nothing.
    void prepare(const QString &sql);
    void unprepare();
    bool isPrepared() const;
    const QString &sql() const { return m_sql; }
    StatementType type() const { return m_type; }

    // Parameters, in order of first appearance; all start NULL. Values stay
    // set across executions until changed or clearParams().
    int paramCount() const;
    const QStringList &paramNames() const { return m_paramNames; }
    int paramIndex(QAnyStringView name) const; // case-insensitive; -1 when unknown
    Param param(int index);
    Param param(QAnyStringView name); // fb::Error when unknown
    void clearParams();               // every parameter NULL
    // Generic form for grid models: param(name).setValue(value).
    Statement &bind(QAnyStringView name, const QVariant &value);

    // Runs the statement in its transaction (started when needed). A SELECT
    // opens its cursor before the first row (call fetch()); EXECUTE PROCEDURE
    // and "... RETURNING" have their single row ready at once (it stays
    // readable after the transaction ends, BLOBs excepted). An open cursor is
    // closed first; cursors close when their transaction commits or rolls back.
    void execute();
    // Next row of an open cursor; false at the end (the cursor is closed then).
    bool fetch();
    // Closes the cursor (nothing happens when none is open).
    void close();
    bool isOpen() const { return m_cursor != nullptr; }
    bool hasRow() const { return m_hasRow; }
    // Rows inserted, updated or deleted by the last execute() (asked from the
    // server on first call: a network round trip in server mode).
    qint64 rowsAffected() const;

    // Result columns (also known right after prepare).
    int fieldCount() const;
    const FieldInfo &fieldInfo(int index) const;
    const QVector<FieldInfo> &fields() const { return m_fields; }
    int fieldIndex(QAnyStringView name) const; // case-insensitive; -1 when unknown
    Field field(int index) const;
    Field field(QAnyStringView name) const; // fb::Error when unknown
    QVariant value(int index) const { return field(index).toVariant(); }
    QVariant value(QAnyStringView name) const { return field(name).toVariant(); }

    // The text as sent to the server (":name" replaced by "?").
    const QString &preparedSql() const { return m_preparedSql; }

private:
    friend class Param;
    friend class Field;
    friend class StoredProc;
    friend class Database;
    struct Impl;
    // The connection is about to go: close the cursor and free the statement
    // while the attachment still exists; the text stays for a new prepare.
    void dropBeforeDetach();
    // Parameter values of other (prepared with the same parameters) into this one.
    void copyParamsFrom(const Statement &other);
    void ensurePrepared();

    Transaction *m_tr;
    QString m_sql;
    QString m_preparedSql;
    StatementType m_type = StatementType::Unknown;
    QStringList m_paramNames;
    QVector<FieldInfo> m_fields;
    Firebird::IResultSet *m_cursor = nullptr;
    bool m_hasRow = false;
    std::unique_ptr<Impl> d;
};

// Splits ":name" parameters out of sql: the returned text has "?" in their
// places, positions gets the name of each "?" in order ("" for an original
// "?"). Exposed for tests and the script runner.
QString ReplaceNamedParams(const QString &sql, QStringList *positions);
// True when sql carries a PSQL body (CREATE/ALTER/RECREATE/DECLARE ... or
// EXECUTE BLOCK): ":x" there are the body's own variables.
bool HasPsqlBody(const QString &sql);

} // namespace fb
