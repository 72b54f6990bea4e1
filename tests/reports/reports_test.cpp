// The price list and the order print against real databases: the rows and
// numbers the windows show, paging, the catalogue date, hostile templates.

#include "reports/format.h"
#include "reports/reportoutput.h"
#include "store/ordereditor.h"
#include "store/reports.h"
#include "store/updates.h"
#include "tests/reports/reportsfixture.h"

#include <QDir>
#include <QFile>

namespace
{

using reports::PreparedReport;
using reports::RowKind;

// Prepares the price list and the order print from fixture databases and compares them with what
// the application's own queries return. For the price list that is the goods list's statement; for
// the order it is the editor's item, sums and counter queries. PriceList adds listRows to run the
// list's statement and pageTexts to flatten a page into its printed texts, while OrderPrint adds
// nothing to the fixture. Each test creates goods with card and commits before preparing a report.
// Templates come from reportstest::ShippedReports unless a test writes its own into a scratch
// folder.
class PriceList : public reportstest::ReportDb
{
protected:
    // The goods list's rows (KOD_PRI, CENA, KOD_DPH_ACTUAL) in its order, read as the list reads them.
    QList<QVariantList> listRows(const reports::PriceListRequest &r)
    {
        // The statement is the request's goods query with its sort line appended, one per line,
        // bound to the request's own :volne value.
        fb::Statement q(*tr, (r.goodsQuery + QStringList{r.sortLine}).join(QLatin1Char('\n')));
        q.param("volne").setInt(r.volne);
        q.execute();
        QList<QVariantList> rows;
        while (q.fetch())
            rows << QVariantList{q.field("KOD_PRI").toString(), q.field("CENA").toDouble(),
                                 q.field("KOD_DPH_ACTUAL").toDouble()};
        q.close();
        tr->commit();
        return rows;
    }
    // Collects a page's non-empty cell texts in print order: header, then body rows by their index
    // into r.rows, then footer. So last() is the footer's final text.
    static QStringList pageTexts(const PreparedReport &r, int page)
    {
        QStringList out;
        const auto add = [&out](const reports::ReportRow &row) {
            for (const reports::ReportCell &c : row.cells)
                if (!c.text.isEmpty())
                    out << c.text;
        };
        for (const auto &row : r.pages.at(page).header)
            add(row);
        for (int i : r.pages.at(page).rows)
            add(r.rows.at(i));
        for (const auto &row : r.pages.at(page).footer)
            add(row);
        return out;
    }
};

TEST_P(PriceList, RowsAreTheNarrowedListsRowsInItsOrderWithItsSellingPrices)
{
    const QStringList names = {QStringLiteral("Žluťoučký kůň 1kg"), QStringLiteral("Kůň krmivo 15kg"),
                               QStringLiteral("Calibra Dog 3kg"),   QStringLiteral("Border kůň 2kg"),
                               QStringLiteral("Kočka O'Brien 1kg"), QStringLiteral("Pes kůň 7kg")};
    const double prices[] = {99.9, 1234.5, 10, 0.05, 77.77, 3.333};
    const int vat[] = {21, 15, 10, 21, 0, 15};
    // Goods 3 gets zero stock and the others five. Goods 6's VAT is then overridden to 12 through
    // kod_dph_actual, and the list must use that instead of the card's 15.
    for (int i = 0; i < names.size(); ++i)
        card(i + 1, names.at(i), prices[i], vat[i], i == 2 ? 0 : 5);
    tr->commit();
    exec({QStringLiteral("update zbozi set kod_dph_actual = 12 where kod_zbo = 6")});

    // Quick search "kůň" (one group) and "kg", the fast filter on stock, sorted by price descending.
    const reports::PriceListRequest r =
        request({{QStringLiteral("qsearch"), store::goodsQuickSearchSection(QStringLiteral("kůň+kg"))},
                 {QStringLiteral("fast_filtr"), store::goodsFastFilterFlag(QStringLiteral("SKLADEM"), 1)}},
                store::goodsListSortLine(QStringLiteral("CENA"), true), 10);
    // The expected rows come from the list's own statement, so the report is checked against the
    // list rather than against a hand-written order.
    const QList<QVariantList> expected = listRows(r);
    ASSERT_EQ(expected.size(), 4); // 1, 2, 4, 6: goods 3 is out of stock, 5 has no "kůň"

    const PreparedReport report = reports::PreparePriceList(*str, r, reportstest::ShippedReports());
    ASSERT_EQ(report.tables.size(), 1);
    const reports::ReportTable &t = report.tables.first();
    ASSERT_EQ(t.rows.size(), expected.size());
    // Column positions are found by caption, so reordered template columns do not break the test.
    // t.rows holds raw values, while report.rows holds printed texts.
    const int kod = int(t.captions.indexOf(QStringLiteral("Kód")));
    const int sale = int(t.captions.indexOf(QStringLiteral("Prodej.cena")));
    const int saleVat = int(t.captions.indexOf(QStringLiteral("Prodej.cena DPH")));
    ASSERT_GE(saleVat, 0);
    // Only Detail rows carry goods, so header, group and count rows are skipped.
    QStringList printedVat;
    for (const reports::ReportRow &row : report.rows)
        if (row.kind == RowKind::Detail)
            printedVat << row.cells.at(saleVat).text;
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.rows.at(i).at(kod).toString(), expected.at(i).at(0).toString());
        const double cena = expected.at(i).at(1).toDouble(), dph = expected.at(i).at(2).toDouble();
        // The raw selling price, formatted as money, must equal the money text of
        // goodsSellingPrice with the same 10 given to request.
        EXPECT_EQ(reports::FormatValue(t.rows.at(i).at(sale), QStringLiteral("money")),
                  reports::MoneyText(store::goodsSellingPrice(cena, 10)));
        EXPECT_EQ(printedVat.at(i), reports::MoneyText(store::goodsSellingPriceVat(cena, 10, dph)));
    }
    // By hand: 1234.5 x 1.1 x 1.15 = 1561.64 (1561.6425), 99.9 x 1.1 x 1.21 = 132.97 (132.9669),
    // 3.333 x 1.1 x 1.12 (own VAT rate) = 4.11, 0.05 x 1.1 x 1.21 = 0.07 (0.06655).
    EXPECT_EQ(printedVat, (QStringList{QStringLiteral("1 561,64"), QStringLiteral("132,97"),
                                       QStringLiteral("4,11"), QStringLiteral("0,07")}));
    // Grouped as the list is sorted: by a name's first letter; a list sorted by price is not grouped.
    const auto groups = [](const PreparedReport &rep) {
        QStringList out;
        for (const reports::ReportRow &row : rep.rows)
            if (row.kind == RowKind::GroupHeader)
                out << row.cells.first().text;
        return out;
    };
    // Under the initial sort, the four narrowed goods (Border, Kůň, Pes, Žluťoučký) each open
    // their own letter group.
    EXPECT_EQ(groups(report), QStringList());
    reports::PriceListRequest byName = r;
    byName.sortLine = store::goodsListInitialSortLine();
    EXPECT_EQ(
        groups(reports::PreparePriceList(*str, byName, reportstest::ShippedReports())),
        (QStringList{QStringLiteral("B"), QStringLiteral("K"), QStringLiteral("P"), QStringLiteral("Ž")}));
    EXPECT_EQ(report.title, QStringLiteral("Ceník"));
}

