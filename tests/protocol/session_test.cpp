// Sessions against the supplier simulator on loopback: the exact wire order,
// the log the update window shows, refusals and the fault switches.
#include "core/identity.h"
#include "protocol/encoding.h"
#include "protocol/errors.h"
#include "protocol/session.h"
#include "rawpeer.h"
#include "tests/support/testsupport.h"
#include "tools/supplier-sim/simulator.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTcpServer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace
{
// The fifteen-byte token the simulator expects and the session sends. The token test below shows
// that an empty token, a five-byte token or one with a non-ASCII byte is refused before anything
// is sent.
const QByteArray kToken = "ORBELIN-TEST-01";

// One WriteLog call. Equality compares text, colour and boldness, so whole logs can be compared
// with EXPECT_EQ.
struct LogLine {
    QString text;
    LogColor color;
    bool bold;
    bool operator==(const LogLine &o) const { return text == o.text && color == o.color && bold == o.bold; }
};

// Lets gtest print a LogLine readably when an expectation fails.
std::ostream &operator<<(std::ostream &os, const LogLine &l)
{
    return os << '"' << l.text.toStdString() << "\" " << LogColorName(l.color) << (l.bold ? " bold" : "");
}

// A listener that records every callback the session makes, so the tests can check what the update
// window would show.
class Recorder : public SessionListener
{
public:
    QList<LogLine> log;
    QStringList statuses;
    int clears = 0;
    // Bytes reported while the tag was 0 (data documents) and 1 (messages).
    qint64 dataBytes = 0, messageBytes = 0;

    // Counts the clears and empties the log, so the log holds only the lines written since the
    // last clear. The tests expect one clear per session that really opens.
    void ClearLog() override
    {
        ++clears;
        log.clear();
    }
    void WriteLog(const QString &text, LogColor color, bool bold) override
    {
        log.append({text, color, bold});
    }
    void SetStatus(const QString &text) override { statuses << text; }
    // Keeps only the latest done count for each tag, not a sum. The total is ignored.
    void TransferProgress(qint64 done, qint64, int tag) override
    {
        (tag == 0 ? dataBytes : messageBytes) = done;
    }
};

// Gives the last n lines, or every line when there are fewer than n, because qMax keeps the start
// at 0 or above.
QStringList lastLines(const QStringList &lines, int n)
{
    return lines.mid(qMax<qsizetype>(0, lines.size() - n));
}

LogLine white(const QString &t, bool bold = false)
{
    return {t, LogColor::White, bold};
}

// Two accounts are set up. jan has a password with non-ASCII letters and both info texts. bare has
// an empty password and no extras. The two scripts make the RemoteSQL reply read "2 skriptů".
SimConfig baseConfig()
{
    SimConfig c;
    c.token = kToken;
    c.greeting = QStringLiteral("Supplier test server 1.0");
    c.welcome = QStringLiteral("Vítejte na testovacím serveru.");
    SimAccount jan;
    jan.id = 1;
    jan.login = QStringLiteral("jan");
    jan.password = QStringLiteral("Heslo příliš");
    jan.userName = QStringLiteral("Jan Novák");
    jan.info = QStringLiteral("Sklad bude 1. 5. zavřen.");
    jan.informace = QStringLiteral("Nové ceny od června.");
    c.accounts << jan;
    SimAccount bare;
    bare.id = 2;
    bare.login = QStringLiteral("bare");
    bare.password = QString();
    c.accounts << bare;
    c.scripts << SimScript{1, QStringLiteral("Oprava číselníku"), QStringLiteral("UPDATE X SET A = 1;")}
              << SimScript{2, QStringLiteral("Nový index"), QStringLiteral("CREATE INDEX I ON X (A);")};
    return c;
}

// Builds an Order document named obj.xml, which the transcript shows as "C: obj.xml <Order>". It
// can optionally be padded with base64 of random bytes.
XmlDocumentPtr orderDocument(qsizetype payloadBytes = 0)
{
    XmlDocumentPtr doc = NewXmlDocument();
    pugi::xml_node root = doc->Dom().append_child("Order");
    if (payloadBytes > 0) {
        // Random base64 does not deflate much: the frame stays big on the wire.
        QByteArray raw(payloadBytes, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
        root.append_child("Data").text().set(raw.toBase64().constData());
    }
    doc->SetFileName(QStringLiteral("obj.xml"));
    return doc;
}

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override { startSim(baseConfig()); }

    // The old simulator is destroyed before the new one is made. The session is rebuilt against
    // the new port, with the default token and the jan account.
    void startSim(SimConfig config)
    {
        sim.reset();
        sim = std::make_unique<SupplierSimulator>(std::move(config));
        // A data kind (as the data folder adds them) and a kind that takes the
        // client's document, as orders do.
        sim->SetHandler({10, SimTakes::MessageOnly, [](const SimRequest &r) {
                             XmlDocumentPtr doc = NewXmlDocument();
                             pugi::xml_node root = doc->Dom().append_child("Aktualizace");
                             SetXmlText(root.append_child("USER"), r.account.login);
                             return SimReply::Data(QStringLiteral("Aktualizace připravena."), doc,
                                                   QStringLiteral("aktualizace.xml"));
                         }});
        // This reply gives no file name, and the transcript shows it as "S: file.xml
        // <OrderReply>".
        sim->SetHandler({50, SimTakes::MessageAndDocument, [](const SimRequest &r) {
                             XmlDocumentPtr doc = NewXmlDocument();
                             doc->Dom().append_child("OrderReply");
                             return SimReply::Data(QStringLiteral("Objednávka přijata: ") +
                                                       QString::fromUtf8(r.document->Root().name()),
                                                   doc);
                         }});
        sim->SetHandler({11, SimTakes::MessageOnly, [](const SimRequest &) {
                             return SimReply::Ok(QStringLiteral("Datum nastaveno."));
                         }});
        sim->Start();
        session = std::make_unique<ServerSession>(&rec);
        session->SetToken(kToken);
        session->SetAccount(account(QStringLiteral("jan"), QStringLiteral("Heslo příliš")));
    }

    RemoteAccountData account(const QString &login, const QString &password) const
    {
        return {login, password, QStringLiteral("127.0.0.1"), sim->Port()};
    }

    // The server's transcript once the session has ended on its side.
    QStringList serverTranscript(int sessions = 1)
    {
        // Waits up to ten seconds until the given number of sessions have ended on the server.
        // That count is cumulative, so loops pass a growing number.
        EXPECT_TRUE(sim->WaitForEndedSessions(sessions, 10000));
        return sim->LastTranscript();
    }

    // Reads the current faults, changes them and writes them back, so switches set earlier in the
    // same test stay on.
    void setFaults(const std::function<void(SimFaults &)> &change)
    {
        SimFaults f = sim->Config().faults;
        change(f);
        sim->SetFaults(f);
    }

    Recorder rec;
    std::unique_ptr<SupplierSimulator> sim;
    std::unique_ptr<ServerSession> session;
};
} // namespace

