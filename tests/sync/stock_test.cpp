// The stock states of a catalogue update (clear the marks, one statement per
// listed goods, zero the rest) as the catalogue writer sends them, a block of
// rows at a time, in a real database in both modes.
#include "documents/aktualizace.h"
#include "fb/error.h"
#include "fb/statement.h"
#include "store/updates.h"
#include "sync/catalogue.h"
#include "tests/db/dbtestsupport.h"

namespace
{

class StockTest : public dbtest::SchemaTest
{
protected:
    // Goods 1..n, each with 5 pieces and marked as listed by the last update.
    void goods(int n)
    {
        exec({QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                             "INSERT INTO ZBOZI (KOD_ZBO, NAZEV, KOD_VYR, VOLNO, CENA, KOD_DPH, KOD_CEN, AKTIVA, "
                             "KOD_CSK, VOLNE, KOD_DPH_ACTUAL, ZMENENO_VOLNO) "
                             "VALUES (:i, 'Zboží ' || :i, 1, 5, 10, 21, 'A', 1, 'CS', 1, 21, 1); "
                             "i = i + 1; end end")
                  .arg(n)});
    }

    // A document whose only list is the stock: (goods, free quantity) in order.
    static XmlDocumentPtr document(const std::vector<std::pair<int, int>> &states)
    {
        QByteArray xml = "<Aktualizace Datum=\"01.12.2026 06:00:00\"><Zbozi><Stavy>";
        for (const auto &[kod, volno] : states)
            xml += QStringLiteral("<StavZbozi KOD_ZBO=\"%1\"><VOLNO>%2</VOLNO></StavZbozi>")
                       .arg(kod)
                       .arg(volno)
                       .toUtf8();
        xml += "</Stavy></Zbozi></Aktualizace>";
        return XmlDocument::Parse(xml);
    }
};

TEST_P(StockTest, EveryListedGoodsGetsItsStockInOrderAndTheRestIsZeroed)
{
    // 251 stock states of 250 goods (two whole blocks and 51 rows), 10 goods not
    // listed; goods 100 is listed twice, on both sides of the first block's
    // end: the later wins.
    goods(260);
    std::vector<std::pair<int, int>> states;
    for (int kod = 1; kod <= 249; ++kod)
        states.emplace_back(kod, kod == 7 ? 0 : kod % 13 + 1);
    states.insert(states.begin() + 99, {100, 77}); // row 100, in the first block
    states.insert(states.begin() + 100, {250, 3}); // row 101, in the second
    ASSERT_EQ(states[99].first, 100);
    ASSERT_EQ(states[101].first, 100);
    states[101].second = 88;

    const XmlDocumentPtr doc = document(states);
    CatalogueWriter writer(*tr);
    writer.WriteDocument(BindRoot<TXMLAktualizace>(doc));
    tr->commit();

    std::map<int, int> expected;
    for (const auto &[kod, volno] : states)
        expected[kod] = volno;
    ASSERT_EQ(expected[100], 88);
    fb::Transaction read(database);
    fb::Statement q(read, QStringLiteral("SELECT KOD_ZBO, VOLNO, ZMENENO_VOLNO, SKLADEM FROM ZBOZI ORDER BY KOD_ZBO"));
    q.execute();
    int rows = 0;
    while (q.fetch()) {
        ++rows;
        const int kod = q.value(0).toInt();
        const bool listed = expected.count(kod) > 0;
        const int volno = listed ? expected[kod] : 0;
        EXPECT_EQ(q.value(1).toInt(), volno) << kod;
        EXPECT_EQ(q.value(2).toInt(), listed ? 1 : 0) << kod;
        EXPECT_EQ(q.value(3).toInt(), volno > 0 ? 1 : 0) << kod;
    }
    EXPECT_EQ(rows, 260);
}

TEST_P(StockTest, AFailingRowFailsWithItsOwnErrorAfterTheRowsBeforeIt)
{
    goods(300);
    exec({QStringLiteral("CREATE EXCEPTION E_TEST_STOCK 'Stav odmítnut'"),
          QStringLiteral("CREATE TRIGGER TEST_STOCK FOR ZBOZI BEFORE UPDATE AS BEGIN "
                         "IF (NEW.VOLNO = 666) THEN EXCEPTION E_TEST_STOCK; END")});

    // The error of the plain statement for that row.
    QString plainError;
    try {
        fb::Statement st(*tr, store::setStockSql());
        st.param("volno").setInt(666);
        st.param("kod_zbo").setInt(150);
        st.execute();
    } catch (const fb::Error &e) {
        plainError = e.message();
    }
    ASSERT_FALSE(plainError.isEmpty());
    tr->rollback();

    // Row 150 of 250 is in the middle of the second block.
    std::vector<std::pair<int, int>> states;
    for (int kod = 1; kod <= 250; ++kod)
        states.emplace_back(kod, kod == 150 ? 666 : 9);
    const XmlDocumentPtr doc = document(states);
    CatalogueWriter writer(*tr);
    QString error;
    try {
        writer.WriteDocument(BindRoot<TXMLAktualizace>(doc));
    } catch (const fb::Error &e) {
        error = e.message();
    }
    EXPECT_EQ(error.toStdString(), plainError.toStdString());
    // Inside the failed update's transaction: the rows before it written, the
    // rows after it not; the handler then rolls it all back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZBOZI WHERE VOLNO = 9 AND ZMENENO_VOLNO = 1")), 149);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZBOZI WHERE KOD_ZBO > 150 AND VOLNO = 5 "
                                   "AND ZMENENO_VOLNO = 0")),
              150);
    tr->rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZBOZI WHERE VOLNO = 5 AND ZMENENO_VOLNO = 1")), 300);
}

ORBELIN_INSTANTIATE_BOTH_MODES(StockTest);

} // namespace
