// The exports of a price list read back with parsers: the PDF rendered by
// pdftoppm, the CSV, HTML, text, ODT (its content.xml), the page pictures; a
// file that cannot be written leaves nothing behind.

#include "core/exchangeformat.h"
#include "reports/format.h"
#include "reports/reportoutput.h"
#include "store/reports.h"
#include "tests/reports/reportsfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <zip.h>

namespace
{

// Builds a price list from a fixture database, exports it in each ExportFormat and reads the
// result back with a separate tool or parser: pdftoppm for PDF, QXmlStreamReader for HTML and for
// the ODT's content.xml, libzip to open the ODT, and QImage for pictures. Each test calls
// priceList first, since that creates the goods, commits them and prepares the report the exports
// take. Output goes only to testsupport::ScratchFile paths. The last test points exports below a
// regular file to force write errors.
class Exports : public reportstest::ReportDb
{
protected:
    // Creates goods 1 to goods. The first has a name with ';' and double quotes to exercise
    // escaping. Goods i costs 99.9 + i, so goods 1 is 100.9 and goods 2 is 101.9. The commit must
    // come before PreparePriceList so the report's reads see the cards. The 10 given to request is
    // the same 10 later passed to goodsSellingPriceVat.
    reports::PreparedReport priceList(int goods)
    {
        for (int i = 1; i <= goods; ++i)
            card(i,
                 i == 1 ? QStringLiteral("Žluťoučký kůň; \"úpěl\" ďábelské ódy")
                        : QStringLiteral("Zboží č. %1").arg(i),
                 99.9 + i, 21, 1);
        tr->commit();
        return reports::PreparePriceList(
            *str, request({}, store::goodsListSortLine(QStringLiteral("KOD_ZBO"), false), 10),
            reportstest::ShippedReports());
    }
    // Returns an empty array when the file cannot be opened, so callers compare against
    // QByteArray() without a separate existence check.
    static QByteArray fileBytes(const QString &name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_P(Exports, PdfPagesRenderWithPdftoppm)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // The test is skipped rather than failed where the renderer is not installed.
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    // 120 goods are enough to need at least two pages, which the page-count comparison below
    // depends on.
    const reports::PreparedReport report = priceList(120);
    ASSERT_GE(report.pages.size(), 2);
    const QString dir = testsupport::ScratchFile(QStringLiteral("pdf"));
    QDir().mkpath(dir);
    const QString pdf = dir + QStringLiteral("/cenik.pdf");
    reports::ExportReport(report, pdf, reports::ExportFormat::Pdf);
    EXPECT_TRUE(fileBytes(pdf).startsWith("%PDF-"));
    QProcess p;
    // -r 40 renders at 40 dpi. pdftoppm numbers each page after the "page" prefix, so one PNG is
    // expected per PDF page.
    p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), pdf,
                       dir + QStringLiteral("/page")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList pngs = QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pngs.size(), report.pages.size());
    const QImage first(dir + QLatin1Char('/') + pngs.first());
    ASSERT_FALSE(first.isNull());
    // PDF units are points, 72 to an inch, so the pixel width is points x 40 / 72. For example, a
    // 595-point page would give qRound(330.56) = 331.
    EXPECT_EQ(first.width(), qRound(report.pageSize.width() * 40 / 72.0));
    // Something is printed: not every pixel is white.
    int dark = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            dark += qGray(first.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);
}

