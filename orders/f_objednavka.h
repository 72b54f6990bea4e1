#pragma once
// The order view (`Tfobjednavka`): a modal, read-only list of the items of one
// order with the supplier's confirmed and backorder quantities, which the
// order editor opens over its open order. Its grid's context menu copies the
// list to the clipboard.
//
//     ShowOrderView(this, session.database(), orderId);

#include <QDialog>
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
class QAction;
class QueryModel;

class Tfobjednavka : public QDialog
{
    Q_OBJECT
public:
    // Opens the items of the order at once; a database error is thrown.
    Tfobjednavka(fb::Database &db, int orderId, const QString &title, QWidget *parent = nullptr);
    ~Tfobjednavka() override;

    std::unique_ptr<store::Transaction> IBT;
    QueryModel *IBQObjZbo = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QAction *ActionCopy = nullptr; // "Kopírovat do schránky"

    // The context menu's copy: the grid to the clipboard, then a word about it.
    void CopyToClipboard();

protected:
    void done(int result) override;
};

// The view's title for an order: "Přehled položek objednávky č.%d".
QString OrderViewTitle(int orderId);
// Shows the view of the order modally; a database error is shown instead.
void ShowOrderView(QWidget *owner, fb::Database &db, int orderId);
