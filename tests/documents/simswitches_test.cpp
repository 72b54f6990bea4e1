// The simulator's switches for what the client's handlers must survive: every
// kind of catalogue deletion, a card in both lists, missing containers, a
// signed program, scripts, refusals of orders, documents in other encodings.
// Asked for over real sessions on loopback.

#include "core/signature.h"
#include "documents/aktualizace.h"
#include "documents/cenik.h"
#include "documents/objednavka.h"
#include "documentstest.h"
#include "protocol/archive.h"
#include "protocol/encoding.h"
#include "protocol/session.h"
#include "tests/support/testkeys.h"
#include "tools/supplier-sim/data/simencoding.h"
#include "tools/supplier-sim/simulator.h"

#include <QDir>
#include <QJsonDocument>
#include <set>

namespace
{

// Exercises the simulator's fault and content switches over real loopback sessions, with a fresh
// simulator for each start() call. start() builds the config from a JSON fragment placed in the
// data section, plus faults and scripts, and then logs the session in. A test that needs a second
// setup stops the simulator and closes the session before calling start() again. Catalogue
// containers are compared as sets of keys through listsOf() and the kContainers table.
// rawDataEntry() speaks the protocol by hand to see the data entry's bytes before the client
// decodes them.
const QByteArray kToken = "ORBELIN-TEST-05";
const QString kLogin = QStringLiteral("jan");
const QString kPassword = QStringLiteral("tajné");
const QString kName = QStringLiteral("Lékárna Na Růžku");

class SimSwitches : public ::testing::Test
{
protected:
    // A simulator with the "data" section and the faults given, and a session
    // logged in to it.
    void start(const QByteArray &dataJson, const SimFaults &faults = {}, const QList<SimScript> &scripts = {})
    {
        SimConfig c;
        c.token = kToken;
        SimAccount jan;
        jan.id = 7;
        jan.login = kLogin;
        jan.password = kPassword;
        jan.userName = kName;
        c.accounts << jan;
        c.scripts = scripts;
        c.faults = faults;
        // dataJson is pasted unchanged as the value of data, so it must be valid JSON. If parsing
        // fails, QJsonDocument gives an empty object.
        c.json = QJsonDocument::fromJson(R"({"data": )" + dataJson + "}").object();
        sim = std::make_unique<SupplierSimulator>(c);
        sim->Start();
        session.SetToken(kToken);
        session.SetAccount({kLogin, kPassword, QStringLiteral("127.0.0.1"), sim->Port()});
        ASSERT_TRUE(session.OpenSession());
    }
    void TearDown() override
    {
        session.CloseSession();
        // sim is set only once start() has run.
        if (sim)
            sim->Stop();
    }

    TRetStdXMLRec request(int kind, const QStringList &params = {}, const XmlDocumentPtr &document = {})
    {
        TIMessage m(kind, params, QStringLiteral("kind %1").arg(kind));
        return document ? session.RequestDataWithDocument(m, document) : session.RequestData(m);
    }
    TXMLAktualizace catalogue()
    {
        // A full catalogue: null since values for both goods and categories.
        const TRetStdXMLRec r = request(10, {QStringLiteral("datum=null"), QStringLiteral("datum_kat=null")});
        EXPECT_EQ(r.message->GetID(), 0) << r.message->GetTEXT().toStdString();
        if (!r.document)
            throw std::runtime_error("no catalogue");
        return BindRoot<TXMLAktualizace>(r.document);
    }

