#pragma once
// The invoices overview (`TFFakt`, caption "Faktury"): the supplier's invoices
// and credit notes of the logged-in remote account, newest first. It only
// reads FAKTURA, which the invoices update fills.
//
//     ShowMDIForm<TFFakt>(mdiArea, QString(), true, [&] { return new TFFakt(db, ruId, luId); });
//
// Looks of a row: a credit note has a yellow background (yellow text when the
// row is selected); an invoice more than seven days past its due date has red
// text; one not fully paid has bold text.
//
// The filter ("Filtr", a toggle) narrows the list by the local user's saved
// filter "DEFAULT" of filter set 2 ("Definice filtru" edits it); the window's
// status text (the signal StatusText) then reads "Filtr aktivní". Each opening
// starts unfiltered. A filter the database refuses is shown with the database's
// message and the list stays as it was. The columns' visibility, order and
// widths are kept per user with the window's placement.

#include <QWidget>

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
class DataSetActions;
class QueryModel;
class QAction;
class QToolBar;

class TFFakt : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 333;

    // db: the session's connection (the window keeps its own transaction on
    // it); ruId: the logged-in remote account; luId: the local user, whose
    // saved filters the window uses.
    TFFakt(fb::Database &db, int ruId, int luId, QWidget *parent = nullptr);
    ~TFFakt() override;

    std::unique_ptr<store::Transaction> IBT_fakt;
    QueryModel *IBQ_fakt = nullptr;
    DataGrid *RxDBGrid1 = nullptr;
    DataSetActions *Actions = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *CloseOpen = nullptr;      // "Znovunačtení"
    QAction *DefiniceFiltru = nullptr; // "Definice &filtru"
    QAction *Filtr = nullptr;          // "Filtr", a toggle (Ctrl+P)
    QAction *ColumnsSet = nullptr;     // "Nastavení sloupců"

    // Saves the placement and the grid's column layout (done on close).
    void SavePlacement();

signals:
    // The main window's status text: "Filtr aktivní" while the filter is on.
    void StatusText(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CloseOpenExecute();
    void DefiniceFiltruExecute();
    void FiltrExecute();
    void ColumnsSetExecute();
    // Puts the filter's lines (none: unfiltered) into the query and reopens it;
    // on a database error the query is as it was and false is returned.
    bool SetFilterLines(const QStringList &lines);

    fb::Database &m_db;
    int m_luId;
    bool m_placed = false;
};
