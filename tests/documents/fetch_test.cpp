// orbelin fetch against the simulator program: the saved file is the data
// document, bound as the server sent it; refusals save nothing.
#include "documents/aktualizace.h"
#include "documentstest.h"
#include "protocol/archive.h"
#include "tests/protocol/rawpeer.h"

#include <QProcess>
#include <QRegularExpression>

namespace
{

// Runs orbelin fetch as login "eva" against the server on port; the exit code
// and what it wrote to standard error.
std::pair<int, QString> runFetch(const QString &port, const QString &kind, const QString &file,
                                 const QStringList &extra = {})
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORBELIN_PASSWORD"), QStringLiteral("heslo"));
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(ORBELIN_CLI_PROGRAM),
              QStringList{QStringLiteral("fetch"), kind, QStringLiteral("--out"), file,
                          QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                          port, QStringLiteral("--login"), QStringLiteral("eva"), QStringLiteral("--token"),
                          QStringLiteral("ORBELIN-FETCH01")} +
                  extra);
    EXPECT_TRUE(cli.waitForFinished(60000));
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardError())};
}

TEST(Fetch, SavesTheDataDocumentUnapplied)
{
    QProcess sim;
    sim.start(QStringLiteral(ORBELIN_SIM_PROGRAM),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--token"),
               QStringLiteral("ORBELIN-FETCH01"), QStringLiteral("--account"), QStringLiteral("eva:heslo")});
    ASSERT_TRUE(sim.waitForReadyRead(10000));
    const auto port =
        QRegularExpression(QStringLiteral(":(\\d+)")).match(QString::fromUtf8(sim.readLine())).captured(1);
    ASSERT_FALSE(port.isEmpty());

    const auto fetch = [&](const QString &kind, const QString &file, const QStringList &extra = {}) {
        return runFetch(port, kind, file, extra);
    };

    const QString catalogue = testsupport::ScratchFile(QStringLiteral("sortiment.xml"));
    const auto [code, log] = fetch(QStringLiteral("sortiment"), catalogue);
    EXPECT_EQ(code, 0) << log.toStdString();
    QFile saved(catalogue);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto a = BindRoot<TXMLAktualizace>(XmlDocument::Parse(saved.readAll()));
    EXPECT_EQ(a.GetZbozi().GetKarty().GetIKarta().Count(), 1000);

    const QString since = testsupport::ScratchFile(QStringLiteral("faktury.xml"));
    EXPECT_EQ(
        fetch(QStringLiteral("30"), since, {QStringLiteral("--since"), QStringLiteral("01.12.2026")}).first,
        0);
    QFile invoices(since);
    ASSERT_TRUE(invoices.open(QIODevice::ReadOnly));
    EXPECT_LT(BindRoot<TXMLFakturyTyp>(XmlDocument::Parse(invoices.readAll())).GetIFaktura().Count(), 10);

    // Nothing newer: the server refuses with 1, the command fails, no file.
    const QString program = testsupport::ScratchFile(QStringLiteral("program.xml"));
    const auto [refused, why] = fetch(QStringLiteral("program"), program);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(why.contains(QStringLiteral("Na serveru není novější verze programu."))) << why.toStdString();
    EXPECT_FALSE(QFile::exists(program));
    EXPECT_EQ(fetch(QStringLiteral("nic"), program).first, 2);

    // --since is checked before anything is sent and goes out in the exchange
    // format, which the server holds to: midnight as the date alone.
    const struct {
        const char *since;
        int code;
        const char *log;
    } sinceCases[] = {
        {"hello", 2, "bad --since hello"},
        {"31.02.2026", 2, "bad --since 31.02.2026"},
        {"01.12.2026 00:00:00", 0, ""},
        {"1.12.2026 8:05", 0, ""},
    };
    for (const auto &c : sinceCases) {
        SCOPED_TRACE(c.since);
        const QString file = testsupport::ScratchFile(QStringLiteral("faktury-since.xml"));
        const auto [exit, said] =
            fetch(QStringLiteral("faktury"), file, {QStringLiteral("--since"), QLatin1String(c.since)});
        EXPECT_EQ(exit, c.code) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.log))) << said.toStdString();
        EXPECT_EQ(QFile::exists(file), c.code == 0);
    }

    sim.terminate();
    sim.waitForFinished(10000);
}

// A server whose reply to the price list request cannot be saved: another kind
// of document, or one that is not well-formed. The command says why, fails and
// saves nothing. The server is a script: the greeting, the welcome, the login
// reply, the reply and the data frame.
TEST(Fetch, UnusableRepliesAreNotSaved)
{
    const auto message = [](const char *text) {
        return Frame(ZipSingleEntry(QStringLiteral("message.xml"),
                                    QByteArray("<?xml version=\"1.0\"?><Message><ID>0</ID><TEXT>") + text +
                                        "</TEXT></Message>"));
    };
    const struct {
        const char *name;
        QByteArray document;
        const char *log;
    } cases[] = {
        {"another kind", "<Faktury DATUM=\"01.12.2026\"/>", "„Faktury“, očekáván „Cenik“"},
        {"second root", "<Cenik/><Cenik/>", "druhý kořenový element „Cenik“"},
        {"text after the root", "<Cenik/>.", "text mimo kořenový element"},
        {"undeclared windows-1250", "<Cenik><Ceny KOD_ZBO=\"1\"><CENA>1</CENA></Ceny><!-- \xe8 --></Cenik>",
         "nejsou platné v kódování UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ThreadPeer server({{"Supplier ready\r\n", 0},
                           {message("Vitejte"), 0},
                           {message("Prihlaseno"), 0},
                           {message("OK"), 0},
                           {Frame(ZipSingleEntry(QStringLiteral("cenik.xml"), c.document)), 0}});
        const QString file = testsupport::ScratchFile(QStringLiteral("cenik.xml"));
        const auto [code, why] = runFetch(QString::number(server.Port()), QStringLiteral("cenik"), file);
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.log))) << why.toStdString();
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(server.Received().startsWith("ORBELIN-FETCH01"));
    }
}

} // namespace
