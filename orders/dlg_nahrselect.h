#pragma once
// The substitute choice (`TDlgNahrSelect`, caption "Náhrady"): a small list of
// the goods recorded as substitutes of an order line's goods that are in
// stock, by name. A double click (or Enter) on one applies it to the line
// through USE_NAHR in the dialog's own transaction and closes the dialog with
// OK; Esc closes it with Cancel. An empty list does nothing on a double click.
//
// The order editor calls it for the current item and reloads its items after
// OK:
//
//     if (SelectSubstitute(this, session.database(), itemId))
//         IBQObjZbo->reopen();
//
// OK means a substitute was tried: when the database refused it, the error is
// shown after the dialog closed and the line is unchanged (USE_NAHR's work is
// rolled back), so reloading is right either way.

#include <QDialog>
#include <QPoint>
#include <memory>

namespace fb
{
class Database;
} // namespace fb
namespace store
{
class Transaction;
} // namespace store

class DataGrid;
class QueryModel;

class TDlgNahrSelect : public QDialog
{
    Q_OBJECT
public:
    // Opens the substitutes of the order line orderItemId (OBJ_ZBO.ID); a
    // database error is thrown (fb::Error) and no dialog is made.
    TDlgNahrSelect(fb::Database &db, int orderItemId, QWidget *parent = nullptr);
    ~TDlgNahrSelect() override;

    std::unique_ptr<store::Transaction> IBTransaction1;
    QueryModel *IBQuery1 = nullptr;
    DataGrid *DBGrid1 = nullptr;

    // The list's double click: applies the current substitute and closes
    // with OK; nothing when the list is empty.
    void DBGrid1DblClick();
    // The error of the last apply ("" when it succeeded or none was tried).
    const QString &LastError() const { return m_error; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    int m_itemId;
    QString m_error;
};

// Shows the dialog modally at the mouse position moved by (-20, -80) (or at
// `at`, in global coordinates) for the order line; true when it closed with OK.
// An error opening the list is shown and gives false.
bool SelectSubstitute(QWidget *owner, fb::Database &db, int orderItemId, const QPoint *at = nullptr);
