/*
 * Implements DatasetModel over an fb::Statement cursor in one transaction. open() prepares and
 * runs the SQL, builds the field list from the cursor's columns plus the declared calculated
 * fields, and reads a first batch; more rows come on demand through fetchMore() and
 * appendFromTail(). When locating jumps far ahead in a sorted query, the rows skipped become a Gap
 * with its own cursor, held as empty Rows until ensureRow() reads them. Editing keeps the old row
 * in m_editOld and writes through the configured insert, update and delete SQL, binding parameters
 * by field name. m_announcing marks each begin/end change section so fetchMore() does not start
 * another inside it.
 */
#include "models/querymodel.h"

#include "core/error.h"

#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "fb/win1250.h"
#include "models/sortedquery.h"

#include <QDateTime>
#include <QLocale>
#include <QMetaObject>
#include <cmath>

namespace
{

// Unlisted types give UnknownType; such columns get no default right alignment and no server-side
// equality filter.
int MetaTypeOf(fb::FieldType t)
{
    switch (t) {
    case fb::FieldType::Char:
    case fb::FieldType::VarChar:
    case fb::FieldType::TextBlob:
        return QMetaType::QString;
    case fb::FieldType::SmallInt:
    case fb::FieldType::Integer:
        return QMetaType::Int;
    case fb::FieldType::BigInt:
        return QMetaType::LongLong;
    case fb::FieldType::Float:
    case fb::FieldType::Double:
        return QMetaType::Double;
    case fb::FieldType::Date:
        return QMetaType::QDate;
    case fb::FieldType::Time:
        return QMetaType::QTime;
    case fb::FieldType::Timestamp:
        return QMetaType::QDateTime;
    case fb::FieldType::Blob:
        return QMetaType::QByteArray;
    case fb::FieldType::Boolean:
        return QMetaType::Bool;
    default:
        return QMetaType::UnknownType;
    }
}

// Equality as a person means it: numbers by value whatever their type, other
// values by their text.
bool SameValue(const QVariant &a, const QVariant &b)
{
    // A null equals only a null, so locating a null value finds only null cells.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // If either side is a number, both are compared as doubles when both convert: int 5 and text
    // "5.0" give 5.0 == 5.0, a match.
    if (models::IsNumberValue(a) || models::IsNumberValue(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    // Exact and case-sensitive text comparison, the fallback for a number whose other side does
    // not convert.
    return a.toString() == b.toString();
}

QString DefaultText(const QVariant &v)
{
    // Null and invalid values show as empty text.
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A timestamp at midnight shows only its date part, as dd.MM.yyyy.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        // The workstation's decimal separator, no thousands grouping.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // FloatingPointShortest gives the fewest digits that read back to the same double: 0.1
        // shows as "0.1", not "0.100000", and 1234.5 stays without a group separator.
        return locale.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    default:
        // Other types use QVariant's own text conversion, such as integers and text as they are.
        return v.toString();
    }
}

// The text with every character replaced by one of the database's character
// set (WIN1250) that is the same ignoring case, as QString compares them; an
// empty string when some character has none (no stored text can hold it).
QString InWin1250IgnoringCase(const QString &text)
{
    // Built once: for each case-folded code unit, the first byte in byte order whose character has
    // that fold. Bytes that decode to other than one unit are skipped, and so are bytes other than
    // '?' itself that decode to '?', which are taken as having no character.
    static const QHash<char16_t, QChar> byFold = [] {
        QHash<char16_t, QChar> map;
        for (int b = 1; b < 256; ++b) {
            const char byte = char(b);
            const QString u = fb::FromWin1250(&byte, 1);
            if (u.size() != 1 || (u == QLatin1String("?") && b != '?'))
                continue;
            const char16_t fold = u.at(0).toCaseFolded().unicode();
            if (!map.contains(fold))
                map.insert(fold, u.at(0));
        }
        return map;
    }();
    QString out;
    out.reserve(text.size());
    // A character that survives the round trip through WIN1250 is stored as it is.
    for (const QChar ch : text) {
        const QByteArray back = fb::ToWin1250(QStringView(&ch, 1));
        if (fb::FromWin1250(back) == ch) {
            out.append(ch);
            continue;
        }
        // Otherwise it is replaced by the WIN1250 character with the same fold; when none exists
        // the whole result is empty, which filterForPrefix() turns into NoRow.
        const auto it = byFold.constFind(ch.toCaseFolded().unicode());
        if (it == byFold.constEnd())
            return QString();
        out.append(*it);
    }
    return out;
}

// A row that can match stands further than this many batches beyond the rows
// read: the model jumps there instead of reading on.
constexpr int JumpBatches = 4;

// A condition no row meets: as a filter, it lets keyedLocate() answer NotFound from the server
// without reading further rows.
const QString NoRow = QStringLiteral("1 = 0");

// One flag per key value telling whether it is null; the SortedQuery conditions are built from
// these flags.
QVector<bool> KeyNulls(const QVariantList &key)
{
    QVector<bool> out;
    for (const QVariant &v : key)
        out.append(v.isNull());
    return out;
}

} // namespace

// The model keeps a reference to the transaction, so the transaction must outlive the model and
// every cursor it opens.
QueryModel::QueryModel(fb::Transaction &tr, QObject *parent) : DatasetModel(parent), m_tr(tr)
{
}

QueryModel::~QueryModel() = default;

// Takes effect at the next open; sortBy() rewrites the last line.
void QueryModel::setSql(const QStringList &lines)
{
    m_sql = lines;
}

void QueryModel::setParam(const QString &name, const QVariant &value)
{
    // Names are upper-cased, so lookups ignore case; the values are bound at open, in keyed locate
    // statements and as the last fallback in bindRow().
    m_params.insert(name.toUpper(), value);
}

QVariant QueryModel::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

// --- fields ------------------------------------------------------------------

void QueryModel::addCalculatedField(const QString &name, const QString &label, const CalcFunction &calc)
{
    // The declaration is kept in m_calcDecl so that every open appends it after the cursor's
    // columns.
    Field f;
    f.name = name.toUpper();
    f.label = label;
    f.calculated = true;
    f.calc = calc;
    m_calcDecl.append(f);
    // Already open: the field is added at once inside a model reset, with m_announcing set so a
    // view's fetchMore() does not read during the reset.
    if (isOpen()) {
        m_announcing = true;
        beginResetModel();
        Field g = f;
        applyExtras(g);
        m_fields.append(g);
        rebuildFieldIndex();
        endResetModel();
        m_announcing = false;
    }
}

void QueryModel::setFieldLabel(const QString &name, const QString &label)
{
    // Kept in m_extras under the upper-cased name so that applyExtras() gives the label again
    // after each open.
    FieldExtra &e = m_extras[name.toUpper()];
    e.label = label;
    const int i = fieldIndex(name);
    if (i >= 0) {
        m_fields[i].label = label;
        emit headerDataChanged(Qt::Horizontal, i, i);
    }
}

void QueryModel::setFieldFormat(const QString &name, const FormatFunction &format)
{
    // A format replaces DefaultText() in displayText() and turns off the server prefix filter for
    // the field.
    m_extras[name.toUpper()].format = format;
    const int i = fieldIndex(name);
    if (i >= 0)
        m_fields[i].format = format;
}

void QueryModel::setFieldAlignment(const QString &name, Qt::Alignment alignment)
{
    FieldExtra &e = m_extras[name.toUpper()];
    e.alignment = alignment;
    e.hasAlignment = true;
    const int i = fieldIndex(name);
    if (i >= 0)
        m_fields[i].alignment = alignment;
}

void QueryModel::setFieldTag(const QString &name, int tag)
{
    FieldExtra &e = m_extras[name.toUpper()];
    e.tag = tag;
    e.hasTag = true;
    const int i = fieldIndex(name);
    if (i >= 0)
        m_fields[i].tag = tag;
}

void QueryModel::applyExtras(Field &f) const
{
    // Only what was set overrides: an empty label, a null format and the has-flags left false keep
    // the field's own values.
    const auto it = m_extras.constFind(f.name);
    if (it == m_extras.constEnd())
        return;
    if (!it->label.isEmpty())
        f.label = it->label;
    if (it->format)
        f.format = it->format;
    if (it->hasAlignment)
        f.alignment = it->alignment;
    if (it->hasTag)
        f.tag = it->tag;
}

void QueryModel::rebuildFieldIndex()
{
    m_fieldIndex.clear();
    // Walking backwards makes the lowest column's insert come last: with columns ID, NAME, ID,
    // "ID" maps to 0.
    for (int i = m_fields.size() - 1; i >= 0; --i)
        m_fieldIndex.insert(m_fields[i].name, i); // the first of equal names wins
}

int QueryModel::fieldIndex(const QString &name) const
{
    // The name is upper-cased; an unknown name gives -1.
    return m_fieldIndex.value(name.toUpper(), -1);
}

QString QueryModel::fieldName(int column) const
{
    // Out-of-range columns give an empty name, as the label, tag, size and calculated getters give
    // empty, 0 or false.
    return column >= 0 && column < m_fields.size() ? m_fields[column].name : QString();
}

QString QueryModel::fieldLabel(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields[column].label : QString();
}

int QueryModel::fieldTag(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields[column].tag : 0;
}

bool QueryModel::isCalculated(int column) const
{
    return column >= 0 && column < m_fields.size() && m_fields[column].calculated;
}

int QueryModel::fieldSize(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields[column].size : 0;
}

QStringList QueryModel::fieldNames() const
{
    QStringList out;
    for (const Field &f : m_fields)
        out.append(f.name);
    return out;
}

// --- opening -------------------------------------------------------------------

void QueryModel::bindQueryParams(fb::Statement &st) const
{
    // Each named parameter takes the value set by setParam(); a name never set binds a null
    // QVariant.
    for (const QString &name : st.paramNames())
        if (!name.isEmpty())
            st.bind(name, m_params.value(name.toUpper()));
}

void QueryModel::open()
{
    // The field list is built in locals before any model state changes; on any exception close()
    // leaves the model Inactive and the exception is passed on.
    auto st = std::make_unique<fb::Statement>(m_tr);
    QVector<Field> fields;
    try {
        st->prepare(sqlText());
        bindQueryParams(*st);
        st->execute();
        for (const fb::FieldInfo &info : st->fields()) {
            Field f;
            f.name = info.name.toUpper();
            f.label = info.name;
            f.type = MetaTypeOf(info.type);
            // CHAR and VARCHAR lengths count characters; only these fields are marked as text for
            // the locate filters.
            if (info.type == fb::FieldType::Char || info.type == fb::FieldType::VarChar) {
                f.size = info.length; // one byte per character in WIN1250
                f.text = true;
            }
            // A nonzero scale makes the equality filter bind a double instead of an integer.
            f.scaled = info.scale != 0;
            // Numeric columns are right-aligned by default; setFieldAlignment() overrides this
            // through applyExtras().
            if (f.type == QMetaType::Int || f.type == QMetaType::LongLong || f.type == QMetaType::Double)
                f.alignment = Qt::AlignRight | Qt::AlignVCenter;
            fields.append(f);
        }
    } catch (...) {
        close();
        throw;
    }
    // Gives nothing when the query's order cannot serve keyed locating; m_sorted then stays null
    // and locating only reads rows in order.
    std::optional<models::SortedQuery> sorted = models::SortedQuery::Analyse(sqlText(), st->fields());
    m_announcing = true;
    beginResetModel();
    m_rows.clear();
    m_gaps.clear();
    m_cursor = std::move(st);
    m_sorted.reset(sorted ? new models::SortedQuery(*sorted) : nullptr);
    m_changedSinceOpen = false;
    m_fields = fields;
    for (const Field &c : m_calcDecl)
        m_fields.append(c);
    for (Field &f : m_fields)
        applyExtras(f);
    rebuildFieldIndex();
    // If any sort item is the write-only field, keyed locating is turned off, as the read rows
    // would lack a part of their sort key.
    if (m_sorted && !m_writeOnlyField.isEmpty())
        for (const models::SortedQuery::Item &item : m_sorted->items())
            if (m_fields[item.column].name == m_writeOnlyField)
                m_sorted.reset(); // its values never reach this side
    m_state = State::Browse;
    m_insertedRow = false;
    // The first batch is read inside the reset, so views see it together with the new columns; the
    // first row becomes current, or -1 when there are none.
    readTail(m_batch, m_rows);
    m_current = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
    m_announcing = false;
    // Signals follow endResetModel(), and a fetch error is reported last, once views know the rows
    // read before it.
    emit stateChanged(m_state);
    emit opened();
    emit currentRowChanged(m_current);
    reportFetchError();
}

void QueryModel::close()
{
    // The reset always runs, but the signals only follow when the model was open, so closing a
    // closed model stays silent.
    const bool wasOpen = isOpen();
    m_announcing = true;
    beginResetModel();
    m_gaps.clear();
    m_cursor.reset();
    m_sorted.reset();
    m_rows.clear();
    m_current = -1;
    m_state = State::Inactive;
    m_insertedRow = false;
    endResetModel();
    m_announcing = false;
    if (wasOpen) {
        emit stateChanged(m_state);
        emit closed();
        emit currentRowChanged(-1);
    }
}

void QueryModel::reopen()
{
    // The key is read before cancel() and open(), which clear the rows; a pending edit is dropped,
    // not posted.
    const QVariant key = currentKey();
    if (isEditing())
        cancel();
    open();
    // Without a key field, with a null key, or when locate() does not find it, the first row stays
    // current; locate() may read many rows.
    if (m_keyField.isEmpty() || key.isNull() || !locate(m_keyField, key)) {
        setCurrentRow(m_rows.isEmpty() ? -1 : 0);
    }
}

QueryModel::Row QueryModel::readCursorRow(const fb::Statement &cursor) const
{
    const int n = cursor.fieldCount();
    // The row has a slot per field: cursor columns first, with the calculated fields' slots left
    // null, as calc computes them on each read; cursor columns beyond the fields are dropped.
    Row row(m_fields.size());
    for (int i = 0; i < n && i < row.size(); ++i)
        row[i] = cursor.value(i);
    // The write-only field is cleared in every row read, so its values are never held here.
    if (!m_writeOnlyField.isEmpty()) {
        const int w = fieldIndex(m_writeOnlyField);
        if (w >= 0)
            row[w] = QVariant();
    }
    return row;
}

int QueryModel::fetchRows(fb::Statement &cursor, int count, QVector<Row> &out, bool &ended) const
{
    // Reads up to count rows into out; the caller announces them.
    ended = false;
    // An inactive transaction ends the read without setting a fetch error.
    if (!m_tr.isActive()) {
        // The transaction was ended on purpose (committed): the list stays as read.
        ended = true;
        return 0;
    }
    int added = 0;
    try {
        while (added < count) {
            if (!cursor.fetch()) {
                ended = true;
                break;
            }
            out.append(readCursorRow(cursor));
            ++added;
        }
    } catch (const fb::Error &e) {
        // What was read stays; the rest cannot be read any more (for example
        // the transaction ended under the cursor). Views learn it from
        // fetchFailed() once the rows read so far have been announced.
        ended = true;
        // The message waits in m_fetchError until reportFetchError() emits it.
        m_fetchError = e.message();
    }
    return added;
}

int QueryModel::readTail(int count, QVector<Row> &out)
{
    if (!m_cursor)
        return 0;
    bool ended = false;
    const int added = fetchRows(*m_cursor, count, out, ended);
    // Dropping the ended cursor marks the list as complete: canFetchMore() turns false and
    // locating no longer reads on.
    if (ended)
        m_cursor.reset();
    return added;
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    // Only the top level, and only while the tail cursor exists.
    return !parent.isValid() && m_cursor != nullptr;
}

void QueryModel::fetchMore(const QModelIndex &parent)
{
    // Ignored during a begin/end section, where it would nest a second insert inside the change
    // under way.
    if (parent.isValid() || !m_cursor || m_announcing)
        return;
    appendFromTail(m_batch);
}

int QueryModel::appendFromTail(int count)
{
    // Read first, announce after: the number of new rows is known only then.
    QVector<Row> fetched;
    const int added = readTail(count, fetched);
    // Nothing read can still leave an error to report, such as a fetch that fails on the first row
    // of a batch.
    if (added <= 0) {
        reportFetchError();
        return 0;
    }
    const int before = int(m_rows.size());
    m_announcing = true;
    beginInsertRows(QModelIndex(), before, before + added - 1);
    m_rows.append(fetched);
    endInsertRows();
    m_announcing = false;
    // The first rows arriving in an empty list make row 0 current.
    if (m_current < 0) {
        m_current = 0;
        emit currentRowChanged(m_current);
    }
    reportFetchError();
    return added;
}

void QueryModel::reportFetchError()
{
    if (m_fetchError.isEmpty())
        return;
    // Cleared before the emit, so each error is reported once and a slot that starts another read
    // reports only new errors.
    const QString message = m_fetchError;
    m_fetchError.clear();
    emit fetchFailed(message);
}

void QueryModel::fetchAll()
{
    // Each round either reads rows or drops the cursor on its end or on an error, so the loop
    // stops.
    while (m_cursor)
        appendFromTail(qMax(m_batch, 4096));
}

// --- rows jumped over -----------------------------------------------------------------

void QueryModel::ensureRow(int row) const
{
    // An empty Row marks an unread row inside a gap; read rows always hold one slot per field.
    if (row < 0 || row >= m_rows.size() || !m_rows[row].isEmpty())
        return;
    for (auto it = m_gaps.begin(); it != m_gaps.end(); ++it) {
        Gap &gap = *it;
        if (row < gap.next || row >= gap.end)
            continue;
        // Read up to the row and a batch beyond (a view shows its neighbours next).
        const int want = qMin(gap.end - gap.next, row - gap.next + 1 + m_batch);
        QVector<Row> fetched;
        fetched.reserve(want);
        bool ended = false;
        const int added = fetchRows(*gap.cursor, want, fetched, ended);
        for (int i = 0; i < added; ++i)
            m_rows[gap.next + i] = std::move(fetched[i]);
        gap.next += added;
        if (gap.next < gap.end && (ended || added < want)) {
            // The cursor gave out early (its transaction ended, a row could
            // not be read): the rest shows as empty rows.
            for (int r = gap.next; r < gap.end; ++r)
                m_rows[r] = Row(m_fields.size());
            gap.next = gap.end;
            // The error is reported later from the event loop, not from inside the const read
            // under way, which may be serving a view's data() call.
            if (!m_fetchError.isEmpty())
                QMetaObject::invokeMethod(
                    const_cast<QueryModel *>(this),
                    [this] { const_cast<QueryModel *>(this)->reportFetchError(); }, Qt::QueuedConnection);
        }
        // The iterator is not used after erase(), as the function returns straight after.
        if (gap.next >= gap.end)
            m_gaps.erase(it);
        return;
    }
    // Not in a gap (cannot happen): an empty row of the right size.
    m_rows[row] = Row(m_fields.size());
}

const QueryModel::Row &QueryModel::rowAt(int row) const
{
    // The row must be in range; the reference stays valid only until m_rows changes.
    ensureRow(row);
    return m_rows[row];
}

void QueryModel::removeRowAt(int at)
{
    m_announcing = true;
    beginRemoveRows(QModelIndex(), at, at);
    m_rows.removeAt(at);
    // Gap bounds move inside the removal section, so they match the rows before views react.
    shiftGaps(at, -1);
    endRemoveRows();
    m_announcing = false;
}

void QueryModel::shiftGaps(int at, int delta)
{
    // Rows are inserted and removed only where rows were read, so never inside a gap.
    for (Gap &gap : m_gaps)
        if (gap.next >= at) {
            // Example: gap [100, 200) with a row inserted at 40 becomes [101, 201).
            gap.next += delta;
            gap.end += delta;
        }
}

// --- values ------------------------------------------------------------------------

QVariant QueryModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return QVariant();
    const Field &f = m_fields[column];
    // Calculated values are computed on each call from the model and the row, so calc can read
    // other columns of that row.
    if (f.calculated)
        return f.calc ? f.calc(*this, row) : QVariant();
    // May read the row from a gap's cursor first.
    return rowAt(row).value(column);
}

