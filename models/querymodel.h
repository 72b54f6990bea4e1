#pragma once
// The grid foundation: a table model over one query of the Firebird layer.
//
// It plays the part of a database dataset for the windows: it holds the query
// text (as lines, so that windows can fill the marked sections with
// SqlSectionInsert / SqlSectionClear), its named parameters, the fields with
// their display labels and formats, calculated fields, a current row that
// grids and bound edits follow, and optionally the statements that write a
// row back (editable mode).
//
// Rows are fetched on demand: open() executes the query and reads the first
// batch only; the views ask for more through canFetchMore()/fetchMore() as they
// scroll, so a list of 100000 rows opens at once. The cursor lives in the
// model's transaction, which must stay active while the model is open (commit
// retaining keeps it; a hard commit or rollback ends the fetching).
//
// reopen() closes and opens again and makes the row with the same key value
// current again (the key field, setKeyField, plays the bookmark).
//
// Locating (locate, locatePrefix, and so reopen and sorting) looks through the
// rows read so far; a row further on is found by its sort key on the server:
// one query finds the sort key of the first row that can match, one counts
// the rows before it under the query's ORDER BY, and the model jumps there. The
// rows skipped are read only when something asks for them (a view scrolling
// back, value()): they stay with the cursor that was reading them. When the
// query or the field does not allow it (see models/sortedquery.h; calculated
// or formatted fields, dates), rows are read in order as far as needed.
//
// Looks: per-cell colours and fonts come from one hook per model
// (setCellStyleHook), asked by the grid with the cell's selected state;
// check-mark columns are declared on the grid (DataGrid::setCheckMarkField).
//
// Editable mode (setEditStatements): insert(), edit(), setValue(), post(),
// cancel(), remove(). post() runs the insert or update statement with the
// row's values bound by field name (":LOGIN") and the values read at the
// last fetch as ":OLD_<field>", then re-reads the row with the refresh
// statement (":ID" or ":OLD_ID"). The hooks (beforeInsert, afterInsert,
// beforePost, afterPost, beforeDelete, afterDelete) let the window add defaults, refuse
// and commit (commit retaining) after every change. Errors of the database are
// thrown as fb::Error, refusals of the model itself as UserRefusal; the row
// then stays in its edit state.

#include "models/datasetmodel.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fb
{
class Transaction;
class Statement;
} // namespace fb

namespace models
{
// True for a value of one of the number types (an integer or a floating
// point number of any width), as fields and parameters hold them.
bool IsNumberValue(const QVariant &v);
} // namespace models

namespace models
{
class SortedQuery;
} // namespace models

class QueryModel : public DatasetModel
{
    Q_OBJECT
public:
    using CalcFunction = std::function<QVariant(const QueryModel &model, int row)>;
    using FormatFunction = std::function<QString(const QVariant &value)>;
    using CellStyleHook =
        std::function<void(const QueryModel &model, int row, int column, bool selected, CellStyle &style)>;
    using Hook = std::function<void(QueryModel &model)>;
    using Guard = std::function<bool(QueryModel &model)>; // false refuses the action

    // tr: the window's transaction; it must outlive the model.
    explicit QueryModel(fb::Transaction &tr, QObject *parent = nullptr);
    ~QueryModel() override;

    fb::Transaction &transaction() const { return m_tr; }

