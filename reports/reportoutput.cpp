/*
 * Turns a PreparedReport into output: painted pages and files in HTML, plain text, CSV, ODT, PDF,
 * PNG or JPEG, or a binary form that LoadPreparedReport reads back. It also searches pages for
 * text. RenderPage is the one page painter behind screen, PDF and image output; report coordinates
 * are points, so callers scale the painter, and paintRow scales fonts to match. ODT export goes
 * through the HTML, and CSV uses each band's raw values rather than its shown texts. Files are
 * written through QSaveFile, so a failed write leaves any existing file untouched.
 */
#include "reports/reportoutput.h"

#include "core/exchangeformat.h"
#include "reports/format.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextDocumentWriter>

namespace reports
{
namespace
{

// Written raw at the start of a saved report and compared byte for byte on load.
const QByteArray kMagic("ORBELIN-REPORT\n");
// The loader rejects any other version.
const qint32 kVersion = 1;

// ---- painting ----

void paintRow(QPainter &p, const ReportRow &row, double y, double fontScale, const QString &highlight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Dividing by the device's dpi over 72 keeps the font size in report points once the painter's
    // own scale applies, just like the cell coordinates.
    font.setPointSizeF(row.fontSize * fontScale);
    font.setBold(row.style & RowBold);
    font.setItalic(row.style & RowItalic);
    p.setFont(font);
    // The row's right edge is that of its last cell, used for shading and rule lines; a row with
    // no cells has width 0.
    const double width = row.cells.isEmpty() ? 0 : row.cells.last().x + row.cells.last().width;
    if (row.style & RowShaded)
        p.fillRect(QRectF(0, y, width, row.height), QColor(0xe4, 0xe4, 0xe4));
    // Metrics come from the painter's device so that the elided width matches what is drawn.
    const QFontMetricsF fm(p.font(), p.device());
    const double pad = 2;
    for (const ReportCell &c : row.cells) {
        if (c.text.isEmpty())
            continue;
        const QRectF rect(c.x, y, c.width, row.height);
        // The whole cell is filled before its text is drawn, so the text stays readable over the
        // highlight.
        if (!highlight.isEmpty() && c.text.contains(highlight, Qt::CaseInsensitive))
            p.fillRect(rect, QColor(0xff, 0xeb, 0x3b));
        const Qt::Alignment h = c.align == 2   ? Qt::AlignRight
                                : c.align == 1 ? Qt::AlignHCenter
                                               : Qt::AlignLeft;
        // Text keeps 2 points from each cell edge.
        const QRectF inner = rect.adjusted(pad, 0, -pad, 0);
        // Text stays on one line, vertically centred; text too long for the cell is cut at the
        // right with an ellipsis.
        p.drawText(inner, int(h | Qt::AlignVCenter | Qt::TextSingleLine),
                   fm.elidedText(c.text, Qt::ElideRight, inner.width()));
    }
    p.setPen(QPen(Qt::black, 0.5));
    if (row.style & RowLineAbove)
        p.drawLine(QPointF(0, y), QPointF(width, y));
    if (row.style & RowLineBelow)
        p.drawLine(QPointF(0, y + row.height), QPointF(width, y + row.height));
}

// Used to align page footers with the bottom of the body.
double rowsHeight(const QList<ReportRow> &rows)
{
    double h = 0;
    for (const ReportRow &r : rows)
        h += r.height;
    return h;
}

// ---- files ----

void commit(QSaveFile &file, const QString &fileName)
{
    // Only a successful commit replaces the target file; otherwise the error names the file and
    // the device's error text.
    if (!file.commit())
        throw ReportError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(fileName, file.errorString()));
}

void openForWriting(QSaveFile &file, const QString &fileName)
{
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(fileName, file.errorString()));
}

void writeWhole(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    openForWriting(file, fileName);
    file.write(bytes);
    commit(file, fileName);
}

QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Quotes only when the text contains the separator ";", a quote or a line break, doubling inner
// quotes: a;b becomes "a;b", and 5"x" becomes "5""x""".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Numbers and dates use the exchange-format helpers rather than display formats, so spreadsheets
// can parse them; money is rounded with MoneyValue as in the report's sums. Null values give an
// empty field, and other types become quoted text as needed.
QString csvValue(const QVariant &v, const QString &format)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return ExchangeFloatToText(format == QLatin1String("money") ? MoneyValue(v.toDouble())
                                                                    : v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return v.toString();
    case QMetaType::QDateTime:
        return ExchangeDateTimeToText(v.toDateTime());
    case QMetaType::QDate:
        return ExchangeDateToText(v.toDate());
    default:
        return csvField(v.toString());
    }
}