    // The data frame's entry exactly as it travelled, read by a client of our
    // own: greeting, token, login, the request, its reply, the data frame.
    QByteArray rawDataEntry(int kind)
    {
        ServerConnection c;
        c.SetHost(QStringLiteral("127.0.0.1"));
        c.SetPort(sim->Port());
        c.SetReadTimeout(10000);
        // Handshake order: read the greeting line, send the token bare and read its frame, log in
        // with the password digest and read that reply, then send the request.
        c.Connect();
        c.ReadLn();
        c.WriteRaw(kToken);
        c.ReadFrame();
        TIMessage(
            100, {QStringLiteral("login=") + kLogin, QStringLiteral("password=") + PasswordDigest(kPassword)},
            QStringLiteral("login"))
            .Send(c);
        c.ReadFrame();
        TIMessage(kind, {}, QStringLiteral("raw")).Send(c);
        // Each frame is a zip whose first entry is unpacked, up to 1 MiB for the reply message and
        // 16 MiB for the data. The reply must still begin with the plain XML declaration, whatever
        // encoding the data documents use.
        const ZipEntry reply = UnzipFirstEntry(c.ReadFrame(), 1 << 20);
        EXPECT_TRUE(reply.data.startsWith("<?xml version=\"1.0\"?>")) << "messages stay UTF-8";
        const QByteArray data = UnzipFirstEntry(c.ReadFrame(), 1 << 24).data;
        // This connection is separate from the fixture's session and is aborted rather than logged
        // out.
        c.Abort();
        return data;
    }

    std::unique_ptr<SupplierSimulator> sim;
    ServerSession session;
};

// The keys of a container's insert and delete lists, by the element names.
struct Lists {
    // Key values are kept in sets, so neither order nor duplicates affect comparisons.
    std::set<QString> inserted, deleted;
};
Lists listsOf(const pugi::xml_node &container, const char *insertItem, const char *deleteItem,
              const char *key)
{
    Lists l;
    for (pugi::xml_node i : container.children(insertItem))
        l.inserted.insert(QString::fromUtf8(i.attribute(key).value()));
    for (pugi::xml_node d : container.children(deleteItem))
        l.deleted.insert(QString::fromUtf8(d.attribute(key).value()));
    return l;
}

struct ContainerCase {
    const char *path[2]; // section (or nullptr) and container
    const char *insertItem, *deleteItem, *key;
};
// Every insert and delete list pair of the catalogue, with its key attribute; only Vyrobci sits
// directly under the root.
const ContainerCase kContainers[] = {
    {{"Ciselniky", "Cis_cenik"}, "ICis_cenik", "DCis_cenik", "KOD_CEN"},
    {{"Ciselniky", "Cis_dz"}, "ICis_dz", "DCis_dz", "KOD_DZ"},
    {{"Ciselniky", "Cis_druh"}, "ICis_druh", "DCis_druh", "KOD_DRU"},
    {{"Ciselniky", "Cis_objtyp"}, "ICis_objtyp", "DCis_objtyp", "KOD_OBJTYP"},
    {{"Ciselniky", "E_KATEGORIE"}, "IE_KATEGORIE", "DE_KATEGORIE", "ID"},
    {{"Ciselniky", "E_KAT_STROM"}, "IE_KAT_STROM", "DE_KAT_STROM", "ID"},
    {{nullptr, "Vyrobci"}, "IVyrobce", "DVyrobce", "KOD_VYR"},
    {{"Zbozi", "Karty"}, "IKarta", "DKarta", "KOD_ZBO"},
    {{"Zbozi", "Nahrady"}, "INahrada", "DNahrada", "ID"},
    {{"Zbozi", "Kategorie"}, "IKategorie", "DKategorie", "ID"},
};

pugi::xml_node containerOf(const TXMLAktualizace &a, const ContainerCase &c)
{
    pugi::xml_node n = a.Node();
    if (c.path[0])
        n = n.child(c.path[0]);
    return n.child(c.path[1]);
}

TEST_F(SimSwitches, EveryCatalogueContainerCarriesDeletions)
{
    // Both runs use the same goods count, seed and photo size, so the two catalogues differ only
    // by the catalogue switches.
    start(R"({"goods": 120, "seed": 3, "photoBytes": 100})");
    const TXMLAktualizace plain = catalogue();
    sim->Stop();
    session.CloseSession();
    // deleteLast moves each container's last entry to its delete list. deletions adds the listed
    // keys to three delete lists. insertAndDelete puts cards 10001 and 10002 in both card lists.
    start(R"({"goods": 120, "seed": 3, "photoBytes": 100, "catalogue": {"deleteLast": true,
              "deletions": {"Vyrobci": [424242], "Cis_cenik": ["ZZ"], "Kategorie": ["012"]},
              "insertAndDelete": [10001, 10002]}})");
    const TXMLAktualizace changed = catalogue();
    for (const ContainerCase &c : kContainers) {
        SCOPED_TRACE(c.path[1]);
        const Lists before = listsOf(containerOf(plain, c), c.insertItem, c.deleteItem, c.key);
        const Lists after = listsOf(containerOf(changed, c), c.insertItem, c.deleteItem, c.key);
        ASSERT_FALSE(before.inserted.empty());
        EXPECT_TRUE(before.deleted.empty()) << "a full reply deletes nothing by default";
        // The last entry moved from the insert list to the delete list (the
        // cards also get the two that are in both lists).
        ASSERT_FALSE(after.deleted.empty());
        // The card lists also receive the two keys from insertAndDelete, so their counts are not
        // compared.
        const bool cards = std::string(c.deleteItem) == "DKarta";
        for (const QString &key : after.deleted) {
            // A deleted key that was inserted before must no longer be inserted. Keys added by the
            // deletions switch were never inserted, so they pass.
            if (!cards && before.inserted.count(key)) {
                EXPECT_FALSE(after.inserted.count(key)) << key.toStdString();
            }
        }
        if (!cards) {
            // Exactly one entry left the insert list.
            EXPECT_EQ(after.inserted.size() + 1, before.inserted.size());
        }
    }
    const auto karty = changed.GetZbozi().GetKarty();
    const Lists cards = listsOf(karty.Node(), "IKarta", "DKarta", "KOD_ZBO");
    for (const char *kod : {"10001", "10002"}) {
        EXPECT_TRUE(cards.inserted.count(QString::fromLatin1(kod))) << kod;
        EXPECT_TRUE(cards.deleted.count(QString::fromLatin1(kod))) << kod;
    }
    EXPECT_TRUE(listsOf(changed.GetVyrobci().Node(), "IVyrobce", "DVyrobce", "KOD_VYR")
                    .deleted.count(QStringLiteral("424242")));
    EXPECT_TRUE(listsOf(changed.GetCiselniky().GetCis_cenik().Node(), "ICis_cenik", "DCis_cenik", "KOD_CEN")
                    .deleted.count(QStringLiteral("ZZ")));
    EXPECT_TRUE(listsOf(changed.GetZbozi().GetKategorie().Node(), "IKategorie", "DKategorie", "ID")
                    .deleted.count(QStringLiteral("012")));
    // The document still binds: delete items after the insert items.
    EXPECT_GT(changed.GetZbozi().GetKarty().GetDKarta().Count(), 2);
}