QString QueryModel::displayText(int row, int column) const
{
    if (column < 0 || column >= m_fields.size())
        return QString();
    const QVariant v = value(row, column);
    // The format sees the raw value, null included.
    if (m_fields[column].format)
        return m_fields[column].format(v);
    return DefaultText(v);
}

// --- current row ---------------------------------------------------------------------

void QueryModel::setCurrentRow(int row)
{
    if (m_rows.isEmpty())
        row = -1;
    else
        row = qBound(0, row, int(m_rows.size()) - 1);
    // The same row neither posts nor signals.
    if (row == m_current)
        return;
    // If post() throws, the current row stays as it was, since m_current has not yet changed.
    if (isEditing())
        post(); // leaving an edited row stores it, as a dataset does
    // A row jumped to inside a gap is read before it becomes current.
    ensureRow(row);
    m_current = row;
    emit currentRowChanged(m_current);
}

QVariant QueryModel::currentKey() const
{
    if (m_keyField.isEmpty())
        return QVariant();
    // With no current row, value() gives an invalid QVariant.
    return value(m_current, m_keyField);
}

bool QueryModel::first()
{
    if (m_rows.isEmpty())
        return false;
    setCurrentRow(0);
    return true;
}

bool QueryModel::prior()
{
    if (m_current <= 0)
        return false;
    setCurrentRow(m_current - 1);
    return true;
}