// One session runs through every kind of exchange. Afterwards the server's transcript, the results
// and the listener's log are all checked.
TEST_F(SessionTest, WholeSessionInWireOrder)
{
    ASSERT_TRUE(session->OpenSession());
    TIMessage remoteSql(101, QStringLiteral("RemoteSQL"));
    const TRetStdXMLRec scripts = session->RequestData(remoteSql);
    TIMessage catalogue(10, {QStringLiteral("datum=null"), QStringLiteral("datum_kat=null")},
                        QStringLiteral("Akt. sortimentu"));
    const TRetStdXMLRec data = session->RequestData(catalogue);
    TIMessage order(50, {QStringLiteral("obj_id=12")}, QStringLiteral("Odeslání objednávky č.12"));
    const TRetStdXMLRec reply = session->RequestDataWithDocument(order, orderDocument());
    TIMessage setDate(11, {QStringLiteral("datum=x")}, QStringLiteral("Nastavení data"));
    const IXMLMessagePtr dateReply = session->ExchangeMessage(setDate);
    session->CloseSession();
    EXPECT_FALSE(session->Connected());

    // The login carries a digest of the password, not the password itself, plus the client's
    // version number.
    const QString digest = PasswordDigest(QStringLiteral("Heslo příliš"));
    const QString version = QString::number(LoginVersionNumber());
    EXPECT_EQ(serverTranscript(),
              (QStringList{
                  QStringLiteral("S: greeting Supplier test server 1.0"),
                  QStringLiteral("C: token ORBELIN-TEST-01"),
                  QStringLiteral("S: message.xml 0 Vítejte na testovacím serveru."),
                  QStringLiteral("C: message.xml 100 Login [login=jan, password=") + digest +
                      QStringLiteral(", version=") + version + QLatin1Char(']'),
                  QStringLiteral("S: message.xml 0 Přihlášení proběhlo úspěšně. [user=Jan "
                                 "Novák, info=Sklad bude 1. 5. zavřen., informace=Nové ceny "
                                 "od června.]"),
                  QStringLiteral("C: message.xml 101 RemoteSQL"),
                  QStringLiteral("S: message.xml 0 Systémové operace: 2 skriptů."),
                  QStringLiteral("S: remotesql.xml <RemoteSql>"),
                  QStringLiteral("C: message.xml 10 Akt. sortimentu [datum=null, datum_kat=null]"),
                  QStringLiteral("S: message.xml 0 Aktualizace připravena."),
                  QStringLiteral("S: aktualizace.xml <Aktualizace>"),
                  QStringLiteral("C: message.xml 50 Odeslání objednávky č.12 [obj_id=12]"),
                  QStringLiteral("C: obj.xml <Order>"),
                  QStringLiteral("S: message.xml 0 Objednávka přijata: Order"),
                  QStringLiteral("S: file.xml <OrderReply>"),
                  QStringLiteral("C: message.xml 11 Nastavení data [datum=x]"),
                  QStringLiteral("S: message.xml 0 Datum nastaveno."),
                  QStringLiteral("C: message.xml -1 Exit"),
                  QStringLiteral("S: close"),
              }));

    // A normal data reply counts one message and then a document.
    EXPECT_EQ(scripts.MessageCount, 1);
    ASSERT_TRUE(scripts.document);
    EXPECT_STREQ(scripts.document->Root().name(), "RemoteSql");
    EXPECT_EQ(XmlText(scripts.document->Root().child("items").child("INFO")),
              QStringLiteral("Oprava číselníku"));
    EXPECT_EQ(data.MessageCount, 1);
    EXPECT_EQ(data.message->GetID(), 0);
    EXPECT_EQ(XmlText(data.document->Root().child("USER")), QStringLiteral("jan"));
    EXPECT_STREQ(reply.document->Root().name(), "OrderReply");
    EXPECT_EQ(dateReply->GetTEXT(), QStringLiteral("Datum nastaveno."));

    // The log is cleared once, at opening. The status line changes only for logging in and logging
    // out.
    EXPECT_EQ(rec.clears, 1);
    EXPECT_EQ(rec.statuses,
              (QStringList{QStringLiteral("Přihlašování..."), QStringLiteral("Odhlašování...")}));
    // The login reply's user turns into a bold "Welcome" line. info is written in yellow and
    // informace in aqua, and the logout writes a bold "Exit".
    EXPECT_EQ(rec.log, (QList<LogLine>{
                           white(QStringLiteral("Supplier test server 1.0")),
                           white(QStringLiteral("Vítejte na testovacím serveru.")),
                           white(QStringLiteral("Přihlášení proběhlo úspěšně.")),
                           white(QStringLiteral("Welcome Jan Novák"), true),
                           {QStringLiteral("Sklad bude 1. 5. zavřen."), LogColor::Yellow, false},
                           {QStringLiteral("Nové ceny od června."), LogColor::Aqua, false},
                           white(QStringLiteral("Systémové operace: 2 skriptů.")),
                           white(QStringLiteral("Aktualizace připravena.")),
                           white(QStringLiteral("Objednávka přijata: Order")),
                           white(QStringLiteral("Datum nastaveno.")),
                           white(QStringLiteral("Exit"), true),
                       }));
}