    // --- query text and parameters -------------------------------------------
    void setSql(const QStringList &lines);
    void setSql(const QString &text) { setSql(text.split(QLatin1Char('\n'))); }
    // The lines, for the section helpers; changes take effect at the next open.
    QStringList &sqlLines() { return m_sql; }
    const QStringList &sqlLines() const { return m_sql; }
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }
    // Named parameter of the query (":name"), kept across reopen.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    // Rows read per fetchMore (default 256).
    void setFetchBatch(int rows) { m_batch = rows > 0 ? rows : 1; }
    // The field whose value identifies a row across reopen (e.g. "KOD_ZBO").
    void setKeyField(const QString &name) { m_keyField = name.toUpper(); }
    const QString &keyField() const { return m_keyField; }
    // Whether locating may ask the server for the place of a row (default on).
    // Off, rows are read in order up to the one found, as a plain cursor
    // would; kept for measuring the two against each other.
    void setKeyedLocate(bool on) { m_keyedLocate = on; }

    // --- fields ------------------------------------------------------------
    // The query's fields come first in select order, calculated fields after
    // them in the order added.
    void addCalculatedField(const QString &name, const QString &label, const CalcFunction &calc);
    void setFieldLabel(const QString &name, const QString &label);
    void setFieldFormat(const QString &name, const FormatFunction &format);
    void setFieldAlignment(const QString &name, Qt::Alignment alignment);
    void setFieldTag(const QString &name, int tag);
    // Declared before open: applied to the fields once the query is prepared.
    int fieldCount() const override { return int(m_fields.size()); }
    int fieldIndex(const QString &name) const override;
    QString fieldName(int column) const override;
    QString fieldLabel(int column) const override;
    int fieldTag(int column) const;
    bool isCalculated(int column) const override;
    int fieldSize(int column) const override;
    QStringList fieldNames() const override;

    // --- opening -----------------------------------------------------------
    // Prepares and executes the query and reads the first batch. Throws
    // fb::Error; the model is then closed.
    void open() override;
    void close() override;
    // Close and open again, keeping the current row by its key value (when a
    // key field is set and the row still exists; else the first row).
    void reopen() override;
    void fetchAll() override;
    bool allFetched() const override { return !m_cursor; }

    // --- values ------------------------------------------------------------
    using DatasetModel::displayText;
    using DatasetModel::value;
    QVariant value(int row, int column) const override;
    // The text shown for a value: the field's format, else dates as
    // "dd.MM.yyyy hh:mm:ss" (the date alone at midnight), numbers without
    // exponent, null as "".
    QString displayText(int row, int column) const override;

    // --- current row ---------------------------------------------------------
    int currentRow() const override { return m_current; }
    void setCurrentRow(int row) override;
    QVariant currentKey() const;
    bool first() override;
    bool prior() override;
    bool next() override;
    bool last() override;
    bool locate(const QString &field, const QVariant &value) override;
    bool locatePrefix(const QString &field, const QString &text) override;

    // --- looks ---------------------------------------------------------------
    void setCellStyleHook(const CellStyleHook &hook) { m_styleHook = hook; }
    CellStyle cellStyle(int row, int column, bool selected) const override;

    // --- sorting -------------------------------------------------------------
    // Replaces the last line of the query with " ORDER BY <sqlName>[ DESC]" (or
    // appends it when the last line is no ORDER BY line) and reopens keeping
    // the current row.
    void sortBy(const QString &sqlName, bool descending) override;

    // --- editing -------------------------------------------------------------
    struct EditStatements {
        QString insertSql;  // values as :FIELD
        QString updateSql;  // values as :FIELD, old values as :OLD_FIELD
        QString deleteSql;  // :OLD_FIELD
        QString refreshSql; // :FIELD (values of the posted row); one row
    };
    void setEditStatements(const EditStatements &statements) { m_edit = statements; }
    bool isEditable() const override { return !m_edit.updateSql.isEmpty() || !m_edit.insertSql.isEmpty(); }
    // The field gets gen_id(generator, 1) when a row is inserted.
    void setGenerator(const QString &field, const QString &generator);
    // A field whose stored value never reaches the program's side: it reads as
    // NULL after every fetch and refresh, and only a value set with setValue()
    // is written (a password column kept as a hash).
    void setWriteOnlyField(const QString &field) { m_writeOnlyField = field.toUpper(); }

    State state() const override { return m_state; }
    bool edit() override;
    bool insert() override;
    void setValue(const QString &field, const QVariant &value) override;
    void post() override;
    void cancel() override;
    bool remove() override;
    // Runs the refresh statement for the current row and takes its values.
    void refreshCurrent();

    bool inTransaction() const override;
    void commitRetaining() override;
    void rollbackRetaining() override;

    Guard beforeInsert;
    Hook afterInsert;
    // Runs first in post(); it refuses the post by throwing fb::Error (the row
    // stays in its edit state), so that every way of storing a row is checked.
    Hook beforePost;
    Hook afterPost;
    Guard beforeDelete;
    Hook afterDelete;

    // --- QAbstractItemModel ----------------------------------------------------
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