bool QueryModel::next()
{
    // At the last read row, one more batch is read before deciding there is no next row.
    if (m_current + 1 >= m_rows.size())
        fetchMore();
    if (m_current + 1 >= m_rows.size())
        return false;
    setCurrentRow(m_current + 1);
    return true;
}

bool QueryModel::last()
{
    // Reads the whole tail first, so the last row is the list's real end.
    fetchAll();
    if (m_rows.isEmpty())
        return false;
    setCurrentRow(int(m_rows.size()) - 1);
    return true;
}

// --- locating ------------------------------------------------------------------------

bool QueryModel::locateFirst(const QString &field, const std::function<bool(int row, int col)> &matches,
                             const QString &filter, const QVariant &filterValue)
{
    const int col = fieldIndex(field);
    // An unknown field never matches.
    if (col < 0)
        return false;
    // The rows read from the top first: no server work when the row is there.
    int row = 0;
    // The scan stops at the first unread gap row, so only the unbroken read prefix is checked
    // without server work.
    for (; row < m_rows.size() && !m_rows[row].isEmpty(); ++row)
        if (matches(row, col)) {
            setCurrentRow(row);
            return true;
        }
    // The list is complete and was checked to its end.
    if (row >= m_rows.size() && !m_cursor)
        return false; // every row looked at
    // Keyed locating needs a sorted query and a server filter, and no inserted, posted or deleted
    // rows since open, which would make the server's counts disagree with list positions.
    if (m_keyedLocate && m_sorted && !filter.isEmpty() && !m_changedSinceOpen && !isEditing()) {
        switch (keyedLocate(col, matches, row, filter, filterValue)) {
        case Search::Found:
            return true;
        case Search::NotFound:
            return false;
        case Search::Unknown:
            break;
        }
    }
    // In order, reading as far as needed.
    for (;; ++row) {
        // matches() reads through value(), so gap rows are read by their own cursors; the tail is
        // read batch by batch until a match or its end.
        while (row >= m_rows.size() && m_cursor && appendFromTail(m_batch) > 0) {
        }
        if (row >= m_rows.size())
            return false;
        if (matches(row, col)) {
            setCurrentRow(row);
            return true;
        }
    }
}