void writeStream(QDataStream &s, const ReportRow &r)
{
    // Field order must match readStream exactly.
    s << qint32(r.kind) << qint32(r.style) << r.fontSize << r.height << qint32(r.table)
      << qint32(r.cells.size());
    for (const ReportCell &c : r.cells)
        s << c.text << c.x << c.width << qint32(c.align);
}

bool readStream(QDataStream &s, ReportRow &r)
{
    qint32 kind = 0, style = 0, table = 0, cells = 0;
    s >> kind >> style >> r.fontSize >> r.height >> table >> cells;
    // The kind must lie within the RowKind range and the cell count within 0 to 1000 before any
    // cell is read.
    if (s.status() != QDataStream::Ok || kind < 0 || kind > int(RowKind::Empty) || cells < 0 || cells > 1000)
        return false;
    r.kind = RowKind(kind);
    r.style = style;
    r.table = table;
    // Stops at the first stream error; the final status check then reports the row as bad.
    for (qint32 i = 0; i < cells && s.status() == QDataStream::Ok; ++i) {
        ReportCell c;
        qint32 align = 0;
        s >> c.text >> c.x >> c.width >> align;
        c.align = align;
        r.cells << c;
    }
    return s.status() == QDataStream::Ok;
}

// Layout: magic, version, title, page size, margin, rows, pages (row indices, header rows and
// footer rows), then tables. Counts are written as qint32 before each list.
QByteArray savedReport(const PreparedReport &r)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // Fixed on both sides, so the encoding does not depend on the Qt version running.
    s.setVersion(QDataStream::Qt_6_0);
    s.writeRawData(kMagic.constData(), int(kMagic.size()));
    s << kVersion << r.title << r.pageSize << r.margin << qint32(r.rows.size());
    for (const ReportRow &row : r.rows)
        writeStream(s, row);
    s << qint32(r.pages.size());
    for (const ReportPage &p : r.pages) {
        s << p.rows << qint32(p.header.size());
        for (const ReportRow &row : p.header)
            writeStream(s, row);
        s << qint32(p.footer.size());
        for (const ReportRow &row : p.footer)
            writeStream(s, row);
    }
    s << qint32(r.tables.size());
    for (const ReportTable &t : r.tables)
        s << t.captions << t.formats << t.rows;
    return bytes;
}

} // namespace

bool ExportFormatOf(const QString &fileName, ExportFormat *format)
{
    // Matched by lower-cased suffix, so "Sales.PDF" gives Pdf; an unknown suffix returns false and
    // leaves *format unchanged.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    static const QList<QPair<QString, ExportFormat>> known = {
        {QStringLiteral("pdf"), ExportFormat::Pdf},   {QStringLiteral("html"), ExportFormat::Html},
        {QStringLiteral("htm"), ExportFormat::Html},  {QStringLiteral("txt"), ExportFormat::Text},
        {QStringLiteral("csv"), ExportFormat::Csv},   {QStringLiteral("odt"), ExportFormat::Odt},
        {QStringLiteral("png"), ExportFormat::Png},   {QStringLiteral("jpg"), ExportFormat::Jpeg},
        {QStringLiteral("jpeg"), ExportFormat::Jpeg}, {QStringLiteral("orr"), ExportFormat::Report}};
    for (const auto &k : known)
        if (k.first == ext) {
            *format = k.second;
            return true;
        }
    return false;
}

