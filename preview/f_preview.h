#pragma once
// The print preview (`frReport1`'s preview window): a child window of the main
// window, not modal, with zoom, page navigation, load and save of a prepared
// report, print through the platform's print dialog, export, find (the
// matches of the current page are marked), help and close. Several previews
// may be open at once.

#include "reports/programreports.h"
#include "reports/reportoutput.h"

#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;
class Session;

class TFReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TFReportPreview(reports::PreparedReport report, QWidget *parent = nullptr);
    ~TFReportPreview() override;

    const reports::PreparedReport &report() const { return m_report; }
    int currentPage() const; // 0-based
    int pageCount() const;
    void setReport(reports::PreparedReport report);
    // Finds the text from the page after the current one on; false (and a
    // message) when no page holds it.
    bool findNext(const QString &text);
    const QString &highlight() const { return m_highlight; }
    // The file commands without their dialogs; an error box on failure.
    bool loadFrom(const QString &fileName);
    bool exportTo(const QString &fileName);
    // The preview's printer (its page set to the report's page).
    QPrinter &printer() { return *m_printer; }

    QAction *ActionZoomIn, *ActionZoomOut, *ActionFit, *ActionFirst, *ActionPrior, *ActionNext, *ActionLast,
        *ActionLoad, *ActionSave, *ActionPrint, *ActionFind, *ActionHelp, *ActionClose;

private:
    void paintPages(QPrinter *printer);
    void updatePageLabel();
    void setupPrinter();

    reports::PreparedReport m_report;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view;
    QToolBar *m_toolBar;
    QLineEdit *m_find;
    QLabel *m_pageLabel;
    QString m_highlight;
    bool m_printing = false;
};

// Opens the report in a new preview child window of the area.
TFReportPreview *ShowReportPreview(QMdiArea *area, reports::PreparedReport report);

// The calls of the windows that print. A failure (template, query) is shown in
// an error box and no preview opens; nullptr then.
// The goods list: "print the price list with these variables".
TFReportPreview *PrintPriceList(QMdiArea *area, Session &session, const reports::PriceListRequest &request);
// The order editor and the order overview: "print order N".
TFReportPreview *PrintOrder(QMdiArea *area, Session &session, int orderId);
