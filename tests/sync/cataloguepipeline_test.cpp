// The catalogue's data frame received, read and written at once: a document
// whose lists come in an order other than the steps' goes into a real
// database in the steps' order; failures of the reading side throw, failures
// of the writing side leave the connection at the next frame.
#include "protocol/archive.h"
#include "protocol/errors.h"
#include "sync/cataloguepipeline.h"
#include "tests/db/dbtestsupport.h"
#include "tests/protocol/rawpeer.h"

#include <QtEndian>

namespace
{
// Delete lists before insert lists, Stavy before Karty, Kategorie inserts
// before their delete list, no Vyrobci, other sections around.
const QByteArray kDocument = R"(<?xml version="1.0" encoding="windows-1250"?>
<Aktualizace Datum="24.03.2025 10:11:12">
  <Ciselniky>
    <Cis_cenik><DCis_cenik KOD_CEN="B"/><ICis_cenik KOD_CEN="A"><POPIS>Základní</POPIS></ICis_cenik><ICis_cenik KOD_CEN="B"><POPIS>Zrušený</POPIS></ICis_cenik></Cis_cenik>
    <E_KAT_STROM><DE_KAT_STROM ID="31"/><IE_KAT_STROM ID="30"><ID_PARENT>0</ID_PARENT><ID_KATEGORIE>3</ID_KATEGORIE></IE_KAT_STROM><IE_KAT_STROM ID="31"><ID_PARENT>0</ID_PARENT><ID_KATEGORIE>3</ID_KATEGORIE></IE_KAT_STROM></E_KAT_STROM>
  </Ciselniky>
  <Statistiky KOD_ICZ="1" DATUM="x"><Obraty/></Statistiky>
  <Zbozi>
    <Stavy><StavZbozi KOD_ZBO="101"><VOLNO>42</VOLNO></StavZbozi></Stavy>
    <Kategorie><IKategorie ID="5"><KOD_ZBO>101</KOD_ZBO><ID_KAT_STROM>30</ID_KAT_STROM></IKategorie><DKategorie ID="5"/></Kategorie>
    <Karty>
      <DKarta KOD_ZBO="102"/>
      <IKarta KOD_ZBO="101"><NAZEV>Koloběžka</NAZEV><VOLNO>1</VOLNO><CENA>12.50</CENA><AKTIV>1</AKTIV><KOD_VYR>11</KOD_VYR><KOD_CEN>A</KOD_CEN><KOD_DRU>7</KOD_DRU><KOD_CSK>CS</KOD_CSK><DPH>21</DPH><VOLNE>1</VOLNE><BALENI1>1</BALENI1><KOD_OBJTYP>SK</KOD_OBJTYP><KOD_PRI>P1</KOD_PRI><IS_FOTO>1</IS_FOTO><FOTO>AAEC</FOTO></IKarta>
      <IKarta KOD_ZBO="102"><NAZEV>Smazaná</NAZEV><VOLNO>1</VOLNO><CENA>1</CENA><AKTIV>1</AKTIV><KOD_VYR>11</KOD_VYR><KOD_CEN>A</KOD_CEN><KOD_DRU>7</KOD_DRU><KOD_CSK>CS</KOD_CSK><DPH>21</DPH><VOLNE>1</VOLNE><BALENI1>1</BALENI1><KOD_OBJTYP>SK</KOD_OBJTYP><KOD_PRI>P2</KOD_PRI><IS_FOTO>0</IS_FOTO></IKarta>
    </Karty>
  </Zbozi>
  <Faktury DATUM="x"/>
</Aktualizace>
)";

// Converts the UTF-8 source text into the encoding the XML declaration names, so the Czech letters
// reach the reader as single bytes that it must decode according to that declaration.
QByteArray cp1250(const QByteArray &utf8)
{
    QStringEncoder encoder("windows-1250");
    return encoder.encode(QString::fromUtf8(utf8));
}