void RenderPage(QPainter &p, const PreparedReport &report, int page, const QString &highlight)
{
    // A page index out of range draws nothing.
    if (page < 0 || page >= report.pages.size())
        return;
    const ReportPage &pg = report.pages.at(page);
    // Without a device, 72 dpi is assumed, making the font scale 1.
    const double dpi = p.device() ? p.device()->logicalDpiY() : 72;
    const double fontScale = 72.0 / dpi;
    p.save();
    p.setPen(Qt::black);
    // All drawing is relative to the top-left margin corner, in points.
    p.translate(report.margin, report.margin);
    double y = 0;
    for (const ReportRow &r : pg.header) {
        paintRow(p, r, y, fontScale, highlight);
        y += r.height;
    }
    // A rule separates the page header from the body, placed half the first header line's font
    // size below it, with the same space again after it.
    if (!pg.header.isEmpty()) {
        y += pg.header.first().fontSize * 0.5;
        p.setPen(QPen(Qt::black, 0.5));
        p.drawLine(QPointF(0, y), QPointF(report.bodySize().width(), y));
        y += pg.header.first().fontSize * 0.5;
    }
    for (int index : pg.rows) {
        const ReportRow &r = report.rows.at(index);
        paintRow(p, r, y, fontScale, highlight);
        y += r.height;
    }
    // The footer is bottom-aligned to the body, whatever height the rows above took.
    y = report.bodySize().height() - rowsHeight(pg.footer);
    for (const ReportRow &r : pg.footer) {
        paintRow(p, r, y, fontScale, highlight);
        y += r.height;
    }
    // Restores the caller's painter state, including the translation and pen set here.
    p.restore();
}

QStringList PageImageNames(const QString &fileName, int pages)
{
    // A single page keeps the given name; for 3 pages "out.png" becomes "./out-1.png" to
    // "./out-3.png", since a bare name has "." as its path.
    if (pages <= 1)
        return {fileName};
    const QFileInfo info(fileName);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    QStringList names;
    for (int i = 1; i <= pages; ++i)
        names << QStringLiteral("%1-%2.%3").arg(stem).arg(i).arg(info.suffix());
    return names;
}

// Produces one flowing document without page breaks. It takes only the first page's header lines,
// with page 1 numbers, and no footers. Text rows become paragraphs, and each band becomes its own
// table, opened at its first non-text row and closed at a text row or the next column header.
QString ReportHtml(const PreparedReport &report)
{
    QString html;
    html +=
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>") +
        htmlEscaped(report.title) +
        QStringLiteral(
            "</title>\n<style>\nbody { font-family: sans-serif; font-size: 10pt; }\n"
            "table { border-collapse: collapse; }\nth, td { padding: 1px 6px; }\n"
            "th { border-bottom: 1px solid black; text-align: left; }\n.r { text-align: right; }\n"
            ".c { text-align: center; }\n.g td { background: #e4e4e4; font-weight: bold; }\n"
            ".s td { border-top: 1px solid black; font-weight: bold; }\n</style>\n</head>\n<body>\n");
    const auto alignClass = [](int align) {
        return align == 2   ? QStringLiteral(" class=\"r\"")
               : align == 1 ? QStringLiteral(" class=\"c\"")
                            : QString();
    };
    const auto para = [&](const ReportRow &r) {
        QString style;
        if (r.style & RowBold)
            style += QStringLiteral("font-weight: bold; ");
        if (r.style & RowItalic)
            style += QStringLiteral("font-style: italic; ");
        style += QStringLiteral("font-size: %1pt; margin: 0;").arg(r.fontSize);
        const QString text = r.cells.isEmpty() ? QString() : r.cells.first().text;
        return QStringLiteral("<p style=\"%1\"%2>%3</p>\n")
            .arg(style, r.cells.isEmpty() ? QString() : alignClass(r.cells.first().align),
                 text.isEmpty() ? QStringLiteral("&#160;") : htmlEscaped(text));
    };
    if (!report.pages.isEmpty())
        for (const ReportRow &r : report.pages.first().header)
            html += para(r);
    bool inTable = false;
    int columns = 0;
    for (const ReportRow &r : report.rows) {
        const bool tableRow = r.kind != RowKind::Text;
        if (inTable && (!tableRow || r.kind == RowKind::ColumnHeader)) {
            html += QStringLiteral("</table>\n");
            inTable = false;
        }
        if (!tableRow) {
            html += para(r);
            continue;
        }
        if (!inTable) {
            html += QStringLiteral("<table>\n");
            inTable = true;
        }
        if (r.kind == RowKind::ColumnHeader) {
            columns = int(r.cells.size());
            html += QStringLiteral("<tr>");
            for (const ReportCell &c : r.cells)
                html += QStringLiteral("<th%1>%2</th>").arg(alignClass(c.align), htmlEscaped(c.text));
            html += QStringLiteral("</tr>\n");
        } else if (r.kind == RowKind::GroupHeader || r.kind == RowKind::Empty) {
            // Group headers and empty notes span the column count of the last column header seen.
            html += QStringLiteral("<tr%1><td colspan=\"%2\">%3</td></tr>\n")
                        .arg(r.kind == RowKind::GroupHeader ? QStringLiteral(" class=\"g\"") : QString())
                        .arg(columns)
                        .arg(htmlEscaped(r.cells.first().text));
        } else {
            html += r.kind == RowKind::Sums ? QStringLiteral("<tr class=\"s\">") : QStringLiteral("<tr>");
            for (const ReportCell &c : r.cells)
                html += QStringLiteral("<td%1>%2</td>").arg(alignClass(c.align), htmlEscaped(c.text));
            html += QStringLiteral("</tr>\n");
        }
    }
    if (inTable)
        html += QStringLiteral("</table>\n");
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}