TEST_P(Exports, CsvReadsBackWithCzechTextAndExchangeNumbers)
{
    const reports::PreparedReport report = priceList(3);
    const QString csv = testsupport::ScratchFile(QStringLiteral("cenik.csv"));
    reports::ExportReport(report, csv, reports::ExportFormat::Csv);
    QByteArray bytes = fileBytes(csv);
    // The CSV starts with the UTF-8 byte order mark, which is stripped before decoding. Rows end
    // in CRLF, and SkipEmptyParts drops the empty piece after the last one.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines =
        QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The CSV holds one title row plus the three goods; no count row appears.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0),
              QStringLiteral("Kód;Položka;DPH;Katalog.cena;Prodej.cena;Prodej.cena DPH;Skladem"));
    // The name holds ";" and quotes: quoted, quotes doubled.
    EXPECT_EQ(lines.at(1),
              QStringLiteral("P-1;\"Žluťoučký kůň; \"\"úpěl\"\" ďábelské ódy\";21;100.9;110.99;134.3;1"));
    // Goods 2's name has no ';' or quotes, so a plain split must give exactly the seven header
    // columns.
    const QStringList second = lines.at(2).split(QLatin1Char(';'));
    ASSERT_EQ(second.size(), 7);
    EXPECT_EQ(second.at(1), QStringLiteral("Zboží č. 2"));
    // Each number reads back in the exchange format as the price the report shows.
    const std::optional<double> sale = ExchangeTextToFloat(second.at(5));
    ASSERT_TRUE(sale);
    // Both sides go through MoneyText, so only the two-decimal text must agree: 101.9 x 1.1 x 1.21
    // = 135.6289, which prints as 135,63.
    EXPECT_EQ(reports::MoneyText(*sale), reports::MoneyText(store::goodsSellingPriceVat(101.9, 10, 21)));
}

TEST_P(Exports, HtmlTextOdtAndPicturesOpen)
{
    const reports::PreparedReport report = priceList(60);
    const QString dir = testsupport::ScratchFile(QStringLiteral("out"));
    QDir().mkpath(dir);

    // HTML: well-formed, one table row per goods plus the titles and the count.
    reports::ExportReport(report, dir + QStringLiteral("/c.html"), reports::ExportFormat::Html);
    // Reading the HTML as XML fails on any unclosed or stray tag, and hasError then reports it.
    QXmlStreamReader html(fileBytes(dir + QStringLiteral("/c.html")));
    int rows = 0;
    bool czech = false;
    while (!html.atEnd()) {
        html.readNext();
        if (html.isStartElement() && html.name() == QLatin1String("tr"))
            ++rows;
        if (html.isCharacters() && html.text().contains(QStringLiteral("Žluťoučký kůň")))
            czech = true;
    }
    EXPECT_FALSE(html.hasError()) << html.errorString().toStdString();
    EXPECT_EQ(rows, 1 + 60 + 1); // titles, goods, count
    EXPECT_TRUE(czech);

    // Text: the goods line with its prices in columns.
    reports::ExportReport(report, dir + QStringLiteral("/c.txt"), reports::ExportFormat::Text);
    const QString text = QString::fromUtf8(fileBytes(dir + QStringLiteral("/c.txt")));
    // No catalogue date has been stored, so the header must print the fallback text.
    EXPECT_TRUE(text.contains(QStringLiteral("Datum aktualizace ceníku: není")));
    // The regex allows any run of spaces between columns, so only order and content are fixed: 21
    // %, then 100,90, 110,99 and 134,30, as derived for goods 1 (100.9 x 1.1 = 110.99, x 1.21 =
    // 134.2979).
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("P-1 +Žluťoučký kůň.*21 % +100,90 +110,99 +134,30 +ano"))))
        << text.left(800).toStdString();

    // ODT: a zip whose content.xml is well-formed and holds the goods.
    reports::ExportReport(report, dir + QStringLiteral("/c.odt"), reports::ExportFormat::Odt);
    int error = 0;
    // libzip takes the name in the file-system encoding, hence QFile::encodeName.
    zip_t *zip = zip_open(QFile::encodeName(dir + QStringLiteral("/c.odt")).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(zip, "content.xml", 0, &st), 0);
    // The buffer is sized from zip_stat, and zip_fread must fill it exactly. The entry is closed
    // before the archive that owns it.
    QByteArray content(qsizetype(st.size), '\0');
    zip_file_t *entry = zip_fopen(zip, "content.xml", 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(zip_fread(entry, content.data(), st.size), qint64(st.size));
    zip_fclose(entry);
    zip_close(zip);
    QXmlStreamReader odt(content);
    QString odtText;
    // Concatenates every text node, so the checks do not depend on which element holds a name.
    while (!odt.atEnd())
        if (odt.readNext() == QXmlStreamReader::Characters)
            odtText += odt.text();
    EXPECT_FALSE(odt.hasError());
    EXPECT_TRUE(odtText.contains(QStringLiteral("Žluťoučký kůň")));
    EXPECT_TRUE(odtText.contains(QStringLiteral("Zboží č. 60")));

    // Pictures: one a page, each of the page's size.
    const QStringList images =
        reports::ExportReport(report, dir + QStringLiteral("/c.png"), reports::ExportFormat::Png);
    // ExportReport returns the names it wrote, one file per page. It inserts -N before the
    // extension, so c.png gives c-1.png first.
    ASSERT_EQ(images.size(), report.pages.size());
    EXPECT_EQ(images.first(), dir + QStringLiteral("/c-1.png"));
    for (const QString &name : images) {
        const QImage image(name);
        // The pixel size is the page size in points scaled by kImageDpi / 72 on each axis.
        EXPECT_EQ(image.size(), QSize(qRound(report.pageSize.width() * reports::kImageDpi / 72.0),
                                      qRound(report.pageSize.height() * reports::kImageDpi / 72.0)));
    }
    const QStringList jpeg =
        reports::ExportReport(report, dir + QStringLiteral("/c.jpg"), reports::ExportFormat::Jpeg);
    // The last JPEG is decoded to check that it is a readable image.
    EXPECT_FALSE(QImage(jpeg.last()).isNull());
}