private:
    struct Field {
        QString name;  // upper case
        QString label; // display label
        int type = 0;  // QMetaType id of the values
        int size = 0;
        bool text = false;   // CHAR or VARCHAR
        bool scaled = false; // NUMERIC/DECIMAL held as a scaled integer
        bool calculated = false;
        CalcFunction calc;
        FormatFunction format;
        Qt::Alignment alignment;
        int tag = 0;
    };
    struct FieldExtra {
        QString label;
        FormatFunction format;
        Qt::Alignment alignment;
        bool hasAlignment = false;
        int tag = 0;
        bool hasTag = false;
    };
    // A row's values; empty while the row is counted but not read yet.
    using Row = QVector<QVariant>;
    // Rows [next, end) counted but not read: the cursor that was reading when
    // the model jumped past them delivers them in order.
    struct Gap {
        int next = 0;
        int end = 0;
        std::unique_ptr<fb::Statement> cursor;
    };
    // Where the first matching row may be, as the server tells it.
    enum class Search { Found, NotFound, Unknown };

    // Reads up to count rows of cursor into out; ended: the cursor has no more.
    int fetchRows(fb::Statement &cursor, int count, QVector<Row> &out, bool &ended) const;
    int readTail(int count, QVector<Row> &out); // from m_cursor, dropped at its end
    int appendFromTail(int count);              // read and announced; returns rows added
    // Makes current the first row (fetching as far as needed) for which matches(row,
    // column of field) holds; false and no move when none or no such field.
    // filter: a condition the server can check for the field (with its value
    // as :ORB$V), true of every row that matches; empty when there is none.
    bool locateFirst(const QString &field, const std::function<bool(int row, int col)> &matches,
                     const QString &filter, const QVariant &filterValue);
    // A statement over the sorted query, executed with the query's parameters,
    // the key as :ORB$K<i> and the filter's value as :ORB$V.
    std::unique_ptr<fb::Statement> keyedStatement(const QString &sql, const QVariantList &key,
                                                  const QVariant &filterValue) const;
    Search keyedLocate(int col, const std::function<bool(int row, int col)> &matches, int scanned,
                       const QString &filter, const QVariant &filterValue);
    // Makes rows [from, to) of the list read, jumping over the rows before when
    // far; key: the sort key of row from.
    bool bringRows(int from, int to, const QVariantList &key);
    // Reads a counted row that was jumped over (a no-op for a read row).
    void ensureRow(int row) const;
    const Row &rowAt(int row) const;
    void shiftGaps(int at, int delta);
    // Takes one row out of the list, announced to the views.
    void removeRowAt(int at);
    Row readCursorRow(const fb::Statement &cursor) const;
    void bindQueryParams(fb::Statement &st) const;
    void applyExtras(Field &f) const;
    void rebuildFieldIndex();
    void setState(State s);
    void bindRow(fb::Statement &st, const Row &values, const Row &old) const;
    void takeRefreshRow(int row);
    void reportFetchError();
    QString filterForEquality(int col, const QVariant &value, QVariant &bound) const;
    QString filterForPrefix(int col, const QString &text, QVariant &bound) const;

    fb::Transaction &m_tr;
    QStringList m_sql;
    QHash<QString, QVariant> m_params; // upper-case names
    QString m_keyField;
    int m_batch = 256;
    bool m_keyedLocate = true;

    QVector<Field> m_fields;
    QHash<QString, int> m_fieldIndex;
    QVector<Field> m_calcDecl;           // calculated fields as declared
    QHash<QString, FieldExtra> m_extras; // labels etc. declared by name
    mutable QVector<Row> m_rows;
    mutable std::vector<Gap> m_gaps;               // in row order
    std::unique_ptr<fb::Statement> m_cursor;       // reads the rows after the last; open while rows remain
    std::unique_ptr<models::SortedQuery> m_sorted; // the open query's order, when it can be used
    // Rows were posted, inserted or deleted since open: the server's places
    // no longer match the list's.
    bool m_changedSinceOpen = false;
    int m_current = -1;
    State m_state = State::Inactive;

    CellStyleHook m_styleHook;

    EditStatements m_edit;
    QHash<QString, QString> m_generators; // field -> generator
    QString m_writeOnlyField;
    mutable QString m_fetchError;
    Row m_editOld; // values of the row before editing
    bool m_insertedRow = false;
    // Set while the model announces a change: a fetchMore() asked for from a
    // slot of that announcement waits for the next call (views ask again as
    // they scroll), so that no insertion starts inside another change.
    bool m_announcing = false;
};
