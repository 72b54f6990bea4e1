// The catalogue read as a stream gives the items the whole-document bindings
// give, in every encoding, whatever the pieces the bytes arrive in.
#include "documents/cataloguereader.h"
#include "documentstest.h"
#include "protocol/errors.h"

#include <QStringEncoder>
#include <algorithm>
#include <map>
#include <sstream>

namespace
{
// Every list, deletes before inserts in some containers, a second Karty that
// the bindings never see, other sections, comments, CDATA, character
// references, Czech texts, a photo wrapped in lines and one that is not
// base64.
const QByteArray kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<Aktualizace Datum="24.03.2025 10:11:12">
  <UserInfo ID="5"><NAZEV>Žluťoučký kůň</NAZEV></UserInfo>
  <Ciselniky>
    <Cis_cenik><DCis_cenik KOD_CEN="X"/><ICis_cenik KOD_CEN="A"><POPIS>Běžný &amp; levný</POPIS></ICis_cenik></Cis_cenik>
    <Cis_dz><ICis_dz KOD_DZ="1"><POPIS>Dělení</POPIS><SKUPINA>2</SKUPINA><PORADI>3</PORADI></ICis_dz><DCis_dz KOD_DZ="9"/></Cis_dz>
    <Cis_druh><ICis_druh KOD_DRU="7"><DZ1>1</DZ1><DZ2>1</DZ2><DZ3>1</DZ3><DZ4>1</DZ4></ICis_druh><DCis_druh KOD_DRU="8"/></Cis_druh>
    <Cis_objtyp><ICis_objtyp KOD_OBJTYP="SK"><TYP_OBJ>Skladem</TYP_OBJ></ICis_objtyp><DCis_objtyp KOD_OBJTYP="NO"/></Cis_objtyp>
    <E_KATEGORIE><IE_KATEGORIE ID="3"><POPIS><![CDATA[Děti <a> hry]]></POPIS><PORADI>1</PORADI></IE_KATEGORIE><DE_KATEGORIE ID="4"/></E_KATEGORIE>
    <E_KAT_STROM><IE_KAT_STROM ID="30"><ID_PARENT>0</ID_PARENT><ID_KATEGORIE>3</ID_KATEGORIE></IE_KAT_STROM><DE_KAT_STROM ID="31"/></E_KAT_STROM>
  </Ciselniky>
  <Vyrobci><IVyrobce KOD_VYR="11"><NAZEV>Výrobce&#32;s.r.o.</NAZEV><AKTIVA>1</AKTIVA></IVyrobce><!-- a comment --><DVyrobce KOD_VYR="12"/></Vyrobci>
  <Zbozi>
    <Karty>
      <IKarta KOD_ZBO="101"><NAZEV>Kolo<!-- x -->běžkař</NAZEV><VOLNO>5</VOLNO><CENA>12.50</CENA><AKTIV>1</AKTIV><KOD_VYR>11</KOD_VYR><KOD_CEN>A</KOD_CEN><KOD_DRU>7</KOD_DRU><KOD_CSK>CS</KOD_CSK><DPH>21</DPH><VOLNE>1</VOLNE><BALENI1>1</BALENI1><KOD_OBJTYP>SK</KOD_OBJTYP><KOD_PRI>P1</KOD_PRI><NAZEV_DOPL>modré</NAZEV_DOPL><IS_FOTO>1</IS_FOTO><FOTO>AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1
Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1u
b3BxcnN0dXZ3eHl6e3x9fn8=</FOTO></IKarta>
      <DKarta KOD_ZBO="102"/>
      <IKarta KOD_ZBO="103"><NAZEV>Bez fotky</NAZEV><IS_FOTO>0</IS_FOTO><FOTO>nesmysl</FOTO></IKarta>
      <IKarta KOD_ZBO="104"><NAZEV>Špatná fotka</NAZEV><IS_FOTO>1</IS_FOTO><FOTO>nesmysl!</FOTO></IKarta>
      <Neznamy><IKarta KOD_ZBO="999"/></Neznamy>
    </Karty>
    <Karty><IKarta KOD_ZBO="555"/></Karty>
    <Nahrady><INahrada ID="1"><KOD_ZBO>101</KOD_ZBO><KOD_ZBO_NAHR>103</KOD_ZBO_NAHR><POZN_NAHR>místo</POZN_NAHR></INahrada><DNahrada ID="2"/></Nahrady>
    <Kategorie><IKategorie ID="012"><KOD_ZBO>101</KOD_ZBO><ID_KAT_STROM>30</ID_KAT_STROM></IKategorie><DKategorie ID="12"/></Kategorie>
    <Stavy><StavZbozi KOD_ZBO="101"><VOLNO>4</VOLNO></StavZbozi><StavZbozi KOD_ZBO="103"><VOLNO>0</VOLNO></StavZbozi></Stavy>
  </Zbozi>
  <Statistiky KOD_ICZ="1" DATUM="x"/>
</Aktualizace>
)";

