/*
 * Wraps Firebird prepared statements. prepare() turns ":name" parameters into "?" (except in PSQL
 * bodies), prepares the text in the statement's transaction, sends CHAR inputs as VARCHAR, and
 * lays out input and output message buffers described by Slots. Param setters convert Qt values
 * into every input place of a parameter, and a BLOB value waits until execute() writes it.
 * execute() opens a cursor for selects or runs the statement directly, and Field readers decode
 * the current row from the output buffer. A database generation number marks handles of an older
 * attachment, so ensurePrepared() prepares again and keeps the parameter values.
 */
#include "fb/statement.h"
#include "core/exchangeformat.h"

#include "fb/database.h"
#include "fb/fbapi.h"
#include "fb/transaction.h"
#include "fb/win1250.h"

#include <QLocale>
#include <cmath>
#include <cstring>
#include <ibase.h>
#include <limits>
#include <vector>

namespace fb
{

using namespace detail;

namespace
{

constexpr int kJulianDayOfDateZero = 2400001; // ISC_DATE 0 is 17 November 1858
// The value of a NULL indicator meaning NULL; 0 means a value is present. Field reads treat any
// nonzero indicator as NULL.
constexpr short kNull = -1;

// Holds 10^0 through 10^18; 10^18 is the largest power of ten that fits in a qint64.
const qint64 kPow10[19] = {1,
                           10,
                           100,
                           1000,
                           10000,
                           100000,
                           1000000,
                           10000000,
                           100000000,
                           1000000000,
                           10000000000LL,
                           100000000000LL,
                           1000000000000LL,
                           10000000000000LL,
                           100000000000000LL,
                           1000000000000000LL,
                           10000000000000000LL,
                           100000000000000000LL,
                           1000000000000000000LL};

qint64 pow10(int digits)
{
    // Outside 0..18 the factor is 1, meaning no scaling. A positive slot scale passed in as -scale
    // therefore multiplies by nothing.
    return digits >= 0 && digits < 19 ? kPow10[digits] : 1;
}

// Where a value lives in a message buffer and what it is.
struct Slot {
    // The SQL_* type with the nullable bit already cleared by describe().
    unsigned type = 0;
    // For a BLOB, sub-type 1 means text (see fieldType()).
    int subType = 0;
    // The power of ten of integer slots: raw 12345 with scale -2 stands for 123.45.
    int scale = 0;
    int charSet = 0;
    // The size of the value in bytes. For SQL_VARYING it does not include the 2-byte length before
    // the text, which copyValue() adds.
    unsigned length = 0;
    // offset and nullOffset are byte positions in the message buffer, as given by the metadata.
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// SQL_D_FLOAT is read as Double. A BLOB becomes TextBlob only for sub-type 1, and any other
// sub-type is a plain Blob.
FieldType fieldType(unsigned type, int subType)
{
    switch (type) {
    case SQL_TEXT:
        return FieldType::Char;
    case SQL_VARYING:
        return FieldType::VarChar;
    case SQL_SHORT:
        return FieldType::SmallInt;
    case SQL_LONG:
        return FieldType::Integer;
    case SQL_INT64:
        return FieldType::BigInt;
    case SQL_FLOAT:
        return FieldType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Double;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::Timestamp;
    case SQL_BLOB:
        return subType == 1 ? FieldType::TextBlob : FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    case SQL_NULL:
        return FieldType::Null;
    default:
        return FieldType::Unknown;
    }
}

// Maps the isc_info_sql_stmt_* answer of getType(). execute() refuses the three
// transaction-control kinds.
StatementType statementType(unsigned type)
{
    switch (type) {
    case isc_info_sql_stmt_select:
        return StatementType::Select;
    case isc_info_sql_stmt_select_for_upd:
        return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_insert:
        return StatementType::Insert;
    case isc_info_sql_stmt_update:
        return StatementType::Update;
    case isc_info_sql_stmt_delete:
        return StatementType::Delete;
    case isc_info_sql_stmt_ddl:
        return StatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure:
        return StatementType::ExecProcedure;
    case isc_info_sql_stmt_set_generator:
        return StatementType::SetGenerator;
    case isc_info_sql_stmt_savepoint:
        return StatementType::Savepoint;
    case isc_info_sql_stmt_start_trans:
        return StatementType::StartTransaction;
    case isc_info_sql_stmt_commit:
        return StatementType::Commit;
    case isc_info_sql_stmt_rollback:
        return StatementType::Rollback;
    case isc_info_sql_stmt_get_segment:
        return StatementType::GetSegment;
    case isc_info_sql_stmt_put_segment:
        return StatementType::PutSegment;
    default:
        return StatementType::Unknown;
    }
}

// Used for ":name" parameters and words: a name starts with a letter or "_" and goes on with
// letters, digits, "_" or "$".
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Exact decimal text ("-12.345") as an integer scaled by 10^digits.
bool parseScaled(const QString &text, int digits, qint64 *out)
{
    // For example, "-12.345" with digits 2 reads 1, 2, 3 and 4 into 1234. The 5 is the first extra
    // digit and rounds it to 1235, and the result is -1235.
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 value = 0;
    int fraction = -1; // digits seen after the point
    bool any = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // Only the first point starts the fraction. In "1.2.3" the second point is not a digit, so
        // the text is rejected.
        if (c == QLatin1Char('.') && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (!c.isDigit())
            return false;
        any = true;
        if (fraction >= 0) {
            // Only the first digit past the precision counts for rounding. Later digits are
            // skipped, so "0.0049" with digits 2 gives 0.
            if (fraction == digits) { // round half away from zero on the first extra digit
                if (c.digitValue() >= 5 && fraction == digits)
                    ++value;
                fraction = digits + 1;
                continue;
            }
            if (fraction > digits)
                continue;
            ++fraction;
        }
        // Refuses to go past the largest qint64 instead of wrapping around.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return false;
        value = value * 10 + c.digitValue();
    }
    // Rejects text without digits, such as "", "-" or ".".
    if (!any)
        return false;
    // Pads missing fraction digits with zeros: "7" with digits 2 gives 700, and "1.5" gives 150.
    const int have = fraction < 0 ? 0 : std::min(fraction, digits);
    for (int k = have; k < digits; ++k) {
        if (value > std::numeric_limits<qint64>::max() / 10)
            return false;
        value *= 10;
    }
    *out = negative ? -value : value;
    return true;
}

// Turns a raw integer and its scale into exact decimal text. For example, raw 12 with scale 2
// gives "1200", and raw -5 with scale -2 gives "-0.05".
QString scaledToText(qint64 raw, int scale)
{
    if (scale >= 0)
        return QString::number(raw * pow10(scale));
    const int digits = -scale;
    const bool negative = raw < 0;
    // The magnitude is negated in unsigned arithmetic, so the smallest qint64 does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(raw) : quint64(raw);
    // Pads to at least one digit before the point: 5 with two digits becomes "005", then "0.05".
    QString text = QString::number(magnitude).rightJustified(digits + 1, QLatin1Char('0'));
    text.insert(text.size() - digits, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + text : text;
}

QString doubleToText(double v)
{
    // The shortest text that reads back as the same double. The 'g' form may use an exponent for
    // very large or very small values.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// A WallClock value: the date and the time are parsed apart, so that no time
// zone can find a reading invalid.
QDateTime parseDateTime(const QString &text)
{
    // Formats are tried in order, and only those whose time part matches whether a separator was
    // found. "d.M.yyyy" also accepts day and month without leading zeros. When no format fits, the
    // result is an invalid QDateTime.
    const QString t = text.trimmed();
    static const char *const formats[][2] = {{"dd.MM.yyyy", "HH:mm:ss"},     {"d.M.yyyy", "H:mm:ss"},
                                             {"dd.MM.yyyy", "HH:mm"},        {"dd.MM.yyyy", nullptr},
                                             {"d.M.yyyy", nullptr},          {"yyyy-MM-dd", "HH:mm:ss"},
                                             {"yyyy-MM-dd", "HH:mm:ss.zzz"}, {"yyyy-MM-dd", nullptr}};
    // The time follows a blank, or a "T" in the ISO form.
    qsizetype cut = t.indexOf(QLatin1Char(' '));
    // A "T" is looked for only when there is no blank, so the ISO form with "T" splits there.
    if (cut < 0)
        cut = t.indexOf(QLatin1Char('T'));
    const QString datePart = cut < 0 ? t : t.left(cut);
    const QString timePart = cut < 0 ? QString() : t.mid(cut + 1);
    for (const auto &f : formats) {
        // A form with a time is tried only when the text has a time part, and a form without one
        // only when it has none.
        if ((f[1] != nullptr) != (cut >= 0))
            continue;
        const QDate d = QDate::fromString(datePart, QLatin1String(f[0]));
        // A form without a time gives midnight.
        const QTime time = f[1] ? QTime::fromString(timePart, QLatin1String(f[1])) : QTime(0, 0);
        if (d.isValid() && time.isValid())
            return WallClock(d, time);
    }
    return {};
}

// Counts days from Firebird's day zero, using the Julian day constant above.
ISC_DATE encodeDate(const QDate &d)
{
    return ISC_DATE(d.toJulianDay() - kJulianDayOfDateZero);
}
// ISC_TIME counts tenths of a millisecond, so milliseconds are multiplied by 10.
ISC_TIME encodeTime(const QTime &t)
{
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}
QDate decodeDate(ISC_DATE d)
{
    return QDate::fromJulianDay(qint64(d) + kJulianDayOfDateZero);
}
// Dividing by 10 drops the tenth-of-a-millisecond digit when reading.
QTime decodeTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

// Names are looked up case-insensitively: stored keys and queried names are both upper-cased.
QString upperKey(QAnyStringView name)
{
    return name.toString().toUpper();
}

// Text that stands for true in a BOOLEAN (trimmed, in lower case).
bool isTrueText(const QString &t)
{
    // Only these four texts are true. Any other non-empty text, such as "yes" or "false", is
    // false.
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t") ||
           t == QLatin1String("y");
}

} // namespace

// ---------------------------------------------------------------------------
// Named parameters

QString ReplaceNamedParams(const QString &sql, QStringList *positions)
{
    // Copies the SQL through unchanged, except that each ":name" outside literals and comments
    // becomes "?". Each place is recorded in order, and a plain "?" is recorded as an empty name.
    // For example, "a = :x or b = :X and c = ?" gives ["x", "X", ""]. prepare() later merges x and
    // X into one parameter by their upper-case key.
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // A literal with no closing quote takes the rest of the text, because j stops at n.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { // literal; the quote doubled inside
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n &&
                   sql[i + 1] == QLatin1Char('\'') && (i == 0 || !isIdentChar(sql[i - 1]))) { // q'{...}'
            // The q must not end an identifier; the closing character follows the same bracket
            // rule as the script parser.
            const QChar open = sql[i + 2];
            QChar close = open;
            if (open == QLatin1Char('('))
                close = QLatin1Char(')');
            else if (open == QLatin1Char('['))
                close = QLatin1Char(']');
            else if (open == QLatin1Char('{'))
                close = QLatin1Char('}');
            else if (open == QLatin1Char('<'))
                close = QLatin1Char('>');
            int j = i + 3;
            // The scan looks for the closing character followed by a quote. When none is found,
            // the rest of the text is copied unchanged.
            while (j + 1 < n && !(sql[j] == close && sql[j + 1] == QLatin1Char('\'')))
                ++j;
            const int end = std::min(j + 2, n);
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A line comment is copied up to, not including, the newline, which the next step
            // copies as an ordinary character.
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(sql[i + 1])) {
            // Only a ":" followed by a name start is a parameter, so "::" or ":1" are copied as
            // they are.
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            if (positions)
                positions->append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            // An unnamed place is recorded with an empty name, so it becomes a parameter of its
            // own.
            if (positions)
                positions->append(QString());
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Looks at the first two words, after blanks and comments. Any CREATE, ALTER, RECREATE or DECLARE
// counts, even CREATE TABLE, as does EXECUTE BLOCK. For these statements prepare() sends the text
// unchanged, so a ":name" stays a PSQL variable.
bool HasPsqlBody(const QString &sql)
{
    // The first two words after blanks and comments.
    QStringList words;
    const int n = sql.size();
    int i = 0;
    while (i < n && words.size() < 2) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int j = sql.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int j = sql.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (isIdentStart(c)) {
            int j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            words << sql.mid(i, j - i).toUpper();
            i = j;
        } else {
            // Stops at the first character that is neither a blank, a comment nor a name, such as
            // "(".
            break;
        }
    }
    if (words.isEmpty())
        return false;
    const QString &w = words.first();
    if (w == QLatin1String("CREATE") || w == QLatin1String("ALTER") || w == QLatin1String("RECREATE") ||
        w == QLatin1String("DECLARE"))
        return true;
    // EXECUTE is a PSQL body only when BLOCK follows it; EXECUTE PROCEDURE keeps named parameters.
    return w == QLatin1String("EXECUTE") && words.size() > 1 && words[1] == QLatin1String("BLOCK");
}

// Gives type names used in error messages. Unknown falls through to "UNKNOWN".
QString FieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Char:
        return QStringLiteral("CHAR");
    case FieldType::VarChar:
        return QStringLiteral("VARCHAR");
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::BigInt:
        return QStringLiteral("BIGINT");
    case FieldType::Float:
        return QStringLiteral("FLOAT");
    case FieldType::Double:
        return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::Timestamp:
        return QStringLiteral("TIMESTAMP");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    case FieldType::TextBlob:
        return QStringLiteral("BLOB SUB_TYPE TEXT");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Null:
        return QStringLiteral("NULL");
    case FieldType::Unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

// ---------------------------------------------------------------------------
// The prepared state

struct Statement::Impl {
    // One status object is used by all of Impl's server calls; each failure path clears it before
    // the object is used again.
    Status status;
    Firebird::IStatement *stmt = nullptr;
    // The database's generation when prepared. A different current generation means the handles
    // belong to an older attachment.
    quint64 generation = 0;
    // Input metadata after the CHAR-to-VARCHAR change made in prepare().
    Firebird::IMessageMetadata *inMeta = nullptr;
    Firebird::IMessageMetadata *outMeta = nullptr;
    // Buffers made of max_align_t cells, so that every value type in them is aligned; in and out
    // point into them.
    std::unique_ptr<std::max_align_t[]> inStore, outStore;
    unsigned char *in = nullptr;
    unsigned char *out = nullptr;
    // Indexed by place, one per "?" in the prepared text. Parameters merge places, so one
    // parameter can own several slots.
    std::vector<Slot> inSlots, outSlots;
    std::vector<std::vector<unsigned>> places; // per parameter: its places in the input message
    // Per parameter: the information of its first place, with the name as written in the SQL.
    QVector<FieldInfo> paramInfo;
    std::vector<QByteArray> blobData; // per parameter: BLOB contents waiting for execute()
    // 1 for a parameter whose blobData writeBlobs() must create.
    std::vector<char> blobSet;
    // writeBlobs() runs only while this is set.
    bool anyBlobParam = false;
    // True when the statement has output columns; execute() passes the output message only then.
    bool hasOutput = false;
    // Keys are upper-cased names. For fields, the first column with a name wins.
    QHash<QString, int> paramByName, fieldByName;
    qint64 affected = -1; // -1: not asked yet

    ~Impl() { release(); }

    // Frees the server-side statement, keeping the buffers and parameter values.
    void releaseHandles()
    {
        // When free() fails, release() still drops the interface. The status is cleared so that
        // the next call starts clean.
        if (stmt) {
            stmt->free(status.get());
            if (status.failed()) {
                stmt->release();
                status.clear();
            }
            stmt = nullptr;
        }
    }

    // Returns the object to its unprepared state; the statement's text is kept by Statement, not
    // here.
    void release()
    {
        releaseHandles();
        if (inMeta)
            inMeta->release();
        if (outMeta)
            outMeta->release();
        inMeta = outMeta = nullptr;
        inStore.reset();
        outStore.reset();
        in = out = nullptr;
        inSlots.clear();
        outSlots.clear();
        places.clear();
        paramInfo.clear();
        blobData.clear();
        blobSet.clear();
        anyBlobParam = hasOutput = false;
        paramByName.clear();
        fieldByName.clear();
    }

    static unsigned char *allocate(std::unique_ptr<std::max_align_t[]> &store, unsigned length)
    {
        // Rounds up to whole cells and adds a spare one. With 16-byte cells, length 20 gives 2 + 1
        // = 3 cells, or 48 zeroed bytes.
        const size_t cells = (length + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1;
        store.reset(new std::max_align_t[cells]);
        std::memset(store.get(), 0, cells * sizeof(std::max_align_t));
        return reinterpret_cast<unsigned char *>(store.get());
    }

    std::vector<Slot> describe(Firebird::IMessageMetadata *meta)
    {
        std::vector<Slot> result;
        // The calls below do not check the status one by one; a single check after the loop
        // reports any failure.
        const unsigned count = meta->getCount(status.get());
        status.check();
        result.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            Slot &s = result[i];
            // Clears the nullable bit of the SQL type code, so nullable and non-nullable columns
            // share one type value.
            s.type = meta->getType(status.get(), i) & ~1u;
            s.subType = meta->getSubType(status.get(), i);
            s.scale = meta->getScale(status.get(), i);
            s.charSet = int(meta->getCharSet(status.get(), i));
            s.length = meta->getLength(status.get(), i);
            s.offset = meta->getOffset(status.get(), i);
            s.nullOffset = meta->getNullOffset(status.get(), i);
        }
        status.check();
        return result;
    }

    FieldInfo info(Firebird::IMessageMetadata *meta, unsigned i, const Slot &s)
    {
        FieldInfo f;
        // Names come from the client library as WIN1250 bytes, and a null pointer gives an empty
        // name.
        auto text = [](const char *p) { return p ? FromWin1250(p, qsizetype(std::strlen(p))) : QString(); };
        f.name = text(meta->getAlias(status.get(), i));
        f.column = text(meta->getField(status.get(), i));
        f.relation = text(meta->getRelation(status.get(), i));
        // Falls back to the column name when there is no alias.
        if (f.name.isEmpty())
            f.name = f.column;
        f.type = fieldType(s.type, s.subType);
        f.scale = s.scale;
        f.length = int(s.length);
        f.subType = s.subType;
        f.charSet = s.charSet;
        f.nullable = meta->isNullable(status.get(), i);
        status.check();
        return f;
    }

    short &nullFlag(unsigned char *buf, const Slot &s)
    {
        // Returns a reference, so writing to it sets the indicator inside the buffer.
        return *reinterpret_cast<short *>(buf + s.nullOffset);
    }

    // The value and NULL flag of place `from` in another input message into place `to`
    // (of the same type and length) of this one.
    void copyValue(const Slot &to, const unsigned char *message, const Slot &from)
    {
        // For SQL_VARYING the 2-byte length before the text is copied too. Callers make sure both
        // places have the same type and length.
        std::memcpy(in + to.offset, message + from.offset,
                    from.type == SQL_VARYING ? from.length + 2 : from.length);
        nullFlag(in, to) = *reinterpret_cast<const short *>(message + from.nullOffset);
    }

    const QString &paramName(int p) const { return paramInfo[p].name; }

    [[noreturn]] void mismatch(int p, const char *what) const
    {
        throw Error(QStringLiteral("Parameter \"%1\" (%2) cannot take %3.")
                        .arg(paramName(p), FieldTypeName(paramInfo[p].type), QLatin1String(what)));
    }

    // The size is checked in bytes against the slot's length. Only the length and the bytes are
    // written; callers set the NULL flag.
    void writeTextBytes(int p, const Slot &s, const char *data, qsizetype size)
    {
        if (size > qsizetype(s.length))
            throw Error(
                QStringLiteral("The value for parameter \"%1\" is too long (%2 characters, at most %3).")
                    .arg(paramName(p))
                    .arg(size)
                    .arg(s.length));
        unsigned char *v = in + s.offset;
        *reinterpret_cast<unsigned short *>(v) = static_cast<unsigned short>(size);
        std::memcpy(v + 2, data, size_t(size));
    }

    void setNull(int p)
    {
        // Marks every place of the parameter NULL.
        for (unsigned pos : places[p])
            nullFlag(in, inSlots[pos]) = kNull;
        // Also cancels a pending BLOB, so execute() does not write it; blobData itself is kept.
        if (!blobSet.empty())
            blobSet[p] = 0;
    }

    void setBlob(int p, const QByteArray &data)
    {
        // The data waits in blobData and gets its id in writeBlobs(). The NULL flag is cleared now
        // so the place no longer reads as NULL.
        blobData[p] = data;
        blobSet[p] = 1;
        anyBlobParam = true;
        for (unsigned pos : places[p])
            nullFlag(in, inSlots[pos]) = 0;
    }

    [[noreturn]] void outOfRange(int p, const QString &value) const
    {
        throw Error(
            QStringLiteral("The value %1 is out of range for parameter \"%2\".").arg(value, paramName(p)));
    }

    // An integer already multiplied by the slot's scale into an integer slot;
    // shown() gives the value as the error names it.
    template <typename Shown> void putScaled(int p, const Slot &s, qint64 scaled, const Shown &shown)
    {
        // SMALLINT and INTEGER values are range-checked; a BIGINT takes any qint64. shown() is
        // called only to build the error text.
        unsigned char *v = in + s.offset;
        if (s.type == SQL_SHORT) {
            if (scaled < std::numeric_limits<short>::min() || scaled > std::numeric_limits<short>::max())
                outOfRange(p, shown());
            *reinterpret_cast<short *>(v) = short(scaled);
        } else if (s.type == SQL_LONG) {
            if (scaled < std::numeric_limits<qint32>::min() || scaled > std::numeric_limits<qint32>::max())
                outOfRange(p, shown());
            *reinterpret_cast<qint32 *>(v) = qint32(scaled);
        } else {
            *reinterpret_cast<qint64 *>(v) = scaled;
        }
    }

    // A number into every place of parameter p: scaled(slot) gives it for an
    // integer place, multiplied by the place's scale and checked for range;
    // text() gives it as text for a text or BLOB place.
    template <typename Number, typename Scaled, typename Text>
    void setNumber(int p, Number value, const Scaled &scaled, const Text &text)
    {
        // Writes into every place of the parameter, so a ":x" used twice gets the value in both
        // places. CHAR places arrive as VARCHAR after prepare(), and places of other types fail
        // through mismatch().
        for (unsigned pos : places[p]) {
            const Slot &s = inSlots[pos];
            unsigned char *v = in + s.offset;
            switch (s.type) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // The error text is the value as given, before scaling.
                putScaled(p, s, scaled(s), [&] { return QString::fromLatin1(text()); });
                break;
            case SQL_FLOAT:
                *reinterpret_cast<float *>(v) = float(value);
                break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                *reinterpret_cast<double *>(v) = double(value);
                break;
            // Any nonzero number is true; a double of 0.4 gives true.
            case SQL_BOOLEAN:
                *v = value != 0;
                break;
            case SQL_VARYING: {
                const QByteArray t = text();
                writeTextBytes(p, s, t.constData(), t.size());
                break;
            }
            // continue skips the NULL flag below, because setBlob() already cleared it for every
            // place of the parameter.
            case SQL_BLOB:
                setBlob(p, text());
                continue;
            // A place with no known type takes no bytes; only its NULL flag is cleared below.
            case SQL_NULL:
                break;
            default:
                mismatch(p, "a number");
            }
            // Reached only for places that received a value.
            nullFlag(in, s) = 0;
        }
    }

    void setInt64(int p, qint64 value)
    {
        const auto text = [value] { return QByteArray::number(value); };
        setNumber(
            p, value,
            [&](const Slot &s) {
                // A NUMERIC with scale -2 takes 5 as 500. The limits are divided by the factor
                // before multiplying, so an overflow is reported instead of happening.
                const qint64 factor = pow10(-s.scale);
                if (value > std::numeric_limits<qint64>::max() / factor ||
                    value < std::numeric_limits<qint64>::min() / factor)
                    outOfRange(p, QString::fromLatin1(text()));
                return value * factor;
            },
            text);
    }

    // Scales and rounds to the nearest integer: 2.5 into a scale -1 place gives 25. The bound of
    // ±9.2e18 keeps the cast inside qint64, and a NaN fails the comparison and counts as out of
    // range.
    void setDouble(int p, double value)
    {
        const auto text = [value] { return doubleToText(value).toLatin1(); };
        setNumber(
            p, value,
            [&](const Slot &s) {
                const double scaled = std::round(value * double(pow10(-s.scale)));
                if (!(scaled >= -9.2e18 && scaled <= 9.2e18))
                    outOfRange(p, doubleToText(value));
                return qint64(scaled);
            },
            text);
    }

    // hasDate and hasTime say which parts the caller supplied. A TIMESTAMP filled from a date
    // alone gets midnight, and a DATE place drops any time.
    void setTimestamp(int p, const QDate &date, const QTime &time, bool hasDate, bool hasTime)
    {
        for (unsigned pos : places[p]) {
            const Slot &s = inSlots[pos];
            unsigned char *v = in + s.offset;
            switch (s.type) {
            case SQL_TIMESTAMP: {
                if (!hasDate)
                    mismatch(p, "a time without a date");
                auto *ts = reinterpret_cast<ISC_TIMESTAMP *>(v);
                ts->timestamp_date = encodeDate(date);
                ts->timestamp_time = hasTime ? encodeTime(time) : 0;
                break;
            }
            case SQL_TYPE_DATE:
                if (!hasDate)
                    mismatch(p, "a time without a date");
                *reinterpret_cast<ISC_DATE *>(v) = encodeDate(date);
                break;
            case SQL_TYPE_TIME:
                if (!hasTime)
                    mismatch(p, "a date");
                *reinterpret_cast<ISC_TIME *>(v) = encodeTime(time);
                break;
            // A VARCHAR place gets ISO text: "yyyy-MM-dd", "HH:mm:ss.zzz", or both separated by a
            // blank.
            case SQL_VARYING: {
                QString t;
                if (hasDate)
                    t = date.toString(QStringLiteral("yyyy-MM-dd"));
                if (hasDate && hasTime)
                    t += QLatin1Char(' ');
                if (hasTime)
                    t += time.toString(QStringLiteral("HH:mm:ss.zzz"));
                const QByteArray b = t.toLatin1();
                writeTextBytes(p, s, b.constData(), b.size());
                break;
            }
            case SQL_NULL:
                break;
            default:
                mismatch(p, "a date or time");
            }
            nullFlag(in, s) = 0;
        }
    }

    // Blank text becomes NULL for number, date, time and boolean places, but stays an empty string
    // for a VARCHAR place.
    void setText(int p, const QString &value)
    {
        for (unsigned pos : places[p]) {
            const Slot &s = inSlots[pos];
            switch (s.type) {
            case SQL_VARYING:
                if (value.size() > qsizetype(s.length))
                    writeTextBytes(p, s, nullptr, value.size()); // throws "too long"
                // The text is converted to WIN1250 bytes written after the 2-byte length.
                ToWin1250(value, reinterpret_cast<char *>(in + s.offset + 2));
                *reinterpret_cast<unsigned short *>(in + s.offset) =
                    static_cast<unsigned short>(value.size());
                nullFlag(in, s) = 0;
                break;
            case SQL_BLOB:
                setBlob(p, ToWin1250(value));
                break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                if (value.trimmed().isEmpty()) {
                    nullFlag(in, s) = kNull;
                    break;
                }
                qint64 scaled = 0;
                // Parses exactly with the place's scale: "12.345" into a scale -2 place gives
                // 1235.
                if (!parseScaled(value, -s.scale, &scaled))
                    throw Error(QStringLiteral("\"%1\" is not a number (parameter \"%2\").")
                                    .arg(value, paramName(p)));
                putScaled(p, s, scaled, [&] { return value; });
                nullFlag(in, s) = 0;
                break;
            }
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                if (value.trimmed().isEmpty()) {
                    nullFlag(in, s) = kNull;
                    break;
                }
                bool ok = false;
                const double d = value.trimmed().toDouble(&ok);
                if (!ok)
                    throw Error(QStringLiteral("\"%1\" is not a number (parameter \"%2\").")
                                    .arg(value, paramName(p)));
                if (s.type == SQL_FLOAT)
                    *reinterpret_cast<float *>(in + s.offset) = float(d);
                else
                    *reinterpret_cast<double *>(in + s.offset) = d;
                nullFlag(in, s) = 0;
                break;
            }
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME: {
                if (value.trimmed().isEmpty()) {
                    nullFlag(in, s) = kNull;
                    break;
                }
                // Tries the date and date-time forms first. A TIME place also takes a bare
                // "HH:mm:ss" or "HH:mm".
                QDateTime dt = parseDateTime(value);
                QTime time;
                if (!dt.isValid() && s.type == SQL_TYPE_TIME) {
                    time = QTime::fromString(value.trimmed(), QStringLiteral("HH:mm:ss"));
                    if (!time.isValid())
                        time = QTime::fromString(value.trimmed(), QStringLiteral("HH:mm"));
                }
                if (!dt.isValid() && !time.isValid())
                    throw Error(
                        QStringLiteral("\"%1\" is not a date (parameter \"%2\").").arg(value, paramName(p)));
                unsigned char *v = in + s.offset;
                if (s.type == SQL_TIMESTAMP) {
                    auto *ts = reinterpret_cast<ISC_TIMESTAMP *>(v);
                    ts->timestamp_date = encodeDate(dt.date());
                    ts->timestamp_time = encodeTime(dt.time());
                } else if (s.type == SQL_TYPE_DATE) {
                    *reinterpret_cast<ISC_DATE *>(v) = encodeDate(dt.date());
                } else {
                    *reinterpret_cast<ISC_TIME *>(v) = encodeTime(dt.isValid() ? dt.time() : time);
                }
                nullFlag(in, s) = 0;
                break;
            }
            // Blank means NULL; text other than those of isTrueText() stores false.
            case SQL_BOOLEAN: {
                const QString t = value.trimmed().toLower();
                if (t.isEmpty()) {
                    nullFlag(in, s) = kNull;
                    break;
                }
                *(in + s.offset) = isTrueText(t);
                nullFlag(in, s) = 0;
                break;
            }
            // A place with no known type takes no bytes; its NULL flag is cleared.
            case SQL_NULL:
                nullFlag(in, s) = 0;
                break;
            default:
                mismatch(p, "a text");
            }
        }
    }