// Builds one wire frame: a four-byte big-endian length followed by a zip archive holding the
// document as its only entry. Catalogue frames keep the default entry name, and message frames
// pass the message entry name instead.
QByteArray frameOf(const QByteArray &document, const QString &name = QStringLiteral("aktualizace.xml"))
{
    const QByteArray archive = ZipSingleEntry(name, document);
    QByteArray head(4, '\0');
    // The length counts only the archive and not the four head bytes: a 300-byte archive gives the
    // head 00 00 01 2C.
    qToBigEndian<quint32>(quint32(archive.size()), head.data());
    return head + archive;
}

// Keeps the last values the pipeline reports to its listener, so a test can check that progress
// ended exact: the step maximum and position, the byte count announced for the frame against the
// bytes received, and how many transfers ended.
struct Gauges : SyncListener {
    int maximum = 0, position = 0, steps = 0;
    qint64 bytes = 0, frame = 0;
    int transferEnds = 0;
    void SetProgressMax(int m) override { maximum = m; }
    void StepProgress(int p, int m) override
    {
        position = p;
        // Each step must stay within the maximum it reports with it.
        EXPECT_LE(p, m);
        ++steps;
    }
    // Holds the size announced when the transfer starts; a test compares it with the last done
    // value to show that every byte of the frame was read.
    void TransferBegin(qint64 expected, int) override { frame = expected; }
    void TransferProgress(qint64 done, qint64, int) override { bytes = done; }
    void TransferEnd(int) override { ++transferEnds; }
};

class CataloguePipelineTest : public dbtest::SchemaTest
{
protected:
    // Sends the frames from a peer thread and runs the pipeline over the first.
    CataloguePipeline::Result run(const std::vector<ThreadPeer::Piece> &pieces, ServerConnection &connection,
                                  std::unique_ptr<ThreadPeer> &peer, CatalogueWriter &writer,
                                  bool cut = false)
    {
        // The peer serves the pieces on loopback from its own thread; cut is set only by the case
        // that sends half a frame.
        peer = std::make_unique<ThreadPeer>(pieces, cut);
        // The listener is set before Connect so that the transfer callbacks of this connection
        // reach the gauges.
        connection.SetListener(&gauges);
        connection.SetHost(QStringLiteral("127.0.0.1"));
        connection.SetPort(peer->Port());
        connection.Connect();
        // The first frame is opened here, and Run receives it already open.
        FrameStream frame(connection);
        frame.Open();
        CataloguePipeline pipeline(&gauges, 64 * 1024);
        // Writers built with this fixture call step for their progress. It points at this call's
        // pipeline only while Run executes, because the pipeline is a local that is gone once run
        // returns.
        step = [&pipeline] { pipeline.StepProgress(); };
        CataloguePipeline::Result r = pipeline.Run(frame, connection, writer);
        step = nullptr;
        return r;
    }

    Gauges gauges;
    std::function<void()> step;
};