TEST_P(PriceList, CatalogueDateOrNeni)
{
    // One goods is enough; only the page header's date text is checked.
    card(1, QStringLiteral("A"), 1, 21, 1);
    tr->commit();
    const reports::PriceListRequest r = request({}, store::goodsListInitialSortLine());
    const QStringList before =
        pageTexts(reports::PreparePriceList(*str, r, reportstest::ShippedReports()), 0);
    EXPECT_TRUE(before.contains(QStringLiteral("Datum aktualizace ceníku: není")))
        << before.join(QLatin1Char('|')).toStdString();

    // Storing the catalogue date through topicDatesSql changes the header, and the printed form
    // drops the seconds.
    exec({store::topicDatesSql(UpdateTopic::Catalogue, 1, QStringLiteral("14.03.2026 08:30:00"))});
    const QStringList after = pageTexts(reports::PreparePriceList(*str, r, reportstest::ShippedReports()), 0);
    EXPECT_TRUE(after.contains(QStringLiteral("Datum aktualizace ceníku: 14.03.2026 08:30")))
        << after.join(QLatin1Char('|')).toStdString();
}

TEST_P(PriceList, ManyGoodsMakePagesNumberedXOfYAndNoGoodsOnePageSayingSo)
{
    // Creates 2000 goods priced i x 1.5, with stock alternating between 0 and 1. No filter is
    // applied, so every one must print.
    for (int i = 1; i <= 2000; ++i)
        card(i, QStringLiteral("Zboží %1").arg(i, 4, 10, QLatin1Char('0')), i * 1.5, 21, i % 2);
    tr->commit();
    const PreparedReport report = reports::PreparePriceList(
        *str, request({}, store::goodsListSortLine(QStringLiteral("KOD_ZBO"), false)),
        reportstest::ShippedReports());
    const int pages = int(report.pages.size());
    ASSERT_GT(pages, 10);
    int details = 0;
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p);
        const QStringList texts = pageTexts(report, p);
        // Each page ends with "page / pages", counting from 1.
        EXPECT_EQ(texts.last(), QStringLiteral("%1 / %2").arg(p + 1).arg(pages));
        // Every page after the first starts with the column titles.
        if (p > 0) {
            EXPECT_EQ(report.rows.at(report.pages.at(p).rows.first()).kind, RowKind::ColumnHeader);
        }
        // Summing Detail rows over all pages to exactly 2000 shows that no goods is lost or
        // printed twice at a page break.
        for (int i : report.pages.at(p).rows)
            details += report.rows.at(i).kind == RowKind::Detail;
    }
    EXPECT_EQ(details, 2000);

    const PreparedReport empty = reports::PreparePriceList(
        *str,
        request({{QStringLiteral("qsearch"), store::goodsQuickSearchSection(QStringLiteral("nic takového"))}},
                store::goodsListInitialSortLine()),
        reportstest::ShippedReports());
    // A search that matches nothing still gives one page, carrying the empty-list message and 1 /
    // 1.
    ASSERT_EQ(empty.pages.size(), 1);
    EXPECT_TRUE(pageTexts(empty, 0).contains(QStringLiteral("Ceník neobsahuje žádné položky.")));
    EXPECT_EQ(pageTexts(empty, 0).last(), QStringLiteral("1 / 1"));
}