std::unique_ptr<fb::Statement> QueryModel::keyedStatement(const QString &sql, const QVariantList &key,
                                                          const QVariant &filterValue) const
{
    auto st = std::make_unique<fb::Statement>(m_tr, sql);
    // ORB$V binds the filter value; ORB$Kn binds key item n counted from 1, so ORB$K2 takes key[1]
    // and a missing item binds null; other names take the model's parameters.
    for (const QString &name : st->paramNames()) {
        if (name.isEmpty())
            continue;
        const QString upper = name.toUpper();
        if (upper == QLatin1String("ORB$V"))
            st->bind(name, filterValue);
        else if (upper.startsWith(QLatin1String("ORB$K")))
            st->bind(name, key.value(upper.mid(5).toInt() - 1));
        else
            st->bind(name, m_params.value(upper));
    }
    // Returned already executed, ready to fetch.
    st->execute();
    return st;
}

QueryModel::Search QueryModel::keyedLocate(int col, const std::function<bool(int row, int col)> &matches,
                                           int scanned, const QString &filter, const QVariant &filterValue)
{
    const models::SortedQuery &q = *m_sorted;
    const QVector<models::SortedQuery::Item> &items = q.items();
    const auto nulls = KeyNulls;
    // The candidates start at the sort key of the last row looked at; its
    // group may go on beyond it.
    QVariantList lower;
    // With nothing scanned there is no lower bound, and the candidates start at the top.
    if (scanned > 0)
        for (const models::SortedQuery::Item &item : items)
            lower.append(rowAt(scanned - 1).value(item.column));
    try {
        // Up to three candidate groups are tried; the first round includes the scanned row's key,
        // as its group may continue unread, later rounds start after the group just checked; after
        // three rounds without a match the rows are read in order.
        for (int round = 0; round < 3; ++round) {
            QString where = filter;
            if (!lower.isEmpty())
                where += QStringLiteral(" and ") +
                         (round == 0 ? q.atOrAfter(nulls(lower)) : q.after(nulls(lower)));
            // 1. The sort key of the first row that can match.
            QVariantList key;
            // min for ascending, max for descending; count(column) counts non-null values,
            // count(*) every candidate.
            if (items.size() == 1) {
                // One sort item: an aggregate, no sort of the candidates.
                const models::SortedQuery::Item &item = items.first();
                const QString c = models::SortedQuery::columnName(item.column);
                auto st =
                    keyedStatement(QStringLiteral("select %1(%2), count(%2), count(*) from %3 where %4")
                                       .arg(item.descending ? QStringLiteral("max") : QStringLiteral("min"),
                                            c, q.source(), where),
                                   lower, filterValue);
                // An aggregate with no row is not expected; the answer is left open.
                if (!st->fetch())
                    return Search::Unknown;
                const qint64 values = st->field(1).toInt64(), rows = st->field(2).toInt64();
                const QVariant extreme = st->value(0);
                st->close();
                // No candidate beyond the lower bound, and the read prefix held none, so no row
                // matches.
                if (rows == 0)
                    return Search::NotFound;
                // Example: 10 candidates, 8 non-null, nulls first: 10 > 8, so the first
                // candidate's key is null.
                key.append(item.nullsFirst && rows > values ? QVariant() : extreme);
            } else {
                QStringList columns;
                for (const models::SortedQuery::Item &item : items)
                    columns.append(models::SortedQuery::columnName(item.column));
                auto st = keyedStatement(
                    QStringLiteral("select first 1 %1 from %2 where %3%4")
                        .arg(columns.join(QStringLiteral(", ")), q.source(), where, q.orderBy()),
                    lower, filterValue);
                // Ordered by the query's own order, the first candidate gives the whole key; no
                // candidate means no match.
                if (!st->fetch())
                    return Search::NotFound;
                for (int i = 0; i < items.size(); ++i)
                    key.append(st->value(i));
                st->close();
            }
            // 2. Its place: the rows before it, and those with the same sort key.
            const auto count = [&](const QString &predicate) {
                auto st = keyedStatement(
                    QStringLiteral("select count(*) from %1 where %2").arg(q.source(), predicate), key,
                    QVariant());
                // -1 when the count returns no row.
                const qint64 n = st->fetch() ? st->field(0).toInt64() : -1;
                st->close();
                return n;
            };
            // from counts the rows sorted before the key, the group's first position; size counts
            // rows equal to it. Example: 120 before and 3 equal give rows 120 to 122, to = 123.
            const qint64 from = count(q.before(nulls(key)));
            const qint64 size = count(q.equal(nulls(key)));
            // A key with no row of its own, or positions beyond int, leaves the answer open.
            if (from < 0 || size <= 0 || from + size > qint64(INT_MAX))
                return Search::Unknown; // the rows changed under the list
            const int to = int(from + size);
            if (!bringRows(int(from), to, key))
                return Search::Unknown;
            // 3. The group, as this list holds it.
            for (int row = int(from); row < to && row < m_rows.size(); ++row)
                if (matches(row, col)) {
                    setCurrentRow(row);
                    return Search::Found;
                }
            // The next round starts after this group.
            lower = key;
        }
    } catch (const fb::Error &) {
        // A value the server cannot take as the field's type, a query it
        // refuses: the rows are read in order instead.
    }
    return Search::Unknown;
}

