/*
 * Builds the read-only item view of one order and the function that opens it modally. The
 * constructor binds the order-view query to its own transaction through the obj_id parameter and
 * shows it in a grid that has no edit triggers. It opens the query at once, so a database error is
 * thrown to ShowOrderView, which shows it and makes no dialog. The grid's context menu holds a
 * single copy action.
 */
#include "orders/f_objednavka.h"

#include "models/querymodel.h"
#include "orders/orderfields.h"
#include "store/ordereditor.h"
#include "store/transaction.h"
#include "widgets/datagrid.h"
#include "widgets/gridtools.h"
#include "widgets/messages.h"

#include <QAction>
#include <QVBoxLayout>

Tfobjednavka::Tfobjednavka(fb::Database &db, int orderId, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fobjednavka"));
    setWindowTitle(title);
    resize(700, 400);

    IBT = std::make_unique<store::Transaction>(db);
    IBQObjZbo = new QueryModel(IBT->native(), this);
    IBQObjZbo->setObjectName(QStringLiteral("IBQObjZbo"));
    IBQObjZbo->setSql(store::orderViewSql());
    IBQObjZbo->setParam(QStringLiteral("obj_id"), orderId);
    IBQObjZbo->setKeyField(QStringLiteral("ID"));
    orders::SetItemFields(*IBQObjZbo, orders::ItemGrid::View);

    DBGrid1 = new DataGrid(QStringLiteral("DBGrid1"), this);
    DBGrid1->setDataModel(IBQObjZbo);
    DBGrid1->setColumns(orders::ItemColumns(orders::ItemGrid::View));
    DBGrid1->setCheckMarkField(QStringLiteral("D"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ActionCopy = new QAction(QStringLiteral("Kopírovat do schránky"), this);
    ActionCopy->setObjectName(QStringLiteral("Kopirovatdoschrnky1"));
    connect(ActionCopy, &QAction::triggered, this, &Tfobjednavka::CopyToClipboard);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->addAction(ActionCopy);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);

    // Started first because the query fetches its rows through this transaction.
    IBT->start();
    IBQObjZbo->open();
}

Tfobjednavka::~Tfobjednavka()
{
    delete IBQObjZbo; // before the transaction it reads through
    IBQObjZbo = nullptr;
}

void Tfobjednavka::CopyToClipboard()
{
    try {
        GridToClipboard(DBGrid1);
    } catch (const std::exception &e) {
        ShowException(this, e);
        return;
    }
    // The confirmation appears only when the copy threw nothing; a failure shows the error
    // instead.
    ShowInfo(this, QStringLiteral("Data byla zkopírována do schránky sytému."));
}

void Tfobjednavka::done(int result)
{
    // Closing the query here, on every way the dialog can close, releases its rows before the
    // dialog finishes.
    IBQObjZbo->close();
    QDialog::done(result);
}

QString OrderViewTitle(int orderId)
{
    return QStringLiteral("Přehled položek objednávky č.%1").arg(orderId);
}

void ShowOrderView(QWidget *owner, fb::Database &db, int orderId)
{
    std::unique_ptr<Tfobjednavka> view;
    try {
        view = std::make_unique<Tfobjednavka>(db, orderId, OrderViewTitle(orderId), owner);
    } catch (const std::exception &e) {
        ShowException(owner, e);
        return;
    }
    // The dialog is held by the unique_ptr, so it is destroyed as soon as exec returns.
    view->exec();
}