// Writes fixed-width plain text with no page breaks, using only the first page's header lines.
// Each band's columns are as wide as their widest text, with two spaces between columns. Text
// rows, group headers and empty notes print their first cell alone, with a blank line before group
// headers and bold text lines.
QString ReportText(const PreparedReport &report)
{
    QString out;
    if (!report.pages.isEmpty())
        for (const ReportRow &r : report.pages.first().header)
            out += (r.cells.isEmpty() ? QString() : r.cells.first().text) + QLatin1Char('\n');
    // Each band's columns as wide as their widest text.
    QHash<int, QList<int>> widths;
    for (const ReportRow &r : report.rows) {
        // Group headers, empty notes and sums labels (cell 0 of a sums row) do not widen columns.
        if (r.table < 0 || r.kind == RowKind::GroupHeader || r.kind == RowKind::Empty)
            continue;
        QList<int> &w = widths[r.table];
        if (w.size() < r.cells.size())
            w.resize(r.cells.size());
        // A sums row's label spans the columns before the first sum.
        for (int i = 0; i < r.cells.size(); ++i)
            if (!(r.kind == RowKind::Sums && i == 0))
                w[i] = std::max(w.at(i), int(r.cells.at(i).text.size()));
    }
    for (const ReportRow &r : report.rows) {
        if (r.table < 0 || r.kind == RowKind::GroupHeader || r.kind == RowKind::Empty) {
            if (r.kind == RowKind::GroupHeader || (r.kind == RowKind::Text && r.style & RowBold))
                out += QLatin1Char('\n');
            out += (r.cells.isEmpty() ? QString() : r.cells.first().text) + QLatin1Char('\n');
            continue;
        }
        const QList<int> &w = widths[r.table];
        QString line;
        for (int i = 0; i < r.cells.size(); ++i) {
            const ReportCell &c = r.cells.at(i);
            if (i > 0)
                line += QStringLiteral("  ");
            if (r.kind == RowKind::Sums && i == 0) {
                int span = 0;
                // Counts the cells that start before the label cell's right edge, with a 0.01
                // point tolerance, adding their widths and gaps. With widths 5 and 12 under the
                // label, the span is 5 + 12 + 2 = 19.
                for (int k = 0; k < r.cells.size() && r.cells.at(k).x < c.x + c.width - 0.01; ++k)
                    span += w.at(k) + (k > 0 ? 2 : 0);
                line += c.text.leftJustified(span);
                // Skips the cells the label spans; sumsRow left them empty.
                while (i + 1 < r.cells.size() && r.cells.at(i + 1).x < c.x + c.width - 0.01)
                    ++i;
                continue;
            }
            // Neither justification truncates, so the column widths only pad.
            line += c.align == 2 ? c.text.rightJustified(w.at(i)) : c.text.leftJustified(w.at(i));
        }
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out += line + QLatin1Char('\n');
        // The column header is underlined with dashes as long as its trimmed line.
        if (r.kind == RowKind::ColumnHeader)
            out += QString(line.size(), QLatin1Char('-')) + QLatin1Char('\n');
    }
    return out;
}

// Writes one block per band: a caption line, then one line per row, separated by ";" with CRLF
// line ends and a blank line between bands. A missing format counts as empty.
QString ReportCsv(const PreparedReport &report)
{
    QString out;
    for (int t = 0; t < report.tables.size(); ++t) {
        const ReportTable &table = report.tables.at(t);
        if (t > 0)
            out += QStringLiteral("\r\n");
        QStringList captions;
        for (const QString &c : table.captions)
            captions << csvField(c);
        out += captions.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        for (const QVariantList &row : table.rows) {
            QStringList fields;
            for (int i = 0; i < row.size(); ++i)
                fields << csvValue(row.at(i), table.formats.value(i));
            out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        }
    }
    return out;
}

