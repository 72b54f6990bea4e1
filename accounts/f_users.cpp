/*
 * Shows the remote accounts in the upper half, as a grid with tabs of editors, and the selected
 * account's local users in the lower half. Both QueryModels read through the window's own
 * transaction IBT. The constructor routes each model's insert, post and delete hooks to member
 * functions: the before-hooks refuse by throwing UserRefusal or by returning false, and the
 * after-hooks fill in defaults or commit retaining. DS_remoteDataChange keeps the lower model
 * filtered by the current account's ID and re-reads it only when that ID differs from
 * m_localForRemote. Closing the window posts any pending edit, closes both models and commits IBT.
 */
#include "accounts/f_users.h"

#include "core/error.h"
#include "models/querymodel.h"
#include "store/accounts.h"
#include "store/orders.h"
#include "store/transaction.h"
#include "widgets/calcedit.h"
#include "widgets/datagrid.h"
#include "widgets/datasetactions.h"
#include "widgets/datasetsetup.h"
#include "widgets/fieldbinder.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Both delete refusals use this text: the one for the default account (VYCHOZI = 1) and the one
// for the local user with ID 1.
const QString DefaultUserMessage = QStringLiteral("Nelze smazat výchozího uživatele!");

// How the messages name an account: its login, or its number while it has none.
QString AccountName(const QueryModel *remote)
{
    const QString login = remote->currentValue(QStringLiteral("LOGIN")).toString().trimmed();
    // Example: the login " abc " gives „abc“, while a blank login on the account with ID 7 gives
    // č. 7.
    return login.isEmpty() ? QStringLiteral("č. %1").arg(remote->currentValue(QStringLiteral("ID")).toInt())
                           : QStringLiteral("„%1“").arg(login);
}

// Used for every field on the info and points tabs, which the binder only displays.
QLineEdit *ReadOnlyEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

} // namespace

// The order of steps matters. The models must exist before buildUi, which hands them to the grids
// and binders. Actions exists only after buildUi, and the connections refer to it. FormCreate
// comes last because it opens the data.
TFUsers::TFUsers(fb::Database &db, QWidget *parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("FUsers"));
    setWindowTitle(QStringLiteral("Uživatelské účty"));
    setProperty("helpContext", HelpContext);
    setWindowState(Qt::WindowMaximized);

    // The transaction comes first because both models are created on its native handle.
    IBT = std::make_unique<store::Transaction>(db);

    IBDS_remote = new QueryModel(IBT->native(), this);
    IBDS_remote->setObjectName(QStringLiteral("IBDS_remote"));
    SetDataset(*IBDS_remote, store::remoteAccountsDataset());
    IBDS_remote->setFieldLabel(QStringLiteral("LOGIN"), QStringLiteral("Login"));

    IBDS_local = new QueryModel(IBT->native(), this);
    IBDS_local->setObjectName(QStringLiteral("IBDS_local"));
    SetDataset(*IBDS_local, store::localUsersDataset());
    // The stored password (a hash) never comes to this side; a typed password
    // is written as it is and the database's trigger replaces it by its hash;
    // without a typed one the column keeps its value.
    IBDS_local->setWriteOnlyField(QStringLiteral("HESLO"));
    IBDS_local->setFieldLabel(QStringLiteral("LOGIN"), QStringLiteral("Login"));

    // The insert and delete hooks pass on the member's bool. The post hooks can stop a store only
    // by throwing, as the checks do with UserRefusal.
    IBDS_remote->beforeInsert = [this](QueryModel &) { return IBDS_remoteBeforeInsert(); };
    IBDS_remote->afterInsert = [this](QueryModel &) { IBDS_remoteAfterInsert(); };
    IBDS_remote->beforePost = [this](QueryModel &) { IBDS_remoteBeforePost(); };
    IBDS_remote->afterPost = [this](QueryModel &) { IBDS_remoteAfterPost(); };
    IBDS_remote->beforeDelete = [this](QueryModel &) { return IBDS_remoteBeforeDelete(); };
    IBDS_remote->afterDelete = [this](QueryModel &) { IBDS_remoteAfterDelete(); };
    IBDS_local->beforeInsert = [this](QueryModel &) { return IBDS_localBeforeInsert(); };
    IBDS_local->afterInsert = [this](QueryModel &) { IBDS_localAfterInsert(); };
    IBDS_local->beforePost = [this](QueryModel &) { IBDS_localBeforePost(); };
    IBDS_local->afterPost = [this](QueryModel &) { IBDS_localAfterPost(); };
    IBDS_local->beforeDelete = [this](QueryModel &) { return IBDS_localBeforeDelete(); };
    IBDS_local->afterDelete = [this](QueryModel &) { IBDS_localAfterDelete(); };

    buildUi();

    // Both moving to another row and editing the current row end up here. DS_remoteDataChange
    // returns at once while the ID is unchanged, so typing in an account's fields does not re-read
    // its users.
    connect(IBDS_remote, &QueryModel::currentRowChanged, this, [this] { DS_remoteDataChange(); });
    connect(IBDS_remote, &QAbstractItemModel::dataChanged, this, [this] { DS_remoteDataChange(); });
    // A refresh of the accounts reads the selected account's users again too.
    connect(IBDS_remote, &QueryModel::opened, this, [this] {
        // Forgetting the remembered ID defeats the early return in DS_remoteDataChange, so the
        // users are read again even when the same account stays current.
        m_localForRemote = QVariant();
        DS_remoteDataChange();
    });
    connect(Actions, &DataSetActions::transactionEnded, this, [this] { IBDS_remoteAfterTransactionEnd(); });

    FormCreate();
}