    void setBytes(int p, const QByteArray &value)
    {
        for (unsigned pos : places[p]) {
            const Slot &s = inSlots[pos];
            // Bytes go unchanged into a BLOB or a VARCHAR place; any other type fails through
            // mismatch().
            if (s.type == SQL_BLOB) {
                setBlob(p, value);
            } else if (s.type == SQL_VARYING) {
                writeTextBytes(p, s, value.constData(), value.size());
                nullFlag(in, s) = 0;
            } else {
                mismatch(p, "bytes");
            }
        }
    }

    // BLOBs set since the last execute(): created in tr, their ids put in place.
    void writeBlobs(Firebird::IAttachment *att, Firebird::ITransaction *tra)
    {
        // Each pending parameter gets a new BLOB in the statement's transaction. Its id goes into
        // every BLOB place of that parameter, while non-BLOB places already hold the value
        // directly.
        for (size_t p = 0; p < blobSet.size(); ++p) {
            if (!blobSet[p])
                continue;
            ISC_QUAD id{};
            Firebird::IBlob *blob = att->createBlob(status.get(), tra, &id, 0, nullptr);
            status.check(QStringLiteral("Cannot create a BLOB for parameter \"%1\".").arg(paramName(int(p))));
            const QByteArray &data = blobData[p];
            const char *ptr = data.constData();
            qsizetype left = data.size();
            // Writes at most 65535 bytes per segment and stops at the first failure.
            while (left > 0 && !status.failed()) {
                const unsigned chunk = unsigned(std::min<qsizetype>(left, 65535));
                blob->putSegment(status.get(), chunk, ptr);
                ptr += chunk;
                left -= chunk;
            }
            if (!status.failed())
                blob->close(status.get());
            // The error is captured before cancel() reuses the status. When cancel() fails,
            // release() drops the interface, and the first error is thrown.
            if (status.failed()) {
                Error e = status.error(
                    QStringLiteral("Cannot write the BLOB of parameter \"%1\".").arg(paramName(int(p))));
                status.clear();
                blob->cancel(status.get());
                if (status.failed())
                    blob->release();
                status.clear();
                throw e;
            }
            for (unsigned pos : places[p]) {
                const Slot &s = inSlots[pos];
                if (s.type == SQL_BLOB)
                    *reinterpret_cast<ISC_QUAD *>(in + s.offset) = id;
            }
        }
    }