// A second OpenSession returns true without clearing the log, writing a line, greeting again or
// logging in again.
TEST_F(SessionTest, OpenSessionOnAnOpenConnectionDoesNothing)
{
    ASSERT_TRUE(session->OpenSession());
    const int lines = int(rec.log.size());
    ASSERT_TRUE(session->OpenSession());
    EXPECT_EQ(rec.log.size(), lines);
    EXPECT_EQ(rec.clears, 1);
    session->CloseSession();
    const QStringList t = serverTranscript();
    EXPECT_EQ(t.filter(QStringLiteral("greeting")).size(), 1);
    EXPECT_EQ(t.filter(QStringLiteral(" 100 Login")).size(), 1);
    EXPECT_EQ(sim->SessionCount(), 1);
}

// Every refusal throws ServerRefusal, whose message is prefixed with "Došlo k chybě!\r". The
// connection is left closed and the refusal text is the last log line, in orange. "JAN" shows that
// logins are matched case-sensitively.
TEST_F(SessionTest, RefusedLoginClosesAndRaisesTheServerText)
{
    const struct {
        const char *name;
        QString login, password, refusal;
        bool fault;
    } cases[] = {
        {"wrong password", QStringLiteral("jan"), QStringLiteral("heslo příliš"),
         QStringLiteral("Neplatné přihlašovací jméno nebo heslo."), false},
        {"unknown login", QStringLiteral("JAN"), QStringLiteral("Heslo příliš"),
         QStringLiteral("Neplatné přihlašovací jméno nebo heslo."), false},
        {"server refuses", QStringLiteral("jan"), QStringLiteral("Heslo příliš"),
         QStringLiteral("Účet je zablokován."), true},
    };
    int sessions = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setFaults([&](SimFaults &f) {
            // Cases without the fault reset it to nullopt, so a refusal text from an earlier case
            // does not carry over.
            f.refuseLogin = c.fault ? std::optional<QString>(c.refusal) : std::nullopt;
        });
        session->SetAccount(account(c.login, c.password));
        try {
            session->OpenSession();
            FAIL() << "no error";
        } catch (const ServerRefusal &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Došlo k chybě!\r") + c.refusal);
        }
        EXPECT_FALSE(session->Connected());
        ASSERT_FALSE(rec.log.isEmpty());
        EXPECT_EQ(rec.log.last(), (LogLine{c.refusal, LogColor::Orange, false}));
        session->CloseSession(); // nothing to close: no logout, no "Exit"
        EXPECT_NE(rec.log.last().text, QStringLiteral("Exit"));
        // Each case opens a new server session, so the count to wait for rises by one each time
        // round.
        const QStringList t = serverTranscript(++sessions);
        EXPECT_FALSE(t.filter(QStringLiteral("Exit")).size());
    }
}