// Returns the files written: one name for most formats, one per page for images.
QStringList ExportReport(const PreparedReport &report, const QString &fileName, ExportFormat format)
{
    switch (format) {
    case ExportFormat::Html:
        writeWhole(fileName, ReportHtml(report).toUtf8());
        break;
    case ExportFormat::Text:
        writeWhole(fileName, ReportText(report).toUtf8());
        break;
    case ExportFormat::Csv:
        // With a byte order mark, so that spreadsheets read the Czech letters as UTF-8.
        writeWhole(fileName, QByteArray("\xEF\xBB\xBF") + ReportCsv(report).toUtf8());
        break;
    case ExportFormat::Report:
        writeWhole(fileName, savedReport(report));
        break;
    case ExportFormat::Odt: {
        // The ODF writer closes its device when done: it writes into memory.
        QTextDocument doc;
        doc.setHtml(ReportHtml(report));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Writes the HTML export, reparsed by QTextDocument, as an OpenDocument text into memory,
        // then saves it whole.
        QTextDocumentWriter writer(&buffer, "odf");
        if (!writer.write(&doc))
            throw ReportError(QStringLiteral("Soubor %1 nelze zapsat.").arg(fileName));
        writeWhole(fileName, buffer.data());
        break;
    }
    case ExportFormat::Pdf: {
        QSaveFile file(fileName);
        openForWriting(file, fileName);
        {
            QPdfWriter pdf(&file);
            pdf.setTitle(report.title);
            pdf.setCreator(QStringLiteral("ORBELIN"));
            // At 300 dpi the painter is scaled by 300/72 so that report points land as points on
            // the page.
            pdf.setResolution(300);
            // The orientation stays portrait because pageSize already holds the swapped landscape
            // dimensions; the margins are zero because RenderPage draws the report's own margin.
            pdf.setPageLayout(QPageLayout(QPageSize(report.pageSize, QPageSize::Point), QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0)));
            QPainter painter;
            if (!painter.begin(&pdf)) {
                // Discards the partial file so that an existing target is not replaced.
                file.cancelWriting();
                throw ReportError(QStringLiteral("Soubor %1 nelze zapsat.").arg(fileName));
            }
            const double scale = pdf.resolution() / 72.0;
            for (int i = 0; i < report.pages.size(); ++i) {
                if (i > 0)
                    pdf.newPage();
                painter.save();
                painter.scale(scale, scale);
                RenderPage(painter, report, i);
                painter.restore();
            }
            // The writer and painter finish inside the inner block, before commit closes the file.
            painter.end();
        }
        commit(file, fileName);
        break;
    }
    case ExportFormat::Png:
    case ExportFormat::Jpeg: {
        const QStringList names = PageImageNames(fileName, int(report.pages.size()));
        QStringList written;
        try {
            for (int i = 0; i < names.size(); ++i) {
                const double scale = kImageDpi / 72.0;
                // Pixel size is the page size in points times dpi/72, rounded; an A4 page at 150
                // dpi would be 1240 by 1754.
                QImage image(
                    QSize(qRound(report.pageSize.width() * scale), qRound(report.pageSize.height() * scale)),
                    QImage::Format_RGB32);
                // Dots per metre record the resolution in the file, so viewers can show the page
                // at its real size.
                image.setDotsPerMeterX(qRound(kImageDpi / 0.0254));
                image.setDotsPerMeterY(qRound(kImageDpi / 0.0254));
                image.fill(Qt::white);
                {
                    // The painter is scoped so that it ends before the image is saved.
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setRenderHint(QPainter::TextAntialiasing);
                    painter.scale(scale, scale);
                    RenderPage(painter, report, i);
                }
                QSaveFile file(names.at(i));
                openForWriting(file, names.at(i));
                // PNG uses its default compression and JPEG quality 90.
                if (!image.save(&file, format == ExportFormat::Png ? "PNG" : "JPEG",
                                format == ExportFormat::Png ? -1 : 90)) {
                    file.cancelWriting();
                    throw ReportError(QStringLiteral("Soubor %1 nelze zapsat.").arg(names.at(i)));
                }
                commit(file, names.at(i));
                written << names.at(i);
            }
        } catch (...) {
            // All pages or none.
            for (const QString &name : written)
                QFile::remove(name);
            // Rethrows after removing the pages already written, so a failure leaves no partial
            // set.
            throw;
        }
        return written;
    }
    }
    // Every non-image format wrote exactly the given file.
    return {fileName};
}