TEST_F(SimSwitches, ContainersCanBeLeftOut)
{
    // Leaving out E_KAT_STROM keeps its sibling E_KATEGORIE in Ciselniky, and Karty stays in
    // Zbozi.
    start(R"({"goods": 100, "catalogue": {"omit": ["Vyrobci", "E_KAT_STROM", "Stavy", "Nahrady"]}})");
    const TXMLAktualizace a = catalogue();
    EXPECT_FALSE(a.HasElement("Vyrobci"));
    EXPECT_FALSE(a.Node().child("Ciselniky").child("E_KAT_STROM"));
    EXPECT_TRUE(a.Node().child("Ciselniky").child("E_KATEGORIE"));
    EXPECT_FALSE(a.Node().child("Zbozi").child("Stavy"));
    EXPECT_FALSE(a.Node().child("Zbozi").child("Nahrady"));
    EXPECT_TRUE(a.Node().child("Zbozi").child("Karty"));
    sim->Stop();
    session.CloseSession();

    // A switch naming no container is the server's error, not a silent no-op.
    start(R"({"goods": 100, "catalogue": {"omit": ["Vyrobcy"]}})");
    const TRetStdXMLRec r = request(10, {QStringLiteral("datum=null"), QStringLiteral("datum_kat=null")});
    // The error comes as message ID 500 and quotes the unknown name.
    EXPECT_EQ(r.message->GetID(), 500);
    EXPECT_TRUE(r.message->GetTEXT().contains(QStringLiteral("Vyrobcy")));
}