class OrderPrint : public reportstest::ReportDb
{
};

TEST_P(OrderPrint, ShowsTheEditorsNumbers)
{
    card(1, QStringLiteral("Žluťoučký kůň"), 100, 21, 5);
    card(2, QStringLiteral("Pes"), 20.5, 15, 5);
    card(3, QStringLiteral("Kočka"), 7, 10, 5);
    card(4, QStringLiteral("Andulka"), 3, 10, 5);
    tr->commit();
    // Order 7 of user 1 has four items, and evidovat is 0 only for goods 2. Goods 1 gets two reply
    // batches, one with dluh set. Goods 2 gets a batch with rabat set, goods 3 a batch with zrusit
    // set, and goods 4 no reply.
    exec(
        {QStringLiteral("insert into cenik (kod_zbo, user_remote_id, cena) values (1, 1, 80)"),
         QStringLiteral("insert into objednavka (id, user_remote_id, el_n, pozn, dtm) values "
                        "(7, 1, 4711, 'Rychle, prosím', '12.03.2026 10:00:00')"),
         QStringLiteral(
             "insert into obj_zbo (id, obj_id, kod_zbo, pocet, cena, evidovat) values (1, 7, 1, 10, 100, 1)"),
         QStringLiteral(
             "insert into obj_zbo (id, obj_id, kod_zbo, pocet, cena, evidovat) values (2, 7, 2, 4, 20.5, 0)"),
         QStringLiteral(
             "insert into obj_zbo (id, obj_id, kod_zbo, pocet, cena, evidovat) values (3, 7, 3, 3, 7, 1)"),
         QStringLiteral(
             "insert into obj_zbo (id, obj_id, kod_zbo, pocet, cena, evidovat) values (4, 7, 4, 2, 3, 1)"),
         // Delivered, on backorder, a bonus batch, a cancelled batch.
         QStringLiteral(
             "insert into obj_zbo_reply (id, obj_zbo_id, sarze, expirace, pocet, dluh, rabat) values "
             "(1, 1, 'S1', '01.01.2030', 6, 0, 0)"),
         QStringLiteral(
             "insert into obj_zbo_reply (id, obj_zbo_id, sarze, expirace, pocet, dluh, rabat) values "
             "(2, 1, 'S2', null, 4, 1, 0)"),
         QStringLiteral(
             "insert into obj_zbo_reply (id, obj_zbo_id, sarze, expirace, pocet, dluh, rabat) values "
             "(3, 2, 'S3', '01.01.2030', 1, 0, 1)"),
         QStringLiteral(
             "insert into obj_zbo_reply (id, obj_zbo_id, sarze, expirace, pocet, dluh, rabat, zrusit) values "
             "(4, 3, 'S4', '01.06.2026', 3, 1, 0, 1)")});

    // The arguments are order 7, user 1 and 30; the same 30 is later bound to expr_dny in the
    // counters query.
    const PreparedReport report = reports::PrepareOrder(*str, 7, 1, 30, reportstest::ShippedReports());
    EXPECT_EQ(report.title, QStringLiteral("Objednávka č.7"));
    // The first table holds the items and the second the sums rows.
    ASSERT_EQ(report.tables.size(), 2);

    // The items as the editor's query gives them.
    QMap<QString, QStringList> editor;
    {
        // Items are keyed by NAZEV, which is unique among these four goods, so the report's row
        // order need not match the editor's.
        fb::Statement q(*tr, store::orderItemsDataset().select.join(QLatin1Char('\n')));
        q.param("obj_id").setInt(7);
        q.execute();
        while (q.fetch())
            editor[q.field("NAZEV").toString()] =
                QStringList{q.field("POCET").toString(), q.field("POCET_OBJ").toString(),
                            q.field("POCET_DLUH").toString(), q.field("POCET_RABAT").toString(),
                            reports::MoneyText(q.field("CENA_KS").toDouble())};
        q.close();
    }
    const reports::ReportTable &items = report.tables.at(0);
    const auto col = [&items](const char *caption) {
        return int(items.captions.indexOf(QString::fromUtf8(caption)));
    };
    // Equal sizes, plus a match by name for each report row, mean both sides hold the same items.
    ASSERT_EQ(items.rows.size(), editor.size());
    for (const QVariantList &row : items.rows) {
        const QString name = row.at(col("Položka")).toString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ((QStringList{row.at(col("Počet")).toString(), row.at(col("Potvrzeno")).toString(),
                               row.at(col("V evidenci")).toString(), row.at(col("Rabat")).toString(),
                               reports::FormatValue(row.at(col("Cena")), QStringLiteral("money"))}),
                  editor.value(name));
    }

    // The sums rows and the counters as the editor's queries give them.
    const reports::ReportTable &sums = report.tables.at(1);
    // Sums rows are compared in order: column 0 against TEXT, 1 against S_KATALOG and 4 against
    // S_NAKUP_DPH. n must end at the table's row count, so the report has no extra row.
    fb::Statement s(*tr, store::orderSumsSql().join(QLatin1Char('\n')));
    s.param("id").setInt(7);
    s.param("ru_id").setInt(1);
    s.execute();
    int n = 0;
    while (s.fetch()) {
        ASSERT_LT(n, sums.rows.size());
        EXPECT_EQ(sums.rows.at(n).at(0).toString(), s.field("TEXT").toString());
        EXPECT_DOUBLE_EQ(sums.rows.at(n).at(1).toDouble(), s.field("S_KATALOG").toDouble());
        EXPECT_DOUBLE_EQ(sums.rows.at(n).at(4).toDouble(), s.field("S_NAKUP_DPH").toDouble());
        ++n;
    }
    s.close();
    EXPECT_EQ(n, sums.rows.size());
    // The counters query returns one row, and each of its three counts must appear in the report's
    // texts.
    fb::Statement c(*tr, store::orderCountersSql().join(QLatin1Char('\n')));
    c.param("id").setInt(7);
    c.param("expr_dny").setInt(30);
    c.execute();
    ASSERT_TRUE(c.fetch());
    QStringList texts;
    // Every row's texts are searched, so the checks do not depend on which band prints them.
    for (const reports::ReportRow &row : report.rows)
        for (const reports::ReportCell &cell : row.cells)
            texts << cell.text;
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Počet položek v evidenci: %1").arg(c.field("P_DLUH").toInt())));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Počet rabatových položek: %1").arg(c.field("P_RABAT").toInt())));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Počet položek se špatnou exspirací: %1").arg(c.field("P_EXPIR").toInt())));
    c.close();
    EXPECT_TRUE(texts.contains(QStringLiteral("Číslo objednávky u dodavatele: 4711")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Poznámka: Rychle, prosím")));
    // The total of the item prices: 10 x 100 + 4 x 20.5 + 3 x 7 + 2 x 3.
    EXPECT_TRUE(texts.contains(QStringLiteral("1 109,00")));

    // There is no order 8, and that must give ReportError rather than an empty print.
    EXPECT_THROW(reports::PrepareOrder(*str, 8, 1, 30, reportstest::ShippedReports()), reports::ReportError);
}

// Templates a shop may have broken: each gives a ReportError that says what is
// wrong, never a crash, and nothing in the database changes.
TEST_P(OrderPrint, HostileTemplatesGiveClearErrors)
{
    // One goods exists before every case, and the count at the end of the loop checks that no
    // template changed zbozi.
    card(1, QStringLiteral("A"), 1, 21, 1);
    tr->commit();
    const QString dir = testsupport::ScratchFile(QStringLiteral("Report"));
    QDir().mkpath(dir);
    // Builds a minimal template with one query named q and a detail that uses it. The two-argument
    // arg replaces both markers in one pass, so a "%n" inside detail is left as written.
    const auto report = [](const QString &query, const QString &detail) {
        return QStringLiteral("<report><query name=\"q\">%1</query><detail query=\"q\">%2</detail></report>")
            .arg(query, detail);
    };
    // A valid column, used where only the query or the template structure is meant to be wrong.
    const QString column = QStringLiteral("<column caption=\"N\" value=\"NAZEV\"/>");
    const struct {
        const char *name;
        QString xml; // null: no file
        const char *expected;
    } cases[] = {
        {"missing file", QString(), "neexistuje"},
        {"not xml", QStringLiteral("<report><query"), "je chybná"},
        {"other root", QStringLiteral("<html/>"), "<report>"},
        {"unknown element", QStringLiteral("<report><script/></report>"), "neznámý prvek <script>"},
        {"detail without its query",
         QStringLiteral("<report><detail query=\"x\">%1</detail></report>").arg(column),
         "který šablona nemá"},
        {"bad expression",
         report(QStringLiteral("select nazev from zbozi"), QStringLiteral("<column value=\"CENA * (\"/>")),
         "Chybný výraz"},
        {"unknown format",
         report(QStringLiteral("select nazev from zbozi"),
                QStringLiteral("<column value=\"NAZEV\" format=\"%n\"/>")),
         "neznámý formát"},
        {"failing query", report(QStringLiteral("select nic from neni_tabulka"), column), "selhal"},
        {"not a select", report(QStringLiteral("delete from zbozi"), column), "select"},
        {"update through a procedure", report(QStringLiteral("execute procedure ZBOZI_D 1"), column),
         "select"},
        {"value variable pasted into the query",
         report(QStringLiteral("select nazev from zbozi where kod_zbo = {obj_id}"), column),
         "parametr :obj_id"},
        {"unknown parameter", report(QStringLiteral("select nazev from zbozi where kod_zbo = :kdo"), column),
         "parametr :kdo"},
        {"unknown field",
         report(QStringLiteral("select nazev from zbozi"), QStringLiteral("<column value=\"CENA\"/>")),
         "ani proměnná"},
        {"unknown name in a text", QStringLiteral("<report><band><line>{neco}</line></band></report>"),
         "neznámé jméno"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a template file. A null xml leaves it missing, whereas an empty
        // one would still write a file.
        QFile::remove(dir + QStringLiteral("/Objednavka.xml"));
        if (!c.xml.isNull()) {
            QFile f(dir + QStringLiteral("/Objednavka.xml"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.xml.toUtf8());
        }
        // Each case runs with exactly one order, id 1, and deletes it afterwards, so no case sees
        // another's rows.
        exec({QStringLiteral("insert into objednavka (id, user_remote_id) values (1, 1)")});
        try {
            reports::PrepareOrder(*str, 1, 1, 30, dir);
            ADD_FAILURE() << "no error";
        } catch (const reports::ReportError &e) {
            // Only part of the message is matched, the words naming the fault.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
        exec({QStringLiteral("delete from objednavka")});
        // The delete and the procedure call must have been refused before running, so zbozi still
        // holds its one row.
        EXPECT_EQ(count(QStringLiteral("select count(*) from zbozi")), 1);
    }
}

TEST_P(OrderPrint, SavedReportLoadsBackAndAForeignFileIsRefused)
{
    card(1, QStringLiteral("Žluťoučký kůň"), 100, 21, 5);
    tr->commit();
    exec({QStringLiteral("insert into objednavka (id, user_remote_id) values (3, 1)"),
          QStringLiteral("insert into obj_zbo (id, obj_id, kod_zbo, pocet, cena) values (1, 3, 1, 2, 100)")});
    // Order 3 has one item: 2 of goods 1 at 100.
    const PreparedReport report = reports::PrepareOrder(*str, 3, 1, 30, reportstest::ShippedReports());
    const QString file = testsupport::ScratchFile(QStringLiteral("order.orr"));
    // The Report format writes the prepared report itself, and loading it back must give the same
    // text, CSV and page count.
    reports::ExportReport(report, file, reports::ExportFormat::Report);
    const PreparedReport loaded = reports::LoadPreparedReport(file);
    EXPECT_EQ(reports::ReportText(loaded), reports::ReportText(report));
    EXPECT_EQ(reports::ReportCsv(loaded), reports::ReportCsv(report));
    EXPECT_EQ(loaded.pages.size(), report.pages.size());

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Halving the saved file must make loading fail. So must a template file, which is not a saved
    // report.
    f.resize(bytes.size() / 2); // cut short
    f.close();
    EXPECT_THROW(reports::LoadPreparedReport(file), reports::ReportError);
    EXPECT_THROW(reports::LoadPreparedReport(reportstest::ShippedReports() + QStringLiteral("Cenik.xml")),
                 reports::ReportError);
}

// Both fixtures run once per mode defined by the project macro.
ORBELIN_INSTANTIATE_BOTH_MODES(PriceList);
ORBELIN_INSTANTIATE_BOTH_MODES(OrderPrint);

} // namespace
