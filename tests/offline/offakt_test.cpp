// The offline update dialog between two real databases with the program's
// schema: the target (the current database) and a source file chosen through
// the (replaced) file dialog.
#include "fb/database.h"
#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "offline/d_offakt.h"
#include "store/offline.h"
#include "tests/widgets/guidb.h"
#include "tests/widgets/guitest.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::DbMode;

namespace
{

// The message texts the dialog shows, compared with what the message recorder captured.
const QString kOlder = QStringLiteral("Zdrojová databáze je starší než aktualní!");
const QString kNotUpdated = QStringLiteral("Zdrojová databáze není aktualizovaná!");
const QString kDone = QStringLiteral("Offline aktualizace byla úspěšně provedena.");

// Returns the SHA-256 of the file in hex, or an empty array if the file cannot be opened.
// Comparing it before and after shows whether the file was changed.
QByteArray Checksum(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// For the README: the picture of a widget, when ORBELIN_SCREENSHOT_DIR names a folder.
void SaveScreenshot(QWidget *w, const char *file)
{
    // Does nothing unless the variable is set. The widget is shown and events are processed first,
    // so it is laid out when grabbed.
    const QString dir = qEnvironmentVariable("ORBELIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + QLatin1String(file)));
}

QString FileOf(const QString &name)
{
    // For a server name, everything up to the first colon is cut off, leaving the file path:
    // "srv:/data/a.fdb" gives "/data/a.fdb". A plain path is returned as it is.
    return fb::IsServerName(name) ? name.mid(name.indexOf(QLatin1Char(':')) + 1) : name;
}

// A goods card written as the catalogue update writes it.
void Card(fb::Database &db, int kod, const QString &nazev, int vyr, const QByteArray &foto = {})
{
    // Each card is written in its own committed transaction. VOLNO and CENA follow from kod (kod 2
    // gives 20 and 2.5), and an empty foto stores FOTO as NULL with IS_FOTO 0.
    fb::Transaction tr(db);
    fb::TransactionGuard guard(tr);
    {
        fb::StoredProc sp(tr, QStringLiteral("ZBOZI_IU"));
        sp.param("KOD_ZBO").setInt(kod);
        sp.param("NAZEV").setText(nazev);
        sp.param("KOD_VYR").setInt(vyr);
        sp.param("KOD_OBJTYP").setText(QStringLiteral("OB"));
        sp.param("KOD_DRU").setInt(1);
        sp.param("KOD_CEN").setText(QStringLiteral("A"));
        sp.param("KOD_CSK").setText(QStringLiteral("CS"));
        sp.param("BALENI1").setInt(6);
        sp.param("AKTIVA").setInt(1);
        sp.param("VOLNE").setInt(1);
        sp.param("VOLNO").setInt(kod * 10);
        sp.param("CENA").setDouble(kod + 0.5);
        sp.param("KOD_DPH").setInt(2);
        sp.param("IS_FOTO").setInt(foto.isEmpty() ? 0 : 1);
        if (foto.isEmpty())
            sp.param("FOTO").setNull();
        else
            sp.param("FOTO").setBytes(foto);
        sp.execute();
    }
    guard.commit();
}

void CodeLists(guitest::TestDb &db, const QString &vyrobce)
{
    // These are the rows the card parameters refer to: manufacturer 1, price list A, group 1, kind
    // 1 and order type OB. Both databases get the same codes and differ only in the manufacturer's
    // name, which shows whose name the update kept.
    db.exec({QStringLiteral("insert into vyrobce (kod_vyr, nazev, aktiva) values (1, '%1', 1)").arg(vyrobce),
             QStringLiteral("insert into cis_cenik (kod_cen, popis) values ('A', 'Ceník A')"),
             QStringLiteral("insert into cis_dz (id, popis) values (1, 'Krmivo')"),
             QStringLiteral("insert into cis_druh (id, dz1_id) values (1, 1)"),
             QStringLiteral("insert into cis_objtyp (kod_objtyp, typobj) values ('OB', 'Na objednávku')")});
}

QString CatalogueDate(const QString &stamp)
{
    // An empty stamp becomes the SQL literal null; any other is quoted.
    return stamp.isEmpty() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(stamp);
}

class OffAktTest : public ::testing::TestWithParam<DbMode>
{
protected:
    // Each test gets two fresh databases: target is the one the dialog updates, and source is the
    // file it copies from.
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        target = std::make_unique<guitest::TestDb>(GetParam(), QStringLiteral("current.fdb"));
        source = std::make_unique<guitest::TestDb>(GetParam(), QStringLiteral("source.fdb"));
        sourcePath = FileOf(source->name);
        // Stands in for the file dialog: it counts its calls and returns whatever chosen holds,
        // with an empty string acting as a cancel.
        TDOffAkt::SetFileChooser([this](QWidget *) {
            ++chooserCalls;
            return chosen;
        });
    }
    // The chooser is cleared so that no dialog created after this fixture calls a lambda that
    // refers to the destroyed fixture.
    void TearDown() override { TDOffAkt::SetFileChooser({}); }

    // Catalogue dates of account 1 ("" for none); the source is closed afterwards.
    void dates(const QString &current, const QString &src)
    {
        // Only the row for account 1, topic 1 is set in each database.
        target->exec(
            {QStringLiteral("update aktualizace set datum_remote = %1 where id_ur = 1 and id_cis_akt = 1")
                 .arg(CatalogueDate(current))});
        source->exec(
            {QStringLiteral("update aktualizace set datum_remote = %1 where id_ur = 1 and id_cis_akt = 1")
                 .arg(CatalogueDate(src))});
        // The source is detached so the test holds no connection to it while a dialog opens the
        // file. The first test attaches it again before each call.
        source->db.detach();
    }
    // Picks path through the file dialog of a new dialog.
    std::unique_ptr<TDOffAkt> choose(const QString &path)
    {
        // The dialog works on the target as account 1; clicking the choose button calls the
        // chooser, which returns path.
        auto d = std::make_unique<TDOffAkt>(target->db, 1);
        chosen = path;
        d->ButtonChoose->click();
        return d;
    }
    // What the update may change in the current database, as text.
    QString snapshot()
    {
        // Collects every table the update may touch, one text line per row in key order. Each
        // query runs in a transaction of its own, committed afterwards.
        QStringList out;
        // coalesce keeps a missing date from turning the whole line NULL, since concatenating with
        // NULL yields NULL.
        for (const char *q :
             {"select kod_cen || '|' || popis from cis_cenik order by 1",
              "select id || '|' || popis from cis_dz order by 1",
              "select id || '|' || dz1_id from cis_druh order by 1",
              "select kod_objtyp || '|' || typobj from cis_objtyp order by 1",
              "select kod_vyr || '|' || nazev from vyrobce order by 1",
              "select kod_zbo || '|' || nazev || '|' || volno || '|' || zmeneno from zbozi order by 1",
              "select id || '|' || kod_zbo || '|' || kod_zbo_nahr from zbozi_nahr order by 1",
              "select id_ur || '|' || id_cis_akt || '|' || coalesce(datum_remote, 'x') from aktualizace "
              "order by 1"}) {
            fb::Transaction tr(target->db);
            tr.start();
            fb::Statement st(tr, QString::fromLatin1(q));
            st.execute();
            while (st.fetch())
                out << st.field(0).toString();
            st.close();
            tr.commit();
        }
        return out.join(u'\n');
    }

    std::unique_ptr<guitest::TestDb> target;
    std::unique_ptr<guitest::TestDb> source;
    QString sourcePath;
    QString chosen;
    int chooserCalls = 0;
    guitest::RecordingMessages boxes;
};

TEST_P(OffAktTest, TheSourceMustBeNewerThanTheCurrentDatabase)
{
    // Equal stamps are refused as older, and a source one second newer is accepted. A target never
    // updated accepts any dated source. A source without a stamp is refused whatever the target
    // holds, and its label then shows "není".
    const struct {
        const char *current, *source, *message, *sourceLabel;
        bool accepted;
    } cases[] = {
        {"12.03.2026 10:00:00", "12.03.2026 10:00:00", "older", "12.03.2026 10:00:00", false},
        {"12.03.2026 10:00:00", "12.03.2026 10:00:01", "", "12.03.2026 10:00:01", true},
        {"12.03.2026 10:00:01", "12.03.2026 10:00:00", "older", "12.03.2026 10:00:00", false},
        {"", "01.01.2001", "", "01.01.2001", true}, // never updated: any dated source
        {"12.03.2026 10:00:00", "", "not updated", "není", false},
        {"", "", "not updated", "není", false},
    };
    for (const auto &c : cases) {
        const QString label =
            QStringLiteral("%1 -> %2").arg(QLatin1String(c.current), QLatin1String(c.source));
        // dates ends by detaching the source, so each case attaches it again first.
        source->db.attach(source->name, testsupport::Credentials(GetParam()));
        dates(QLatin1String(c.current), QLatin1String(c.source));
        boxes.messages.clear();
        auto d = choose(sourcePath);
        EXPECT_EQ(d->LabelCurrentDate->text(), *c.current ? QLatin1String(c.current) : QStringLiteral("není"))
            << label.toStdString();
        EXPECT_EQ(d->LabelSourceDate->text(), QString::fromUtf8(c.sourceLabel)) << label.toStdString();
        EXPECT_EQ(d->ActionStart->isEnabled(), c.accepted) << label.toStdString();
        EXPECT_EQ(d->SourceConnected(), c.accepted) << label.toStdString();
        // Turns a case's keyword into the expected message text, or into no message.
        const QString expected = QLatin1String(c.message) == QLatin1String("older")         ? kOlder
                                 : QLatin1String(c.message) == QLatin1String("not updated") ? kNotUpdated
                                                                                            : QString();
        EXPECT_EQ(boxes.texts(), expected.isEmpty() ? QStringList() : QStringList{expected})
            << label.toStdString();
        // The chosen path is shown even when the source is refused.
        EXPECT_EQ(d->EditSource->text(), sourcePath);
    }
}

TEST_P(OffAktTest, ThePathComesOnlyFromTheFileDialog)
{
    dates(QString(), QStringLiteral("01.02.2026 08:00:00"));
    // An empty return stands for a cancelled file dialog: the chooser was called once and nothing
    // is filled in.
    auto d = choose(QString()); // cancelled
    EXPECT_EQ(chooserCalls, 1);
    // The path field is read-only, so a path cannot be typed in around the dialog.
    EXPECT_TRUE(d->EditSource->isReadOnly());
    EXPECT_TRUE(d->EditSource->text().isEmpty());
    EXPECT_FALSE(d->ActionStart->isEnabled());
    EXPECT_TRUE(d->ActionStart->isDefault());
    EXPECT_EQ(d->ButtonChoose->toolTip(), QStringLiteral("Výběr zdrojové databáze"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Offline aktualizace"));
    EXPECT_TRUE(boxes.texts().isEmpty());
    // Closing disconnects an accepted source.
    chosen = sourcePath;
    d->ButtonChoose->click();
    ASSERT_TRUE(d->SourceConnected());
    // ButtonBack closes the connection to an accepted source.
    d->ButtonBack->click();
    EXPECT_FALSE(d->SourceConnected());
}

TEST_P(OffAktTest, UpdateCopiesTheCatalogueDeletesWhatTheSourceLacksAndTakesItsDate)
{
    CodeLists(*target, QStringLiteral("Starý výrobce"));
    CodeLists(*source, QStringLiteral("Nový výrobce"));
    source->exec(
        {QStringLiteral("insert into vyrobce (kod_vyr, nazev, aktiva) values (2, 'Žluťoučký kůň', 1)")});
    // The target holds card 1, which the source lacks, and card 2 under an old name. The source
    // holds card 2 renamed, with manufacturer 2 and a photo, and card 3.
    Card(target->db, 1, QStringLiteral("Jen v aktuální"), 1);
    Card(target->db, 2, QStringLiteral("Starý název"), 1);
    // The explicit length keeps the bytes after the zero byte, so the photo shows whether binary
    // data arrives whole.
    const QByteArray foto("\x89PNG\r\n\x00\x01 foto", 14);
    Card(source->db, 2, QStringLiteral("Nový název ěščř"), 2, foto);
    Card(source->db, 3, QStringLiteral("Jen ve zdrojové"), 1);
    source->exec({QStringLiteral("insert into zbozi_nahr (id, kod_zbo, kod_zbo_nahr, poznamka) "
                                 "values (7, 2, 3, 'náhrada')")});
    // A second account exists only in the target. The checks below demand the source's stamp on
    // every topic-1 row, whichever account it belongs to.
    target->exec({QStringLiteral("insert into user_remote (id, login, nazev) values (2, 'druhy', 'Druhý')")});
    dates(QStringLiteral("01.02.2026 08:00:00"), QStringLiteral("02.02.2026 09:30:15"));
    // The source's checksum before the update, compared again afterwards.
    const QByteArray before = Checksum(sourcePath);
    ASSERT_FALSE(before.isEmpty());

    auto d = choose(sourcePath);
    ASSERT_TRUE(d->ActionStart->isEnabled()) << boxes.texts().join(u'|').toStdString();
    SaveScreenshot(d.get(), "offline-update.png");
    // Starting runs the whole update. Afterwards the dialog has reported success, is disconnected,
    // cannot start again and shows the progress bar full.
    d->ActionStart->click();
    EXPECT_EQ(boxes.texts(), QStringList{kDone});
    EXPECT_TRUE(d->Updated());
    EXPECT_FALSE(d->SourceConnected());
    EXPECT_FALSE(d->ActionStart->isEnabled());
    EXPECT_EQ(d->ProgressBar1->value(), d->ProgressBar1->maximum());

    // Card 1 is gone, card 2 has the source's name, manufacturer and photo, and card 3 is new.
    // Manufacturer 1 has the source's name, and the replacement row has been copied.
    EXPECT_EQ(target->scalar(QStringLiteral("select count(*) from zbozi where kod_zbo = 1")).toInt(), 0);
    EXPECT_EQ(target->scalar(QStringLiteral("select nazev from zbozi where kod_zbo = 2")).toString(),
              QStringLiteral("Nový název ěščř"));
    EXPECT_EQ(target->scalar(QStringLiteral("select kod_vyr from zbozi where kod_zbo = 2")).toInt(), 2);
    EXPECT_EQ(target->scalar(QStringLiteral("select foto from zbozi where kod_zbo = 2")).toByteArray(), foto);
    EXPECT_EQ(target->scalar(QStringLiteral("select nazev from zbozi where kod_zbo = 3")).toString(),
              QStringLiteral("Jen ve zdrojové"));
    EXPECT_EQ(target->scalar(QStringLiteral("select nazev from vyrobce where kod_vyr = 1")).toString(),
              QStringLiteral("Nový výrobce"));
    EXPECT_EQ(target->scalar(QStringLiteral("select poznamka from zbozi_nahr where id = 7")).toString(),
              QStringLiteral("náhrada"));
    // Topic 1 of every account takes the source's date; other topics stay.
    EXPECT_GE(
        target->scalar(QStringLiteral("select count(distinct id_ur) from aktualizace where id_cis_akt = 1"))
            .toInt(),
        1);
    EXPECT_EQ(target
                  ->scalar(QStringLiteral("select count(*) from aktualizace where id_cis_akt = 1 and "
                                          "(datum_remote is null or datum_remote <> '02.02.2026 09:30:15')"))
                  .toInt(),
              0);
    EXPECT_EQ(target
                  ->scalar(QStringLiteral("select count(*) from aktualizace where id_cis_akt <> 1 and "
                                          "datum_remote is not null"))
                  .toInt(),
              0);
    EXPECT_EQ(Checksum(sourcePath), before) << "the source file is never written";

    // The same source again is no longer newer.
    boxes.messages.clear();
    // The target now carries the source's stamp, so the same source is no longer newer and is
    // refused as older.
    auto again = choose(sourcePath);
    EXPECT_EQ(again->LabelCurrentDate->text(), QStringLiteral("02.02.2026 09:30:15"));
    EXPECT_EQ(boxes.texts(), QStringList{kOlder});
}

TEST_P(OffAktTest, AFailureInAnyStepLeavesEveryTableAsItWas)
{
    CodeLists(*target, QStringLiteral("Starý výrobce"));
    CodeLists(*source, QStringLiteral("Nový výrobce"));
    Card(target->db, 1, QStringLiteral("Jen v aktuální"), 1);
    Card(target->db, 2, QStringLiteral("Starý název"), 1);
    for (int kod = 2; kod <= 5; ++kod)
        Card(source->db, kod, QStringLiteral("Zdroj %1").arg(kod), 1);
    source->exec({QStringLiteral("insert into zbozi_nahr (id, kod_zbo, kod_zbo_nahr) values (7, 2, 3)"),
                  QStringLiteral("insert into zbozi_nahr (id, kod_zbo, kod_zbo_nahr) values (8, 3, 4)")});
    dates(QString(), QStringLiteral("02.02.2026 09:30:15"));
    // The exception carries the text that the error box must contain.
    target->exec({QStringLiteral("create exception E_OFFLINE_TEST 'Porucha uprostřed kopie'")});
    const QByteArray sourceBefore = Checksum(sourcePath);
    const QString before = snapshot();

    // A trigger fails on one row in the middle of each step.
    const struct {
        const char *table, *event, *condition;
    } faults[] = {
        {"CIS_CENIK", "before insert or update", "1 = 1"},
        {"VYROBCE", "before update", "new.kod_vyr = 1"},
        {"ZBOZI", "before insert or update", "new.kod_zbo = 4"},
        {"ZBOZI_NAHR", "before insert", "new.id = 8"},
        {"ZBOZI", "before delete", "old.kod_zbo = 1"},
        {"AKTUALIZACE", "before update", "new.id_cis_akt = 1"},
    };
    // For each fault, a trigger on the target raises the exception at a different step. The steps
    // are the first price-list row, updating manufacturer 1, card 4 of cards 2 to 5, the second
    // replacement row, deleting card 1, and setting the topic-1 stamp.
    for (const auto &f : faults) {
        const std::string label = std::string(f.table) + " " + f.event;
        // The trigger always has the same name and is dropped at the end of each round, so the
        // next fault starts from a target without it.
        target->exec({QStringLiteral("create trigger T_OFFLINE_TEST for %1 active %2 position 0 as begin "
                                     "if (%3) then exception E_OFFLINE_TEST; end")
                          .arg(QLatin1String(f.table), QLatin1String(f.event), QLatin1String(f.condition))});
        boxes.messages.clear();
        auto d = choose(sourcePath);
        // Start must be enabled, since the target has no stamp and the source has one.
        ASSERT_TRUE(d->ActionStart->isEnabled()) << label;
        d->ActionStart->click();
        // A single error box carrying the exception's text must be the only message.
        ASSERT_EQ(boxes.messages.size(), 1) << label;
        EXPECT_EQ(boxes.messages.first().kind, MessageKind::Error) << label;
        EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("Porucha uprostřed kopie")))
            << label << " " << boxes.texts().first().toStdString();
        EXPECT_FALSE(d->Updated()) << label;
        EXPECT_FALSE(d->SourceConnected()) << label;
        d.reset();
        target->exec({QStringLiteral("drop trigger T_OFFLINE_TEST")});
        // The snapshot must match the one taken before any attempt: whichever step failed, no
        // change from an earlier step is left in the target.
        EXPECT_EQ(snapshot(), before) << label;
        EXPECT_EQ(Checksum(sourcePath), sourceBefore) << label;
    }
}

TEST_P(OffAktTest, ASourceThatIsNotADatabaseOfThisProgramIsRefused)
{
    dates(QString(), QStringLiteral("02.02.2026 09:30:15"));
    // Another schema: a database without the program's tables.
    const QString foreign = testsupport::ScratchFile(QStringLiteral("foreign.fdb"));
    {
        fb::Database other;
        // The file is made through an embedded connection at a plain path, whatever the mode under
        // test.
        other.create(foreign, testsupport::Credentials(DbMode::Embedded));
        fb::Transaction tr(other);
        tr.executeImmediate(QStringLiteral("create table ZBOZI (KOD_ZBO integer)"));
        tr.commit();
    }
    // An older version of the program's schema.
    const QString older = testsupport::ScratchFile(QStringLiteral("older.fdb"));
    // The copy is taken after dates closed the source. Lowering its highest versions row by one
    // makes it a database of another version.
    ASSERT_TRUE(QFile::copy(sourcePath, older));
    {
        fb::Database db;
        db.attach(older, testsupport::Credentials(DbMode::Embedded));
        fb::Transaction tr(db);
        tr.executeImmediate(
            QStringLiteral("update versions set ver = ver - 1 where ver = (select max(ver) from versions)"));
        tr.commit();
    }
    // A damaged file: the start of a database followed by noise.
    const QString damaged = testsupport::ScratchFile(QStringLiteral("damaged.fbd"));
    {
        QFile in(sourcePath);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The first 1024 bytes of a real database, followed by 8192 filler bytes.
        QByteArray bytes = in.read(1024);
        bytes.append(QByteArray(8192, '\x5a'));
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const QString before = snapshot();
    const struct {
        const char *what;
        QString path;
        const char *text;
    } cases[] = {
        {"another schema", foreign, "není databází tohoto programu"},
        {"older version", older, "jinou verzi"},
        {"damaged file", damaged, "není databází tohoto programu"},
        {"current database", FileOf(target->name), "aktuální databáze"},
    };
    // Each case must give exactly one message containing its text, leave Start disabled, show
    // "není" as the source date and leave the target's tables unchanged.
    for (const auto &c : cases) {
        const QByteArray sum = Checksum(c.path);
        boxes.messages.clear();
        auto d = choose(c.path);
        ASSERT_EQ(boxes.messages.size(), 1) << c.what;
        EXPECT_TRUE(boxes.texts().first().contains(QString::fromUtf8(c.text)))
            << c.what << ": " << boxes.texts().first().toStdString();
        EXPECT_FALSE(d->ActionStart->isEnabled()) << c.what;
        EXPECT_EQ(d->LabelSourceDate->text(), QStringLiteral("není")) << c.what;
        if (c.path != FileOf(target->name)) { // the current database is open and in use
            EXPECT_EQ(Checksum(c.path), sum) << c.what;
        }
        d.reset();
        EXPECT_EQ(snapshot(), before) << c.what;
    }
}

TEST_P(OffAktTest, TheSourceIsReadInAReadOnlyConsistencyTransaction)
{
    dates(QString(), QStringLiteral("02.02.2026 09:30:15"));
    // Opened directly through the store, without the dialog, so the transaction it reads the
    // source in can be inspected.
    auto src = store::OfflineSource::open(sourcePath, target->db);
    // The stamp that dates wrote as text comes back as a date and time.
    EXPECT_EQ(src->catalogueDate(), QDateTime(QDate(2026, 2, 2), QTime(9, 30, 15)));
    fb::Statement st(src->transaction(), QStringLiteral("select mon$isolation_mode, mon$read_only from "
                                                        "mon$transactions where mon$transaction_id = "
                                                        "current_transaction"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    // In the monitoring table, isolation mode 0 is the consistency level and a read_only value of
    // 1 marks a read-only transaction.
    EXPECT_EQ(st.field(0).toInt(), 0) << "consistency";
    EXPECT_EQ(st.field(1).toInt(), 1) << "read only";
    st.close();
    // A write through the source's transaction must throw.
    EXPECT_THROW(src->transaction().executeImmediate(
                     QStringLiteral("insert into cis_cenik (kod_cen, popis) values ('Z', 'z')")),
                 std::exception);
}

// Runs every test in both modes, named by the mode.
INSTANTIATE_TEST_SUITE_P(Modes, OffAktTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         testsupport::ModeParamName);

} // namespace