// The models are children of this widget, and the QWidget base would delete them only after IBT, a
// member, is gone. Deleting a child here also removes it from the parent's children, so it is not
// deleted twice.
TFUsers::~TFUsers()
{
    // The models go before the transaction they read through.
    delete IBDS_local;
    delete IBDS_remote;
    IBDS_local = IBDS_remote = nullptr;
}

// Builds the toolbar, the accounts group (grid plus three tabs) and the local users group, stacks
// the two groups in a vertical splitter, and binds each editor to its column through a FieldBinder
// per model.
void TFUsers::buildUi()
{
    Actions = new DataSetActions(this);
    Actions->setFallbackTarget(IBDS_remote);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction *a : {Actions->DataSetFirst1, Actions->DataSetPrior1, Actions->DataSetNext2,
                       Actions->DataSetLast1, Actions->DataSetRefresh2})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction *a :
         {Actions->DataSetEdit1, Actions->DataSetInsert1, Actions->DataSetDelete1, Actions->DataSetCancel1})
        ToolBar->addAction(a);
    // Post is added apart from the other actions so that its button alone shows its text beside
    // the icon. Every other button shows only an icon.
    ToolBar->addAction(Actions->DataSetPost1);
    if (QWidget *w = ToolBar->widgetForAction(Actions->DataSetPost1))
        if (auto *button = qobject_cast<QToolButton *>(w))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // --- upper half: the accounts ----------------------------------------------
    auto *groupRemote = new QGroupBox(QStringLiteral(" Připojení"), this);
    DBGridRemote = new DataGrid(QStringLiteral("DBGrid1"), groupRemote);
    DBGridRemote->setDataModel(IBDS_remote);
    // The grid shows only ID and LOGIN, and its width is held between 170 and 220 pixels. The tabs
    // get stretch 1 at the layout below, so they take the remaining width.
    DBGridRemote->setColumns({{QStringLiteral("ID"), 33, true}, {QStringLiteral("LOGIN"), 120, true}});
    DBGridRemote->setMinimumWidth(170);
    DBGridRemote->setMaximumWidth(220);

    PageControl = new QTabWidget(groupRemote);
    auto *pageSettings = new QWidget;
    EditLogin = new QLineEdit(pageSettings);
    EditHeslo = new QLineEdit(pageSettings);
    EditHeslo->setEchoMode(QLineEdit::Password);
    EditServer = new QLineEdit(pageSettings);
    EditPort = new QSpinBox(pageSettings);
    // The full range of TCP port numbers.
    EditPort->setRange(0, 65535);
    EditOnlineUrl = new QLineEdit(pageSettings);
    LabelId = new QLabel(pageSettings);
    LabelId->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto *settingsForm = new QFormLayout;
    settingsForm->addRow(QStringLiteral("Login"), EditLogin);
    settingsForm->addRow(QStringLiteral("Heslo"), EditHeslo);
    settingsForm->addRow(QStringLiteral("Server"), EditServer);
    settingsForm->addRow(QStringLiteral("Port"), EditPort);
    settingsForm->addRow(QStringLiteral("Online služby URL:"), EditOnlineUrl);
    auto *settingsLayout = new QHBoxLayout(pageSettings);
    settingsLayout->addLayout(settingsForm, 1);
    settingsLayout->addWidget(LabelId, 0, Qt::AlignTop);
    PageControl->addTab(pageSettings, QStringLiteral("Nastavení"));

    auto *pageInfo = new QWidget;
    EditNazev = ReadOnlyEdit(pageInfo);
    EditMesto = ReadOnlyEdit(pageInfo);
    EditUlice = ReadOnlyEdit(pageInfo);
    EditPsc = ReadOnlyEdit(pageInfo);
    EditTel = ReadOnlyEdit(pageInfo);
    EditEmail = ReadOnlyEdit(pageInfo);
    auto *infoForm = new QFormLayout(pageInfo);
    infoForm->addRow(QStringLiteral("Název"), EditNazev);
    infoForm->addRow(QStringLiteral("Město"), EditMesto);
    infoForm->addRow(QStringLiteral("Ulice"), EditUlice);
    infoForm->addRow(QStringLiteral("PSČ"), EditPsc);
    infoForm->addRow(QStringLiteral("Telefon"), EditTel);
    infoForm->addRow(QStringLiteral("Email"), EditEmail);
    PageControl->addTab(pageInfo, QStringLiteral("Info o uživateli"));

    auto *pageVip = new QWidget;
    EditVipIn = ReadOnlyEdit(pageVip);
    EditVipOut = ReadOnlyEdit(pageVip);
    EditVipChange = ReadOnlyEdit(pageVip);
    EditVipFree = ReadOnlyEdit(pageVip);
    // The bold font is derived from the edit's own font, so only the weight differs. The label for
    // the balance row is a real QLabel so that it can carry the same font.
    QFont bold = EditVipFree->font();
    bold.setBold(true);
    EditVipFree->setFont(bold);
    auto *vipForm = new QFormLayout(pageVip);
    vipForm->addRow(QStringLiteral("Připsáno:"), EditVipIn);
    vipForm->addRow(QStringLiteral("Čerpáno:"), EditVipOut);
    vipForm->addRow(QStringLiteral("Převedeno:"), EditVipChange);
    auto *freeLabel = new QLabel(QStringLiteral("Zůstatek:"), pageVip);
    freeLabel->setFont(bold);
    vipForm->addRow(freeLabel, EditVipFree);
    PageControl->addTab(pageVip, QStringLiteral("Stav bodového účtu"));

    auto *remoteLayout = new QHBoxLayout(groupRemote);
    remoteLayout->addWidget(DBGridRemote);
    remoteLayout->addWidget(PageControl, 1);

    // The remote binder takes every column of the current account. The fields from NAZEV on are
    // bound with a third argument of true and sit in read-only edits.
    m_remoteBinder = new FieldBinder(IBDS_remote, this);
    m_remoteBinder->bind(EditLogin, QStringLiteral("LOGIN"));
    m_remoteBinder->bind(EditHeslo, QStringLiteral("HESLO"));
    m_remoteBinder->bind(EditServer, QStringLiteral("REMOTE_SERVER"));
    m_remoteBinder->bind(EditPort, QStringLiteral("REMOTE_PORT"));
    m_remoteBinder->bind(EditOnlineUrl, QStringLiteral("ONLINE_URL"));
    m_remoteBinder->bind(LabelId, QStringLiteral("ID"));
    m_remoteBinder->bind(EditNazev, QStringLiteral("NAZEV"), true);
    m_remoteBinder->bind(EditMesto, QStringLiteral("MESTO"), true);
    m_remoteBinder->bind(EditUlice, QStringLiteral("ULICE"), true);
    m_remoteBinder->bind(EditPsc, QStringLiteral("PSC"), true);
    m_remoteBinder->bind(EditTel, QStringLiteral("TEL1"), true);
    m_remoteBinder->bind(EditEmail, QStringLiteral("EMAIL"), true);
    m_remoteBinder->bind(EditVipIn, QStringLiteral("VIP_IN"), true);
    m_remoteBinder->bind(EditVipOut, QStringLiteral("VIP_OUT"), true);
    m_remoteBinder->bind(EditVipChange, QStringLiteral("VIP_CHANGE"), true);
    m_remoteBinder->bind(EditVipFree, QStringLiteral("VIP_FREE"), true);

    // --- lower half: the local users of the selected account -------------------------
    auto *groupLocal = new QGroupBox(QStringLiteral(" Lokalní uživatelé"), this);
    DBGridLocal = new DataGrid(QStringLiteral("DBGrid2"), groupLocal);
    DBGridLocal->setDataModel(IBDS_local);
    DBGridLocal->setColumns({{QStringLiteral("ID"), 37, true}, {QStringLiteral("LOGIN"), 120, true}});
    DBGridLocal->setMinimumWidth(170);
    DBGridLocal->setMaximumWidth(220);

    auto *panel = new QWidget(groupLocal);
    EditLocalLogin = new QLineEdit(panel);
    EditLocalHeslo = new QLineEdit(panel);
    EditJmeno = new QLineEdit(panel);
    CalcProcento = new CalcEdit(panel);
    EditProcento = CalcProcento->spinBox();
    // The percentage takes two decimals within ±1,000,000. The expiry field further down allows up
    // to 999,999,999 days, with group separators so that long numbers stay readable.
    EditProcento->setRange(-1000000, 1000000);
    EditProcento->setDecimals(2);
    EditMinExpir = new QSpinBox(panel);
    EditMinExpir->setRange(0, 999999999);
    EditMinExpir->setGroupSeparatorShown(true);
    CheckNeevidovat = new QCheckBox(QStringLiteral("Neevidovat u dodavatele"), panel);
    auto *localForm = new QFormLayout(panel);
    localForm->addRow(QStringLiteral("Login"), EditLocalLogin);
    localForm->addRow(QStringLiteral("Heslo"), EditLocalHeslo);
    localForm->addRow(QStringLiteral("Jméno"), EditJmeno);
    localForm->addRow(QStringLiteral("Procento na katalog. cenu"), CalcProcento);
    localForm->addRow(QStringLiteral("Min. exspirace (dny)"), EditMinExpir);
    localForm->addRow(QString(), CheckNeevidovat);

    auto *localLayout = new QHBoxLayout(groupLocal);
    localLayout->addWidget(DBGridLocal);
    localLayout->addWidget(panel, 1);

    m_localBinder = new FieldBinder(IBDS_local, this);
    m_localBinder->bind(EditLocalLogin, QStringLiteral("LOGIN"));
    // This goes with setWriteOnlyField in the constructor: the edit never receives the stored
    // value.
    m_localBinder->bindPassword(EditLocalHeslo, QStringLiteral("HESLO"));
    m_localBinder->bind(EditJmeno, QStringLiteral("JMENO"));
    m_localBinder->bind(EditProcento, QStringLiteral("PROCENTO"));
    m_localBinder->bind(EditMinExpir, QStringLiteral("MIN_EXPIR"));
    m_localBinder->bind(CheckNeevidovat, QStringLiteral("NEEVIDOVAT"));

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->addWidget(groupRemote);
    Splitter->addWidget(groupLocal);
    // Neither half can be collapsed by dragging; the minimum heights below set how far each half
    // can shrink.
    Splitter->setChildrenCollapsible(false);
    // Neither half below 100 pixels, nor below what its fields need (tiling
    // and the splitter would otherwise draw them over one another).
    groupRemote->setMinimumHeight(qMax(100, groupRemote->minimumSizeHint().height()));
    groupLocal->setMinimumHeight(qMax(100, groupLocal->minimumSizeHint().height()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar);
    layout->addWidget(Splitter, 1);
}