PreparedReport LoadPreparedReport(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Soubor %1 nelze přečíst: %2").arg(fileName, file.errorString()));
    const auto bad = [&fileName]() {
        return ReportError(QStringLiteral("Soubor %1 není uložená sestava nebo je poškozený.").arg(fileName));
    };
    QDataStream s(&file);
    s.setVersion(QDataStream::Qt_6_0);
    QByteArray magic(kMagic.size(), Qt::Uninitialized);
    // readRawData returns the number of bytes read, so a short file fails here as well as a
    // foreign one.
    if (s.readRawData(magic.data(), int(magic.size())) != magic.size() || magic != kMagic)
        throw bad();
    qint32 version = 0, count = 0;
    PreparedReport r;
    s >> version;
    if (version != kVersion)
        throw bad();
    s >> r.title >> r.pageSize >> r.margin >> count;
    // Every count must follow an intact stream read and lie between 0 and 50 million.
    const auto sane = [&s](qint32 n) { return s.status() == QDataStream::Ok && n >= 0 && n < 50'000'000; };
    // The page size must be 72 to 10000 points on each side, and both margins must fit within the
    // width.
    if (!sane(count) || r.pageSize.width() < 72 || r.pageSize.height() < 72 || r.pageSize.width() > 10000 ||
        r.pageSize.height() > 10000 || r.margin < 0 || r.margin * 2 >= r.pageSize.width())
        throw bad();
    for (qint32 i = 0; i < count; ++i) {
        ReportRow row;
        if (!readStream(s, row))
            throw bad();
        r.rows << row;
    }
    s >> count;
    if (!sane(count))
        throw bad();
    for (qint32 i = 0; i < count; ++i) {
        ReportPage p;
        qint32 n = 0;
        s >> p.rows >> n;
        // Page row indices are checked against the loaded rows, so RenderPage and PageContains can
        // index rows without going out of range.
        for (int row : p.rows)
            if (row < 0 || row >= r.rows.size())
                throw bad();
        // The loop also stops on a bad count or a failed stream; the status check after the footer
        // then rejects the page.
        for (qint32 k = 0; k < n && sane(n); ++k) {
            ReportRow row;
            if (!readStream(s, row))
                throw bad();
            p.header << row;
        }
        s >> n;
        for (qint32 k = 0; k < n && sane(n); ++k) {
            ReportRow row;
            if (!readStream(s, row))
                throw bad();
            p.footer << row;
        }
        if (s.status() != QDataStream::Ok)
            throw bad();
        r.pages << p;
    }
    s >> count;
    if (!sane(count))
        throw bad();
    for (qint32 i = 0; i < count; ++i) {
        ReportTable t;
        s >> t.captions >> t.formats >> t.rows;
        r.tables << t;
    }
    // A report must have at least one page; tables are checked only through the stream status.
    if (s.status() != QDataStream::Ok || r.pages.isEmpty())
        throw bad();
    return r;
}

bool PageContains(const PreparedReport &report, int page, const QString &text)
{
    // Empty text never matches, and an out-of-range page holds nothing.
    if (text.isEmpty() || page < 0 || page >= report.pages.size())
        return false;
    const auto inRow = [&text](const ReportRow &r) {
        for (const ReportCell &c : r.cells)
            if (c.text.contains(text, Qt::CaseInsensitive))
                return true;
        return false;
    };
    const ReportPage &p = report.pages.at(page);
    // Searches body rows, then header and footer rows, for a case-insensitive substring in any
    // cell.
    for (int i : p.rows)
        if (inRow(report.rows.at(i)))
            return true;
    for (const ReportRow &r : p.header)
        if (inRow(r))
            return true;
    for (const ReportRow &r : p.footer)
        if (inRow(r))
            return true;
    return false;
}

int FindInReport(const PreparedReport &report, const QString &text, int from)
{
    const int n = int(report.pages.size());
    for (int k = 0; k < n; ++k) {
        // Searches every page once, starting at from itself and wrapping around. The double modulo
        // handles any from: with 5 pages, from -1 starts at page 4 and from 7 at page 2. With no
        // pages the loop never runs and the result is -1.
        const int page = ((from + k) % n + n) % n;
        if (PageContains(report, page, text))
            return page;
    }
    return -1;
}

} // namespace reports
