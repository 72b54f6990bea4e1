/*
 * A non-modal preview window for a prepared report. It owns a high-resolution QPrinter whose page
 * is set from the report's page size in points, and a QPrintPreviewWidget that calls paintPages
 * whenever pages must be drawn, both for the screen and for printing. The toolbar actions work
 * with the preview widget's 1-based page numbers, while currentPage is 0-based and pageCount comes
 * from the report itself. Find stores the searched text as the highlight, which paintPages marks
 * on screen pages only; setReport, loadFrom and findNext each regenerate the preview. The free
 * functions open a new preview child window per report, or prepare a price list or an order inside
 * a transaction and open that.
 */
#include "preview/f_preview.h"

#include "core/identity.h"
#include "store/transaction.h"
#include "sync/session.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace
{
// The export choices offered after the native report format in the save dialog; exportTo decides
// the format from the chosen file name.
const char kExportFilters[] =
    "PDF (*.pdf);;HTML (*.html);;Text (*.txt);;CSV (*.csv);;OpenDocument (*.odt);;PNG (*.png);;JPEG (*.jpg)";
}

TFReportPreview::TFReportPreview(reports::PreparedReport report, QWidget *parent)
    : QWidget(parent), m_report(std::move(report)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setWindowTitle(m_report.title);
    // The printer's page is set up before the preview widget is built on this printer.
    setupPrinter();
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    m_toolBar = new QToolBar(this);
    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(QStringLiteral("Hledat"));
    m_find->setMaximumWidth(180);
    m_pageLabel = new QLabel(this);

    // Creates an action owned by this window, with the hint as both tool tip and status tip; an
    // empty key sequence leaves the action without a shortcut.
    const auto action = [this](const QString &caption, const QString &hint, QKeySequence key) {
        auto *a = new QAction(caption, this);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    ActionZoomIn = action(QStringLiteral("Zvětšit"), QStringLiteral("Zvětšit stránku"), QKeySequence::ZoomIn);
    ActionZoomOut =
        action(QStringLiteral("Zmenšit"), QStringLiteral("Zmenšit stránku"), QKeySequence::ZoomOut);
    ActionFit = action(QStringLiteral("Celá stránka"), QStringLiteral("Zobrazit celou stránku"), {});
    ActionFirst =
        action(QStringLiteral("|<"), QStringLiteral("První stránka"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    ActionPrior =
        action(QStringLiteral("<"), QStringLiteral("Předchozí stránka"), QKeySequence(Qt::Key_PageUp));
    ActionNext = action(QStringLiteral(">"), QStringLiteral("Další stránka"), QKeySequence(Qt::Key_PageDown));
    ActionLast = action(QStringLiteral(">|"), QStringLiteral("Poslední stránka"),
                        QKeySequence(Qt::CTRL | Qt::Key_End));
    ActionLoad =
        action(QStringLiteral("Otevřít"), QStringLiteral("Otevřít uloženou sestavu"), QKeySequence::Open);
    ActionSave =
        action(QStringLiteral("Uložit"),
               QStringLiteral("Uložit sestavu nebo ji exportovat (PDF, HTML, text, CSV, ODT, obrázky)"),
               QKeySequence::Save);
    ActionPrint = action(QStringLiteral("Tisk"), QStringLiteral("Vytisknout sestavu"), QKeySequence::Print);
    ActionFind =
        action(QStringLiteral("Najít"), QStringLiteral("Najít text v sestavě"), QKeySequence::FindNext);
    ActionHelp = action(QStringLiteral("Nápověda"), QStringLiteral("Nápověda k náhledu sestavy"),
                        QKeySequence::HelpContents);
    ActionClose = action(QStringLiteral("Zavřít"), QStringLiteral("Zavřít náhled"), {});

    m_toolBar->addActions({ActionZoomIn, ActionZoomOut, ActionFit});
    m_toolBar->addSeparator();
    m_toolBar->addActions({ActionFirst, ActionPrior});
    m_toolBar->addWidget(m_pageLabel);
    m_toolBar->addActions({ActionNext, ActionLast});
    m_toolBar->addSeparator();
    m_toolBar->addActions({ActionLoad, ActionSave, ActionPrint});
    m_toolBar->addSeparator();
    m_toolBar->addWidget(m_find);
    m_toolBar->addAction(ActionFind);
    m_toolBar->addSeparator();
    m_toolBar->addActions({ActionHelp, ActionClose});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);

    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &TFReportPreview::paintPages);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &TFReportPreview::updatePageLabel);
    // Each click scales the zoom by 1.25, so two clicks in give 1.5625 times the previous size.
    connect(ActionZoomIn, &QAction::triggered, m_view, [this] { m_view->zoomIn(1.25); });
    connect(ActionZoomOut, &QAction::triggered, m_view, [this] { m_view->zoomOut(1.25); });
    connect(ActionFit, &QAction::triggered, m_view, &QPrintPreviewWidget::fitInView);
    // The preview widget counts pages from 1; the page label is refreshed by hand after each jump.
    connect(ActionFirst, &QAction::triggered, this, [this] {
        m_view->setCurrentPage(1);
        updatePageLabel();
    });
    connect(ActionPrior, &QAction::triggered, this, [this] {
        m_view->setCurrentPage(m_view->currentPage() - 1);
        updatePageLabel();
    });
    connect(ActionNext, &QAction::triggered, this, [this] {
        m_view->setCurrentPage(m_view->currentPage() + 1);
        updatePageLabel();
    });
    connect(ActionLast, &QAction::triggered, this, [this] {
        m_view->setCurrentPage(m_view->pageCount());
        updatePageLabel();
    });
    connect(ActionLoad, &QAction::triggered, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Otevřít sestavu"), QString(),
                                                          QStringLiteral("Sestava (*.orr)"));
        // A cancelled dialog returns an empty name, and nothing is loaded.
        if (!file.isEmpty())
            loadFrom(file);
    });
    connect(ActionSave, &QAction::triggered, this, [this] {
        QString filter;
        const QString file = QFileDialog::getSaveFileName(
            this, QStringLiteral("Uložit sestavu"), m_report.title,
            QStringLiteral("Sestava (*.orr);;") + QLatin1String(kExportFilters), &filter);
        if (!file.isEmpty())
            exportTo(file);
    });
    connect(ActionPrint, &QAction::triggered, this, [this] {
        QPrintDialog dialog(m_printer.get(), this);
        // The dialog's selectable pages are bounded by the report's own page count.
        dialog.setMinMax(1, pageCount());
        if (dialog.exec() == QDialog::Accepted) {
            // m_printing is true only around the print call, so paintPages leaves the find
            // highlight off the printed sheets.
            m_printing = true;
            m_view->print();
            m_printing = false;
        }
    });
    connect(ActionFind, &QAction::triggered, this, [this] { findNext(m_find->text()); });
    connect(m_find, &QLineEdit::returnPressed, ActionFind, &QAction::trigger);
    connect(ActionHelp, &QAction::triggered, this, [this] {
        const QString page = GetDataFolder() + QStringLiteral("help/reports.html");
        // A missing help file and a failed open end in the same message naming the path.
        if (!QFileInfo::exists(page) || !QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
            ShowInfo(this, QStringLiteral("Stránku nápovědy „%1“ se nepodařilo otevřít.").arg(page));
    });
    connect(ActionClose, &QAction::triggered, this, [this] {
        // Inside a work area the child window frame is closed, so the whole subwindow goes away,
        // not only this widget.
        if (QWidget *w = MdiSubWindowOf(this))
            w->close();
        else
            close();
    });
    setMinimumSize(480, 360);
    resize(820, 640);
}

