#pragma once
// What grids, bound edits, the dataset commands and the clipboard helpers ask
// of a dataset: a table model with a current row, fields by name, values and
// their display texts, locating, sorting, editing and the transaction the
// dataset's work belongs to. QueryModel implements it over a query of the
// local database; the windows' controls work through this interface only.
//
// Database errors of an implementation are thrown as fb::Error.

#include "models/cellstyle.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    // Roles beside Qt's own: the raw value and the field name of a column.
    enum Roles { ValueRole = Qt::UserRole + 1, FieldNameRole };

    using QAbstractTableModel::QAbstractTableModel;

    // --- fields ----------------------------------------------------------------
    // Field names are case-insensitive.
    virtual int fieldCount() const = 0;
    virtual int fieldIndex(const QString &name) const = 0; // -1 when there is none
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    virtual QString fieldName(int column) const = 0;
    virtual QString fieldLabel(int column) const = 0;
    virtual bool isCalculated(int column) const = 0;
    // Declared character length of a text field (0 for other types / unknown).
    virtual int fieldSize(int column) const = 0;
    virtual QStringList fieldNames() const = 0;

    // --- opening -----------------------------------------------------------------
    virtual void open() = 0;
    virtual void close() = 0;
    // Close and open again, keeping the current row where the dataset can.
    virtual void reopen() = 0;
    bool isOpen() const { return state() != State::Inactive; }
    // True when closed or without rows (DataSetIsEmpty).
    bool isEmpty() const { return !isOpen() || rowCount() == 0; }
    // Reads every remaining row; allFetched() once nothing is left to read.
    virtual void fetchAll() = 0;
    virtual bool allFetched() const = 0;

    // --- values ------------------------------------------------------------------
    virtual QVariant value(int row, int column) const = 0;
    QVariant value(int row, const QString &field) const { return value(row, fieldIndex(field)); }
    // The text a grid shows for the value.
    virtual QString displayText(int row, int column) const = 0;
    QString displayText(int row, const QString &field) const { return displayText(row, fieldIndex(field)); }

    // --- current row ---------------------------------------------------------------
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0; // clamped; -1 only when empty
    QVariant currentValue(const QString &field) const { return value(currentRow(), field); }
    virtual bool first() = 0;
    virtual bool prior() = 0;
    virtual bool next() = 0; // reads more at the end
    virtual bool last() = 0; // reads all
    bool isFirst() const { return currentRow() <= 0; }
    bool isLast() const { return currentRow() >= rowCount() - 1 && allFetched(); }
    // Makes current the first row whose field equals value: numbers by value
    // whatever their type, other values by their text; false and no move when
    // none.
    virtual bool locate(const QString &field, const QVariant &value) = 0;
    // The first row whose field's display text starts with text, ignoring case
    // (incremental search); false and no move when none.
    virtual bool locatePrefix(const QString &field, const QString &text) = 0;

    // --- looks ---------------------------------------------------------------------
    virtual CellStyle cellStyle(int row, int column, bool selected) const = 0;

    // --- sorting -------------------------------------------------------------------
    // Orders the rows by sqlName (a field, or an expression the dataset knows),
    // keeping the current row.
    virtual void sortBy(const QString &sqlName, bool descending) = 0;

    // --- editing -------------------------------------------------------------------
    virtual State state() const = 0;
    bool isEditing() const { return state() == State::Edit || state() == State::Insert; }
    virtual bool isEditable() const = 0;
    virtual bool edit() = 0;   // Browse -> Edit on the current row; false when there is none
    virtual bool insert() = 0; // a new row before the current one; false when refused
    // Changes a value of the current row (entering edit state when browsing).
    virtual void setValue(const QString &field, const QVariant &value) = 0;
    virtual void post() = 0;   // no-op unless editing; the error on failure (state stays)
    virtual void cancel() = 0; // drops the changes (and an inserted row)
    virtual bool remove() = 0; // deletes the current row; false when refused or none

    // --- the work's transaction ------------------------------------------------------
    // True while the dataset's transaction is active (there is work to commit
    // or roll back).
    virtual bool inTransaction() const = 0;
    // Commits / rolls back the dataset's work, keeping the transaction's context.
    virtual void commitRetaining() = 0;
    virtual void rollbackRetaining() = 0;

signals:
    void currentRowChanged(int row);
    void stateChanged(DatasetModel::State state);
    // After open (also after reopen) and after close.
    void opened();
    void closed();
    // Reading further rows failed (the rows read so far stay; no more follow).
    void fetchFailed(const QString &message);
};