// DS_remoteDataChange runs after the try block whether or not the open succeeded. A failed open is
// only shown to the user.
void TFUsers::FormCreate()
{
    try {
        IBDS_remote->open();
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
    DS_remoteDataChange();
}

// Reads the current account's ID and returns early when the local model is already open for that
// ID. Otherwise it first posts a pending local edit, then remembers the ID, sets it as the
// ID_REMOTE parameter and reopens the local model (or opens it the first time). Example: moving
// from account 3 to account 5 while a user of account 3 is being edited first posts that user,
// then re-reads with ID_REMOTE = 5.
void TFUsers::DS_remoteDataChange()
{
    const QVariant id = IBDS_remote->currentValue(QStringLiteral("ID"));
    if (IBDS_local->isOpen() && id == m_localForRemote)
        return;
    try {
        if (IBDS_local->isEditing())
            IBDS_local->post();
    } catch (const std::exception &e) {
        ShowException(this, e);
        // After the error is shown, the edit is dropped so that the users can still be re-read for
        // the newly selected account. The typed change is lost.
        IBDS_local->cancel();
    }
    m_localForRemote = id;
    IBDS_local->setParam(QStringLiteral("ID_REMOTE"), id);
    try {
        if (IBDS_local->isOpen())
            IBDS_local->reopen();
        else
            IBDS_local->open();
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
}

// Takes the values from the row that is current before the insert. Example: with an account on
// server S and port 5000 selected, the new account starts with S and 5000.
bool TFUsers::IBDS_remoteBeforeInsert()
{
    m_newServer = IBDS_remote->currentValue(QStringLiteral("REMOTE_SERVER"));
    m_newPort = IBDS_remote->currentValue(QStringLiteral("REMOTE_PORT"));
    m_newUrl = IBDS_remote->currentValue(QStringLiteral("ONLINE_URL"));
    return true;
}

void TFUsers::IBDS_remoteAfterInsert()
{
    // The new account starts with VYCHOZI = 0, so it is never the default and the delete check
    // below does not protect it.
    IBDS_remote->setValue(QStringLiteral("OP"), 1);
    IBDS_remote->setValue(QStringLiteral("FIRST_AKT"), 0);
    IBDS_remote->setValue(QStringLiteral("VYCHOZI"), 0);
    IBDS_remote->setValue(QStringLiteral("REMOTE_SERVER"), m_newServer);
    IBDS_remote->setValue(QStringLiteral("REMOTE_PORT"), m_newPort);
    IBDS_remote->setValue(QStringLiteral("ONLINE_URL"), m_newUrl);
}

void TFUsers::IBDS_remoteBeforePost()
{
    // The login is trimmed first, so a login of only spaces counts as empty and is refused before
    // anything is written.
    if (IBDS_remote->currentValue(QStringLiteral("LOGIN")).toString().trimmed().isEmpty())
        throw UserRefusal(QStringLiteral("Vyplňte Login vzdáleného účtu."));
}

void TFUsers::IBDS_remoteAfterPost()
{
    // Commit retaining makes the change permanent while IBT and the models' open cursors stay
    // usable.
    IBT->commitRetaining();
}

// The checks run in a fixed order: the default account is refused, an unsaved new row is simply
// dropped, then come the logged-in account, the local users, the unfinished orders, and finally
// the user's confirmation. Any refusal throws, so the next checks do not run.
bool TFUsers::IBDS_remoteBeforeDelete()
{
    if (IBDS_remote->currentValue(QStringLiteral("VYCHOZI")).toInt() == 1)
        throw UserRefusal(DefaultUserMessage);
    // An account being inserted is not stored yet: deleting it only drops it.
    if (IBDS_remote->state() == QueryModel::State::Insert)
        return true;
    // The database deletes an account's local users, orders, prices, invoices
    // and statistics with it: what still belongs to someone stays.
    const int id = IBDS_remote->currentValue(QStringLiteral("ID")).toInt();
    const QString name = AccountName(IBDS_remote);
    // A LoggedRemoteId of 0 means nobody is logged in, so the check is skipped.
    if (LoggedRemoteId != 0 && id == LoggedRemoteId)
        throw UserRefusal(
            QStringLiteral("Vzdálený účet %1 nelze smazat: je k němu přihlášen uživatel.").arg(name));
    // One short transaction serves both counts. The number found is put into the message; for
    // example, two local users give "(2)".
    store::Transaction tr(m_db);
    if (const int users = store::countLocalUsers(tr, id); users > 0)
        throw UserRefusal(
            QStringLiteral("Vzdálený účet %1 nelze smazat: patří k němu lokální uživatelé (%2).\r"
                           "Nejprve je smažte.")
                .arg(name)
                .arg(users));
    if (const int orders = store::countUnfinishedOrders(tr, id); orders > 0)
        throw UserRefusal(QStringLiteral("Vzdálený účet %1 nelze smazat: má nedokončené objednávky (%2).")
                              .arg(name)
                              .arg(orders));
    // The user's answer becomes the hook's result, so answering No cancels the delete.
    return AskYesNo(this, QStringLiteral("Smazat vzdálený účet %1?\rSmažou se s ním i jeho ceny, faktury, "
                                         "statistiky a dokončené objednávky.")
                              .arg(name));
}

void TFUsers::IBDS_remoteAfterDelete()
{
    IBT->commitRetaining();
}

// Runs when DataSetActions reports a transaction end, but only for the window in front. Inside an
// MDI area that is the area's active subwindow; on its own it is the active window. It re-reads
// the accounts and then, with the remembered ID cleared, the users. Errors are shown rather than
// thrown.
void TFUsers::IBDS_remoteAfterTransactionEnd()
{
    QMdiSubWindow *sub = MdiSubWindowOf(this);
    const bool active = sub ? sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub : isActiveWindow();
    if (!active)
        return;
    try {
        IBDS_remote->reopen();
        m_localForRemote = QVariant();
        DS_remoteDataChange();
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
}

// A local user can be added only under an existing account. With no current account row the insert
// is refused. A pending account edit is posted first; if that fails it throws, which stops the
// insert. The insert is also refused while the account's ID is still null.
bool TFUsers::IBDS_localBeforeInsert()
{
    if (IBDS_remote->currentRow() < 0)
        return false;
    // A new user belongs to a stored account: a pending account is stored first.
    if (IBDS_remote->isEditing())
        IBDS_remote->post();
    return !IBDS_remote->currentValue(QStringLiteral("ID")).isNull();
}

void TFUsers::IBDS_localAfterInsert()
{
    // The new user is linked to the current account. It starts at 0 percent, with 90 days minimum
    // expiry and the checkbox cleared.
    IBDS_local->setValue(QStringLiteral("REMOTE_USER_ID"), IBDS_remote->currentValue(QStringLiteral("ID")));
    IBDS_local->setValue(QStringLiteral("PROCENTO"), 0);
    IBDS_local->setValue(QStringLiteral("MIN_EXPIR"), 90);
    IBDS_local->setValue(QStringLiteral("NEEVIDOVAT"), 0);
}

void TFUsers::IBDS_localBeforePost()
{
    // Only the emptiness test trims the login; localLoginTaken receives it as typed, together with
    // the row's ID, which is 0 for a row without one.
    const QString login = IBDS_local->currentValue(QStringLiteral("LOGIN")).toString();
    if (login.trimmed().isEmpty())
        throw UserRefusal(QStringLiteral("Vyplňte Login lokálního uživatele."));
    store::Transaction tr(m_db);
    if (store::localLoginTaken(tr, login, IBDS_local->currentValue(QStringLiteral("ID")).toInt()))
        throw UserRefusal(
            QStringLiteral("Lokální uživatel s loginem „%1“ už existuje. Zvolte jiný Login.").arg(login));
}

void TFUsers::IBDS_localAfterPost()
{
    // The commit comes before the check, so the check's separate transaction sees the row just
    // stored. A failing check is only shown; the stored user stays committed.
    IBT->commitRetaining();
    // An empty password never logs in: the user should know it now.
    try {
        store::Transaction tr(m_db);
        if (store::localUserWithoutPassword(tr, IBDS_local->currentValue(QStringLiteral("ID")).toInt()))
            ShowWarning(this,
                        QStringLiteral("Lokální uživatel „%1“ nemá heslo, a proto se nemůže přihlásit.\r"
                                       "Heslo zadejte v poli Heslo a uložte.")
                            .arg(IBDS_local->currentValue(QStringLiteral("LOGIN")).toString()));
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
}

bool TFUsers::IBDS_localBeforeDelete()
{
    // No confirmation is asked here, unlike for accounts. An unsaved row has a null ID, which
    // reads as 0, so it is never refused.
    if (IBDS_local->currentValue(QStringLiteral("ID")).toInt() == 1)
        throw UserRefusal(DefaultUserMessage);
    return true;
}

void TFUsers::IBDS_localAfterDelete()
{
    IBT->commitRetaining();
}

void TFUsers::DiscardChanges()
{
    // Cancels the local edit first, then the remote one; nothing is posted.
    IBDS_local->cancel();
    IBDS_remote->cancel();
}

// Posts the local edit first, then the remote one. The first failure stops the sequence: if the
// local post fails, a pending remote edit stays unposted, and false is returned after the error is
// shown.
bool TFUsers::PostPending()
{
    try {
        if (IBDS_local->isEditing())
            IBDS_local->post();
        if (IBDS_remote->isEditing())
            IBDS_remote->post();
        return true;
    } catch (const std::exception &e) {
        ShowException(this, e);
        return false;
    }
}

void TFUsers::closeEvent(QCloseEvent *event)
{
    // FormClose: store a pending edit; when the database refuses it the window
    // stays open with the edit, so nothing typed is lost.
    if (!PostPending()) {
        event->ignore();
        return;
    }
    // The models are closed before the commit; the commit runs only while IBT is still active.
    IBDS_local->close();
    IBDS_remote->close();
    if (IBT->isActive())
        IBT->commit();
    event->accept();
}