// Reply parameter names are matched in any letter case, and names that are not known, such as
// "jine", are ignored. The log lines follow the parameters' order, so here aqua comes before
// yellow, which is the reverse of the whole-session test.
TEST_F(SessionTest, LoginReplyParametersInAnyLetterCase)
{
    SimConfig c = baseConfig();
    c.accounts[1].loginReply =
        QList<std::pair<QString, QString>>{{QStringLiteral("USER"), QStringLiteral("Bára")},
                                           {QStringLiteral("Informace"), QStringLiteral("Aqua")},
                                           {QStringLiteral("INFO"), QStringLiteral("Žlutá")},
                                           {QStringLiteral("jine"), QStringLiteral("nic")}};
    startSim(c);
    session->SetAccount(account(QStringLiteral("bare"), QString())); // an empty password digests zero bytes
    ASSERT_TRUE(session->OpenSession());
    ASSERT_GE(rec.log.size(), 3);
    // The first three lines are the greeting, the welcome and the login reply's text.
    EXPECT_EQ(rec.log.mid(3), (QList<LogLine>{white(QStringLiteral("Welcome Bára"), true),
                                              {QStringLiteral("Aqua"), LogColor::Aqua, false},
                                              {QStringLiteral("Žlutá"), LogColor::Yellow, false}}));
    session->CloseSession();
}