    // Uses a Status of its own, so this const reader leaves Impl's status untouched.
    QByteArray readBlob(Firebird::IAttachment *att, Firebird::ITransaction *tra, const ISC_QUAD &id) const
    {
        Status st;
        ISC_QUAD blobId = id;
        Firebird::IBlob *blob = att->openBlob(st.get(), tra, &blobId, 0, nullptr);
        st.check(QStringLiteral("Cannot open a BLOB."));
        QByteArray data;
        const unsigned char items[] = {isc_info_blob_total_length};
        unsigned char result[32] = {};
        blob->getInfo(st.get(), sizeof items, items, sizeof result, result);
        if (!st.failed() && result[0] == isc_info_blob_total_length) {
            // The answer is the item, a 2-byte little-endian length, and then the value in that
            // many little-endian bytes. For example, length 4 with bytes 0x10 0x27 0 0 gives
            // 10000.
            const int len = result[1] | (result[2] << 8);
            qint64 total = 0;
            for (int k = len - 1; k >= 0; --k)
                total = (total << 8) | result[3 + k];
            // The total only sizes the buffer ahead of time. Values outside 1 to 2^31-1, or a
            // failed getInfo(), just skip the reserve.
            if (total > 0 && total < (qint64(1) << 31))
                data.reserve(qsizetype(total));
        }
        st.clear();
        // A stack buffer of 65535 bytes receives one segment, or part of one, per call.
        char buffer[65535];
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(st.get(), sizeof buffer, buffer, &got);
            // RESULT_SEGMENT means the buffer received only part of a segment, so reading goes on.
            // Any other result ends the loop: at the end of the data, or with a failure in the
            // status.
            if (r == Firebird::IStatus::RESULT_OK || r == Firebird::IStatus::RESULT_SEGMENT) {
                data.append(buffer, got);
                continue;
            }
            break;
        }
        // A failed read releases the BLOB without closing it.
        if (st.failed()) {
            Error e = st.error(QStringLiteral("Cannot read a BLOB."));
            st.clear();
            blob->release();
            throw e;
        }
        // A failure to close is not reported; the data already read is returned.
        blob->close(st.get());
        if (st.failed())
            blob->release();
        return data;
    }
};

