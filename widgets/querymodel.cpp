/*
 * A table model over a query run through fb::Statement on a transaction the caller owns, with
 * dataset-like behaviour. It keeps a current row, Browse, Edit and Insert states, and per-field
 * labels, formats, alignments and tags. open prepares and executes the SQL from m_sql, binds named
 * parameters from m_params, builds m_fields from the result columns plus the declared calculated
 * fields, and reads a first batch; later rows arrive through fetchMore as views or navigation ask
 * for them. Edits change m_rows, and post writes them through the insert and update SQL, whose
 * parameters bindRow fills. m_announcing is set around every begin/end notification pair so that
 * fetchMore does nothing while one is in progress.
 */
#include "widgets/querymodel.h"

#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"

#include <QDateTime>
#include <QLocale>

// The low byte is red, the next green and the third blue, so 0x0000FF gives red and 0xFF0000 gives
// blue. Bits above the third byte are ignored.
QColor ColorFromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

namespace
{

// Maps database column types to the QVariant type id kept in Field::type; any other type gives
// UnknownType.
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

bool IsNumber(const QVariant &v)
{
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

// Equality as a person means it: numbers by value whatever their type, other
// values by their text.
bool SameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls are equal, and a null never equals a non-null value.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // When either side is numeric and both convert to double, the values are compared as numbers,
    // so Int 5, Double 5.0 and the string "5" are all equal. Otherwise the comparison falls back
    // to text.
    if (IsNumber(a) || IsNumber(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    return a.toString() == b.toString();
}

QString DefaultText(const QVariant &v)
{
    // Null and invalid values display as empty text.
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A timestamp at exactly midnight shows as a date only.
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
        // FloatingPointShortest gives the fewest digits that read back to the same value, so 2.5
        // shows as 2.5, or 2,5 with a comma locale, without padding zeros.
        return locale.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    default:
        return v.toString();
    }
}

} // namespace

// Keeps a reference to the transaction, so the transaction must outlive the model.
QueryModel::QueryModel(fb::Transaction &tr, QObject *parent) : QAbstractTableModel(parent), m_tr(tr)
{
}

QueryModel::~QueryModel() = default;

void QueryModel::setSql(const QStringList &lines)
{
    m_sql = lines;
}

void QueryModel::setParam(const QString &name, const QVariant &value)
{
    // Names are uppercased so parameters match whatever their case; a change takes effect at the
    // next open.
    m_params.insert(name.toUpper(), value);
}

QVariant QueryModel::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

// --- fields ------------------------------------------------------------------

void QueryModel::addCalculatedField(const QString &name, const QString &label, const CalcFunction &calc)
{
    // The declaration goes into m_calcDecl so every later open appends the field again. When the
    // model is already open, the field is also added to the live field list inside a model reset,
    // because a column is being added.
    Field f;
    f.name = name.toUpper();
    f.label = label;
    f.calculated = true;
    f.calc = calc;
    m_calcDecl.append(f);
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
    // Kept in m_extras so it survives a reopen, which rebuilds m_fields; a field that is already
    // open also gets the label at once.
    FieldExtra &e = m_extras[name.toUpper()];
    e.label = label;
    const int i = fieldIndex(name);
    if (i >= 0) {
        m_fields[i].label = label;
        // Header views repaint the title of this column.
        emit headerDataChanged(Qt::Horizontal, i, i);
    }
}

void QueryModel::setFieldFormat(const QString &name, const FormatFunction &format)
{
    m_extras[name.toUpper()].format = format;
    const int i = fieldIndex(name);
    if (i >= 0)
        m_fields[i].format = format;
}

void QueryModel::setFieldAlignment(const QString &name, Qt::Alignment alignment)
{
    FieldExtra &e = m_extras[name.toUpper()];
    e.alignment = alignment;
    // The has-flags let an explicit zero alignment or tag override the field's own value, because
    // zero cannot mean unset for these.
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

// An empty label or format in the extras leaves the field's own; alignment and tag apply only when
// their has-flags are set.
void QueryModel::applyExtras(Field &f) const
{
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
    // Filling from last to first inserts the lowest index last, so it overwrites. With two columns
    // named ID at 0 and 3, ID maps to 0.
    for (int i = m_fields.size() - 1; i >= 0; --i)
        m_fieldIndex.insert(m_fields[i].name, i); // the first of equal names wins
}

int QueryModel::fieldIndex(const QString &name) const
{
    // Unknown names give -1.
    return m_fieldIndex.value(name.toUpper(), -1);
}

QString QueryModel::fieldName(int column) const
{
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

void QueryModel::open()
{
    // The new statement is prepared and executed before the model is touched. On failure the model
    // is closed and the exception rethrown, so old rows are not left showing.
    auto st = std::make_unique<fb::Statement>(m_tr);
    QVector<Field> fields;
    try {
        st->prepare(sqlText());
        // Unnamed parameters are skipped, and a named one missing from m_params binds an empty
        // QVariant.
        for (const QString &name : st->paramNames())
            if (!name.isEmpty())
                st->bind(name, m_params.value(name.toUpper()));
        st->execute();
        for (const fb::FieldInfo &info : st->fields()) {
            Field f;
            f.name = info.name.toUpper();
            f.label = info.name;
            f.type = MetaTypeOf(info.type);
            // Only Char and VarChar fields get a size; other types keep 0.
            if (info.type == fb::FieldType::Char || info.type == fb::FieldType::VarChar)
                f.size = info.length; // one byte per character in WIN1250
            // Numeric fields default to right alignment, which extras may override.
            if (f.type == QMetaType::Int || f.type == QMetaType::LongLong || f.type == QMetaType::Double)
                f.alignment = Qt::AlignRight | Qt::AlignVCenter;
            fields.append(f);
        }
    } catch (...) {
        close();
        throw;
    }
    m_announcing = true;
    beginResetModel();
    m_rows.clear();
    m_cursor = std::move(st);
    m_fields = fields;
    // Calculated fields come after the query columns, so query column i stays model column i,
    // which readCursorRow relies on.
    for (const Field &c : m_calcDecl)
        m_fields.append(c);
    for (Field &f : m_fields)
        applyExtras(f);
    rebuildFieldIndex();
    m_state = State::Browse;
    m_insertedRow = false;
    // Only m_batch rows are read now; the rest come through fetchMore.
    fetchRows(m_batch, m_rows);
    m_current = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
    m_announcing = false;
    emit stateChanged(m_state);
    emit opened();
    emit currentRowChanged(m_current);
    // Reported after the reset has ended, so views already show the rows that were read.
    reportFetchError();
}

void QueryModel::close()
{
    // Signals are emitted only when an open model closes. Closing a closed model still resets it
    // but emits no state signals.
    const bool wasOpen = isOpen();
    m_announcing = true;
    beginResetModel();
    m_cursor.reset();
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
    // The key is taken before cancel and open discard the rows, then looked for in the new result;
    // locate fetches batches until it finds it.
    const QVariant key = currentKey();
    if (isEditing())
        cancel();
    open();
    // With no key field, a null key or no match, the model goes to the first row, or -1 when it is
    // empty.
    if (m_keyField.isEmpty() || key.isNull() || !locate(m_keyField, key)) {
        setCurrentRow(m_rows.isEmpty() ? -1 : 0);
    }
}

QueryModel::Row QueryModel::readCursorRow() const
{
    // Cursor values fill the leading slots; the slots of calculated fields stay null, because
    // value() computes them.
    const int n = m_cursor->fieldCount();
    Row row(m_fields.size());
    for (int i = 0; i < n && i < row.size(); ++i)
        row[i] = m_cursor->value(i);
    // The write-only field's value is not kept in the rows, so it reads as null.
    if (!m_writeOnlyField.isEmpty()) {
        const int w = fieldIndex(m_writeOnlyField);
        if (w >= 0)
            row[w] = QVariant();
    }
    return row;
}

int QueryModel::fetchRows(int count, QVector<Row> &out)
{
    // Reads up to count rows into out; the caller announces them.
    int added = 0;
    // A cursor whose transaction is no longer active is dropped without reading.
    if (m_cursor && !m_tr.isActive()) {
        // The transaction was ended on purpose (committed): the list stays as read.
        m_cursor.reset();
        return 0;
    }
    try {
        while (m_cursor && added < count) {
            if (!m_cursor->fetch()) {
                m_cursor.reset();
                break;
            }
            out.append(readCursorRow());
            ++added;
        }
    } catch (const fb::Error &e) {
        // What was read stays; the rest cannot be read any more (for example
        // the transaction ended under the cursor). Views learn it from
        // fetchFailed() once the rows read so far have been announced.
        m_cursor.reset();
        m_fetchError = e.message();
    }
    return added;
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    // True while a cursor remains; fetchRows drops it at the end of the data or on an error.
    return !parent.isValid() && m_cursor != nullptr;
}

void QueryModel::fetchMore(const QModelIndex &parent)
{
    // Ignored while the model is announcing a change, so a view asking for rows during a reset or
    // insert does not start nested notifications.
    if (parent.isValid() || !m_cursor || m_announcing)
        return;
    // Read first, announce after: the number of new rows is known only then.
    QVector<Row> fetched;
    const int added = fetchRows(m_batch, fetched);
    if (added <= 0) {
        reportFetchError();
        return;
    }
    const int before = int(m_rows.size());
    m_announcing = true;
    beginInsertRows(QModelIndex(), before, before + added - 1);
    m_rows.append(fetched);
    endInsertRows();
    m_announcing = false;
    // A model that was empty gets a current row once rows arrive.
    if (m_current < 0) {
        m_current = 0;
        emit currentRowChanged(m_current);
    }
    reportFetchError();
}

void QueryModel::reportFetchError()
{
    if (m_fetchError.isEmpty())
        return;
    const QString message = m_fetchError;
    // Cleared before the signal, so each error is reported once.
    m_fetchError.clear();
    emit fetchFailed(message);
}

void QueryModel::fetchAll()
{
    // Reads batch after batch until the cursor is dropped at the end of the data or on an error.
    while (m_cursor)
        fetchMore();
}

// --- values ------------------------------------------------------------------------

QVariant QueryModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return QVariant();
    const Field &f = m_fields[column];
    // Calculated fields are computed by their function on every read; without a function they give
    // null.
    if (f.calculated)
        return f.calc ? f.calc(*this, row) : QVariant();
    // QVector::value gives a null QVariant for a slot past the end of the stored row.
    return m_rows[row].value(column);
}

QVariant QueryModel::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QString QueryModel::displayText(int row, int column) const
{
    if (column < 0 || column >= m_fields.size())
        return QString();
    const QVariant v = value(row, column);
    // A custom format receives the raw value, null included.
    if (m_fields[column].format)
        return m_fields[column].format(v);
    return DefaultText(v);
}

QString QueryModel::displayText(int row, const QString &field) const
{
    return displayText(row, fieldIndex(field));
}

// --- current row ---------------------------------------------------------------------

void QueryModel::setCurrentRow(int row)
{
    // Out-of-range rows are clamped, so 10 with 4 rows loaded becomes 3; an empty model forces -1.
    if (m_rows.isEmpty())
        row = -1;
    else
        row = qBound(0, row, int(m_rows.size()) - 1);
    if (row == m_current)
        return;
    // Moving off an edited row posts it first. If post throws, the current row does not change.
    if (isEditing())
        post(); // leaving an edited row stores it, as a dataset does
    m_current = row;
    emit currentRowChanged(m_current);
}

QVariant QueryModel::currentKey() const
{
    if (m_keyField.isEmpty())
        return QVariant();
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
    // At the end of the loaded rows one more batch is fetched, so next can walk the whole result.
    if (m_current + 1 >= m_rows.size())
        fetchMore();
    if (m_current + 1 >= m_rows.size())
        return false;
    setCurrentRow(m_current + 1);
    return true;
}

bool QueryModel::last()
{
    // Loads every row first, so the last row reached is the real last row.
    fetchAll();
    if (m_rows.isEmpty())
        return false;
    setCurrentRow(int(m_rows.size()) - 1);
    return true;
}

bool QueryModel::locateFirst(const QString &field, const std::function<bool(int row, int col)> &matches)
{
    const int col = fieldIndex(field);
    if (col < 0)
        return false;
    // Scans from the first row and fetches more as needed, stopping at the first match. A match
    // beyond the loaded rows loads every row up to it.
    for (int row = 0;; ++row) {
        while (row >= m_rows.size() && m_cursor)
            fetchMore();
        if (row >= m_rows.size())
            return false;
        if (matches(row, col)) {
            setCurrentRow(row);
            return true;
        }
    }
}

bool QueryModel::locate(const QString &field, const QVariant &v)
{
    return locateFirst(field, [&](int row, int col) { return SameValue(value(row, col), v); });
}

bool QueryModel::locatePrefix(const QString &field, const QString &text)
{
    // Compares the displayed text, not the raw value, and ignores case.
    return locateFirst(
        field, [&](int row, int col) { return displayText(row, col).startsWith(text, Qt::CaseInsensitive); });
}

// --- looks ------------------------------------------------------------------------------

CellStyle QueryModel::cellStyle(int row, int column, bool selected) const
{
    CellStyle style;
    // The hook runs only for existing rows; other rows get the default style.
    if (m_styleHook && row >= 0 && row < m_rows.size())
        m_styleHook(*this, row, column, selected, style);
    return style;
}

// --- sorting ------------------------------------------------------------------------------

void QueryModel::sortBy(const QString &sqlName, bool descending)
{
    // sortBy("NAME", true) makes the line " ORDER BY NAME DESC".
    const QString line =
        QStringLiteral(" ORDER BY ") + sqlName + (descending ? QStringLiteral(" DESC") : QString());
    // A trailing ORDER BY line is replaced instead of appended, so repeated sorts do not pile up
    // clauses.
    if (!m_sql.isEmpty() && m_sql.last().trimmed().startsWith(QLatin1String("order by"), Qt::CaseInsensitive))
        m_sql.last() = line;
    else
        m_sql.append(line);
    // reopen keeps the current row by its key when a key field is set.
    if (isOpen())
        reopen();
}

// --- editing ------------------------------------------------------------------------------

void QueryModel::setGenerator(const QString &field, const QString &generator)
{
    // insert fills this field of each new row with the generator's next value.
    m_generators.insert(field.toUpper(), generator);
}

void QueryModel::setState(State s)
{
    // Emits only when the state actually changes.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

bool QueryModel::edit()
{
    // Already editing counts as success. Otherwise editing needs Browse state and a current row.
    if (m_state == State::Edit || m_state == State::Insert)
        return true;
    if (m_state != State::Browse || m_current < 0)
        return false;
    // The snapshot serves cancel and the OLD_ parameters of the update.
    m_editOld = m_rows[m_current];
    setState(State::Edit);
    return true;
}

bool QueryModel::insert()
{
    if (!isOpen())
        return false;
    // A pending edit is posted first, and post may throw.
    if (isEditing())
        post();
    // beforeInsert can refuse the insert.
    if (beforeInsert && !beforeInsert(*this))
        return false;
    Row row(m_fields.size());
    for (auto it = m_generators.constBegin(); it != m_generators.constEnd(); ++it) {
        const int col = fieldIndex(it.key());
        if (col < 0)
            continue;
        // Each generator is asked for its next value when the row is created, before any post.
        row[col] = QVariant::fromValue(fb::NextGeneratorValue(m_tr, it.value()));
    }
    // The new row goes at the current position and pushes the current row down; an empty model
    // inserts at 0.
    const int at = m_current < 0 ? 0 : m_current;
    m_announcing = true;
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(at, row);
    endInsertRows();
    m_announcing = false;
    // The old values of an inserted row are all null, so OLD_ parameters bind null.
    m_editOld = Row(m_fields.size());
    m_insertedRow = true;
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
    // Unknown or calculated fields throw instead of being ignored.
    if (col < 0 || m_fields[col].calculated)
        throw fb::Error(QStringLiteral("Pole %1 nelze měnit.").arg(field));
    // Editing starts implicitly. When edit fails (the model is closed or has no current row), the
    // value is dropped.
    if (!isEditing() && !edit())
        return;
    // The same value with the same type changes nothing and emits nothing, but Int 1 replacing
    // LongLong 1 is still stored.
    if (m_rows[m_current][col] == v && m_rows[m_current][col].typeId() == v.typeId())
        return;
    m_rows[m_current][col] = v;
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
}

void QueryModel::bindRow(fb::Statement &st, const Row &values, const Row &old) const
{
    // A parameter named like a field gets the new value, OLD_ plus a field name gets the snapshot
    // value, and anything else gets the query parameter of that name. So :OLD_ID binds ID from
    // old.
    for (const QString &name : st.paramNames()) {
        if (name.isEmpty())
            continue;
        const QString upper = name.toUpper();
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
    // Without refresh SQL, the row keeps the values that were posted.
    if (m_edit.refreshSql.isEmpty() || row < 0 || row >= m_rows.size())
        return;
    fb::Statement st(m_tr, m_edit.refreshSql);
    bindRow(st, m_rows[row], m_rows[row]);
    st.execute();
    if (st.fetch()) {
        for (int i = 0; i < st.fieldCount(); ++i) {
            const int col = fieldIndex(st.fieldInfo(i).name);
            // Result columns that are unknown or calculated are skipped.
            if (col < 0 || m_fields[col].calculated)
                continue;
            // The write-only field stays null even when the refresh returns it.
            m_rows[row][col] = col == fieldIndex(m_writeOnlyField) ? QVariant() : st.value(i);
        }
    }
    st.close();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void QueryModel::post()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    // An empty insert or update SQL throws and leaves the model editing.
    const QString sql = inserting ? m_edit.insertSql : m_edit.updateSql;
    if (sql.isEmpty())
        throw fb::Error(QStringLiteral("Záznam nelze uložit."));
    {
        // The statement is scoped so it is released before the refresh statement runs.
        fb::Statement st(m_tr, sql);
        bindRow(st, m_rows[m_current], m_editOld);
        st.execute();
    }
    // Reads the row again so it shows what the database now holds.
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
    // A cancelled insert removes its placeholder row. The current row becomes the one now at that
    // position, or the last one.
    if (m_state == State::Insert) {
        const int at = m_current;
        m_announcing = true;
        beginRemoveRows(QModelIndex(), at, at);
        m_rows.removeAt(at);
        endRemoveRows();
        m_announcing = false;
        m_insertedRow = false;
        setState(State::Browse);
        m_current = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
        emit currentRowChanged(m_current);
        return;
    }
    // Cancelling an edit restores the snapshot taken by edit.
    m_rows[m_current] = m_editOld;
    m_editOld.clear();
    setState(State::Browse);
    emit dataChanged(index(m_current, 0), index(m_current, columnCount() - 1));
}

bool QueryModel::remove()
{
    // Deleting an unposted insert only discards it; nothing reaches the database.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_state != State::Browse || m_current < 0)
        return false;
    if (beforeDelete && !beforeDelete(*this))
        return false;
    // Throws when no delete SQL is set, and the row stays.
    if (m_edit.deleteSql.isEmpty())
        throw fb::Error(QStringLiteral("Záznam nelze smazat."));
    {
        fb::Statement st(m_tr, m_edit.deleteSql);
        bindRow(st, m_rows[m_current], m_rows[m_current]);
        st.execute();
    }
    const int at = m_current;
    m_announcing = true;
    beginRemoveRows(QModelIndex(), at, at);
    m_rows.removeAt(at);
    endRemoveRows();
    m_announcing = false;
    // The current index stays the same, or moves to the new last row when the last row was
    // deleted.
    m_current = m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1);
    emit currentRowChanged(m_current);
    if (afterDelete)
        afterDelete(*this);
    return true;
}

void QueryModel::refreshCurrent()
{
    takeRefreshRow(m_current);
}

// --- QAbstractItemModel ------------------------------------------------------------------

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects invalid indexes, out-of-range indexes and child indexes.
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
        // Zero alignment means none was set, so the view uses its default.
        if (m_fields[col].alignment)
            return QVariant::fromValue(m_fields[col].alignment);
        return QVariant();
    case Qt::BackgroundRole: {
        const CellStyle s = cellStyle(row, col, false);
        return s.background.isValid() ? QVariant(s.background) : QVariant();
    }
    case Qt::ForegroundRole: {
        const CellStyle s = cellStyle(row, col, false);
        return s.foreground.isValid() ? QVariant(s.foreground) : QVariant();
    }
    case Qt::FontRole: {
        const CellStyle s = cellStyle(row, col, false);
        // An explicit font takes precedence over the bold and italic flags.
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

// Horizontal headers show the field labels; vertical headers are left to the base class.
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
    return QAbstractTableModel::headerData(section, orientation, role);
}