TFReportPreview::~TFReportPreview() = default;

void TFReportPreview::setupPrinter()
{
    // Full-page mode with zero margins puts the painter's origin at the paper corner, matching the
    // report's coordinates.
    m_printer->setFullPage(true);
    m_printer->setDocName(m_report.title);
    m_printer->setPageLayout(QPageLayout(QPageSize(m_report.pageSize, QPageSize::Point),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void TFReportPreview::paintPages(QPrinter *printer)
{
    QPainter painter(printer);
    // Report coordinates are in points, 1/72 inch; a 600 dpi printer gives 600 / 72, about 8.33
    // device pixels per point.
    const double scale = printer->resolution() / 72.0;
    int from = 0, to = int(m_report.pages.size()) - 1;
    // Only an explicit range chosen in the print dialog narrows the pages, and its numbers are
    // 1-based: pages 2 to 9 of a 5-page report give from 1 and to 4.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = printer->fromPage() - 1;
        to = std::min(to, printer->toPage() - 1);
    }
    for (int i = from; i <= to; ++i) {
        // A new sheet starts before every page but the first, so no blank sheet comes first.
        if (i > from)
            printer->newPage();
        // Saving and restoring keeps the scale from compounding from page to page.
        painter.save();
        painter.scale(scale, scale);
        // Matches are marked on the screen only.
        reports::RenderPage(painter, m_report, i, m_printing ? QString() : m_highlight);
        painter.restore();
    }
}

int TFReportPreview::currentPage() const
{
    return m_view->currentPage() - 1;
}

int TFReportPreview::pageCount() const
{
    return int(m_report.pages.size());
}

void TFReportPreview::updatePageLabel()
{
    // Uses the preview widget's counts, both 1-based as shown to the user.
    m_pageLabel->setText(QStringLiteral(" %1 / %2 ").arg(m_view->currentPage()).arg(m_view->pageCount()));
}

void TFReportPreview::setReport(reports::PreparedReport report)
{
    // The old highlight is dropped and the printer's page rebuilt for the new report's page size
    // before the preview is regenerated and the first page shown.
    m_report = std::move(report);
    m_highlight.clear();
    setWindowTitle(m_report.title);
    setupPrinter();
    m_view->updatePreview();
    m_view->setCurrentPage(1);
    updatePageLabel();
}

bool TFReportPreview::findNext(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Searching again for the highlighted text starts after the current page, so repeated Find
    // steps through the matches; new text starts at the current page itself. On page index 2,
    // "abc" is first searched from 2; if found there, the next Find searches from 3.
    const int page =
        reports::FindInReport(m_report, text, text == m_highlight ? currentPage() + 1 : currentPage());
    // When nothing is found, the highlight and the shown page stay as they were.
    if (page < 0) {
        ShowInfo(this, QStringLiteral("Text „%1“ nebyl nalezen.").arg(text));
        return false;
    }
    m_highlight = text;
    // The preview is regenerated so the new highlight is drawn, then the found 0-based page is
    // shown as page + 1.
    m_view->updatePreview();
    m_view->setCurrentPage(page + 1);
    updatePageLabel();
    return true;
}

bool TFReportPreview::loadFrom(const QString &fileName)
{
    try {
        // On any load error the report already shown stays in the window.
        setReport(reports::LoadPreparedReport(fileName));
        return true;
    } catch (const std::exception &e) {
        ShowException(this, e);
        return false;
    }
}

bool TFReportPreview::exportTo(const QString &fileName)
{
    try {
        reports::ExportFormat format;
        QString name = fileName;
        // A name whose format is not recognised gets ".orr" appended and is written as a prepared
        // report, so "cenik" becomes "cenik.orr".
        if (!reports::ExportFormatOf(name, &format)) {
            name += QStringLiteral(".orr");
            format = reports::ExportFormat::Report;
        }
        reports::ExportReport(m_report, name, format);
        return true;
    } catch (const std::exception &e) {
        ShowException(this, e);
        return false;
    }
}

TFReportPreview *ShowReportPreview(QMdiArea *area, reports::PreparedReport report)
{
    // The title is copied before the report is moved into the new window.
    const QString title = report.title;
    // A new window every time: several previews may be open.
    auto *w = dynamic_cast<TFReportPreview *>(ShowMDIFormImpl(
        area, [](QWidget *) { return false; }, title, true,
        [&report]() -> QWidget * { return new TFReportPreview(std::move(report)); }));
    return w;
}

TFReportPreview *PrintPriceList(QMdiArea *area, Session &session, const reports::PriceListRequest &request)
{
    try {
        // The transaction lives only while the report is prepared and ends when this scope is
        // left, whether or not a preview opened.
        store::Transaction tr(session.database());
        return ShowReportPreview(area, reports::PreparePriceList(tr, request));
    } catch (const std::exception &e) {
        // Errors from the transaction or the preparation are shown over the area, and no window
        // opens.
        ShowException(area, e);
        return nullptr;
    }
}

TFReportPreview *PrintOrder(QMdiArea *area, Session &session, int orderId)
{
    try {
        store::Transaction tr(session.database());
        return ShowReportPreview(
            area, reports::PrepareOrder(tr, orderId, session.UserInfo.RU_ID, session.UserInfo.MIN_EXPIR));
    } catch (const std::exception &e) {
        ShowException(area, e);
        return nullptr;
    }
}
