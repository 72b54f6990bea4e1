#pragma once
// The order overview (`TFObjPrehled`, caption "Přehled objednávek"): every
// order of the logged-in remote account, newest first, with its total, and
// the items of the selected order beside them. An unfinished order opens in
// the order editor, an order never accepted by the supplier can be deleted,
// any order printed.
//
// An MDI child that opens maximised; the shell opens it with
//     auto *w = ShowMDIForm<TFObjPrehled>(area, QString(), true, [&] { return new TFObjPrehled(session); });
//     w->OpenInEditor = [&](int orderId) { ... show the editor and OpenOrder(orderId) ... };
//
// Colours of the orders (every cell): unfinished and at the supplier (EL_N >
// 0) lime, unfinished and never accepted yellow, the text blue in the
// highlighted row; finished orders in the grid's own colours. Commands:
//   RefreshObj  "Refreš"              always
//   EditObj     "Editace objednávky"  an order is selected and DOKONCENO = 0
//   ZrusObj     "Zruš objednávku"     ... and EL_N is null or 0 (asks first)
//   ActionTisk  "Tisk objednávky"     an order is selected
// Every activation of the window refreshes the orders (and the items at once),
// so changes made in the editor or by the update window show.

#include <QWidget>
#include <functional>
#include <memory>

namespace store
{
class Transaction;
} // namespace store

class DataGrid;
class DataSetActions;
class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QSplitter;
class QToolBar;
class QueryModel;
class Session;
class ThreadRefreshQuery;

class TFObjPrehled : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 324;

    explicit TFObjPrehled(Session &session, QWidget *parent = nullptr);
    ~TFObjPrehled() override;

    // Set by the shell: show the order editor (the open one, else a new one),
    // make it the program's editor and open the order in it.
    std::function<void(int orderId)> OpenInEditor;

    std::unique_ptr<store::Transaction> IBTRObj;
    QueryModel *IBQ_obj = nullptr;     // the account's orders
    QueryModel *IBQ_obj_zbo = nullptr; // the selected order's items
    ThreadRefreshQuery *Refresher = nullptr;
    DataGrid *RxDBGrid1 = nullptr; // orders
    DataGrid *RxDBGrid2 = nullptr; // items
    DataSetActions *Actions = nullptr;
    QToolBar *ToolBar = nullptr;
    QSplitter *Splitter = nullptr;
    QFrame *PanelLegend = nullptr;
    QAction *RefreshObj = nullptr;
    QAction *EditObj = nullptr;
    QAction *ZrusObj = nullptr;
    QAction *ActionTisk = nullptr;

    // The activation: refreshes the orders (RefreshObj).
    void FormActivate();
    // Evaluates the commands' enabling rules.
    void UpdateActions();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void RefreshObjExecute();
    void EditObjExecute();
    void ZrusObjExecute();
    void ActionTiskExecute();
    void buildUi();
    QMdiArea *area() const;

    Session &m_session;
    bool m_watchingArea = false;
};
