#pragma once
// The user accounts window (`TFUsers`, caption "Uživatelské účty"): the remote
// accounts with their server connection data and, for the selected account,
// its local users with their personal settings.
//
// An MDI child that opens maximised; the shell opens it with
//     ShowMDIForm<TFUsers>(mdiArea, QString(), true, [&] { return new TFUsers(IBDB); });
// db: the main window's connection; the window keeps its own transaction on it.
// The window frees itself when its child window closes (ShowMDIForm sets that).
//
// Every post and every delete is committed at once (commit retaining). The
// default account (VYCHOZI = 1) and the default local user (ID 1) cannot be
// deleted. Deleting an account asks first, and is refused while the account
// has local users or unfinished orders or a user is logged in to it (the
// database would delete all that account's data with it). A login must not be
// empty, and a local user's login must be unique: both are said in the
// window's words before anything is written. A local user's password is never
// shown: a typed one is written into USER_LOCAL.HESLO, where the database
// keeps only its hash, and an empty field leaves the stored one unchanged; a
// user stored without any password is told that he cannot log in. Closing the
// window stores a pending edit.

#include <QVariant>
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

class QueryModel;
class CalcEdit;
class DataGrid;
class DataSetActions;
class FieldBinder;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QToolBar;

class TFUsers : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 312;

    explicit TFUsers(fb::Database &db, QWidget *parent = nullptr);
    ~TFUsers() override;

    // The window's parts, named as the window designer names them (tests and
    // the shell reach them here).
    std::unique_ptr<store::Transaction> IBT;
    QueryModel *IBDS_remote = nullptr;
    QueryModel *IBDS_local = nullptr;
    DataGrid *DBGridRemote = nullptr;
    DataGrid *DBGridLocal = nullptr;
    DataSetActions *Actions = nullptr;
    QToolBar *ToolBar = nullptr;
    QSplitter *Splitter = nullptr;
    QTabWidget *PageControl = nullptr;
    // "Nastavení"
    QLineEdit *EditLogin = nullptr;
    QLineEdit *EditHeslo = nullptr;
    QLineEdit *EditServer = nullptr;
    QSpinBox *EditPort = nullptr;
    QLineEdit *EditOnlineUrl = nullptr;
    QLabel *LabelId = nullptr;
    // "Info o uživateli"
    QLineEdit *EditNazev = nullptr, *EditMesto = nullptr, *EditUlice = nullptr, *EditPsc = nullptr,
              *EditTel = nullptr, *EditEmail = nullptr;
    // "Stav bodového účtu"
    QLineEdit *EditVipIn = nullptr, *EditVipOut = nullptr, *EditVipChange = nullptr, *EditVipFree = nullptr;
    // " Lokalní uživatelé"
    QLineEdit *EditLocalLogin = nullptr;
    QLineEdit *EditLocalHeslo = nullptr;
    QLineEdit *EditJmeno = nullptr;
    CalcEdit *CalcProcento = nullptr;
    QDoubleSpinBox *EditProcento = nullptr; // the number field of CalcProcento
    QSpinBox *EditMinExpir = nullptr;
    QCheckBox *CheckNeevidovat = nullptr;

    // The account of the logged-in user (0: nobody is logged in); it cannot be
    // deleted. The shell sets it when it opens the window.
    int LoggedRemoteId = 0;

    // Posts what is being edited in either dataset; false (and the error shown)
    // when the database refuses it.
    bool PostPending();
    // Drops what is being edited in either dataset (the shell's logout, when
    // the user agrees to lose an edit that cannot be stored).
    Q_INVOKABLE void DiscardChanges();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void DS_remoteDataChange();
    bool IBDS_remoteBeforeInsert();
    void IBDS_remoteAfterInsert();
    void IBDS_remoteBeforePost();
    void IBDS_remoteAfterPost();
    bool IBDS_remoteBeforeDelete();
    void IBDS_remoteAfterDelete();
    void IBDS_remoteAfterTransactionEnd();
    bool IBDS_localBeforeInsert();
    void IBDS_localAfterInsert();
    void IBDS_localBeforePost();
    void IBDS_localAfterPost();
    bool IBDS_localBeforeDelete();
    void IBDS_localAfterDelete();

    void buildUi();

    // The connection: the checks before a store or a delete run in short
    // transactions of their own, so that IBT's datasets keep their cursors.
    fb::Database &m_db;

    FieldBinder *m_remoteBinder = nullptr;
    FieldBinder *m_localBinder = nullptr;
    // What a new account copies from the one selected before the insert.
    QVariant m_newServer, m_newPort, m_newUrl;
    QVariant m_localForRemote; // the account the local users were read for
};
