// Broken replies of every data kind: the connection cut at the start, in the
// middle and at the end of the data frame, a corrupted archive, a message where
// the document should be (a document that does not bind). Nothing is written,
// the failed action stays first in the queue, and the run says what happened.
// The program file and its name.
#include "enginetest.h"
#include "sync/programfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace enginetest
{
namespace
{

// Adds a scratch APPDATA folder around the engine fixture, so that program files saved by runs can
// be inspected and stay out of the real user folder.
class EngineFaults : public EngineTest
{
protected:
    void SetUp() override
    {
        appData = testsupport::ScratchFile(QStringLiteral("appdata"));
        ASSERT_TRUE(QDir().mkpath(appData));
        // Must happen before EngineTest::SetUp, so the environment is already in place when the
        // simulator and the runs start.
        qputenv("APPDATA", appData.toLocal8Bit());
        EngineTest::SetUp();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        // Removed after the base teardown so the variable does not carry over into later tests.
        qunsetenv("APPDATA");
    }

    // The simulator offers a newer program under the given file name.
    void offerProgram(const QString &fileName, int bytes = 3000)
    {
        // Restarts the simulator with the base config plus a program entry that has the given file
        // name and size.
        SimConfig c = baseConfig();
        QJsonObject data = dataJson();
        data.insert(QStringLiteral("program"),
                    QJsonObject{{QStringLiteral("version"), 99000000},
                                {QStringLiteral("verze"), QStringLiteral("9.9.0.0")},
                                {QStringLiteral("fileName"), fileName},
                                {QStringLiteral("bytes"), bytes}});
        c.json.insert(QStringLiteral("data"), data);
        // One script whose WHERE 1=0 matches no row, so the remote SQL step has something to run
        // without changing data.
        c.scripts << SimScript{1, QStringLiteral("Prázdný krok"),
                               QStringLiteral("UPDATE CIS_AKT SET ID=ID WHERE 1=0;")};
        startSim(c);
    }

    // Collects row counts of the tables the actions write, the count of dated AKTUALIZACE rows,
    // account row 1's NAZEV and FIRST_AKT, and order 5's EL_N and DOKONCENO. If the lists before
    // and after a run are equal, the run wrote none of these.
    QStringList fingerprint()
    {
        QStringList out;
        for (const char *q : {
                 "select count(*) from ZBOZI",
                 "select count(*) from VYROBCE",
                 "select count(*) from CIS_CENIK",
                 "select count(*) from E_KAT_STROM",
                 "select count(*) from CENIK",
                 "select count(*) from STAT_OBRAT",
                 "select count(*) from FAKTURA",
                 "select count(*) from R_RABAT",
                 "select count(*) from RABATY",
                 "select count(*) from EVID_POL",
                 "select count(*) from OBJ_ZBO_REPLY",
                 "select count(*) from AKTUALIZACE where DATUM_LOCAL is not null or DATUM_REMOTE is not null",
                 "select coalesce(NAZEV, '-') || '/' || FIRST_AKT from USER_REMOTE where ID=1",
                 "select coalesce(EL_N, 0) || '/' || DOKONCENO from OBJEDNAVKA where ID=5",
             })
            out << QLatin1String(q) + QStringLiteral(" = ") + text(QLatin1String(q));
        return out;
    }

    QStringList appDataFiles() const
    {
        // Lists every file, hidden ones included, in the folder where program files are saved. The
        // list is also empty when the folder does not exist.
        return QDir(appData + QStringLiteral("/ORBELINQORV")).entryList(QDir::Files | QDir::Hidden);
    }

    QString appData;
};

TEST_P(EngineFaults, BrokenRepliesOfEveryKindWriteNothingAndKeepTheAction)
{
    // Gives akVerze a program to download, so its faults also meet a data frame.
    offerProgram(QStringLiteral("setup.bin"));
    // Order 5, with EL_N 77 and DOKONCENO 0, is what the two order kinds are queued for.
    // fingerprint reads its two columns.
    exec({QStringLiteral(
        "insert into OBJEDNAVKA (ID, EL_N, USER_REMOTE_ID, DOKONCENO) values (5, 77, 1, 0)")});
    // The orders' replies come from here, so that every fault meets a data frame.
    sim->SetHandler({akOdeslaniObj, SimTakes::MessageAndDocument, [](const SimRequest &) {
                         XmlDocumentPtr doc = NewXmlDocument();
                         pugi::xml_node root = doc->Dom().append_child("OrderReply");
                         root.append_attribute("EL_N") = 8001;
                         return SimReply::Data(QStringLiteral("OK"), doc);
                     }});
    sim->SetHandler({akPotvrzeniObj, SimTakes::MessageAndDocument, [](const SimRequest &) {
                         XmlDocumentPtr doc = NewXmlDocument();
                         pugi::xml_node root = doc->Dom().append_child("OrderInfo");
                         SetXmlText(root.append_child("EL_N"), QStringLiteral("8001"));
                         SetXmlText(root.append_child("EL_N_DLUH"), QStringLiteral("0"));
                         return SimReply::Data(QStringLiteral("OK"), doc);
                     }});
    // Taken after all setup, so only the runs in the loop can change it.
    const QStringList before = fingerprint();

    const struct {
        const char *name;
        std::function<void(SimFaults &, int)> apply;
    } faults[] = {
        {"cut at start", [](SimFaults &f, int k) { f.cutFrame.insert(k, SimCutAt::Start); }},
        {"cut in the middle", [](SimFaults &f, int k) { f.cutFrame.insert(k, SimCutAt::Middle); }},
        {"cut at the end", [](SimFaults &f, int k) { f.cutFrame.insert(k, SimCutAt::End); }},
        {"corrupted archive", [](SimFaults &f, int k) { f.corruptArchive.insert(k); }},
        {"message in place of the document",
         [](SimFaults &f, int k) {
             // Replaces kind k's document with a plain message reply.
             f.messageInsteadOfData.insert(k, {0, QStringLiteral("Nic.")});
         }},
    };
    // Every kind is tried with every fault: 12 kinds times 5 faults gives 60 runs, all compared
    // with the same fingerprint.
    const int kinds[] = {akCenik,      akSortiment, akVerze,   akRabaty,      akNoveRabaty,   akObjPolozky,
                         akStatistiky, akUzivatel,  akFaktury, akOdeslaniObj, akPotvrzeniObj, akRemoteSql};
    for (const int kind : kinds) {
        for (const auto &fault : faults) {
            SCOPED_TRACE(std::string(fault.name) + " of kind " + std::to_string(kind));
            // A fresh SimFaults in every iteration, so only the current fault on the current kind
            // is active.
            SimFaults f;
            fault.apply(f, kind);
            sim->SetFaults(f);
            akce.Clear();
            // The order kinds need order 5. akRemoteSql is not queued by the test, yet the run is
            // still expected to fail on it.
            if (kind == akOdeslaniObj || kind == akPotvrzeniObj)
                queueOrder(kind, 5);
            else if (kind != akRemoteSql)
                queue({kind});
            // A trailing action that must stay queued behind the failed one. When the kind is
            // akNoveRabaty itself, the queue holds it twice.
            queue({akNoveRabaty});
            const QList<int> queued = akce.Kinds();

            const SyncRunResult r = run();
            EXPECT_EQ(r.outcome, SyncRunResult::Outcome::ActionFailed);
            EXPECT_EQ(r.failedKind, kind);
            EXPECT_FALSE(r.error.isEmpty());
            // Exactly one error box, with the same text as the result's error.
            EXPECT_EQ(rec.errors, QStringList{r.error});
            EXPECT_EQ(akce.Kinds(), queued) << "the failed action stays first, the rest stay queued";
            EXPECT_EQ(fingerprint(), before);
            // No program file may be left behind, not even from a faulted akVerze download.
            EXPECT_TRUE(appDataFiles().isEmpty()) << appDataFiles().join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(rec.labels.last(), QStringLiteral("Hotovo."));
            // Waits for the session to end so the transcript checked next is complete.
            EXPECT_TRUE(sim->WaitForEndedSessions(sim->SessionCount(), 10000));
            // The S: fault line shows the simulator really injected the fault, so the failure is
            // not caused by something else.
            EXPECT_TRUE(sim->LastTranscript().join(QLatin1Char('\n')).contains(QLatin1String("S: fault")))
                << "the fault acted";
        }
    }
}

TEST_P(EngineFaults, ProgramVersion)
{
    // Nothing newer: the information box, and the action is done.
    queue({akVerze});
    // The base simulator offers no program, which gives the information box.
    SyncRunResult r = run();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(rec.infos, QStringList{QStringLiteral("Na serveru není novější verze programu!")});
    EXPECT_EQ(akce.Count(), 0);
    EXPECT_FALSE(QDir(appData + QStringLiteral("/ORBELINQORV")).exists());

    // A name with folder parts is saved under its last component in the
    // per-user folder (made on the way), replacing a file of that name. No
    // publisher key is configured: the file stays, is not opened, the log says why.
    offerProgram(QStringLiteral("../../nahoru/setup.bin"));
    // The expected save path: the per-user folder plus only the last component of the offered
    // name.
    const QString folder = appData + QStringLiteral("/ORBELINQORV");
    const QString path = folder + QStringLiteral("/setup.bin");
    queue({akVerze});
    r = run();
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(bytes.size(), 3000);
    EXPECT_TRUE(bytes.startsWith("MZ"));
    EXPECT_EQ(appDataFiles(), QStringList{QStringLiteral("setup.bin")});
    // Nothing is written at the place the folder parts of the name point to.
    EXPECT_FALSE(QFile::exists(appData + QStringLiteral("/nahoru/setup.bin")));
    ASSERT_EQ(rec.infos.size(), 1);
    EXPECT_EQ(
        rec.infos.first(),
        QStringLiteral("Verze 9.9.0.0 programu byla uložena jako \"") + QDir::toNativeSeparators(path) +
            QStringLiteral("\".\rPo potvrzení se spustí aktualizace. Předtím je však NUTNÉ ukončit běžící "
                           "aplikaci a poté v aktualizaci pokračovat.\rPokud se aktualizace sama nespustí, "
                           "můžete tak učinit kdykoliv sami."));
    // Without a publisher key the saved file is not opened. The single red log line checked next
    // gives the reason.
    EXPECT_TRUE(rec.opened.isEmpty());
    EXPECT_EQ(rec.lines(LogColor::Red).size(), 1);

    // A second offer replaces it.
    offerProgram(QStringLiteral("setup.bin"), 1000);
    queue({akVerze});
    ASSERT_TRUE(run().ok());
    EXPECT_EQ(QFileInfo(path).size(), 1000);
    EXPECT_EQ(appDataFiles(), QStringList{QStringLiteral("setup.bin")});

    // A program text that is not base64, and a name that is no file name: the
    // run ends, the saved file stays as it was and nothing else appears.
    const struct {
        const char *name;
        const char *fileName;
        const char *program;
    } bad[] = {
        {"bad base64", "setup.bin", "TVo=!!!"},
        {"parent folder", "..", "TVo="},
        {"folder only", "C:\\Temp\\", "TVo="},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.name);
        // Each iteration installs an akVerze handler that serves this entry's PROGRAM and
        // FILE_NAME directly, in place of the generated program entry.
        sim->SetHandler({akVerze, SimTakes::MessageOnly, [&b](const SimRequest &) {
                             XmlDocumentPtr doc = NewXmlDocument();
                             pugi::xml_node root = doc->Dom().append_child("ClientPrg");
                             root.append_attribute("VERZE") = "9.9.9.9";
                             SetXmlText(root.append_child("PROGRAM"), QLatin1String(b.program));
                             SetXmlText(root.append_child("FILE_NAME"), QLatin1String(b.fileName));
                             return SimReply::Data(QStringLiteral("OK"), doc);
                         }});
        akce.Clear();
        queue({akVerze});
        r = run();
        EXPECT_EQ(r.outcome, SyncRunResult::Outcome::ActionFailed);
        // The failed akVerze stays in the queue.
        EXPECT_EQ(akce.Kinds(), QList<int>{akVerze});
        // The 1000-byte file from the previous offer is left untouched.
        EXPECT_EQ(QFileInfo(path).size(), 1000);
        EXPECT_EQ(appDataFiles(), QStringList{QStringLiteral("setup.bin")});
    }
}

// As the cases expect, only the last component after either slash kind or a drive colon is kept,
// surrounding spaces are trimmed, and ".", ".." or a name ending in a separator give an empty
// result.
TEST(ProgramFile, BareNames)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"setup.exe", "setup.exe"},
        {"../../x/setup.exe", "setup.exe"},
        {"C:\\a\\b\\setup.exe", "setup.exe"},
        {"C:setup.exe", "setup.exe"},
        {"/etc/passwd", "passwd"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"a/..", ""},
        {"dir/", ""},
        {" setup.exe ", "setup.exe"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BareFileName(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
}

// Runs every EngineFaults test in both database modes.
ORBELIN_INSTANTIATE_BOTH_MODES(EngineFaults);

} // namespace
} // namespace enginetest