// Prints the node with format_raw, so there is no indentation or newline, and a streamed item and
// a bound item compare as exact strings: markup, attributes and text must match byte for byte.
std::string printed(const pugi::xml_node &node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// The items of a list as the bindings of a whole document give them.
std::vector<pugi::xml_node> domItems(const TXMLAktualizace &root, CatalogueList list)
{
    using L = CatalogueList;
    // If the container stays a null node, child() on it also yields a null node, so the loop below
    // returns an empty vector.
    pugi::xml_node container;
    const TXMLCiselnikyTyp c = root.GetCiselniky();
    const TXMLZboziTyp z = root.GetZbozi();
    // Each insert list and its delete list share one container; the tag in the loop below picks
    // out which list's items are taken.
    switch (list) {
    case L::ICis_cenik:
    case L::DCis_cenik:
        container = c.GetCis_cenik().Node();
        break;
    case L::ICis_dz:
    case L::DCis_dz:
        container = c.GetCis_dz().Node();
        break;
    case L::ICis_druh:
    case L::DCis_druh:
        container = c.GetCis_druh().Node();
        break;
    case L::ICis_objtyp:
    case L::DCis_objtyp:
        container = c.GetCis_objtyp().Node();
        break;
    case L::IE_KATEGORIE:
    case L::DE_KATEGORIE:
        container = c.GetE_KATEGORIE().Node();
        break;
    case L::IE_KAT_STROM:
    case L::DE_KAT_STROM:
        container = c.GetE_KAT_STROM().Node();
        break;
    case L::IVyrobce:
    case L::DVyrobce:
        container = root.GetVyrobci().Node();
        break;
    case L::IKarta:
    case L::DKarta:
        // Only the Karty node the binding returns is walked, so IKarta 555 in the second Karty
        // must be missing from the stream too, or the counts at the ASSERT_EQ differ.
        container = z.GetKarty().Node();
        break;
    case L::INahrada:
    case L::DNahrada:
        container = z.GetNahrady().Node();
        break;
    case L::IKategorie:
    case L::DKategorie:
        container = z.GetKategorie().Node();
        break;
    case L::StavZbozi:
        container = z.GetStavy().Node();
        break;
    }
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node n = container.child(CatalogueListTag(list)); n;
         n = n.next_sibling(CatalogueListTag(list)))
        out.push_back(n);
    return out;
}

// Records what the reader reports, keyed by the list's index: each item as printed text, the
// decoded photos in arrival order, and which lists were reported complete. keep owns every batch
// received for as long as the Collected exists.
struct Collected : CatalogueReaderSink {
    QString datum;
    std::map<int, std::vector<std::string>> items;
    std::map<int, std::vector<DecodedCardPhoto>> photos;
    std::map<int, bool> complete;
    std::vector<CatalogueBatchPtr> keep;
    bool batchAfterComplete = false;

    void Root(const QString &d) override { datum = d; }
    void Batch(CatalogueBatchPtr batch) override
    {
        const int list = int(batch->list);
        // The flag is sticky. Once any batch arrives for a list already reported complete, it
        // stays true. operator[] inserts false for lists not yet seen, which the completeness
        // check later tolerates.
        batchAfterComplete = batchAfterComplete || complete[list];
        for (int i = 0; i < batch->Count(); ++i)
            items[list].push_back(printed(batch->items[size_t(i)]));
        for (const DecodedCardPhoto &p : batch->photos)
            photos[list].push_back(p);
        keep.push_back(std::move(batch));
    }
    void ListsComplete(const std::vector<CatalogueList> &lists) override
    {
        for (CatalogueList l : lists)
            complete[int(l)] = true;
    }
};