// ---------------------------------------------------------------------------
// Statement

Statement::Statement(Transaction &tr) : m_tr(&tr), d(std::make_unique<Impl>())
{
    // Registers with the database of its transaction, and the destructor unregisters from that
    // same database. setTransaction() allows only transactions of this database, so the
    // registration stays right.
    m_tr->database().registerStatement(this);
}

// Prepares at once, so this constructor throws on SQL the server rejects.
Statement::Statement(Transaction &tr, const QString &sql) : Statement(tr)
{
    prepare(sql);
}

Statement::~Statement()
{
    // Closes any cursor before the statement's handles are freed.
    close();
    d->release();
    m_tr->database().unregisterStatement(this);
}

void Statement::dropBeforeDetach()
{
    // Closing first means no cursor outlives the statement handle.
    close();
    d->releaseHandles(); // text and values stay: ensurePrepared() prepares again
}

void Statement::setTransaction(Transaction &tr)
{
    // The statement stays prepared when it moves; only an open cursor of the old transaction is
    // closed.
    if (&tr.database() != &m_tr->database())
        throw Error(QStringLiteral("A statement cannot move to a transaction of another database."));
    close();
    m_tr = &tr;
}

bool Statement::isPrepared() const
{
    // A handle of an older attachment counts as not prepared.
    return d->stmt && d->generation == m_tr->database().generation();
}