bool QueryModel::bringRows(int from, int to, const QVariantList &key)
{
    // Example: batch 100 gives a jump of 400 rows.
    const int jump = JumpBatches * m_batch;
    // The group lies within the list's length, perhaps inside a gap.
    if (to <= m_rows.size()) {
        // Counted already. Far inside a gap, the part from the key on gets a
        // cursor of its own.
        for (std::size_t i = 0; i < m_gaps.size(); ++i) {
            Gap &gap = m_gaps[i];
            // A group at least a jump beyond a gap's next unread row splits the gap: with next
            // 500, end 5000, batch 100 and from 2000, the old gap keeps [500, 2000) and a cursor
            // from the key reads [2000, 5000).
            if (from >= gap.next + jump && from < gap.end) {
                Gap upper;
                upper.next = from;
                upper.end = gap.end;
                upper.cursor = keyedStatement(
                    QStringLiteral("select * from %1 where %2%3")
                        .arg(m_sorted->source(), m_sorted->atOrAfter(KeyNulls(key)), m_sorted->orderBy()),
                    key, QVariant());
                gap.end = from;
                m_gaps.insert(m_gaps.begin() + std::ptrdiff_t(i) + 1, std::move(upper));
                break;
            }
        }
        // Reads every row of the group, through whichever cursor covers it.
        for (int row = from; row < to; ++row)
            ensureRow(row);
        return true;
    }
    // The list is complete, yet the server counts rows beyond it.
    if (!m_cursor)
        return false; // the list ended before: the server counts other rows
    const int have = int(m_rows.size());
    // Near: the tail is read on, in batches of at least what the group still lacks.
    if (from < have + jump) {
        // Near: read on.
        while (m_rows.size() < to && m_cursor && appendFromTail(qMax(m_batch, to - int(m_rows.size()))) > 0) {
        }
        // True even if the tail ended early; the caller checks only rows the list holds.
        return true;
    }
    // Far: the rows up to the key stay with the cursor that reads them now; a
    // cursor from the key on reads the rest of the list.
    std::unique_ptr<fb::Statement> tail =
        keyedStatement(QStringLiteral("select * from %1 where %2%3")
                           .arg(m_sorted->source(), m_sorted->atOrAfter(KeyNulls(key)), m_sorted->orderBy()),
                       key, QVariant());
    QVector<Row> fetched;
    bool ended = false;
    // Reads the group and a batch beyond it.
    const int added = fetchRows(*tail, to - from + m_batch, fetched, ended);
    m_announcing = true;
    // resize() adds empty Rows from have to from, the new gap, followed by the fetched rows.
    // Example: have 300, from 5000, added 110 announce rows 300 to 5109, with 300 to 4999 empty.
    beginInsertRows(QModelIndex(), have, from + added - 1);
    m_rows.resize(from);
    m_rows.append(fetched);
    endInsertRows();
    m_announcing = false;
    Gap gap;
    // The old tail cursor goes on at row have, now filling only the gap up to from.
    gap.next = have;
    gap.end = from;
    gap.cursor = std::move(m_cursor);
    m_gaps.push_back(std::move(gap));
    // An ended tail is dropped, so the list ends after the fetched rows.
    if (ended)
        tail.reset();
    m_cursor = std::move(tail);
    reportFetchError();
    return true;
}