TEST_F(SimSwitches, ProgramIsSignedWithTheConfiguredKey)
{
    // A fresh ED25519 pair is written as PEM files. The simulator signs with the private key, and
    // the test verifies with the public key.
    const auto key = testsupport::MakeTestKeyPair("ED25519");
    const QString privatePath = testsupport::ScratchFile(QStringLiteral("publisher-private.pem"));
    const QString publicPath = testsupport::ScratchFile(QStringLiteral("publisher.pem"));
    for (const auto &[path, pem] :
         {std::pair{privatePath, key.privatePem}, std::pair{publicPath, key.publicPem}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pem);
    }
    // The file name contains ../ and must come back unchanged in the reply.
    start(QByteArray(R"({"goods": 100, "program": {"version": 2000000, "verze": "2.0.0.0",
              "fileName": "../orbelin-2.0.exe", "bytes": 5000, "signingKey": ")") +
          privatePath.toUtf8() + "\"}}");

    // Nothing newer than the client's version: ID 1 as the reply itself.
    const TRetStdXMLRec none = request(12, {QStringLiteral("version=2000000")});
    EXPECT_EQ(none.message->GetID(), 1);
    EXPECT_EQ(none.MessageCount, 1);
    EXPECT_FALSE(none.document);

    const TRetStdXMLRec r = request(12, {QStringLiteral("version=1000000")});
    ASSERT_EQ(r.message->GetID(), 0);
    const auto prg = BindRoot<TXMLClientPrgTyp>(r.document);
    EXPECT_EQ(prg.GetFILE_NAME(), QStringLiteral("../orbelin-2.0.exe"));
    // The program must begin with MZ and end with ORBSIG01. It is written to a scratch file
    // because VerifySignedProgram checks a file on disk.
    const QByteArray program = prg.GetPROGRAM();
    EXPECT_TRUE(program.startsWith("MZ"));
    EXPECT_TRUE(program.endsWith("ORBSIG01"));
    const QString saved = testsupport::ScratchFile(QStringLiteral("orbelin-2.0.exe"));
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(program);
    }
    const SignatureCheck check = VerifySignedProgram(saved, publicPath);
    EXPECT_TRUE(check.ok) << check.reason.toStdString();
    // Another publisher's key does not accept it.
    const QString otherPath = testsupport::ScratchFile(QStringLiteral("other.pem"));
    {
        QFile f(otherPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::MakeTestKeyPair("ED25519").publicPem);
    }
    EXPECT_FALSE(VerifySignedProgram(saved, otherPath).ok);
}

TEST_F(SimSwitches, ValidAndInvalidScriptsComeInOrder)
{
    // Script 3's SQL is not valid and script 4's is. The reply to kind 101 must list both in the
    // configured order with ID, INFO and SQL unchanged, including the invalid one.
    const QList<SimScript> scripts = {
        {3, QStringLiteral("Chybný skript"), QStringLiteral("update nic set;")},
        {4, QStringLiteral("Oprava názvů"),
         QStringLiteral("update user_local set jmeno = jmeno where id = 1;")},
    };
    start(R"({"goods": 100})", {}, scripts);
    const TRetStdXMLRec r = request(101);
    ASSERT_EQ(r.message->GetID(), 0);
    const auto list = BindRoot<TXMLRemoteSql>(r.document);
    ASSERT_EQ(list.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.Item(i).GetID(), scripts[i].id);
        EXPECT_EQ(list.Item(i).GetINFO(), scripts[i].info);
        EXPECT_EQ(list.Item(i).GetSQL(), scripts[i].sql);
    }
}