// Unlike dropBeforeDetach(), this also forgets the text, so ensurePrepared() cannot prepare again
// afterwards.
void Statement::unprepare()
{
    close();
    d->release();
    m_sql.clear();
    m_preparedSql.clear();
    m_paramNames.clear();
    m_fields.clear();
    m_type = StatementType::Unknown;
}

void Statement::prepare(const QString &sql)
{
    // The same text, already prepared on the current attachment, is not prepared again; its
    // parameter values stay.
    if (isPrepared() && sql == m_sql)
        return;
    unprepare();
    m_sql = sql; // kept when preparing fails: execute() tries again
    Database &db = m_tr->database();
    if (!db.isConnected())
        throw Error(QStringLiteral("The database is not connected."));
    // Preparing needs a transaction handle, so a statement can start an inactive transaction just
    // by being prepared.
    m_tr->ensureStarted();

    QStringList positions;
    // A PSQL body is sent unchanged and positions stays empty, so each of its "?" becomes an
    // unnamed parameter. The text goes to the server as WIN1250 bytes.
    const QString text = HasPsqlBody(sql) ? sql : ReplaceNamedParams(sql, &positions);
    const QByteArray bytes = ToWin1250(text);
    Impl &m = *d;
    Firebird::IStatement *stmt =
        db.handle()->prepare(m.status.get(), m_tr->handle(), unsigned(bytes.size()), bytes.constData(),
                             Database::sqlDialect(), Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    // On failure m.stmt stays null, and the error carries the text as the caller gave it.
    if (m.status.failed()) {
        Error e = StatementError(m.status.get(), sql);
        m.status.clear();
        throw e;
    }
    m.stmt = stmt;
    m.generation = db.generation();
    try {
        m_type = statementType(stmt->getType(m.status.get()));
        m.status.check();

        // Input: CHAR parameters are sent as VARCHAR so that the server pads them.
        Firebird::IMessageMetadata *inMeta = stmt->getInputMetadata(m.status.get());
        m.status.check();
        const unsigned inCount = inMeta->getCount(m.status.get());
        bool coerce = false;
        // Checks whether any input place is CHAR; only then is the metadata rebuilt.
        for (unsigned i = 0; i < inCount; ++i)
            coerce = coerce || (inMeta->getType(m.status.get(), i) & ~1u) == SQL_TEXT;
        if (coerce) {
            // The builder changes only the types of CHAR places, to nullable VARYING, and keeps
            // their lengths.
            Firebird::IMetadataBuilder *builder = inMeta->getBuilder(m.status.get());
            m.status.check();
            for (unsigned i = 0; i < inCount; ++i)
                if ((inMeta->getType(m.status.get(), i) & ~1u) == SQL_TEXT)
                    builder->setType(m.status.get(), i, SQL_VARYING + 1);
            Firebird::IMessageMetadata *coerced = builder->getMetadata(m.status.get());
            // The builder is released before the check, so it is freed even when getMetadata()
            // failed.
            builder->release();
            m.status.check();
            inMeta->release();
            inMeta = coerced;
        }
        m.inMeta = inMeta;
        m.inSlots = m.describe(inMeta);
        const unsigned inLength = inMeta->getMessageLength(m.status.get());
        m.status.check();
        m.in = Impl::allocate(m.inStore, inLength);
        // Every input place starts NULL until a value is set.
        for (const Slot &s : m.inSlots)
            m.nullFlag(m.in, s) = kNull;

        // When the text scan and the server disagree on the count of places and the scan found
        // some, prepare() fails. When the scan found none, as for a PSQL body, each place gets an
        // empty name.
        if (positions.size() != qsizetype(inCount)) {
            if (!positions.isEmpty())
                throw Error(QStringLiteral("The statement has %1 parameter places, the server counts %2.")
                                .arg(positions.size())
                                .arg(inCount));
            for (unsigned i = 0; i < inCount; ++i)
                positions << QString();
        }
        for (unsigned i = 0; i < inCount; ++i) {
            const QString &name = positions[int(i)];
            const QString key = name.toUpper();
            // Named places merge by upper-case name: ":id ... :ID" gives one parameter with two
            // places. Each unnamed "?" gets a new parameter.
            int p = name.isEmpty() ? -1 : m.paramByName.value(key, -1);
            if (p < 0) {
                p = int(m.places.size());
                m.places.emplace_back();
                FieldInfo info = m.info(inMeta, i, m.inSlots[i]);
                // The parameter's name is the spelling of its first occurrence, and empty for "?".
                info.name = name;
                m.paramInfo << info;
                m_paramNames << name;
                if (!name.isEmpty())
                    m.paramByName.insert(key, p);
            }
            m.places[size_t(p)].push_back(i);
        }
        // One BLOB entry per parameter, not per place.
        m.blobData.assign(m.places.size(), QByteArray());
        m.blobSet.assign(m.places.size(), 0);

        Firebird::IMessageMetadata *outMeta = stmt->getOutputMetadata(m.status.get());
        m.status.check();
        m.outMeta = outMeta;
        m.outSlots = m.describe(outMeta);
        const unsigned outLength = outMeta->getMessageLength(m.status.get());
        m.status.check();
        m.out = Impl::allocate(m.outStore, outLength);
        m.hasOutput = !m.outSlots.empty();
        for (unsigned i = 0; i < m.outSlots.size(); ++i) {
            FieldInfo info = m.info(outMeta, i, m.outSlots[i]);
            const QString key = info.name.toUpper();
            // With duplicate column names, the first index is found by name; the others are
            // reached only by index.
            if (!m.fieldByName.contains(key))
                m.fieldByName.insert(key, int(i));
            m_fields << info;
        }
    } catch (...) {
        // Frees the handles and buffers. m_sql stays set, so ensurePrepared() tries again on the
        // next execute().
        m.release();
        m_paramNames.clear();
        m_fields.clear();
        throw;
    }
    m_sql = sql;
    // The text actually sent, with ":name" already turned into "?".
    m_preparedSql = text;
}

void Statement::ensurePrepared()
{
    Database &db = m_tr->database();
    // Same test as isPrepared(). When the handle is missing or from an older attachment, the code
    // below prepares again.
    if (d->stmt && d->generation == db.generation())
        return;
    if (m_sql.isEmpty())
        throw Error(QStringLiteral("The statement is not prepared."));
    if (!db.isConnected())
        throw Error(QStringLiteral("The database is not connected."));
    // A new attachment: prepare the same text again, keeping the parameter values.
    Impl &m = *d;
    // Saves the input buffer, slots and pending BLOBs before unprepare() frees them.
    std::vector<QByteArray> blobs = m.blobData;
    std::vector<char> blobSet = m.blobSet;
    std::unique_ptr<std::max_align_t[]> oldIn = std::move(m.inStore);
    const std::vector<Slot> oldSlots = m.inSlots;
    // A copy, because unprepare() clears m_sql.
    const QString sql = m_sql;
    unprepare();
    prepare(sql);
    // Values are carried over place by place only while the count of places is unchanged, and only
    // for places whose type and length are still the same.
    if (oldSlots.size() == m.inSlots.size() && oldIn) {
        const unsigned char *old = reinterpret_cast<const unsigned char *>(oldIn.get());
        for (size_t i = 0; i < oldSlots.size(); ++i) {
            const Slot &a = oldSlots[i], &b = m.inSlots[i];
            if (a.type == b.type && a.length == b.length)
                m.copyValue(b, old, a);
        }
        if (blobs.size() == m.blobData.size()) {
            m.blobData = std::move(blobs);
            m.blobSet = std::move(blobSet);
            // Makes writeBlobs() run, so it creates the BLOBs still marked as pending.
            m.anyBlobParam = true;
        }
    }
}

void Statement::copyParamsFrom(const Statement &other)
{
    Impl &m = *d;
    const Impl &o = *other.d;
    // Both statements must have the same places, in the same order and with the same types and
    // lengths; a mismatch at any place throws.
    if (m.inSlots.size() != o.inSlots.size() || m.places.size() != o.places.size())
        throw Error(QStringLiteral("The statements have different parameters."));
    for (size_t i = 0; i < m.inSlots.size(); ++i) {
        const Slot &a = o.inSlots[i], &b = m.inSlots[i];
        if (a.type != b.type || a.length != b.length)
            throw Error(QStringLiteral("The statements have different parameters."));
        // Copies raw bytes and NULL flags, so NULLs carry over as NULL.
        m.copyValue(b, o.in, a);
    }
    // Pending BLOB data and flags are copied too; new BLOBs are created on this statement's next
    // execute().
    m.blobData = o.blobData;
    m.blobSet = o.blobSet;
    m.anyBlobParam = o.anyBlobParam;
}

int Statement::paramCount() const
{
    // Counts parameters, not places: ":a + :a" has one parameter.
    return int(d->places.size());
}

int Statement::paramIndex(QAnyStringView name) const
{
    // Gives -1 for an unknown name. An unnamed "?" is reached only by index.
    return d->paramByName.value(upperKey(name), -1);
}

Param Statement::param(int index)
{
    if (index < 0 || index >= paramCount())
        throw Error(QStringLiteral("The statement has no parameter number %1.").arg(index));
    return Param(this, index);
}

Param Statement::param(QAnyStringView name)
{
    const int index = paramIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("The statement has no parameter \"%1\".").arg(name.toString()), m_sql);
    return Param(this, index);
}