QString QueryModel::filterForEquality(int col, const QVariant &v, QVariant &bound) const
{
    // The server's condition finds every row SameValue() finds (and maybe
    // more: the rows found are compared here again).
    const Field &f = m_fields[col];
    // An empty result means no server filter: the rows are read in order. Calculated, write-only
    // and extra columns beyond the query's own get none.
    if (f.calculated || col >= m_sorted->columnCount() || f.name == m_writeOnlyField)
        return QString();
    const QString c = models::SortedQuery::columnName(col);
    if (v.isNull() || !v.isValid())
        return c + QStringLiteral(" is null");
    const QString param = QStringLiteral(" = :ORB$V");
    if (f.type == QMetaType::Int || f.type == QMetaType::LongLong || f.type == QMetaType::Double) {
        bool ok = false;
        const double y = v.toDouble(&ok);
        // Example: "abc" against an integer column gives NoRow; a number value that fails to
        // convert gives no filter.
        if (!ok)
            return models::IsNumberValue(v) ? QString() : NoRow; // a text that is no number equals no number
        if (!std::isfinite(y))
            return QString();
        // A non-scaled integer column: 2.5 can equal no row, and values beyond 2^53 give no
        // filter.
        if (f.type != QMetaType::Double && !f.scaled) {
            if (y != std::floor(y))
                return NoRow;
            if (std::fabs(y) > 9007199254740992.0) // beyond 2^53 doubles lose integers
                return QString();
            bound = QVariant(qint64(y));
        } else {
            bound = y; // scaled numbers are rounded to the field's scale: that one value or none
        }
        return c + param;
    }
    if (f.text) {
        // Example: 5 against a text column also finds "5.0" in SameValue(), which a text equality
        // would miss.
        if (models::IsNumberValue(v))
            return QString(); // a number against texts compares as numbers
        const QString text = v.toString();
        // Example: 11 characters against a 10-character field can equal no stored value.
        if (f.size > 0 && text.size() > f.size)
            return NoRow;
        bound = text;
        return c + param;
    }
    // Dates, blobs and other types get no filter.
    return QString();
}