// With no reply parameters the log holds just the greeting, the welcome and the reply text, with
// no Welcome line.
TEST_F(SessionTest, LoginReplyWithoutParametersWritesOnlyItsText)
{
    session->SetAccount(account(QStringLiteral("bare"), QString()));
    ASSERT_TRUE(session->OpenSession());
    EXPECT_EQ(rec.log.size(), 3);
    EXPECT_EQ(rec.log.last(), white(QStringLiteral("Přihlášení proběhlo úspěšně.")));
    session->CloseSession();
}

// A refusal is a single message with its own ID and no document, and its text is logged in orange.
// The unknown kind 77 gets the simulator's ID 2. The RemoteSQL exchange that follows still works,
// which shows no stray bytes are left in the stream.
TEST_F(SessionTest, RefusedRequestIsOneMessageAndTheStreamStaysInStep)
{
    setFaults([](SimFaults &f) { f.refuseRequest.insert(10, {351, QStringLiteral("Nemáte oprávnění.")}); });
    ASSERT_TRUE(session->OpenSession());
    TIMessage catalogue(10, QStringLiteral("Akt. sortimentu"));
    const TRetStdXMLRec r = session->RequestData(catalogue);
    EXPECT_EQ(r.MessageCount, 1);
    EXPECT_EQ(r.message->GetID(), 351);
    EXPECT_FALSE(r.document);
    EXPECT_EQ(rec.log.last(), (LogLine{QStringLiteral("Nemáte oprávnění."), LogColor::Orange, false}));
    // An unknown kind is refused by the server too; the next exchange still works.
    TIMessage unknown(77, QStringLiteral("Neznámé"));
    EXPECT_EQ(session->RequestData(unknown).message->GetID(), 2);
    TIMessage remoteSql(101, QStringLiteral("RemoteSQL"));
    EXPECT_EQ(session->RequestData(remoteSql).MessageCount, 1);
    session->CloseSession();
    EXPECT_EQ(lastLines(serverTranscript(), 2),
              (QStringList{QStringLiteral("C: message.xml -1 Exit"), QStringLiteral("S: close")}));
}

// The server sends its usual reply and then a second message where the document should be.
// MessageCount becomes 2 and r.message is that second message. Its text is logged in red whether
// its ID is 1 or 0.
TEST_F(SessionTest, MessageInPlaceOfTheDataCountsTwo)
{
    for (int code : {1, 0}) {
        SCOPED_TRACE(code);
        setFaults([&](SimFaults &f) {
            f.messageInsteadOfData.insert(10, {code, QStringLiteral("Data nejsou k dispozici.")});
        });
        ASSERT_TRUE(session->OpenSession());
        TIMessage catalogue(10, QStringLiteral("Akt. sortimentu"));
        const TRetStdXMLRec r = session->RequestData(catalogue);
        EXPECT_EQ(r.MessageCount, 2);
        EXPECT_EQ(r.message->GetID(), code);
        EXPECT_EQ(r.message->GetTEXT(), QStringLiteral("Data nejsou k dispozici."));
        EXPECT_EQ(rec.log.mid(rec.log.size() - 2),
                  (QList<LogLine>{white(QStringLiteral("Aktualizace připravena.")),
                                  {QStringLiteral("Data nejsou k dispozici."), LogColor::Red, false}}));
        session->CloseSession();
    }
}

