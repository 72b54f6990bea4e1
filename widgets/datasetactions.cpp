/*
 * Builds the twelve shared dataset actions, each wired to run(), and keeps their enabled state in
 * step with whichever dataset the focused widget is bound to. BindWidget stores a model as a
 * widget property; DataSetOf walks up the parent chain to find it, and target() falls back to
 * m_fallback when none is found. update() first calls retarget(), which moves the model
 * connections to the new target so its state, row and row-count changes re-run update(). run()
 * sends the action to the model, shows any std::exception, and then refreshes the enabling.
 */
#include "widgets/datasetactions.h"

#include "models/datasetmodel.h"
#include "widgets/messages.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QWidget>

DataSetActions::DataSetActions(QObject *parent) : QObject(parent)
{
    DataSetFirst1 = make(QStringLiteral("DataSetFirst1"), QStringLiteral("První záznam"));
    DataSetPrior1 = make(QStringLiteral("DataSetPrior1"), QStringLiteral("Předchozí záznam"));
    DataSetNext2 = make(QStringLiteral("DataSetNext2"), QStringLiteral("Další záznam"));
    DataSetLast1 = make(QStringLiteral("DataSetLast1"), QStringLiteral("Poslední záznam"));
    DataSetRefresh2 = make(QStringLiteral("DataSetRefresh2"), QStringLiteral("Znovunačtení"));
    DataSetEdit1 = make(QStringLiteral("DataSetEdit1"), QStringLiteral("Editace záznamu"));
    DataSetInsert1 = make(QStringLiteral("DataSetInsert1"), QStringLiteral("Vložení nového záznamu"));
    DataSetDelete1 = make(QStringLiteral("DataSetDelete1"), QStringLiteral("Smazání záznamu"));
    DataSetCancel1 = make(QStringLiteral("DataSetCancel1"), QStringLiteral("Zpět změny"));
    DataSetPost1 =
        make(QStringLiteral("DataSetPost1"), QStringLiteral("Potvrzení změny"), QStringLiteral("Ulož"));
    IBDataSetCommit1 = make(QStringLiteral("IBDataSetCommit1"), QStringLiteral("Uložení všech změn"));
    IBDataSetRollback1 = make(QStringLiteral("IBDataSetRollback1"), QStringLiteral("Zpět všechny změny"));

    QStyle *style = QApplication::style();
    DataSetFirst1->setIcon(style->standardIcon(QStyle::SP_MediaSkipBackward));
    DataSetPrior1->setIcon(style->standardIcon(QStyle::SP_MediaSeekBackward));
    DataSetNext2->setIcon(style->standardIcon(QStyle::SP_MediaSeekForward));
    DataSetLast1->setIcon(style->standardIcon(QStyle::SP_MediaSkipForward));
    DataSetRefresh2->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
    DataSetEdit1->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
    DataSetInsert1->setIcon(style->standardIcon(QStyle::SP_FileDialogNewFolder));
    DataSetDelete1->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
    DataSetCancel1->setIcon(style->standardIcon(QStyle::SP_DialogCancelButton));
    DataSetPost1->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    IBDataSetCommit1->setIcon(style->standardIcon(QStyle::SP_DialogApplyButton));
    IBDataSetRollback1->setIcon(style->standardIcon(QStyle::SP_DialogDiscardButton));

    // Focus moves change the target, so every focus change re-evaluates the target and the
    // enabling rules.
    connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
    update();
}

QAction *DataSetActions::make(const QString &name, const QString &hint, const QString &caption)
{
    // Parented to this, so the actions are deleted together with the DataSetActions object.
    auto *a = new QAction(this);
    a->setObjectName(name);
    // No caption is shown on the tool bars except for "Ulož"; the hint names the
    // command wherever a text is needed.
    a->setText(caption.isEmpty() ? hint : caption);
    a->setIconText(caption);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    // The lambda captures the action itself; run() picks the command by comparing this pointer
    // with the members.
    connect(a, &QAction::triggered, this, [this, a] { run(a); });
    return a;
}

void DataSetActions::BindWidget(QWidget *widget, DatasetModel *model)
{
    // The model is stored as a plain QObject pointer; DataSetOf casts it back.
    widget->setProperty("orbelinDataSet", QVariant::fromValue<QObject *>(model));
}

