// The simulator's configuration: fault switches from the command line and the
// JSON file.
#include "tests/support/testsupport.h"
#include "tools/supplier-sim/simconfig.h"

#include <QFile>
#include <gtest/gtest.h>

// Feeds fault switches to ApplySimFault one text at a time and checks the SimFaults fields they
// fill, then writes a JSON file and checks what LoadSimConfig reads from it. ApplySimFault reports
// a bad switch by returning a non-empty message and success by an empty string, so the tests check
// the returned text. LoadSimConfig instead throws std::runtime_error on unreadable input.
TEST(SimConfig, FaultSwitchesFromTheCommandLine)
{
    // One SimFaults collects every switch below. Later entries add to it rather than replace it,
    // which is why both cut-frame ids survive.
    SimFaults f;
    for (const char *entry :
         {"refuse-login=Účet: zablokován", "refuse=10:351:Ne: nyní", "close-on-request=50",
          "close-mid-frame=7", "message-instead-of-data=12:1:Nic", "huge-frame=30", "stored-entries",
          "data-entry-name=DATA.XML", "message-entry-name=MESSAGE.XML", "cut-frame=10:start",
          "cut-frame=20:end", "corrupt-archive=16"})
        EXPECT_EQ(ApplySimFault(f, QString::fromUtf8(entry)), QString()) << entry;
    EXPECT_EQ(f.refuseLogin, QStringLiteral("Účet: zablokován"));
    // The refuse switch is id:code:text. The text may hold colons of its own, as "Ne: nyní" does,
    // and must come back whole.
    EXPECT_EQ(f.refuseRequest.value(10).id, 351);
    EXPECT_EQ(f.refuseRequest.value(10).text, QStringLiteral("Ne: nyní"));
    EXPECT_TRUE(f.closeOnRequest.contains(50));
    EXPECT_TRUE(f.closeMidFrame.contains(7));
    EXPECT_EQ(f.messageInsteadOfData.value(12).text, QStringLiteral("Nic"));
    EXPECT_TRUE(f.hugeFrame.contains(30));
    EXPECT_TRUE(f.storedEntries);
    EXPECT_EQ(f.dataEntryName, QStringLiteral("DATA.XML"));
    EXPECT_EQ(f.messageEntryName, QStringLiteral("MESSAGE.XML"));
    EXPECT_EQ(f.cutFrame.value(10), SimCutAt::Start);
    EXPECT_EQ(f.cutFrame.value(20), SimCutAt::End);
    EXPECT_TRUE(f.corruptArchive.contains(16));

    // Each of these must give a message: a missing or non-numeric part, a value on a bare switch,
    // an empty name, an unknown position for cut-frame, or an unknown switch.
    for (const char *bad : {"refuse=10", "refuse=x:1:t", "close-on-request=", "huge-frame=abc",
                            "stored-entries=1", "no-such-switch", "data-entry-name=", "cut-frame=10",
                            "cut-frame=10:later", "cut-frame=x:start", "corrupt-archive=x"})
        EXPECT_FALSE(ApplySimFault(f, QString::fromUtf8(bad)).isEmpty()) << bad;
}

TEST(SimConfig, JsonFile)
{
    const QString path = testsupport::ScratchFile(QStringLiteral("sim.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The raw string holds the whole configuration. cutFrame uses "middle" here, a position the
    // command-line test does not use.
    file.write(R"({"token": "ORBELIN-TEST-01", "greeting": "Ahoj",
        "accounts": [{"id": 7, "login": "jan", "password": "Heslo", "user": "Jan Novák",
                      "loginReply": [{"name": "USER", "value": "J"}]}],
        "scripts": [{"id": 3, "info": "Oprava", "sql": "UPDATE X SET A = 1;"}],
        "faults": {"refuse": [{"id": 10, "text": "Ne"}], "closeOnRequest": [50], "storedEntries": true,
                   "cutFrame": [{"id": 7, "at": "middle"}, {"id": 24, "at": "end"}], "corruptArchive": [30]},
        "data": {"goods": 5}})");
    file.close();
    // LoadSimConfig fills the typed fields and also keeps the whole parsed object in json, which
    // the last check reads.
    const SimConfig c = LoadSimConfig(path);
    EXPECT_EQ(c.token, QByteArray("ORBELIN-TEST-01"));
    EXPECT_EQ(c.greeting, QStringLiteral("Ahoj"));
    ASSERT_EQ(c.accounts.size(), 1);
    EXPECT_EQ(c.accounts[0].id, 7);
    EXPECT_EQ(c.accounts[0].userName, QStringLiteral("Jan Novák"));
    ASSERT_TRUE(c.accounts[0].loginReply.has_value());
    EXPECT_EQ(c.accounts[0].loginReply->first().first, QStringLiteral("USER"));
    ASSERT_EQ(c.scripts.size(), 1);
    EXPECT_EQ(c.scripts[0].sql, QStringLiteral("UPDATE X SET A = 1;"));
    EXPECT_EQ(c.faults.refuseRequest.value(10).id, 1); // a refusal without a code is 1
    EXPECT_TRUE(c.faults.closeOnRequest.contains(50));
    EXPECT_TRUE(c.faults.storedEntries);
    EXPECT_EQ(c.faults.cutFrame.value(7), SimCutAt::Middle);
    EXPECT_EQ(c.faults.cutFrame.value(24), SimCutAt::End);
    EXPECT_TRUE(c.faults.corruptArchive.contains(30));
    // data has no typed field checked here, so its content is read back through c.json.
    EXPECT_EQ(c.json.value(QLatin1String("data")).toObject().value(QLatin1String("goods")).toInt(), 5);

    QFile broken(testsupport::ScratchFile(QStringLiteral("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Truncated JSON and a file that does not exist must both throw rather than yield a default
    // configuration.
    broken.write("{\"token\": ");
    broken.close();
    EXPECT_THROW(LoadSimConfig(broken.fileName()), std::runtime_error);
    EXPECT_THROW(LoadSimConfig(testsupport::ScratchFile(QStringLiteral("missing.json"))), std::runtime_error);
}