TEST_F(SimSwitches, OrderRefusalsAsTheReplyOrInPlaceOfTheData)
{
    // refuseRequest answers kind 51 with the given ID and text as the reply itself.
    // messageInsteadOfData sends a message for kind 50 where the data document would be, so the
    // session reports two messages and sent.message carries the refusal.
    SimFaults faults;
    faults.refuseRequest.insert(51, {351, QStringLiteral("Objednávka již byla potvrzena.")});
    faults.messageInsteadOfData.insert(50, {350, QStringLiteral("Objednávku nelze přijmout.")});
    start(R"({"goods": 100})", faults);
    const auto cards = catalogue();
    OrderDocument o = NewOrderDocument(0, QStringLiteral("Poznámka"));
    TXMLIPolozka i = o.order.GetIPolozka().Append();
    i.SetKOD_ZBO(cards.GetZbozi().GetStavy().Item(0).GetKOD_ZBO());
    i.SetPOCET(1);
    i.SetEVIDOVAT(1);

    const TRetStdXMLRec sent = request(50, {QStringLiteral("obj_id=1")}, o.document);
    EXPECT_EQ(sent.message->GetID(), 350);
    EXPECT_EQ(sent.MessageCount, 2);
    EXPECT_EQ(sent.message->GetTEXT(), QStringLiteral("Objednávku nelze přijmout."));

    OrderInfoDocument info = NewOrderInfoDocument(8001, QStringLiteral("Poznámka"));
    const TRetStdXMLRec confirmed = request(51, {QStringLiteral("obj_id=1")}, info.document);
    EXPECT_EQ(confirmed.message->GetID(), 351);
    EXPECT_EQ(confirmed.MessageCount, 1);
    EXPECT_FALSE(confirmed.document);
}

struct EncodingCase {
    const char *encoding;
    QByteArray start; // the entry's first bytes
};

TEST_F(SimSwitches, DocumentsInOtherEncodings)
{
    // The expected first bytes are either the declaration naming windows-1250 or a byte order mark
    // followed by <?xml in UTF-16, little-endian for utf-16 and big-endian for UTF-16BE. The
    // length 10 is given because the strings contain zero bytes, which would end them early
    // otherwise.
    const EncodingCase cases[] = {
        {"windows-1250", QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?>")},
        {"utf-16", QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 10)},
        {"UTF-16BE", QByteArray("\xFE\xFF\0<\0?\0x\0m\0l", 10)},
    };
    for (const EncodingCase &c : cases) {
        SCOPED_TRACE(c.encoding);
        SimFaults faults;
        // ApplySimFault takes a name=value switch and returns an empty string on success.
        ASSERT_EQ(ApplySimFault(faults, QStringLiteral("document-encoding=") + QLatin1String(c.encoding)),
                  QString());
        start(R"({"goods": 100})", faults);
        // Kind 24's document carries the account name, which shows how non-ASCII text is encoded.
        const QByteArray raw = rawDataEntry(24);
        EXPECT_TRUE(raw.startsWith(c.start)) << raw.left(60).toHex().toStdString();
        if (std::string(c.encoding) == "windows-1250") {
            // The name must travel as windows-1250 bytes, not as UTF-8.
            EXPECT_TRUE(raw.contains(ToWindows1250(kName)));
            EXPECT_FALSE(raw.contains(kName.toUtf8()));
        }
        // The client's own reading gives the same text.
        const TRetStdXMLRec r = request(24);
        ASSERT_EQ(r.message->GetID(), 0);
        EXPECT_EQ(BindRoot<TXMLUserInfoTyp>(r.document).GetNAZEV(), kName);
        const TRetStdXMLRec cat =
            request(10, {QStringLiteral("datum=null"), QStringLiteral("datum_kat=null")});
        ASSERT_TRUE(cat.document);
        EXPECT_EQ(BindRoot<TXMLAktualizace>(cat.document).GetZbozi().GetKarty().GetIKarta().Count(), 100);
        // Each case starts its own simulator, so the current one is closed and stopped before the
        // next start().
        session.CloseSession();
        sim->Stop();
    }
    SimFaults faults;
    // An encoding name the simulator does not know is refused with an error text.
    EXPECT_FALSE(ApplySimFault(faults, QStringLiteral("document-encoding=latin-9")).isEmpty());
}

} // namespace
