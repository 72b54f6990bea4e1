// orbelin fetch against the simulator program: the saved file is the data
// document, bound as the server sent it; refusals save nothing.
#include "documents/aktualizace.h"
#include "documentstest.h"

#include <QProcess>
#include <QRegularExpression>

namespace
{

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
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORBELIN_PASSWORD"), QStringLiteral("heslo"));
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(ORBELIN_CLI_PROGRAM),
                  QStringList{QStringLiteral("fetch"), kind, QStringLiteral("--out"), file,
                              QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                              port, QStringLiteral("--login"), QStringLiteral("eva"),
                              QStringLiteral("--token"), QStringLiteral("ORBELIN-FETCH01")} +
                      extra);
        EXPECT_TRUE(cli.waitForFinished(60000));
        return std::make_pair(cli.exitCode(), QString::fromUtf8(cli.readAllStandardError()));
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

    sim.terminate();
    sim.waitForFinished(10000);
}

} // namespace