// Every parameter becomes NULL, and pending BLOBs are dropped.
void Statement::clearParams()
{
    for (int p = 0; p < paramCount(); ++p)
        d->setNull(p);
}

// Returns the statement so calls can be chained; an unknown name throws.
Statement &Statement::bind(QAnyStringView name, const QVariant &value)
{
    param(name).setValue(value);
    return *this;
}

void Statement::execute()
{
    // May prepare again after a new attachment, keeping the values.
    ensurePrepared();
    // A cursor from the previous run is closed before the statement runs again.
    close();
    m_tr->ensureStarted();
    Impl &m = *d;
    Firebird::ITransaction *tra = m_tr->handle();
    // BLOBs are created in the same transaction as the statement, before it runs.
    if (m.anyBlobParam)
        m.writeBlobs(m_tr->database().handle(), tra);
    m.affected = -1;
    m_hasRow = false;
    switch (m_type) {
    case StatementType::StartTransaction:
    case StatementType::Commit:
    case StatementType::Rollback:
        throw Error(
            QStringLiteral("Transactions are started and ended through fb::Transaction, not by statements."));
    case StatementType::Select:
    case StatementType::SelectForUpdate:
        // A select only opens a cursor; its rows come through fetch().
        m_cursor = m.stmt->openCursor(m.status.get(), tra, m.inMeta, m.in, m.outMeta, 0);
        break;
    default:
        // Other statements run at once. With output columns, such as an EXECUTE PROCEDURE that
        // returns values, the single row is readable immediately through m_hasRow.
        m.stmt->execute(m.status.get(), tra, m.inMeta, m.in, m.hasOutput ? m.outMeta : nullptr,
                        m.hasOutput ? m.out : nullptr);
        m_hasRow = m.hasOutput;
        break;
    }
    // A failure leaves no cursor and no row; the error carries the statement's text.
    if (m.status.failed()) {
        m_cursor = nullptr;
        m_hasRow = false;
        Error e = StatementError(m.status.get(), m_sql);
        m.status.clear();
        throw e;
    }
}