// Reads `bytes` in pieces of `piece` bytes.
Collected readStream(const QByteArray &bytes, int piece)
{
    Collected c;
    qsizetype at = 0;
    CatalogueReader::Read(
        [&](char *out, qint64 max) {
            // The reader asks for at most max bytes, and each call also stops at piece and at the
            // end of the data. For example, 10 bytes read in pieces of 7 give 7, then 3, then 0,
            // and 0 marks the end.
            const qint64 n = std::min<qint64>({max, qint64(piece), bytes.size() - at});
            std::memcpy(out, bytes.constData() + at, size_t(n));
            at += n;
            return n;
        },
        c);
    return c;
}

// The document in another encoding, its declaration naming `declared`.
QByteArray recoded(const char *encoding, const char *declared, bool bom)
{
    QByteArray text = kDocument;
    // Only the exact UTF-8 declaration is replaced. The bytes are then re-encoded from the UTF-8
    // text, so the declaration and the real encoding agree. The BOM is written only when asked
    // for.
    text.replace("encoding=\"UTF-8\"", QByteArray(QByteArray("encoding=\"") + declared + "\""));
    QStringEncoder encoder(encoding,
                           bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(QString::fromUtf8(text));
}

void expectSameAsBindings(const QByteArray &bytes, int piece)
{
    // Parses the same bytes the stream reads, so both sides see one input.
    const XmlDocumentPtr doc = XmlDocument::Parse(bytes);
    const TXMLAktualizace root = BindRoot<TXMLAktualizace>(doc);
    const Collected c = readStream(bytes, piece);
    EXPECT_EQ(c.datum, root.GetDatum());
    EXPECT_FALSE(c.batchAfterComplete);
    for (int l = 0; l < kCatalogueListCount; ++l) {
        SCOPED_TRACE(CatalogueListTag(CatalogueList(l)));
        // A list with no items must still be reported complete.
        EXPECT_TRUE(c.complete.count(l) && c.complete.at(l)) << "every list ends complete";
        const std::vector<pugi::xml_node> dom = domItems(root, CatalogueList(l));
        // A list that never got a batch counts as empty, so it matches a container with no items.
        const std::vector<std::string> streamed =
            c.items.count(l) ? c.items.at(l) : std::vector<std::string>();
        // ASSERT_EQ returns from this helper on a mismatch, so the lists after it are not checked
        // for this case.
        ASSERT_EQ(streamed.size(), dom.size());
        for (size_t i = 0; i < dom.size(); ++i) {
            // The item is copied into its own document, so removing FOTO text below leaves doc
            // unchanged. CardPhoto and later items still read doc.
            pugi::xml_document copy;
            pugi::xml_node item = copy.append_copy(dom[i]);
            // Both decoders must agree on the value and on the error message. Card 103 has IS_FOTO
            // 0 over text that is not a photo, card 104 has IS_FOTO 1 over text that is not
            // base64, and card 101's base64 is wrapped across lines.
            if (CatalogueList(l) == CatalogueList::IKarta) {
                // The photo comes decoded beside the item, its text dropped.
                const DecodedCardPhoto &photo = c.photos.at(l).at(i);
                QString domError, streamError;
                std::optional<QByteArray> expected, got;
                try {
                    expected = CardPhoto(TXMLIKarta(dom[i], doc));
                } catch (const DocumentError &e) {
                    domError = e.message();
                }
                try {
                    got = photo.Get();
                } catch (const DocumentError &e) {
                    streamError = e.message();
                }
                EXPECT_EQ(got, expected);
                EXPECT_EQ(streamError, domError);
                // The streamed item carries no photo text, so the copy's FOTO is emptied before
                // the strings are compared.
                if (pugi::xml_node foto = item.child("FOTO"))
                    foto.remove_children();
            }
            EXPECT_EQ(streamed[i], printed(item));
        }
    }
}
} // namespace

TEST(CatalogueReader, ItemsEqualTheBindingsInEveryEncodingAndPieceSize)
{
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8", kDocument},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + kDocument},
        {"windows-1250", recoded("windows-1250", "windows-1250", false)},
        {"UTF-16 with a byte order mark", recoded("UTF-16LE", "UTF-16", true)},
        {"UTF-16 big endian, no mark", recoded("UTF-16BE", "UTF-16BE", false)},
    };
    for (const Case &c : cases) {
        // A piece of 1 byte splits every multibyte character and every UTF-16 unit across reads. A
        // piece of 7 bytes gives splits that fall at odd places. A piece of 1 << 20 is larger than
        // the whole document, so it arrives in one read.
        for (int piece : {1, 7, 4096, 1 << 20}) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            expectSameAsBindings(c.bytes, piece);
        }
    }
}