QString QueryModel::filterForPrefix(int col, const QString &text, QVariant &bound) const
{
    // Display text = the stored text for text fields without a format. The
    // server compares both sides upper-cased by its own rules, byte by byte:
    // its UPPER maps all the characters that are equal ignoring case to one
    // (the tests hold it to that), so no row that matches here is left out.
    const Field &f = m_fields[col];
    // Display text equals stored text only for unformatted text fields of known size; others get
    // no filter.
    if (f.calculated || f.format || !f.text || f.size <= 0 || col >= m_sorted->columnCount() ||
        f.name == m_writeOnlyField)
        return QString();
    const QString mapped = InWin1250IgnoringCase(text);
    // A character outside WIN1250, or text longer than the field, can start no stored value.
    if (mapped.isEmpty() || mapped.size() > f.size)
        return NoRow;
    bound = mapped;
    const QString c = models::SortedQuery::columnName(col);
    // Both sides are cast to octets, so starting with compares bytes; the varchar lengths come
    // from the field size and the mapped text's length.
    return QStringLiteral("cast(upper(%1) as varchar(%2) character set octets) starting with "
                          "cast(upper(cast(:ORB$V as varchar(%3) character set win1250)) as varchar(%3) "
                          "character set octets)")
        .arg(c)
        .arg(f.size)
        .arg(mapped.size());
}

bool QueryModel::locate(const QString &field, const QVariant &v)
{
    const int col = fieldIndex(field);
    QVariant bound;
    // A server filter is sought only for sorted queries; an unknown field makes locateFirst()
    // return false.
    const QString filter = col >= 0 && m_sorted ? filterForEquality(col, v, bound) : QString();
    return locateFirst(
        field, [&](int row, int c) { return SameValue(value(row, c), v); }, filter, bound);
}

bool QueryModel::locatePrefix(const QString &field, const QString &text)
{
    const int col = fieldIndex(field);
    QVariant bound;
    const QString filter =
        col >= 0 && m_sorted && !text.isEmpty() ? filterForPrefix(col, text, bound) : QString();
    return locateFirst(
        field, [&](int row, int c) { return displayText(row, c).startsWith(text, Qt::CaseInsensitive); },
        filter, bound);
}

// --- looks ------------------------------------------------------------------------------

CellStyle QueryModel::cellStyle(int row, int column, bool selected) const
{
    CellStyle style;
    // Without a hook, or outside the rows, the default style is returned; the hook changes the
    // style in place.
    if (m_styleHook && row >= 0 && row < m_rows.size())
        m_styleHook(*this, row, column, selected, style);
    return style;
}

// --- sorting ------------------------------------------------------------------------------

void QueryModel::sortBy(const QString &sqlName, bool descending)
{
    // Example: "name", descending, gives " ORDER BY name DESC".
    const QString line =
        QStringLiteral(" ORDER BY ") + sqlName + (descending ? QStringLiteral(" DESC") : QString());
    // A last line starting with order by, in any case after leading spaces, is replaced; otherwise
    // the line is added; reopen() then keeps the current row by its key.
    if (!m_sql.isEmpty() && m_sql.last().trimmed().startsWith(QLatin1String("order by"), Qt::CaseInsensitive))
        m_sql.last() = line;
    else
        m_sql.append(line);
    if (isOpen())
        reopen();
}

// --- editing ------------------------------------------------------------------------------

void QueryModel::setGenerator(const QString &field, const QString &generator)
{
    // At each insert() the field takes the generator's next value.
    m_generators.insert(field.toUpper(), generator);
}

void QueryModel::setState(State s)
{
    // stateChanged is emitted only on a real change.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

bool QueryModel::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return true;
    if (m_state != State::Browse || m_current < 0)
        return false;
    // The copy restores the row on cancel() and supplies the OLD_ parameters in post().
    m_editOld = rowAt(m_current);
    setState(State::Edit);
    return true;
}

bool QueryModel::insert()
{
    if (!isOpen())
        return false;
    // A pending edit is posted first, and an exception from it stops the insert.
    if (isEditing())
        post();
    if (beforeInsert && !beforeInsert(*this))
        return false;
    Row row(m_fields.size());
    for (auto it = m_generators.constBegin(); it != m_generators.constEnd(); ++it) {
        const int col = fieldIndex(it.key());
        if (col < 0)
            continue;
        row[col] = QVariant::fromValue(fb::NextGeneratorValue(m_tr, it.value()));
    }
    // The new row takes the current row's place, which moves down; an empty list puts it at 0.
    const int at = m_current < 0 ? 0 : m_current;
    m_announcing = true;
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(at, row);
    shiftGaps(at, 1);
    // Marks the list as differing from the server, which turns off keyed locating until the next
    // open.
    m_changedSinceOpen = true;
    endInsertRows();
    m_announcing = false;
    // An all-null old row, so OLD_ parameters bind null on insert.
    m_editOld = Row(m_fields.size());
    m_insertedRow = true;
    // Set directly, not by setCurrentRow(), which would post the new row.
    m_current = at;
    setState(State::Insert);
    emit currentRowChanged(m_current);
    if (afterInsert)
        afterInsert(*this);
    return true;
}

void QueryModel::setValue(const QString &field, const QVariant &v)
{
    const int col = fieldIndex(field);
    // Unknown and calculated fields throw UserRefusal.
    if (col < 0 || m_fields[col].calculated)
        throw UserRefusal(QStringLiteral("Pole %1 nelze měnit.").arg(field));
    // Without a current row, or outside Browse, the change is dropped silently.
    if (!isEditing() && !edit())
        return;
    ensureRow(m_current);
    // Same value and type changes nothing and signals nothing; int 5 against double 5.0 differs in
    // type and is stored.
    if (m_rows[m_current][col] == v && m_rows[m_current][col].typeId() == v.typeId())
        return;
    m_rows[m_current][col] = v;
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
}

void QueryModel::bindRow(fb::Statement &st, const Row &values, const Row &old) const
{
    for (const QString &name : st.paramNames()) {
        if (name.isEmpty())
            continue;
        const QString upper = name.toUpper();
        // A parameter named like a field takes its new value; OLD_ followed by a field name takes
        // the old value, such as OLD_ID; any other name takes a model parameter. A field literally
        // named OLD_X wins over the prefix.
        int col = fieldIndex(upper);
        if (col >= 0) {
            st.bind(name, values.value(col));
            continue;
        }
        if (upper.startsWith(QLatin1String("OLD_"))) {
            col = fieldIndex(upper.mid(4));
            if (col >= 0) {
                st.bind(name, old.value(col));
                continue;
            }
        }
        st.bind(name, m_params.value(upper));
    }
}

