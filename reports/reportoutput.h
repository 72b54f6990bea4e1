#pragma once
// What becomes of a prepared report: its pages painted (preview, printer,
// PDF, pictures), its text exported (HTML, plain text, CSV, ODT), and the
// report itself saved and loaded again.
//
// Every file is written through QSaveFile: a file that cannot be written gives
// a ReportError and leaves nothing under the chosen name (a former file of
// that name stays as it was).

#include "reports/reportengine.h"

#include <QString>

class QPainter;

namespace reports
{

enum class ExportFormat { Pdf, Html, Text, Csv, Odt, Png, Jpeg, Report };

// The format a file name's extension asks for (.pdf .html .htm .txt .csv .odt
// .png .jpg .jpeg .orr); false when the extension is none of them.
bool ExportFormatOf(const QString &fileName, ExportFormat *format);

// Paints one page (0-based) with the painter's unit set to one point and the
// page's top left corner at (0, 0). Cells containing highlight (ignoring
// case) are marked.
void RenderPage(QPainter &painter, const PreparedReport &report, int page, const QString &highlight = {});

// Writes the report; pictures go one a page, "name.png" becoming "name-1.png",
// "name-2.png" ... (a report of one page keeps the name). The files written,
// in page order.
QStringList ExportReport(const PreparedReport &report, const QString &fileName, ExportFormat format);

// The texts of the exports, for the preview and the tests.
QString ReportHtml(const PreparedReport &report);
QString ReportText(const PreparedReport &report);
// ";" between values, texts in double quotes when they hold ";", a quote or a
// line break; numbers and dates in the exchange format (core/exchangeformat.h);
// one block per detail band, an empty line between.
QString ReportCsv(const PreparedReport &report);

// The picture files ExportReport writes for fileName and a report of pages pages.
QStringList PageImageNames(const QString &fileName, int pages);
// Picture resolution of the exports (dots per inch).
constexpr int kImageDpi = 150;

// A saved prepared report, loaded back (ReportError when the file is not one).
PreparedReport LoadPreparedReport(const QString &fileName);

// The first page from `from` on (going round to the start) that shows text,
// ignoring case; -1 when none does.
int FindInReport(const PreparedReport &report, const QString &text, int from);
bool PageContains(const PreparedReport &report, int page, const QString &text);

} // namespace reports