TEST(CatalogueReader, BadDocumentsFailAsTheWholeDocumentParserFails)
{
    // Keeps the document after the first "?>" but declares US-ASCII. The Czech texts stay as UTF-8
    // bytes outside that range.
    QByteArray badAscii =
        "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>" + kDocument.mid(kDocument.indexOf("?>") + 2);
    struct Case {
        const char *what;
        QByteArray bytes;
        bool frameError; // otherwise DocumentError
    };
    // Each case is cut, altered or replaced so that it no longer reads as a valid catalogue. Every
    // case but the last must end in FrameError. The last is well-formed but has the wrong root, so
    // the error comes from the bindings.
    const Case cases[] = {
        {"cut in the middle", kDocument.left(kDocument.size() / 2), true},
        {"a tag not closed", QByteArray(kDocument).replace("</Nahrady>", "</Nahradyx>"), true},
        {"invalid UTF-8", QByteArray(kDocument).replace("Kolo", "Ko\xC3o"), true},
        {"a control character", QByteArray(kDocument).replace("Kolo", "Ko\x01o"), true},
        {"bytes not valid in the declared encoding", badAscii, true},
        {"text after the root", kDocument + "x", true},
        {"entity declarations", "<!DOCTYPE A [<!ENTITY a \"aaaa\">]><Aktualizace/>", true},
        {"empty", QByteArray(), true},
        {"another root", "<Cenik><Ceny KOD_ZBO=\"1\"/></Cenik>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.frameError) {
            EXPECT_THROW(readStream(c.bytes, 4096), FrameError);
            // For entity declarations, only the stream reader is required to throw FrameError. The
            // whole-document parser is not checked for that case.
            if (QByteArray(c.what) != "entity declarations") {
                EXPECT_THROW(XmlDocument::Parse(c.bytes), FrameError) << "the whole-document parser agrees";
            }
        } else {
            // The error texts are compared, so the reader must reject a foreign root with the same
            // message the binding gives. If neither throws, both sides give "no error" and still
            // match.
            EXPECT_EQ(ErrorOf([&] { readStream(c.bytes, 4096); }),
                      ErrorOf([&] { BindRoot<TXMLAktualizace>(XmlDocument::Parse(c.bytes)); }));
        }
    }
}

TEST(CatalogueReader, BigListsComeInBatchesBeforeTheirContainerEnds)
{
    // One container holds 50000 small items. Batches must therefore be cut inside Stavy, not only
    // when it closes.
    QByteArray text = "<Aktualizace><Zbozi><Stavy>";
    for (int i = 0; i < 50000; ++i)
        text += "<StavZbozi KOD_ZBO=\"" + QByteArray::number(i) + "\"><VOLNO>1</VOLNO></StavZbozi>";
    text += "</Stavy></Zbozi></Aktualizace>";
    struct Sink : CatalogueReaderSink {
        // itemsWhenComplete stays -1 until StavZbozi first appears in a completion report. It then
        // holds the item count seen at that moment.
        int batches = 0, items = 0, itemsWhenComplete = -1;
        qint64 biggest = 0;
        void Root(const QString &) override {}
        void Batch(CatalogueBatchPtr b) override
        {
            ++batches;
            items += b->Count();
            biggest = qMax(biggest, b->bytes);
        }
        void ListsComplete(const std::vector<CatalogueList> &lists) override
        {
            if (itemsWhenComplete < 0 &&
                std::find(lists.begin(), lists.end(), CatalogueList::StavZbozi) != lists.end())
                itemsWhenComplete = items;
        }
    } sink;
    qsizetype at = 0;
    CatalogueReader::Read(
        [&](char *out, qint64 max) {
            // There is no piece limit here, so each read fills as much of max as remains.
            const qint64 n = qMin<qint64>(max, text.size() - at);
            std::memcpy(out, text.constData() + at, size_t(n));
            at += n;
            return n;
        },
        sink);
    EXPECT_EQ(sink.items, 50000);
    // Every item must have been delivered before the list is reported complete.
    EXPECT_EQ(sink.itemsWhenComplete, 50000);
    // More than five batches shows the list was cut while its container was still open.
    EXPECT_GT(sink.batches, 5);
    // Each batch's byte count stays under twice kBatchBytes, however many items the list holds.
    EXPECT_LT(sink.biggest, 2 * CatalogueReader::kBatchBytes);
}