bool Statement::fetch()
{
    // Without a cursor there is nothing to fetch, for example for a statement that is not a select
    // or after the end was reached.
    if (!m_cursor) {
        m_hasRow = false;
        return false;
    }
    Impl &m = *d;
    const int r = m_cursor->fetchNext(m.status.get(), m.out);
    // Only RESULT_OK gives a row. Any other result means the end, or a failure recorded in the
    // status.
    if (r == Firebird::IStatus::RESULT_OK) {
        m_hasRow = true;
        return true;
    }
    m_hasRow = false;
    if (m.status.failed()) {
        Error e = StatementError(m.status.get(), m_sql);
        m.status.clear();
        close();
        throw e;
    }
    // The cursor is closed at the end, so later fetch() calls just return false.
    close();
    return false;
}

void Statement::close()
{
    // Fields read as NULL once the statement is closed, even when there was no cursor.
    m_hasRow = false;
    if (!m_cursor)
        return;
    Status status;
    m_cursor->close(status.get());
    // A failure to close is not reported; release() drops the cursor.
    if (status.failed())
        m_cursor->release(); // closed by the end of its transaction already
    m_cursor = nullptr;
}

qint64 Statement::rowsAffected() const
{
    // A statement never prepared reports 0.
    if (!d->stmt)
        return 0;
    // Asked once and cached until the next execute() resets the cache to -1; a failed query gives
    // 0.
    if (d->affected < 0) {
        Status status;
        const ISC_UINT64 n = d->stmt->getAffectedRecords(status.get());
        d->affected = status.failed() ? 0 : qint64(n);
    }
    return d->affected;
}

int Statement::fieldCount() const
{
    return int(m_fields.size());
}

const FieldInfo &Statement::fieldInfo(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("The statement has no field number %1.").arg(index));
    return m_fields[index];
}

int Statement::fieldIndex(QAnyStringView name) const
{
    // Names are looked up by upper-case key, so any case finds the first field with that name.
    return d->fieldByName.value(upperKey(name), -1);
}

Field Statement::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("The statement has no field number %1.").arg(index));
    return Field(this, index);
}

Field Statement::field(QAnyStringView name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("The statement has no field \"%1\".").arg(name.toString()), m_sql);
    return Field(this, index);
}

// ---------------------------------------------------------------------------
// Param

void Param::setNull()
{
    // The setters below pass straight to Impl, so every conversion rule applies to all places of
    // the parameter.
    m_st->d->setNull(m_index);
}
void Param::setInt(qint32 value)
{
    m_st->d->setInt64(m_index, value);
}
void Param::setInt64(qint64 value)
{
    m_st->d->setInt64(m_index, value);
}
void Param::setDouble(double value)
{
    m_st->d->setDouble(m_index, value);
}
void Param::setBool(bool value)
{
    // A bool goes in as 1 or 0, so a NUMERIC place with scale -2 gets 100.
    m_st->d->setInt64(m_index, value ? 1 : 0);
}
void Param::setText(const QString &value)
{
    m_st->d->setText(m_index, value);
}
void Param::setBytes(const QByteArray &value)
{
    m_st->d->setBytes(m_index, value);
}

void Param::setDate(const QDate &value)
{
    // An invalid date means NULL.
    if (!value.isValid())
        setNull();
    else
        m_st->d->setTimestamp(m_index, value, QTime(), true, false);
}

void Param::setTime(const QTime &value)
{
    // An invalid time means NULL.
    if (!value.isValid())
        setNull();
    else
        m_st->d->setTimestamp(m_index, QDate(), value, false, true);
}

void Param::setDateTime(const QDateTime &value)
{
    // date() and time() only: a local time that the zone finds invalid (in the
    // hour a daylight-saving change skips) is still the reading it was given.
    if (!value.date().isValid() || !value.time().isValid())
        setNull();
    else
        m_st->d->setTimestamp(m_index, value.date(), value.time(), true, true);
}

void Param::setValue(const QVariant &value)
{
    // An invalid or null QVariant means NULL.
    if (!value.isValid() || value.isNull()) {
        setNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        setText(value.toString());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Every integer type goes through toLongLong().
        setInt64(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        setDouble(value.toDouble());
        break;
    case QMetaType::Bool:
        setBool(value.toBool());
        break;
    case QMetaType::QDate:
        setDate(value.toDate());
        break;
    case QMetaType::QTime:
        setTime(value.toTime());
        break;
    case QMetaType::QDateTime:
        setDateTime(value.toDateTime());
        break;
    case QMetaType::QByteArray:
        setBytes(value.toByteArray());
        break;
    default:
        // Any other type is set through its text form and the text rules above.
        setText(value.toString());
        break;
    }
}

const QString &Param::name() const
{
    // Empty for an unnamed "?" parameter.
    return m_st->d->paramInfo[m_index].name;
}
const FieldInfo &Param::info() const
{
    return m_st->d->paramInfo[m_index];
}

// ---------------------------------------------------------------------------
// Field

namespace
{
struct Raw {
    // The slot describing the value, and a pointer to the value inside the output buffer.
    const Slot *slot = nullptr;
    const unsigned char *value = nullptr;
};

// The unscaled value of a SMALLINT, INTEGER or BIGINT.
qint64 rawInteger(const Raw &r)
{
    // Reads the value at the width of its slot; the scale is not applied here.
    return r.slot->type == SQL_SHORT  ? *reinterpret_cast<const short *>(r.value)
           : r.slot->type == SQL_LONG ? *reinterpret_cast<const qint32 *>(r.value)
                                      : *reinterpret_cast<const qint64 *>(r.value);
}

// The bytes of a CHAR (without its padding blanks) or VARCHAR value.
QByteArrayView textBytes(const Raw &r)
{
    // A VARCHAR value ends at its stored length. A CHAR value loses all trailing blanks, including
    // any that were part of the value.
    if (r.slot->type == SQL_VARYING)
        return QByteArrayView(reinterpret_cast<const char *>(r.value + 2),
                              *reinterpret_cast<const unsigned short *>(r.value));
    const char *p = reinterpret_cast<const char *>(r.value);
    qsizetype n = qsizetype(r.slot->length);
    while (n > 0 && p[n - 1] == ' ')
        --n;
    return QByteArrayView(p, n);
}
} // namespace

// Every reader that uses this returns its empty value (0, false, empty or invalid) when there is
// no current row or the value is NULL. It also defines m_, s_ and r for the code that follows.
#define FB_FIELD_RAW(r)                                                                                      \
    const Statement::Impl &m_ = *m_st->d;                                                                    \
    if (!m_st->m_hasRow)                                                                                     \
        return {};                                                                                           \
    const Slot &s_ = m_.outSlots[size_t(m_index)];                                                           \
    if (*reinterpret_cast<const short *>(m_.out + s_.nullOffset))                                            \
        return {};                                                                                           \
    const Raw r                                                                                              \
    {                                                                                                        \
        &s_, m_.out + s_.offset                                                                              \
    }

bool Field::isNull() const
{
    const Statement::Impl &m = *m_st->d;
    // With no current row every field is NULL.
    if (!m_st->m_hasRow)
        return true;
    const Slot &s = m.outSlots[size_t(m_index)];
    return *reinterpret_cast<const short *>(m.out + s.nullOffset) != 0;
}

const FieldInfo &Field::info() const
{
    return m_st->m_fields[m_index];
}

qint32 Field::toInt() const
{
    return qint32(toInt64());
}

// A scaled value is rounded to the nearest integer, halves away from zero: raw 250 with scale -2
// is 2.5 and gives 3. Text is read as an integer first, then as a double.
qint64 Field::toInt64() const
{
    FB_FIELD_RAW(r);
    switch (r.slot->type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 raw = rawInteger(r);
        // A positive scale multiplies: raw 12 with scale 2 gives 1200.
        if (r.slot->scale >= 0)
            return raw * pow10(r.slot->scale);
        return std::llround(double(raw) / double(pow10(-r.slot->scale)));
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return std::llround(toDouble());
    case SQL_BOOLEAN:
        return *r.value ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString t = toString().trimmed();
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (ok)
            return v;
        // Text such as "2.5" that is not an integer is read as a double and rounded.
        const double dv = t.toDouble(&ok);
        if (ok)
            return std::llround(dv);
        throw Error(QStringLiteral("Field \"%1\": \"%2\" is not a number.").arg(name(), t));
    }
    default:
        throw Error(
            QStringLiteral("Field \"%1\" (%2) is not a number.").arg(name(), FieldTypeName(info().type)));
    }
}