DatasetModel *DataSetActions::DataSetOf(QWidget *widget)
{
    // A null focus widget skips the loop and yields nullptr. The nearest widget carrying the
    // property wins: if its value does not cast to a DatasetModel, nullptr is returned and the
    // parents are not searched further.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property("orbelinDataSet");
        if (v.isValid())
            return qobject_cast<DatasetModel *>(v.value<QObject *>());
    }
    return nullptr;
}

DatasetModel *DataSetActions::target() const
{
    if (DatasetModel *m = DataSetOf(QApplication::focusWidget()))
        return m;
    return m_fallback;
}

void DataSetActions::setFallbackTarget(DatasetModel *model)
{
    m_fallback = model;
    // The enabling must reflect the new fallback at once, even if the focus does not move.
    update();
}

void DataSetActions::retarget()
{
    DatasetModel *m = target();
    // update() calls this on every focus and model change, so reconnecting to the same target
    // would pile up duplicate connections.
    if (m == m_watched)
        return;
    // Drops all five lambdas tied to the old target. A destroyed model leaves the QPointer null,
    // so the disconnect is skipped.
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = m;
    if (!m)
        return;
    connect(m, &DatasetModel::stateChanged, this, [this] { update(); });
    connect(m, &DatasetModel::currentRowChanged, this, [this] { update(); });
    connect(m, &QAbstractItemModel::rowsInserted, this, [this] { update(); });
    connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { update(); });
    connect(m, &QAbstractItemModel::modelReset, this, [this] { update(); });
}

void DataSetActions::update()
{
    retarget();
    DatasetModel *m = m_watched;
    // Every flag below includes open, so with no target or a closed one the && short-circuits
    // before any m-> call and all actions end up disabled.
    const bool open = m && m->isOpen();
    const bool editing = open && m->isEditing();
    const bool browsing = open && !editing;
    const bool modify = open && m->isEditable();
    const bool empty = !open || m->rowCount() == 0;
    DataSetFirst1->setEnabled(browsing && !m->isFirst());
    DataSetPrior1->setEnabled(browsing && !m->isFirst());
    DataSetNext2->setEnabled(browsing && !m->isLast());
    DataSetLast1->setEnabled(browsing && !m->isLast());
    DataSetRefresh2->setEnabled(browsing);
    // Editing needs a current row and is not offered while an edit or insert is already pending.
    DataSetEdit1->setEnabled(modify && !editing && !empty);
    // Inserting stays possible while an existing row is being edited, but not during an insert.
    DataSetInsert1->setEnabled(modify && m->state() != DatasetModel::State::Insert);
    DataSetDelete1->setEnabled(modify && !empty);
    DataSetCancel1->setEnabled(editing);
    DataSetPost1->setEnabled(editing);
    const bool trActive = open && m->inTransaction();
    IBDataSetCommit1->setEnabled(trActive);
    IBDataSetRollback1->setEnabled(trActive);
}

void DataSetActions::run(QAction *a)
{
    DatasetModel *m = target();
    if (!m)
        return;
    try {
        // The actions act on target() at the moment of the click, which may differ from m_watched
        // if update() has not run since the focus moved.
        if (a == DataSetFirst1)
            m->first();
        else if (a == DataSetPrior1)
            m->prior();
        else if (a == DataSetNext2)
            m->next();
        else if (a == DataSetLast1)
            m->last();
        else if (a == DataSetRefresh2)
            m->reopen();
        else if (a == DataSetEdit1)
            m->edit();
        else if (a == DataSetInsert1)
            m->insert();
        else if (a == DataSetDelete1)
            m->remove();
        else if (a == DataSetCancel1)
            m->cancel();
        else if (a == DataSetPost1)
            m->post();
        else if (a == IBDataSetCommit1) {
            // A pending edit is posted first so that it is included in the commit.
            if (m->isEditing())
                m->post();
            m->commitRetaining();
            emit transactionEnded(m, true);
        } else if (a == IBDataSetRollback1) {
            // Any pending edit is dropped before the rollback, and reopen() then reloads the rows
            // from the database.
            m->cancel();
            m->rollbackRetaining();
            m->reopen();
            emit transactionEnded(m, false);
        }
    } catch (const std::exception &e) {
        // A throwing step skips the rest: if post() fails during a commit, commitRetaining() does
        // not run and transactionEnded is not emitted.
        ShowException(QApplication::activeWindow(), e);
    }
    // Runs after failures too, so the enabling matches whatever state the model was left in.
    update();
}