TEST_P(Exports, AFileThatCannotBeWrittenGivesAnErrorAndLeavesNoFile)
{
    const reports::PreparedReport report = priceList(2);
    // A parent that is a file: no user (root neither) can write below it.
    const QString blocker = testsupport::ScratchFile(QStringLiteral("blocker"));
    {
        // The blocker is created empty, so anything written into it would show in the check after
        // the loop.
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const auto format :
         {reports::ExportFormat::Pdf, reports::ExportFormat::Html, reports::ExportFormat::Text,
          reports::ExportFormat::Csv, reports::ExportFormat::Odt, reports::ExportFormat::Png,
          reports::ExportFormat::Report}) {
        // The same unwritable path is tried for every format. Each must throw a ReportError whose
        // message starts with that path; returning without a throw counts as a failure.
        const QString name = blocker + QStringLiteral("/out.x");
        try {
            reports::ExportReport(report, name, format);
            ADD_FAILURE() << "no error for format " << int(format);
        } catch (const reports::ReportError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Soubor %1 nelze zapsat").arg(name)))
                << e.message().toStdString();
        }
    }
    // The blocker still holds zero bytes, so no format wrote into it.
    EXPECT_EQ(fileBytes(blocker), QByteArray());

    // An existing file stays as it was when the new one cannot be finished
    // (here: pictures, the second page's name taken by a folder).
    const QString dir = testsupport::ScratchFile(QStringLiteral("pics"));
    // A directory named p-2.png makes the second page's file impossible to create.
    QDir().mkpath(dir + QStringLiteral("/p-2.png"));
    // A copy of the report with its first page repeated gives two pages from the same data.
    const reports::PreparedReport two = [&] {
        reports::PreparedReport r = report;
        r.pages << r.pages.first();
        return r;
    }();
    EXPECT_THROW(reports::ExportReport(two, dir + QStringLiteral("/p.png"), reports::ExportFormat::Png),
                 reports::ReportError);
    // The failure on page 2 must also remove page 1's file, so a failed picture export leaves no
    // partial set.
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/p-1.png")));
}

// TEST_P tests run only once instantiated; this macro instantiates Exports for both of the
// project's modes.
ORBELIN_INSTANTIATE_BOTH_MODES(Exports);

} // namespace
