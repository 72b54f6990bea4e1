#pragma once
// The order panel of the order editor: the open order's items, the supplier's
// batches of the current item with their legend, the note, the switch that
// asks the supplier to keep no backorders, the counters, the price sums and
// the tool bar "Objednávka" with the order commands.
//
// Everything is read from and written to the local database: each change goes
// through a stored procedure in the panel's procedure transaction, committed
// at once. Sending and finishing only queue the order's messages and hand the
// queue to the update window through the host's functions.

#include "store/transaction.h"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace fb
{
class Database;
}
class DataGrid;
class FieldBinder;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QSplitter;
class QToolBar;
class QueryModel;
class TAkce;
class TLoginUserInfo;
class ThreadRefreshQuery;

class TObjPanel : public QWidget
{
    Q_OBJECT
public:
    // What the panel asks of the program around it; an empty function is a
    // part the program does not have (nothing happens, or the command is off).
    struct Host {
        // The main window's "Komunikace": shows or creates the update window.
        std::function<void()> Transfer;
        // Starts the update window's run as its run button does, when the window exists.
        std::function<void()> StartRun;
        // The main window's "Objednané položky": queues the ordered-items
        // update and opens the update window.
        std::function<void()> OrderedItemsUpdate;
        // Prints the order.
        std::function<void(int orderId)> PrintOrder;
        // Shows the items of the order modally, with the title.
        std::function<void(int orderId, const QString &title)> ShowOrderView;
        // The substitute choice for the item, at the position; true when one was applied.
        std::function<bool(int objZboId, const QPoint &at)> ChooseSubstitute;
        // The goods list: the current goods (0 when the list is closed or
        // empty), and finding goods in it (ActionNajdiPolozku).
        std::function<int()> CurrentGoods;
        std::function<void(int kodZbo)> FindGoods;
        // Puts the focus back on the goods grid (after Enter in the quantity editor).
        std::function<void()> FocusGoods;
        // The import file (ActionImportObj); empty: the path the program publishes.
        QString ImportPath;
    };

    TObjPanel(fb::Database &db, const TLoginUserInfo &user, TAkce &queue, Host host,
              QWidget *parent = nullptr);
    ~TObjPanel() override;

    // An order is open: the header's id holds a value.
    bool IsOrderOpen() const;
    // The open order's key (0 when none).
    int OrderId() const;
    // The open order's supplier number (0 when none or not yet numbered).
    int OrderElN() const;

    // Opens the order: header, items, sums and counters.
    void OpenOrder(int id);
    // The goods into the order (creating the order first when none is open);
    // the item becomes current.
    void AddItem(int kodZbo, int pocet);
    void CreateOrder();
    // TEST_OBJEDNAVAT, then message 50 into the queue; with communication the
    // update window is shown and its run started.
    void QueueSendOrder(bool withCommunication);
    // The item of the goods becomes current, when the order has it.
    void LocateItem(int kodZbo);
    // Enter in the goods grid: the quantity editor gets the focus with 1 selected.
    void EnterQuantity();
    // Posts a pending edit of the note or the switch.
    void PostHeader();
    bool WaitingForReply() const { return m_waitingForReply; }
    // After the supplier finished the order: ActionMoveEvidovane, then ActionSaveObj.
    void MoveBackordersAndSave();

    // The close query: false when the order may not be left (the warning has
    // been shown, or the user said No).
    bool CloseQuery();
    // The window goes: the refresher stops, the lists close.
    void Shutdown();

    // Evaluates the enabling rules (also done whenever the application is idle).
    void UpdateActions();
    // Runs a command as the user would: its rule first, nothing when disabled.
    bool Execute(QAction *action);

    QueryModel *IBQR_Obj = nullptr;        // the order's header
    QueryModel *IBQObjZbo = nullptr;       // its items
    QueryModel *IBQ_ozr = nullptr;         // the batches of the current item
    QueryModel *IBQR_obj_sum = nullptr;    // the sums
    QueryModel *IBQR_obj_souhrn = nullptr; // the counters
    ThreadRefreshQuery *Refresher = nullptr;

    QToolBar *ToolBarObj = nullptr;
    DataGrid *RxDBGridObjZbo = nullptr;
    DataGrid *RxDBGridObjZboReply = nullptr;
    DataGrid *RxDBGrid2 = nullptr;
    QSplitter *SplitterItems = nullptr;
    QWidget *PanelLegend = nullptr;
    QLabel *DBText1 = nullptr; // the order's ID, bold
    QLineEdit *DBEdit1 = nullptr;
    QCheckBox *DBCheckBox1 = nullptr;
    QLabel *LabelDluh = nullptr;
    QLabel *LabelRabat = nullptr;
    QLabel *LabelExpir = nullptr;
    // The quantity editor; the goods list's bottom bar shows it with its label.
    QLabel *LabelPocet = nullptr;
    QSpinBox *RxSpinEditPocet = nullptr;
    QMenu *PopupItems = nullptr;
    QMenu *PopupBatches = nullptr;

    QAction *CloseOpenObj = nullptr;
    QAction *ActionSaveObj = nullptr;
    QAction *ActionZrusCelouObj = nullptr;
    QAction *ActionImportObj = nullptr;
    QAction *ActionPrehledObj = nullptr;
    QAction *ActionTiskObj = nullptr;
    QAction *ActionObjednej = nullptr;
    QAction *ActionPotvrdObj = nullptr;
    QAction *ActionAddZbozi = nullptr;
    QAction *ActionSetEvidovat = nullptr;
    QAction *ActionZrusPol = nullptr;
    QAction *ActionZrusSarzi = nullptr;
    QAction *ActionNajdiPolozku = nullptr;
    QAction *ActionNahrSelect = nullptr;
    QAction *ActionMoveEvidovane = nullptr;

protected:
    // Leaving the note or the switch posts the header.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // An order was opened or left the panel (0).
    void orderChanged(int orderId);

private:
    void CreateModels();
    void CreateActions();
    void CreateWidgets();
    QWidget *CreateLegend();
    void SetOrderParams(const QVariant &id);
    void CloseOrder();
    void ReloadCounters();
    // Runs a command's work; an error is shown with its own text.
    void Guarded(const std::function<void()> &work);

    void CloseOpenObjExecute();
    void ActionSaveObjExecute();
    void ActionZrusCelouObjExecute();
    void ActionImportObjExecute();
    void ActionPrehledObjExecute();
    void ActionTiskObjExecute();
    void ActionObjednejExecute();
    void ActionPotvrdObjExecute();
    void ActionAddZboziExecute();
    void ActionSetEvidovatExecute();
    void ActionZrusPolExecute();
    void ActionZrusSarziExecute();
    void ActionNajdiPolozkuExecute();
    void ActionNahrSelectExecute();
    void ActionMoveEvidovaneExecute();

    const TLoginUserInfo &m_user;
    TAkce &m_queue;
    Host m_host;
    store::Transaction IBTr_Obj;
    store::Transaction IBTObjZbo;
    store::Transaction IBT_ozr;
    store::Transaction IBTr_sum;
    store::Transaction IBTr; // the procedure calls
    FieldBinder *m_binder = nullptr;
    QString m_importPath;
    bool m_waitingForReply = false;
    bool m_shutDown = false;
};