void QueryModel::takeRefreshRow(int row)
{
    if (m_edit.refreshSql.isEmpty() || row < 0 || row >= m_rows.size())
        return;
    fb::Statement st(m_tr, m_edit.refreshSql);
    // The row serves as both new and old values.
    bindRow(st, rowAt(row), rowAt(row));
    st.execute();
    // Only the first returned row is used; its columns are copied back by name, skipping unknown
    // and calculated fields.
    if (st.fetch()) {
        for (int i = 0; i < st.fieldCount(); ++i) {
            const int col = fieldIndex(st.fieldInfo(i).name);
            if (col < 0 || m_fields[col].calculated)
                continue;
            // The write-only field stays null here too.
            m_rows[row][col] = col == fieldIndex(m_writeOnlyField) ? QVariant() : st.value(i);
        }
    }
    st.close();
    // Signalled even when the refresh returned no row.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void QueryModel::post()
{
    if (!isEditing())
        return;
    // beforePost can stop the post by throwing, before any SQL runs.
    if (beforePost)
        beforePost(*this);
    const bool inserting = m_state == State::Insert;
    const QString sql = inserting ? m_edit.insertSql : m_edit.updateSql;
    // Without SQL the refusal leaves the row in edit state.
    if (sql.isEmpty())
        throw UserRefusal(QStringLiteral("Záznam nelze uložit."));
    {
        // The statement is closed at the end of this scope, before the refresh runs; an error from
        // it leaves the state unchanged.
        fb::Statement st(m_tr, sql);
        bindRow(st, rowAt(m_current), m_editOld);
        st.execute();
    }
    m_changedSinceOpen = true;
    // With refresh SQL set, the row is read back from the database.
    takeRefreshRow(m_current);
    m_insertedRow = false;
    m_editOld.clear();
    setState(State::Browse);
    if (afterPost)
        afterPost(*this);
}

void QueryModel::cancel()
{
    if (!isEditing())
        return;
    if (m_state == State::Insert) {
        const int at = m_current;
        removeRowAt(at);
        m_insertedRow = false;
        setState(State::Browse);
        // Example: a row inserted at 3 among 5 rows is removed, and row 3 is current again, the
        // row current before the insert.
        m_current = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
        emit currentRowChanged(m_current);
        return;
    }
    // An edit puts back the row copied when editing started.
    m_rows[m_current] = m_editOld;
    m_editOld.clear();
    setState(State::Browse);
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
}

bool QueryModel::remove()
{
    // A row still being inserted is only dropped: no delete SQL runs.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    // An edit is cancelled first, so the stored row, not the edited values, is deleted.
    if (m_state == State::Edit)
        cancel();
    if (m_state != State::Browse || m_current < 0)
        return false;
    if (beforeDelete && !beforeDelete(*this))
        return false;
    if (m_edit.deleteSql.isEmpty())
        throw UserRefusal(QStringLiteral("Záznam nelze smazat."));
    {
        fb::Statement st(m_tr, m_edit.deleteSql);
        // The current values serve as both new and OLD_ parameters.
        bindRow(st, rowAt(m_current), rowAt(m_current));
        st.execute();
    }
    m_changedSinceOpen = true;
    const int at = m_current;
    removeRowAt(at);
    // The same index stays current, clamped to the rows left.
    m_current = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
    emit currentRowChanged(m_current);
    if (afterDelete)
        afterDelete(*this);
    return true;
}

void QueryModel::refreshCurrent()
{
    // Without a current row nothing happens.
    takeRefreshRow(m_current);
}

bool QueryModel::inTransaction() const
{
    // fetchRows() reads only while this is true.
    return m_tr.isActive();
}

void QueryModel::commitRetaining()
{
    m_tr.commitRetaining();
}

void QueryModel::rollbackRetaining()
{
    m_tr.rollbackRetaining();
}

// --- QAbstractItemModel ------------------------------------------------------------------

int QueryModel::rowCount(const QModelIndex &parent) const
{
    // Unread gap rows are counted too, so views see the full length before the rows are read.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    // Only valid indexes of this model at the top level.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, col);
    case Qt::EditRole:
    case ValueRole:
        return value(row, col);
    case FieldNameRole:
        return m_fields[col].name;
    case Qt::TextAlignmentRole:
        // An alignment is returned only when one is set.
        if (m_fields[col].alignment)
            return QVariant::fromValue(m_fields[col].alignment);
        return QVariant();
    case Qt::BackgroundRole: {
        // Each role calls the style hook separately, always with selected false.
        const CellStyle s = cellStyle(row, col, false);
        return s.background.isValid() ? QVariant(s.background) : QVariant();
    }
    case Qt::ForegroundRole: {
        const CellStyle s = cellStyle(row, col, false);
        return s.foreground.isValid() ? QVariant(s.foreground) : QVariant();
    }
    case Qt::FontRole: {
        const CellStyle s = cellStyle(row, col, false);
        // A whole font wins; bold or italic alone give a default font with those set.
        if (s.font)
            return *s.font;
        if (!s.bold && !s.italic)
            return QVariant();
        QFont f;
        f.setBold(s.bold);
        f.setItalic(s.italic);
        return f;
    }
    default:
        return QVariant();
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_fields.size())
            return QVariant();
        if (role == Qt::DisplayRole)
            return m_fields[section].label;
        if (role == FieldNameRole)
            return m_fields[section].name;
        return QVariant();
    }
    // Vertical headers keep Qt's default numbering.
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool models::IsNumberValue(const QVariant &v)
{
    // Only integer and floating types; text that reads as a number, and bool, are not number
    // values.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}
