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
// Looks: per-cell colours and fonts come from one hook per model
// (setCellStyleHook), asked by the grid with the cell's selected state;
// check-mark columns are declared on the grid (DataGrid::setCheckMarkField).
//
// Editable mode (setEditStatements): insert(), edit(), setValue(), post(),
// cancel(), remove(). post() runs the insert or update statement with the
// row's values bound by field name (":LOGIN") and the values read at the
// last fetch as ":OLD_<field>", then re-reads the row with the refresh
// statement (":ID" or ":OLD_ID"). The hooks (beforeInsert, afterInsert,
// afterPost, beforeDelete, afterDelete) let the window add defaults, refuse
// and commit (commit retaining) after every change. Errors of the database are
// thrown as fb::Error; the row then stays in its edit state.

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace fb
{
class Transaction;
class Statement;
} // namespace fb

// What a cell looks like; the hook changes what it wants, the rest stays default.
struct CellStyle {
    QColor background; // invalid: the grid's default
    QColor foreground;
    bool bold = false;
    bool italic = false;
    std::optional<QFont> font; // a whole font, when bold/italic are not enough
};

// A colour written as hexadecimal blue-green-red (0x0000FF is red), as the
// window definitions give their colours.
QColor ColorFromBgr(int bgr);

class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    // Roles beside Qt's own: the raw value and the field name of a column.
    enum Roles { ValueRole = Qt::UserRole + 1, FieldNameRole };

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

    // --- fields ------------------------------------------------------------
    // Field names are case-insensitive; the query's fields come first in
    // select order, calculated fields after them in the order added.
    void addCalculatedField(const QString &name, const QString &label, const CalcFunction &calc);
    void setFieldLabel(const QString &name, const QString &label);
    void setFieldFormat(const QString &name, const FormatFunction &format);
    void setFieldAlignment(const QString &name, Qt::Alignment alignment);
    void setFieldTag(const QString &name, int tag);
    // Declared before open: applied to the fields once the query is prepared.
    int fieldCount() const { return m_fields.size(); }
    int fieldIndex(const QString &name) const; // -1 when there is none
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QString fieldName(int column) const;
    QString fieldLabel(int column) const;
    int fieldTag(int column) const;
    bool isCalculated(int column) const;
    // Declared character length of a text field (0 for other types / unknown).
    int fieldSize(int column) const;
    QStringList fieldNames() const;

    // --- opening -----------------------------------------------------------
    // Prepares and executes the query and reads the first batch. Throws
    // fb::Error; the model is then closed.
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Close and open again, keeping the current row by its key value (when a
    // key field is set and the row still exists; else the first row).
    void reopen();
    // True when closed or without rows (DataSetIsEmpty).
    bool isEmpty() const { return !isOpen() || m_rows.isEmpty(); }
    // Reads every remaining row.
    void fetchAll();
    bool allFetched() const { return !m_cursor; }

    // --- values ------------------------------------------------------------
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    // The text shown for a value: the field's format, else dates as
    // "dd.MM.yyyy hh:mm:ss" (the date alone at midnight), numbers without
    // exponent, null as "".
    QString displayText(int row, int column) const;
    QString displayText(int row, const QString &field) const;

    // --- current row ---------------------------------------------------------
    int currentRow() const { return m_current; }
    void setCurrentRow(int row); // clamped; -1 only when empty
    QVariant currentValue(const QString &field) const { return value(m_current, field); }
    QVariant currentKey() const;
    bool first();
    bool prior();
    bool next(); // fetches more at the end
    bool last(); // fetches all
    bool isFirst() const { return m_current <= 0; }
    bool isLast() const { return m_current >= m_rows.size() - 1 && allFetched(); }
    // Makes current the first row whose field equals value (fetching as far as
    // needed); false and no move when none.
    bool locate(const QString &field, const QVariant &value);
    // The first row whose field's display text starts with text, ignoring case
    // (incremental search); false and no move when none.
    bool locatePrefix(const QString &field, const QString &text);

    // --- looks ---------------------------------------------------------------
    void setCellStyleHook(const CellStyleHook &hook) { m_styleHook = hook; }
    CellStyle cellStyle(int row, int column, bool selected) const;

    // --- sorting -------------------------------------------------------------
    // Replaces the last line of the query with " ORDER BY <sqlName>[ DESC]" (or
    // appends it when the last line is no ORDER BY line) and reopens keeping
    // the current row.
    void sortBy(const QString &sqlName, bool descending);

    // --- editing -------------------------------------------------------------
    struct EditStatements {
        QString insertSql;  // values as :FIELD
        QString updateSql;  // values as :FIELD, old values as :OLD_FIELD
        QString deleteSql;  // :OLD_FIELD
        QString refreshSql; // :FIELD (values of the posted row); one row
    };
    void setEditStatements(const EditStatements &statements) { m_edit = statements; }
    bool isEditable() const { return !m_edit.updateSql.isEmpty() || !m_edit.insertSql.isEmpty(); }
    // The field gets gen_id(generator, 1) when a row is inserted.
    void setGenerator(const QString &field, const QString &generator);
    // A field whose stored value never reaches the program's side: it reads as
    // NULL after every fetch and refresh, and only a value set with setValue()
    // is written (a password column kept as a hash).
    void setWriteOnlyField(const QString &field) { m_writeOnlyField = field.toUpper(); }

    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool edit();   // Browse -> Edit on the current row; false when there is none
    bool insert(); // a new row before the current one; false when refused
    // Changes a value of the current row (entering edit state when browsing).
    void setValue(const QString &field, const QVariant &value);
    void post();   // no-op unless editing; fb::Error on failure (state stays)
    void cancel(); // drops the changes (and an inserted row)
    bool remove(); // deletes the current row; false when refused or none
    // Runs the refresh statement for the current row and takes its values.
    void refreshCurrent();

    Guard beforeInsert;
    Hook afterInsert;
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

signals:
    void currentRowChanged(int row);
    void stateChanged(QueryModel::State state);
    // After open (also after reopen) and after close.
    void opened();
    void closed();
    // Reading further rows failed (the rows read so far stay; no more follow).
    void fetchFailed(const QString &message);

private:
    struct Field {
        QString name;  // upper case
        QString label; // display label
        int type = 0;  // QMetaType id of the values
        int size = 0;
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
    using Row = QVector<QVariant>;

    int fetchRows(int count, QVector<Row> &out); // returns rows added
    // Makes current the first row (fetching as far as needed) for which matches(row,
    // column of field) holds; false and no move when none or no such field.
    bool locateFirst(const QString &field, const std::function<bool(int row, int col)> &matches);
    Row readCursorRow() const;
    void applyExtras(Field &f) const;
    void rebuildFieldIndex();
    void setState(State s);
    void bindRow(fb::Statement &st, const Row &values, const Row &old) const;
    void takeRefreshRow(int row);
    void reportFetchError();

    fb::Transaction &m_tr;
    QStringList m_sql;
    QHash<QString, QVariant> m_params; // upper-case names
    QString m_keyField;
    int m_batch = 256;

    QVector<Field> m_fields;
    QHash<QString, int> m_fieldIndex;
    QVector<Field> m_calcDecl;           // calculated fields as declared
    QHash<QString, FieldExtra> m_extras; // labels etc. declared by name
    QVector<Row> m_rows;
    std::unique_ptr<fb::Statement> m_cursor; // open while rows remain
    int m_current = -1;
    State m_state = State::Inactive;

    CellStyleHook m_styleHook;

    EditStatements m_edit;
    QHash<QString, QString> m_generators; // field -> generator
    QString m_writeOnlyField;
    QString m_fetchError;
    Row m_editOld; // values of the row before editing
    bool m_insertedRow = false;
    // Set while the model announces a change: a fetchMore() asked for from a
    // slot of that announcement waits for the next call (views ask again as
    // they scroll), so that no insertion starts inside another change.
    bool m_announcing = false;
};