TEST_F(SessionTest, ServerClosingWhileWeSendIsConnectionClosed)
{
    setFaults([](SimFaults &f) { f.closeOnRequest.insert(50); });
    ASSERT_TRUE(session->OpenSession());
    TIMessage order(50, {QStringLiteral("obj_id=12")}, QStringLiteral("Odeslání objednávky č.12"));
    // Bigger than the socket buffers, so that the server's close meets the write.
    const XmlDocumentPtr big = orderDocument(24 << 20);
    try {
        session->RequestDataWithDocument(order, big);
        FAIL() << "no error";
    } catch (const ConnectionClosedError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Spojení bylo přerušeno."));
    }
    // After the write error the session counts as disconnected, so the CloseSession below has no
    // logout to send.
    EXPECT_FALSE(session->Connected());
    session->CloseSession(); // must not throw
}

TEST_F(SessionTest, ServerClosingMidFrameIsTheSocketError)
{
    setFaults([](SimFaults &f) { f.closeMidFrame.insert(10); });
    ASSERT_TRUE(session->OpenSession());
    TIMessage catalogue(10, QStringLiteral("Akt. sortimentu"));
    try {
        session->RequestData(catalogue);
        FAIL() << "no error";
    } catch (const ConnectionClosedError &) {
        FAIL() << "closing while we read is the socket's error, not the write error";
    } catch (const SocketError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    session->CloseSession();
}

// A frame over the size bound throws FrameError, but the connection stays open. CloseSession then
// still logs "Exit" and sends the logout, which follows the simulator's fault line in the
// transcript.
TEST_F(SessionTest, FrameOverTheBoundFailsAndTheLogoutIsStillSent)
{
    setFaults([](SimFaults &f) { f.hugeFrame.insert(10); });
    ASSERT_TRUE(session->OpenSession());
    TIMessage catalogue(10, QStringLiteral("Akt. sortimentu"));
    EXPECT_THROW(session->RequestData(catalogue), FrameError);
    EXPECT_TRUE(session->Connected());
    session->CloseSession();
    EXPECT_EQ(rec.log.last(), white(QStringLiteral("Exit"), true));
    EXPECT_EQ(lastLines(serverTranscript(), 3),
              (QStringList{QStringLiteral("S: fault huge-frame"), QStringLiteral("C: message.xml -1 Exit"),
                           QStringLiteral("S: close")}));
}

// An entry stored without compression is read the same way as a compressed one. The document takes
// its file name from the zip entry name, upper case included.
TEST_F(SessionTest, StoredEntriesAndOtherEntryNames)
{
    setFaults([](SimFaults &f) {
        f.storedEntries = true;
        f.dataEntryName = QStringLiteral("DATA.XML");
    });
    ASSERT_TRUE(session->OpenSession());
    TIMessage catalogue(10, QStringLiteral("Akt. sortimentu"));
    const TRetStdXMLRec r = session->RequestData(catalogue);
    EXPECT_EQ(r.MessageCount, 1);
    ASSERT_TRUE(r.document);
    EXPECT_EQ(r.document->FileName(), QStringLiteral("DATA.XML"));
    session->CloseSession();
    EXPECT_TRUE(serverTranscript().contains(QStringLiteral("S: DATA.XML <Aktualizace>")));
}

// Opening a session moves only the message counter. The data counter stays 0 until a data document
// arrives.
TEST_F(SessionTest, ByteProgressMovesOnlyForDataDocuments)
{
    ASSERT_TRUE(session->OpenSession());
    EXPECT_GT(rec.messageBytes, 0);
    EXPECT_EQ(rec.dataBytes, 0);
    TIMessage catalogue(10, QStringLiteral("Akt. sortimentu"));
    session->RequestData(catalogue);
    EXPECT_GT(rec.dataBytes, 0);
    session->CloseSession();
}

// A wrong token makes the server put its reason in the welcome text. OpenSession then throws
// ConnectFailed, and the last log line is red and starts with "CHYBA: ".
TEST_F(SessionTest, WrongTokenEndsTheSession)
{
    session->SetToken("ORBELIN-WRONG-1");
    EXPECT_THROW(session->OpenSession(), ConnectFailed);
    // The server's reason came as the welcome text.
    EXPECT_TRUE(std::any_of(rec.log.begin(), rec.log.end(), [](const LogLine &l) {
        return l.text == QStringLiteral("Neplatný identifikační řetězec klienta.");
    }));
    EXPECT_EQ(rec.log.last().color, LogColor::Red);
    EXPECT_TRUE(rec.log.last().text.startsWith(QStringLiteral("CHYBA: ")));
}

TEST_F(SessionTest, ConnectionRefusedIsConnectFailed)
{
    // Listening on port 0 gets a free port. Closing the server leaves that port with nothing
    // listening, so the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close(); // nobody listens there now
    session->SetAccount({QStringLiteral("jan"), QString(), QStringLiteral("127.0.0.1"), port});
    try {
        session->OpenSession();
        FAIL() << "no error";
    } catch (const ConnectFailed &e) {
        // The message starts with the fixed text followed by "\n\r", and the socket's own reason
        // comes after it. Exactly one log line, the red error, is written.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nelze navázat spojení.\n\r"))) << e.what();
    }
    ASSERT_EQ(rec.log.size(), 1);
    EXPECT_TRUE(rec.log.first().text.startsWith(QStringLiteral("CHYBA: ")));
    EXPECT_EQ(rec.log.first().color, LogColor::Red);
    EXPECT_FALSE(session->Connected());
}

// Each bad token throws ProtocolError before any connection is made, so the simulator never sees a
// session.
TEST_F(SessionTest, TokenMustBeConfigured)
{
    for (const QByteArray &token : {QByteArray(), QByteArray("short"), QByteArray("ORBELIN-TEST-0\xe1")}) {
        session->SetToken(token);
        EXPECT_THROW(session->OpenSession(), ProtocolError);
    }
    EXPECT_EQ(sim->SessionCount(), 0) << "nothing is sent with a bad token";
}

// The settings file is the program path plus ".ini". MaxFrameMB=3 becomes 3 << 20 = 3145728 bytes,
// and the entry bound keeps its default. The scope guard clears the override even if an ASSERT
// returns early.
TEST_F(SessionTest, TokenAndBoundsFromTheSettingsFile)
{
    const QString program = testsupport::ScratchFile(QStringLiteral("orbelin-settings"));
    QFile ini(program + QStringLiteral(".ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SETUP]\nServerToken=ORBELIN-TEST-01\nMaxFrameMB=3\n");
    ini.close();
    SetProgramFileOverride(program);
    const auto restore = qScopeGuard([] { SetProgramFileOverride(QString()); });

    EXPECT_EQ(ConfiguredServerToken(), kToken);
    EXPECT_EQ(ConfiguredTransportLimits().maxFrameBytes, 3 << 20);
    EXPECT_EQ(ConfiguredTransportLimits().maxEntryBytes, TransportLimits().maxEntryBytes);
    // This session is built after the override and is never given SetToken, so the token it sends
    // can only come from the settings file.
    ServerSession fromSettings(&rec);
    fromSettings.SetAccount(account(QStringLiteral("jan"), QStringLiteral("Heslo příliš")));
    EXPECT_EQ(fromSettings.Connection().Limits().maxFrameBytes, 3 << 20);
    ASSERT_TRUE(fromSettings.OpenSession());
    fromSettings.CloseSession();
    EXPECT_EQ(serverTranscript().at(1), QStringLiteral("C: token ORBELIN-TEST-01"));
}

namespace
{
// The message IDs of the frames in a byte stream the client sent.
QList<int> sentMessageIds(QByteArray bytes)
{
    // Each frame is a four-byte big-endian length and then a zip archive. The archive's first
    // entry is unpacked with a 1 << 20 byte limit and parsed for its message ID. The loop stops
    // once fewer than four bytes are left.
    QList<int> ids;
    while (bytes.size() >= 4) {
        const quint32 n = qFromBigEndian<quint32>(bytes.constData());
        const ZipEntry e = UnzipFirstEntry(bytes.mid(4, n), 1 << 20);
        ids << GetMessage(ParseXmlDocument(e.data))->GetID();
        bytes.remove(0, 4 + n);
    }
    return ids;
}
} // namespace

// A server that goes silent while the session opens: the read time-out is not
// a failure to connect. It comes as it is, the connection stays open, and the
// caller's CloseSession still sends the logout.
TEST(SessionTimeout, ReadTimeOutWhileOpeningPropagatesAndTheLogoutIsSent)
{
    const QByteArray greeting = "Supplier test server\r\n";
    const QByteArray welcome =
        Frame(ZipSingleEntry(QStringLiteral("message.xml"),
                             "<?xml version=\"1.0\"?><Message><ID>0</ID><TEXT>Vítejte</TEXT></Message>"));
    const struct {
        const char *silentAt;
        std::vector<ThreadPeer::Piece> script;
        // The expected IDs differ by stage. Silent before the greeting, the client sends no token
        // and only the logout, -1. Silent before the welcome, it sends the token and then -1.
        // Silent before the login reply, it sends login 100 and then -1.
        QList<int> sent; // message IDs after the token
    } cases[] = {
        {"greeting", {}, {-1}},
        {"welcome", {{greeting, 0}}, {-1}},
        {"login reply", {{greeting, 0}, {welcome, 0}}, {100, -1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.silentAt);
        ThreadPeer peer(c.script);
        Recorder rec;
        ServerSession session(&rec);
        session.SetToken(kToken);
        session.SetAccount(
            {QStringLiteral("jan"), QStringLiteral("heslo"), QStringLiteral("127.0.0.1"), peer.Port()});
        // A 300 ms read time-out keeps each case short. The peer thread keeps reading for up to
        // ten seconds, until the client closes.
        session.Connection().SetReadTimeout(300);
        try {
            session.OpenSession();
            ADD_FAILURE() << "no error";
        } catch (const ReadTimeoutError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Vypršel časový limit čtení"))) << e.what();
        } catch (const ProtocolError &e) {
            ADD_FAILURE() << "not reported as a time-out: " << e.what();
        }
        // Unlike a refused connection, a time-out leaves the session connected and writes no
        // "CHYBA: " line, so CloseSession still sends the logout.
        EXPECT_TRUE(session.Connected());
        EXPECT_FALSE(std::any_of(rec.log.begin(), rec.log.end(), [](const LogLine &l) {
            return l.text.startsWith(QStringLiteral("CHYBA: "));
        }));
        session.CloseSession();
        ASSERT_FALSE(rec.log.isEmpty());
        EXPECT_EQ(rec.log.last(), white(QStringLiteral("Exit"), true));
        // Waits for the peer thread, which returns only once the client has closed or ten seconds
        // have passed.
        QByteArray sent = peer.Received();
        const bool greeted = !c.script.empty();
        // The token is sent as raw bytes ahead of the framed messages, and only after a greeting
        // was received. That is why it is cut off before the frames are decoded.
        EXPECT_EQ(sent.left(greeted ? kToken.size() : 0), greeted ? kToken : QByteArray());
        EXPECT_EQ(sentMessageIds(sent.mid(greeted ? kToken.size() : 0)), c.sent);
    }
}