double Field::toDouble() const
{
    FB_FIELD_RAW(r);
    switch (r.slot->type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 raw = rawInteger(r);
        if (r.slot->scale >= 0)
            return double(raw) * double(pow10(r.slot->scale));
        // Raw 12345 with scale -2 gives 123.45.
        return double(raw) / double(pow10(-r.slot->scale));
    }
    case SQL_FLOAT:
        return *reinterpret_cast<const float *>(r.value);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return *reinterpret_cast<const double *>(r.value);
    case SQL_BOOLEAN:
        return *r.value ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString t = toString().trimmed();
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("Field \"%1\": \"%2\" is not a number.").arg(name(), t));
        return v;
    }
    default:
        throw Error(
            QStringLiteral("Field \"%1\" (%2) is not a number.").arg(name(), FieldTypeName(info().type)));
    }
}

bool Field::toBool() const
{
    FB_FIELD_RAW(r);
    switch (r.slot->type) {
    case SQL_BOOLEAN:
        return *r.value != 0;
    case SQL_TEXT:
    case SQL_VARYING: {
        return isTrueText(toString().trimmed().toLower());
    }
    default:
        return toDouble() != 0;
    }
}

QString Field::toString() const
{
    FB_FIELD_RAW(r);
    switch (r.slot->type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        const QByteArrayView t = textBytes(r);
        // charSet 1 keeps its bytes one to one as Latin-1; every other character set is decoded as
        // WIN1250.
        return r.slot->charSet == 1 ? QString::fromLatin1(t) : FromWin1250(t.data(), t.size());
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 raw = rawInteger(r);
        // Exact decimal text, with no rounding through a double.
        return scaledToText(raw, r.slot->scale);
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return doubleToText(toDouble());
    case SQL_BOOLEAN:
        return *r.value ? QStringLiteral("true") : QStringLiteral("false");
    case SQL_TYPE_DATE:
        return toDate().toString(Qt::ISODate);
    case SQL_TYPE_TIME:
        return toTime().toString(QStringLiteral("HH:mm:ss"));
    case SQL_TIMESTAMP: {
        // Seconds only: milliseconds of a TIMESTAMP are not shown.
        const QDateTime dt = toDateTime();
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') +
               dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case SQL_BLOB:
        // Reads the whole BLOB and decodes it as WIN1250, whatever its sub-type.
        return FromWin1250(toBytes());
    default:
        return {};
    }
}

QDate Field::toDate() const
{
    FB_FIELD_RAW(r);
    switch (r.slot->type) {
    case SQL_TYPE_DATE:
        return decodeDate(*reinterpret_cast<const ISC_DATE *>(r.value));
    case SQL_TIMESTAMP:
        return decodeDate(reinterpret_cast<const ISC_TIMESTAMP *>(r.value)->timestamp_date);
    case SQL_TEXT:
    case SQL_VARYING:
        // Text is parsed with the date and date-time forms of parseDateTime(); an unreadable text
        // gives an invalid date.
        return parseDateTime(toString()).date();
    default:
        throw Error(
            QStringLiteral("Field \"%1\" (%2) is not a date.").arg(name(), FieldTypeName(info().type)));
    }
}

QTime Field::toTime() const
{
    FB_FIELD_RAW(r);
    switch (r.slot->type) {
    case SQL_TYPE_TIME:
        return decodeTime(*reinterpret_cast<const ISC_TIME *>(r.value));
    case SQL_TIMESTAMP:
        return decodeTime(reinterpret_cast<const ISC_TIMESTAMP *>(r.value)->timestamp_time);
    case SQL_TYPE_DATE:
        // A DATE has no time, so it reads as midnight.
        return QTime(0, 0);
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString t = toString().trimmed();
        // A bare "HH:mm:ss" is tried first, then the date-time forms.
        const QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        return time.isValid() ? time : parseDateTime(t).time();
    }
    default:
        throw Error(
            QStringLiteral("Field \"%1\" (%2) is not a time.").arg(name(), FieldTypeName(info().type)));
    }
}

QDateTime Field::toDateTime() const
{
    FB_FIELD_RAW(r);
    switch (r.slot->type) {
    case SQL_TIMESTAMP: {
        const auto *ts = reinterpret_cast<const ISC_TIMESTAMP *>(r.value);
        return WallClock(decodeDate(ts->timestamp_date), decodeTime(ts->timestamp_time));
    }
    case SQL_TYPE_DATE:
        // A DATE gives a date-time at midnight of that day.
        return WallClock(decodeDate(*reinterpret_cast<const ISC_DATE *>(r.value)));
    case SQL_TEXT:
    case SQL_VARYING:
        return parseDateTime(toString());
    default:
        throw Error(
            QStringLiteral("Field \"%1\" (%2) is not a date.").arg(name(), FieldTypeName(info().type)));
    }
}

QByteArray Field::toBytes() const
{
    FB_FIELD_RAW(r);
    switch (r.slot->type) {
    case SQL_BLOB: {
        Transaction &tr = m_st->transaction();
        // A BLOB is read only while its transaction is active, and it is read from the server
        // again on every call.
        if (!tr.isActive())
            throw Error(
                QStringLiteral("Field \"%1\": a BLOB can only be read while its transaction is active.")
                    .arg(name()));
        return m_.readBlob(tr.database().handle(), tr.handle(), *reinterpret_cast<const ISC_QUAD *>(r.value));
    }
    case SQL_TEXT:
    case SQL_VARYING:
        // CHAR and VARCHAR give their stored bytes without decoding; a CHAR value loses its
        // trailing blanks.
        return textBytes(r).toByteArray();
    default:
        // Every other type gives its text form as UTF-8.
        return toString().toUtf8();
    }
}

QVariant Field::toVariant() const
{
    if (isNull())
        return {};
    const FieldInfo &f = info();
    switch (f.type) {
    case FieldType::Char:
    case FieldType::VarChar:
        // charSet 1 text comes back as a QByteArray, and any other character set as a QString.
        return f.charSet == 1 ? QVariant(toBytes()) : QVariant(toString());
    case FieldType::SmallInt:
    case FieldType::Integer:
        // A scaled number becomes a double: a NUMERIC with scale -2 and raw 12345 gives 123.45.
        // Unscaled values stay integers.
        return f.scale < 0 ? QVariant(toDouble()) : QVariant(toInt());
    case FieldType::BigInt:
        return f.scale < 0 ? QVariant(toDouble()) : QVariant(qlonglong(toInt64()));
    case FieldType::Float:
    case FieldType::Double:
        return toDouble();
    case FieldType::Date:
        return toDate();
    case FieldType::Time:
        return toTime();
    case FieldType::Timestamp:
        return toDateTime();
    case FieldType::TextBlob:
        return toString();
    case FieldType::Blob:
        return toBytes();
    case FieldType::Boolean:
        return toBool();
    case FieldType::Null:
    case FieldType::Unknown:
        break;
    }
    // Null and Unknown types give an invalid QVariant.
    return {};
}

} // namespace fb