TEST_P(CataloguePipelineTest, ListsAreAppliedInStepOrderWhateverTheDocumentOrder)
{
    // Goods 900 exist before the update with ZMENENO, VOLNO and ZMENENO_VOLNO set. The document
    // does not list them, and the check further down expects all three to be zero afterwards.
    exec({QStringLiteral("INSERT INTO ZBOZI (KOD_ZBO, NAZEV, KOD_VYR, VOLNO, CENA, KOD_DPH, KOD_CEN, AKTIVA, "
                         "KOD_CSK, VOLNE, KOD_DPH_ACTUAL, ZMENENO, ZMENENO_VOLNO) "
                         "VALUES (900, 'Stará', 1, 3, 1, 21, 'A', 1, 'CS', 1, 21, 1, 1)")});
    std::unique_ptr<ThreadPeer> peer;
    ServerConnection connection;
    // The writer works inside the fixture's open transaction tr, so nothing it writes is kept
    // until the test commits or rolls back.
    CatalogueWriter writer(*tr, [this] { step(); });
    // The catalogue frame is followed by a message frame, which the pipeline must leave unread for
    // the checks at the end.
    const CataloguePipeline::Result r =
        run({{frameOf(cp1250(kDocument))}, {frameOf("<Message/>", TIMessage::MessageEntryName())}},
            connection, peer, writer);
    // writeError reports a failure on the writing side; only a successful write is committed
    // before the checks.
    ASSERT_FALSE(r.writeError);
    tr->commit();

    // The document lists DCis_cenik B before ICis_cenik B, so B can only be gone if the delete
    // list was applied after the inserts.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CIS_CENIK WHERE KOD_CEN = 'B'")), 0)
        << "the code list's delete comes after its insert";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CIS_CENIK WHERE KOD_CEN = 'A'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM E_KAT_STROM WHERE ID = 31")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM E_KAT_STROM WHERE ID = 30")), 1);
    // Card 102 appears in DKarta before its IKarta, yet it ends deleted.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZBOZI WHERE KOD_ZBO = 102")), 0)
        << "a card in both lists ends deleted";
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAZEV FROM ZBOZI WHERE KOD_ZBO = 101")).toString(),
              QStringLiteral("Koloběžka"));
    // FOTO is stored decoded rather than as its text: the four characters in the document become
    // three bytes.
    EXPECT_EQ(scalar(QStringLiteral("SELECT OCTET_LENGTH(FOTO) FROM ZBOZI WHERE KOD_ZBO = 101")).toInt(), 3);
    // count returns the query's single value as a number. The card gives VOLNO 1 and the stock
    // state gives 42, so 42 shows that the states were written after the cards.
    EXPECT_EQ(count(QStringLiteral("SELECT VOLNO FROM ZBOZI WHERE KOD_ZBO = 101")), 42)
        << "the stock state is written after the cards although it came before them";
    // IKategorie 5 precedes DKategorie 5 in the document; the row survives only if the delete ran
    // first.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM E_ZBOZI_KATEGORIE WHERE ID = '5'")), 1)
        << "removed assignments go before new ones";
    EXPECT_EQ(count(QStringLiteral("SELECT ZMENENO + VOLNO + ZMENENO_VOLNO FROM ZBOZI WHERE KOD_ZBO = 900")),
              0);
    // Every date row of topics 1 and 7 must carry the document's Datum as its remote date. The
    // check below requires at least one such row, so the equality cannot hold with zero on both
    // sides.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AKTUALIZACE WHERE ID_CIS_AKT IN (1, 7) AND "
                                   "DATUM_REMOTE = '24.03.2025 10:11:12'")),
              count(QStringLiteral("SELECT COUNT(*) FROM AKTUALIZACE WHERE ID_CIS_AKT IN (1, 7)")));
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM AKTUALIZACE WHERE ID_CIS_AKT IN (1, 7)")), 0);

    // Gauges: exact at the end, bytes to the frame's end.
    EXPECT_EQ(r.items, 12);
    // Twelve items: code list 1 delete and 2 inserts, category tree 1 and 2, stock 1, category
    // assignments 1 and 1, cards 1 and 2. Statistiky and Faktury add nothing.
    EXPECT_EQ(gauges.maximum, 12);
    EXPECT_EQ(gauges.position, 12);
    EXPECT_EQ(gauges.bytes, gauges.frame);
    // One frame was read, so exactly one transfer ended.
    EXPECT_EQ(gauges.transferEnds, 1);
    // The connection is back on this thread, at the next frame.
    FrameStream next(connection);
    // Opening a new frame on the same connection shows that the pipeline consumed the first frame
    // exactly to its end.
    next.Open();
    EXPECT_TRUE(next.IsMessage());
    EXPECT_EQ(next.ReadAll(), QByteArray("<Message/>"));
}

