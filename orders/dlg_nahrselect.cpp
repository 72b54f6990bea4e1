/*
 * Shows the substitutes of one order line as a frameless pop-up list and applies the one the user
 * picks. The constructor starts its own transaction and opens the substitutes query in it, so a
 * database error escapes before any dialog exists, and SelectSubstitute shows it instead.
 * Activating a row calls store::useSubstitute with that row's KOD_ZBO_NAHR, ends the transaction
 * and accepts the dialog. done closes the query whatever the result.
 */
#include "orders/dlg_nahrselect.h"

#include "core/error.h"
#include "models/querymodel.h"
#include "store/ordereditor.h"
#include "store/orders.h"
#include "store/transaction.h"
#include "widgets/datagrid.h"
#include "widgets/messages.h"

#include <QCursor>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

TDlgNahrSelect::TDlgNahrSelect(fb::Database &db, int orderItemId, QWidget *parent)
    : QDialog(parent), m_itemId(orderItemId)
{
    setObjectName(QStringLiteral("DlgNahrSelect"));
    setWindowTitle(QStringLiteral("Náhrady"));
    // A pop-up list with a dialog frame and no title bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Raised);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(2, 2, 2, 2);

    IBTransaction1 = std::make_unique<store::Transaction>(db);
    IBQuery1 = new QueryModel(IBTransaction1->native(), this);
    IBQuery1->setObjectName(QStringLiteral("IBQuery1"));
    IBQuery1->setSql(store::orderSubstitutesSql());
    IBQuery1->setParam(QStringLiteral("id_obj_zbo"), orderItemId);
    IBQuery1->setKeyField(QStringLiteral("KOD_ZBO_NAHR"));

    DBGrid1 = new DataGrid(QStringLiteral("DBGrid1"), frame);
    DBGrid1->setDataModel(IBQuery1);
    DBGrid1->setColumnFields({QStringLiteral("NAZEV")});
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    inner->addWidget(DBGrid1);
    connect(DBGrid1, &DataGrid::rowActivated, this, [this] { DBGrid1DblClick(); });

    // The transaction must be running before the query opens, because the query reads through it.
    IBTransaction1->start();
    IBQuery1->open();
    resize(234, 89);
}

TDlgNahrSelect::~TDlgNahrSelect()
{
    delete IBQuery1; // before the transaction it reads through
    IBQuery1 = nullptr;
}

void TDlgNahrSelect::DBGrid1DblClick()
{
    if (IBQuery1->isEmpty())
        return;
    const int goods = IBQuery1->currentValue(QStringLiteral("KOD_ZBO_NAHR")).toInt();
    m_error.clear();
    try {
        store::useSubstitute(*IBTransaction1, m_itemId, goods);
    } catch (const std::exception &e) {
        m_error = ErrorMessage(e);
    }
    // The transaction is rolled back only if useSubstitute left it active, so the work of a
    // refused substitute does not survive.
    if (IBTransaction1->isActive())
        IBTransaction1->rollback();
    // Accepting before the error box shows the message over the owner after the list has closed,
    // and still reports OK so the caller reloads.
    accept();
    if (!m_error.isEmpty())
        ShowError(parentWidget(), m_error);
}

void TDlgNahrSelect::keyPressEvent(QKeyEvent *event)
{
    // The dialog takes keys before its list: Esc closes it from anywhere.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDlgNahrSelect::done(int result)
{
    IBQuery1->close();
    QDialog::done(result);
}

bool SelectSubstitute(QWidget *owner, fb::Database &db, int orderItemId, const QPoint *at)
{
    std::unique_ptr<TDlgNahrSelect> dlg;
    try {
        dlg = std::make_unique<TDlgNahrSelect>(db, orderItemId, owner);
    } catch (const std::exception &e) {
        ShowException(owner, e);
        return false;
    }
    // With no point given, the pop-up's top-left corner goes 20 px left of and 80 px above the
    // cursor; for example, a cursor at (500, 400) places it at (480, 320).
    dlg->move(at ? *at : QCursor::pos() - QPoint(20, 80));
    return dlg->exec() == QDialog::Accepted;
}
