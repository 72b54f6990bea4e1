/*
 * Shows a passive, non-interactive panel with a title bar and a two-column list of topics and
 * their last update dates, followed by the points balance. Refresh reads the rows through its own
 * transaction and rebuilds the list. It then sizes the panel, or its MDI frame, to exactly fit the
 * rows. CreateIn places the panel in a frameless subwindow and fills it before showing it.
 */
#include "overviews/d_datumy.h"

#include "core/error.h"
#include "store/transaction.h"
#include "store/updatedates.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
constexpr int RowHeight = 18;
constexpr int PanelWidth = 330;

// A double is written in the C locale with the shortest exact form, so 12.5 gives "12.5", not a
// locale-dependent "12,5". Other types use their own string form.
QString VipText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("0");
    if (v.typeId() == QMetaType::Double)
        return QLocale::c().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    return v.toString();
}
} // namespace

TDDatumy::TDDatumy(fb::Database &db, int ruId, const ImageList &images, QWidget *parent)
    : QWidget(parent), m_ruId(ruId), m_images(images)
{
    setObjectName(QStringLiteral("DDatumy"));
    setWindowTitle(QStringLiteral("Informace"));
    // The panel owns its transaction, separate from other users of the same database connection.
    m_tr = std::make_unique<store::Transaction>(db);

    Title = new QLabel(QStringLiteral("  Informace"), this);
    Title->setAutoFillBackground(true);
    QPalette tp = Title->palette();
    tp.setColor(QPalette::Window, QColor(0, 0, 128));
    tp.setColor(QPalette::WindowText, Qt::white);
    Title->setPalette(tp);
    QFont tf = Title->font();
    tf.setBold(true);
    Title->setFont(tf);
    Title->setFixedHeight(14);

    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(2);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnWidth(0, 180);
    ListView1->header()->setStretchLastSection(true);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->setUniformRowHeights(true);
    ListView1->setFrameShape(QFrame::NoFrame);
    // There are no scroll bars because Refresh makes the height fit every row.
    ListView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1->setStyleSheet(QStringLiteral("QTreeWidget { background-color: rgb(202, 217, 255); }"
                                            "QTreeWidget::item { height: 18px; padding: 0px; }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(Title);
    layout->addWidget(ListView1, 1);

    // Passive: no focus, no input.
    setFocusPolicy(Qt::NoFocus);
    ListView1->setFocusPolicy(Qt::NoFocus);
    // The widget, the list and the list's viewport are each marked, because the viewport receives
    // mouse events on its own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ListView1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ListView1->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The starting size fits one row, until Refresh sets the real height.
    resize(PanelWidth, RowHeight + 16);
}

TDDatumy::~TDDatumy() = default;

TDDatumy *TDDatumy::CreateIn(QMdiArea *area, fb::Database &db, int ruId, const ImageList &images)
{
    auto *panel = new TDDatumy(db, ruId, images);
    // The panel is created without a parent, and addSubWindow reparents it into the subwindow.
    QMdiSubWindow *sub = area->addSubWindow(panel, Qt::SubWindow | Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setFocusPolicy(Qt::NoFocus);
    sub->setAttribute(Qt::WA_TransparentForMouseEvents);
    sub->setStyleSheet(QStringLiteral("QMdiSubWindow { border: 1px solid gray; }"));
    sub->move(5, 5);
    // Refreshing before show() lets the frame take its fitted height before it first appears.
    panel->Refresh();
    sub->show();
    return panel;
}

void TDDatumy::closeEvent(QCloseEvent *event)
{
    event->ignore(); // the panel goes with the logout only
}

void TDDatumy::Refresh()
{
    ListView1->clear();
    try {
        const store::UpdateDatesPanel panel = store::readUpdateDatesPanel(*m_tr, m_ruId);
        // The date icon is fetched once for all rows. With no image list, the rows get an empty
        // icon.
        const QIcon dateIcon = m_images ? m_images(DateIcon) : QIcon();
        for (const store::UpdateDateRow &row : panel.rows) {
            const QString when = row.datum.isValid() ? row.datum.toString(QStringLiteral("dd.MM.yyyy hh:mm"))
                                                     : QStringLiteral("není");
            auto *item = new QTreeWidgetItem(ListView1, {row.text, when});
            item->setIcon(0, dateIcon);
        }
        auto *points = new QTreeWidgetItem(
            ListView1, {QStringLiteral("Zůstatek na bodovém účtě"), VipText(panel.vipFree)});
        points->setIcon(0, m_images ? m_images(PointsIcon) : QIcon());
    } catch (const std::exception &e) {
        // The list is cleared again because some rows may have been added before the exception.
        // Only the first line of the error text is shown.
        ListView1->clear();
        new QTreeWidgetItem(ListView1, {ErrorMessage(e).section(QLatin1Char('\n'), 0, 0), QString()});
    }
    // For example, 4 rows give 4 × 18 + 16 = 72 pixels. The error case has one row and gives 34.
    const int height = ListView1->topLevelItemCount() * RowHeight + 16;
    setFixedHeight(height);
    // Inside a subwindow, the frame is resized so it follows the panel's new fixed height.
    // Standing alone, the panel resizes itself.
    if (QWidget *frame = parentWidget(); frame && qobject_cast<QMdiSubWindow *>(frame))
        frame->resize(PanelWidth, height);
    else
        resize(PanelWidth, height);
}

// Returns the top-level items in display order, as (first column, second column) pairs.
QList<QPair<QString, QString>> TDDatumy::rows() const
{
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        out.append({item->text(0), item->text(1)});
    }
    return out;
}