TEST_P(CataloguePipelineTest, WritingFailureLeavesTheConnectionAtTheNextFrame)
{
    // A bad price on the first card: the writer fails while the rest streams.
    QByteArray doc = "<Aktualizace Datum=\"24.03.2025 10:11:12\"><Zbozi><Karty>";
    // Only card 1 gets the non-numeric price x; the other 2999 cards are valid.
    for (int i = 1; i <= 3000; ++i)
        doc += "<IKarta KOD_ZBO=\"" + QByteArray::number(i) + "\"><NAZEV>n</NAZEV><VOLNO>1</VOLNO><CENA>" +
               (i == 1 ? "x" : "1") +
               "</CENA><AKTIV>1</AKTIV><KOD_VYR>1</KOD_VYR><KOD_CEN>A</KOD_CEN><KOD_DRU>1</KOD_DRU>"
               "<KOD_CSK>CS</KOD_CSK><DPH>21</DPH><VOLNE>1</VOLNE><BALENI1>1</BALENI1><IS_FOTO>0</IS_FOTO>"
               "</IKarta>";
    doc += "</Karty></Zbozi></Aktualizace>";
    std::unique_ptr<ThreadPeer> peer;
    ServerConnection connection;
    CatalogueWriter writer(*tr, [this] { step(); });
    const CataloguePipeline::Result r = run(
        {{frameOf(doc)}, {frameOf("<Message/>", TIMessage::MessageEntryName())}}, connection, peer, writer);
    // The writer keeps the procedure and first value of the call that failed: ZBOZI_IU with the
    // KOD_ZBO of card 1.
    ASSERT_TRUE(r.writeError);
    EXPECT_EQ(writer.LastProcedure(), QStringLiteral("ZBOZI_IU"));
    EXPECT_EQ(writer.LastFirstValue(), QStringLiteral("1"));
    tr->rollback();
    // After the rollback, none of the partly written cards remains.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZBOZI")), 0);
    FrameStream next(connection);
    next.Open();
    // Even though writing failed, the rest of the first frame was drained, so the next frame is
    // the message.
    EXPECT_TRUE(next.IsMessage());
}

TEST_P(CataloguePipelineTest, ReadingFailuresThrowAfterItemsWereWritten)
{
    // The cards stream into the database before the document turns out bad;
    // the caller's rollback leaves nothing.
    QByteArray doc = "<Aktualizace Datum=\"24.03.2025 10:11:12\"><Zbozi><Karty>";
    for (int i = 1; i <= 3000; ++i)
        doc += "<IKarta KOD_ZBO=\"" + QByteArray::number(i) +
               "\"><NAZEV>n</NAZEV><VOLNO>1</VOLNO><CENA>1</CENA><AKTIV>1</AKTIV><KOD_VYR>1</KOD_VYR>"
               "<KOD_CEN>A</KOD_CEN><KOD_DRU>1</KOD_DRU><KOD_CSK>CS</KOD_CSK><DPH>21</DPH><VOLNE>1</VOLNE>"
               "<BALENI1>1</BALENI1><IS_FOTO>0</IS_FOTO></IKarta>";
    // A complete, valid frame; the cut case sends only its first half.
    const QByteArray whole = frameOf(doc + "</Karty></Zbozi></Aktualizace>");
    struct Case {
        const char *what;
        QByteArray bytes;
        bool socketError;
    };
    const Case cases[] = {
        {"not well-formed at the end", frameOf(doc + "</Karty></Zbozi></Aktualizacex>"), false},
        {"the connection cut in the middle", whole.left(whole.size() / 2), true},
        {"another root", frameOf("<Cenik/>"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ThreadPeer> peer;
        ServerConnection connection;
        CatalogueWriter writer(*tr, [this] { step(); });
        try {
            run({{c.bytes}}, connection, peer, writer, c.socketError);
            // Run must throw in every case; returning at all counts as a failure.
            ADD_FAILURE() << "no error";
        } catch (const SocketError &) {
            EXPECT_TRUE(c.socketError);
        } catch (const AppError &e) {
            EXPECT_FALSE(c.socketError) << e.message().toStdString();
        }
        tr->rollback();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZBOZI")), 0);
        // The connection is left mid-frame and is dropped before the next case builds its own.
        connection.Abort();
    }
}

// Runs every test of the fixture in both database modes.
ORBELIN_INSTANTIATE_BOTH_MODES(CataloguePipelineTest);

} // namespace
