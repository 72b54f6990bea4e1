// The update engine's run and every handler against the supplier simulator on
// loopback, in both database modes.
#include "documents/cenik.h"
#include "documents/objednavka.h"
#include "enginetest.h"
#include "protocol/errors.h"
#include "tools/supplier-sim/data/simworld.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <optional>

namespace enginetest
{
namespace
{

// The remote date that the tests expect the simulator's documents to carry, and that later
// requests must send back quoted.
const QString kStamp = QStringLiteral("01.12.2026 06:00:00");

// The tables the handlers write and how many rows each holds, with the goods'
// stock and marks and the update dates: equal before and after a run that
// wrote nothing.
QStringList fingerprint(const std::function<QString(const QString &)> &text)
{
    static const char *const queries[] = {
        "select count(*) from ZBOZI",
        "select coalesce(sum(VOLNO), 0) || '/' || coalesce(sum(ZMENENO), 0) from ZBOZI",
        "select count(*) from VYROBCE",
        "select count(*) from CIS_CENIK",
        "select count(*) from E_KAT_STROM",
        "select count(*) from E_ZBOZI_KATEGORIE",
        "select count(*) from ZBOZI_NAHR",
        "select count(*) from CENIK",
        "select count(*) from STAT_OBRAT",
        "select count(*) from STAT_SORT_ZBO",
        "select count(*) from FAKTURA",
        "select count(*) from R_RABAT",
        "select count(*) from RABATY",
        "select count(*) from EVID_POL",
        "select count(*) from OBJ_ZBO_REPLY",
        "select count(*) from AKTUALIZACE where DATUM_LOCAL is not null or DATUM_REMOTE is not null",
        "select coalesce(NAZEV, '-') || '/' || FIRST_AKT from USER_REMOTE where ID=1",
        "select coalesce(EL_N, 0) || '/' || DOKONCENO from OBJEDNAVKA where ID=5",
    };
    QStringList out;
    for (const char *q : queries)
        out << QLatin1String(q) + QStringLiteral(" = ") + text(QLatin1String(q));
    return out;
}

class Engine : public EngineTest
{
protected:
    QStringList fingerprint()
    {
        return enginetest::fingerprint([this](const QString &q) { return text(q); });
    }
    // Inserts an unfinished order of user 1. An elN of 0 is stored as null: addOrder(6, 0) leaves
    // EL_N null, while addOrder(5, 77) stores 77.
    void addOrder(int id, int elN)
    {
        exec({QStringLiteral(
                  "insert into OBJEDNAVKA (ID, EL_N, USER_REMOTE_ID, POZN, DOKONCENO) values (%1, %2, "
                  "1, 'Poznámka', 0)")
                  .arg(id)
                  .arg(elN ? QString::number(elN) : QStringLiteral("null"))});
    }
};

TEST_P(Engine, EveryHandlerWritesWhatItsDocumentSays)
{
    // Eight kinds are queued, so eight actions must be done and removed, leaving the queue empty.
    queue({akSortiment, akNoveRabaty, akObjPolozky, akFaktury, akCenik, akStatistiky, akUzivatel, akRabaty});
    const SyncRunResult r = run();
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(r.actionsDone, 8);
    EXPECT_EQ(akce.Count(), 0);
    EXPECT_EQ(rec.removed, 8);
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join(QLatin1Char('|')).toStdString();

    // The expected values come from building the simulator's own documents for the same world and
    // binding them. The catalogue is built with no dates, just as the first request sends
    // datum=null.
    const auto cat = BindRoot<TXMLAktualizace>(SimCatalogueDocument(world(), std::nullopt, std::nullopt));
    const TXMLZboziTyp z = cat.GetZbozi();
    int stock = 0, photos = 0;
    // Expected stock is the sum of the stock states, since a state overrides the VOLNO given on a
    // card.
    for (const TXMLStavZbozi &s : z.GetStavy())
        stock += s.GetVOLNO();
    for (const TXMLIKarta &k : z.GetKarty().GetIKarta())
        photos += k.GetIS_FOTO() == 1 ? 1 : 0;
    const auto prices = BindRoot<TXMLCenikTyp>(SimPriceListDocument(world()));
    const auto stats = BindRoot<TXMLStatistikyTyp>(SimStatisticsDocument(world(), std::nullopt));
    const auto invoices = BindRoot<TXMLFakturyTyp>(SimInvoicesDocument(world(), std::nullopt));
    const auto schemes = BindRoot<TXMLRabatsTyp>(SimDiscountSchemesDocument(world()));
    const auto discounts = BindRoot<TXMLRabatyTyp>(SimOldDiscountsDocument(world()));
    const auto ordered = BindRoot<TXMLEvidPolTyp>(SimOrderedItemsDocument(world(), QStringLiteral("eva")));
    // The statistics are stored per month and goods item: items of one key count once.
    QSet<QString> goodsMonths;
    // Keyed by year, month and goods code, so two items for 2026/11/101 expect a single
    // STAT_SORT_ZBO row.
    for (const TXMLSortiment_zbo &i : stats.GetSortimenty_zbo())
        goodsMonths.insert(QStringLiteral("%1/%2/%3").arg(i.GetROK()).arg(i.GetMESIC()).arg(i.GetKOD_ZBO()));
    // These guards keep the counts below from passing vacuously with zero.
    ASSERT_GT(z.GetKarty().GetIKarta().Count(), 0);
    ASSERT_GT(photos, 0);
    ASSERT_GT(ordered.Count(), 0);

    const struct {
        const char *sql;
        QString expected;
    } tables[] = {
        {"select count(*) from ZBOZI", QString::number(z.GetKarty().GetIKarta().Count())},
        {"select count(*) from ZBOZI where ZMENENO=1", QString::number(z.GetKarty().GetIKarta().Count())},
        {"select count(*) from ZBOZI where FOTO is not null", QString::number(photos)},
        {"select sum(VOLNO) from ZBOZI", QString::number(stock)},
        {"select count(*) from ZBOZI where ZMENENO_VOLNO=1", QString::number(z.GetStavy().Count())},
        {"select count(*) from VYROBCE", QString::number(cat.GetVyrobci().GetIVyrobce().Count())},
        {"select count(*) from CIS_CENIK",
         QString::number(cat.GetCiselniky().GetCis_cenik().GetICis_cenik().Count())},
        {"select count(*) from E_KAT_STROM",
         QString::number(cat.GetCiselniky().GetE_KAT_STROM().GetIE_KAT_STROM().Count())},
        {"select count(*) from E_ZBOZI_KATEGORIE", QString::number(z.GetKategorie().GetIKategorie().Count())},
        {"select count(*) from ZBOZI_NAHR", QString::number(z.GetNahrady().GetINahrada().Count())},
        {"select count(*) from CENIK where USER_REMOTE_ID=1", QString::number(prices.Count())},
        {"select count(*) from STAT_OBRAT where USER_REMOTE_ID=1",
         QString::number(stats.GetObraty().Count())},
        {"select count(*) from STAT_SORT_ZBO where USER_REMOTE_ID=1", QString::number(goodsMonths.size())},
        {"select count(*) from FAKTURA where USER_REMOTE_ID=1",
         QString::number(invoices.GetIFaktura().Count() - invoices.GetDFaktura().Count())},
        {"select count(*) from R_RABAT", QString::number(schemes.GetRABAT().Count())},
        {"select count(*) from R_ZA", QString::number(schemes.GetR_ZA().Count())},
        {"select count(*) from R_CO", QString::number(schemes.GetR_CO().Count())},
        {"select count(*) from RABATY", QString::number(discounts.Count())},
        {"select count(*) from EVID_POL", QString::number(ordered.Count())},
        {"select NAZEV from USER_REMOTE where ID=1", QStringLiteral("Lékárna Na Rohu")},
        {"select FIRST_AKT from USER_REMOTE where ID=1", QStringLiteral("1")},
        // The remote dates as the documents gave them; topics without one get the local time only.
        {"select count(*) from AKTUALIZACE where ID_UR=1 and DATUM_LOCAL is not null", QStringLiteral("7")},
        {"select count(*) from AKTUALIZACE where ID_UR=1 and DATUM_REMOTE='01.12.2026 06:00:00' and "
         "ID_CIS_AKT "
         "in (1,3,4,7)",
         QStringLiteral("4")},
        {"select count(*) from AKTUALIZACE where ID_UR=1 and DATUM_REMOTE is null and ID_CIS_AKT in (2,5,6)",
         QStringLiteral("3")},
    };
    for (const auto &t : tables)
        EXPECT_EQ(text(QLatin1String(t.sql)), t.expected) << t.sql;

    // Each handler's caption, in the order the queue ran them.
    EXPECT_EQ(rec.labels,
              (QStringList{
                  QStringLiteral("Systémové operace..."), QStringLiteral("Aktualizace sortimentu..."),
                  QStringLiteral("Aktualizace nových rabatů..."),
                  QStringLiteral("Aktualizace objednaných položek..."),
                  QStringLiteral("Aktualizace faktur..."), QStringLiteral("Aktualizace ceníku..."),
                  QStringLiteral("Aktualizace statistik..."), QStringLiteral("Načtení uživatelských dat..."),
                  QStringLiteral("Aktualizace rabatů..."), QStringLiteral("Hotovo.")}));
    EXPECT_EQ(rec.refreshes, 2) << "after the catalogue and the price list";
    // One date change is expected per action done.
    EXPECT_EQ(rec.datesChanged, 8);
    // With no stored dates, the first catalogue request sends both dates as null.
    QStringList first = requests();
    EXPECT_TRUE(first.contains(QStringLiteral("10 Akt. sortimentu [datum=null, datum_kat=null]")))
        << first.join(QLatin1Char('\n')).toStdString();

    // The next requests carry the stored remote dates, quoted.
    queue({akSortiment, akStatistiky, akFaktury});
    // The second run repeats three kinds, so their requests must now carry the stored stamp.
    ASSERT_TRUE(run().ok());
    const QStringList next = requests();
    const QString q = QLatin1Char('\'') + kStamp + QLatin1Char('\'');
    for (const QString &line : {QStringLiteral("10 Akt. sortimentu [datum=%1, datum_kat=%1]").arg(q),
                                QStringLiteral("20 Akt. statistik [datum=%1]").arg(q),
                                QStringLiteral("30 Akt. faktur [datum=%1]").arg(q)})
        EXPECT_TRUE(next.contains(line)) << line.toStdString() << "\n"
                                         << next.join(QLatin1Char('\n')).toStdString();
    // An incremental catalogue keeps the goods and their marks.
    EXPECT_EQ(text(QStringLiteral("select count(*) from ZBOZI")),
              QString::number(z.GetKarty().GetIKarta().Count()));
}

TEST_P(Engine, TheThirdOfFiveFailsAndTheRunStopsThere)
{
    // The simulator refuses the invoice request with code 7 and this reason.
    SimFaults f;
    f.refuseRequest.insert(akFaktury, {7, QStringLiteral("Faktury nejsou k dispozici.")});
    sim->SetFaults(f);
    queue({akNoveRabaty, akObjPolozky, akFaktury, akCenik, akStatistiky});
    const SyncRunResult r = run();
    EXPECT_EQ(r.outcome, SyncRunResult::Outcome::ActionFailed);
    EXPECT_EQ(r.failedKind, akFaktury);
    // The error is the fixed heading, a carriage return, then the reason the simulator sent.
    EXPECT_EQ(r.error, QStringLiteral("Došlo k chybě!\rFaktury nejsou k dispozici."));
    // Only the two actions before the invoices were done and removed; the failed one and those
    // after it stay queued in their order.
    EXPECT_EQ(r.actionsDone, 2);
    EXPECT_EQ(akce.Kinds(), (QList<int>{akFaktury, akCenik, akStatistiky}));
    EXPECT_EQ(rec.removed, 2);
    ASSERT_FALSE(rec.log.isEmpty());
    // The last log line is the logout, written white and bold.
    EXPECT_EQ(rec.log.last().text, QStringLiteral("Exit"));
    EXPECT_EQ(rec.log.last().color, LogColor::White);
    EXPECT_TRUE(rec.log.last().bold);
    EXPECT_TRUE(rec.lines(LogColor::Orange).contains(QStringLiteral("Faktury nejsou k dispozici.")));
    EXPECT_EQ(rec.labels.last(), QStringLiteral("Hotovo."));
    EXPECT_EQ(rec.errors, QStringList{r.error});
    EXPECT_GT(count(QStringLiteral("select count(*) from R_RABAT")), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) from EVID_POL")), 0);
    // The price list was never fetched, because the run stopped before it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from CENIK")), 0);
    // Topic 4 has no local date after the failed run.
    EXPECT_EQ(text(QStringLiteral("select DATUM_LOCAL from AKTUALIZACE where ID_UR=1 and ID_CIS_AKT=4")),
              QStringLiteral("<null>"));
    // The logout went out after the failure.
    EXPECT_TRUE(requests().endsWith(QStringLiteral("-1 Exit")));
}

TEST_P(Engine, TheQueueChangesUnderTheRun)
{
    // One kind is queued once; orders carry their number and stay apart.
    queue({akNoveRabaty, akObjPolozky, akNoveRabaty, akStatistiky});
    queueOrder(akOdeslaniObj, 12);
    queueOrder(akOdeslaniObj, 13);
    queueOrder(akOdeslaniObj, 12);
    EXPECT_EQ(akce.Kinds(),
              (QList<int>{akNoveRabaty, akObjPolozky, akStatistiky, akOdeslaniObj, akOdeslaniObj}));

    // While the first action runs, the user deletes: the action being handled
    // cannot go, the others can; the run does not look for rows that are gone.
    int calls = 0;
    // onStarted fires at each action start; calls lets the deletes happen only at the first one.
    rec.onStarted = [&](const QString &) {
        if (calls++ > 0)
            return;
        // Row 0 is the action being handled and cannot be deleted.
        EXPECT_FALSE(akce.Delete(0));
        // Deleting from the highest index down keeps each lower index pointing at the same row.
        for (int i = 4; i >= 1; --i)
            EXPECT_TRUE(akce.Delete(i));
    };
    const SyncRunResult r = run();
    EXPECT_TRUE(r.ok()) << r.detail.toStdString();
    // Only the first action ran; the rest were deleted before their turn.
    EXPECT_EQ(r.actionsDone, 1);
    EXPECT_EQ(rec.started, QStringList{QStringLiteral("Akt. rabatů")});
    EXPECT_EQ(akce.Count(), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) from R_RABAT")), 0);
    // EVID_POL stays empty because its action was deleted before it ran.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EVID_POL")), 0);
}

TEST_P(Engine, ACatalogueErrorIsReportedAndTheRunGoesOn)
{
    // A card whose price is not a number in the exchange format: the writing
    // phase fails at that card and names it; nothing of the update stays.
    int kod = 0;
    // Replaces the simulator's catalogue reply. It builds the normal document and writes a
    // comma-decimal price into the card at index 7, and records that card's code for the message
    // check.
    sim->SetHandler({akSortiment, SimTakes::MessageOnly, [&kod](const SimRequest &request) {
                         // The world is read under the context's mutex while the document is
                         // built.
                         std::lock_guard<std::recursive_mutex> lock(request.context.Mutex());
                         XmlDocumentPtr doc =
                             SimCatalogueDocument(SimWorldData(request.context), std::nullopt, std::nullopt);
                         const TXMLIKarta card =
                             BindRoot<TXMLAktualizace>(doc).GetZbozi().GetKarty().GetIKarta().Item(7);
                         kod = card.GetKOD_ZBO();
                         card.Node().child("CENA").text().set("12,50");
                         return SimReply::Data(QStringLiteral("OK"), doc);
                     }});
    queue({akSortiment, akNoveRabaty});
    const SyncRunResult r = run();
    // The run itself succeeds; the catalogue failure only appears in the reported errors.
    EXPECT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(akce.Count(), 0);
    ASSERT_EQ(rec.errors.size(), 1);
    // The message names the failing procedure and the card code, and also quotes the bad value.
    EXPECT_TRUE(rec.errors.first().endsWith(QStringLiteral("\rZBOZI_IU(ID:%1)").arg(kod)))
        << rec.errors.first().toStdString();
    EXPECT_TRUE(rec.errors.first().contains(QStringLiteral("12,50"))) << rec.errors.first().toStdString();
    // Goods, makers, code-list rows and the dates of topics 1 and 7 must all be gone.
    for (const char *sql :
         {"select count(*) from ZBOZI", "select count(*) from VYROBCE", "select count(*) from CIS_CENIK",
          "select count(*) from AKTUALIZACE where DATUM_LOCAL is not null and ID_CIS_AKT in (1,7)"})
        EXPECT_EQ(count(QLatin1String(sql)), 0) << sql;
    // No refresh, because the catalogue did not complete.
    EXPECT_EQ(rec.refreshes, 0);
    EXPECT_GT(count(QStringLiteral("select count(*) from R_RABAT")), 0) << "the next action ran";
}

TEST_P(Engine, TheUserDataUpdateMovesTheAccountState)
{
    const struct {
        const char *name;
        FirstRunState before;
        bool refused;
        FirstRunState after;
        QList<FirstRunState> changes;
        QStringList infos;
    } cases[] = {
        {"first run",
         FirstRunState::FirstRun,
         false,
         FirstRunState::LogInAgain,
         {FirstRunState::LogInAgain},
         {QStringLiteral(
             "Aktualizaci uživatele proběhla úspěšně. Nyní se musíte znovu přihlásit nebo spustit "
             "program.")}},
        {"after login",
         FirstRunState::AccountNotUpdated,
         false,
         FirstRunState::None,
         {FirstRunState::None},
         {}},
        {"nothing pending", FirstRunState::None, false, FirstRunState::None, {}, {}},
        {"refused", FirstRunState::FirstRun, true, FirstRunState::FirstRun, {}, {}},
    };
    // Each case passes its starting state to run and checks the final state, each state change,
    // the info messages, the stored user name and whether the action stayed queued.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the user row so that the NAZEV check shows whether this case wrote it.
        exec({QStringLiteral("update USER_REMOTE set NAZEV=null, FIRST_AKT=0 where ID=1")});
        SimFaults f;
        if (c.refused)
            f.refuseRequest.insert(akUzivatel, {3, QStringLiteral("Neznámý zákazník.")});
        sim->SetFaults(f);
        akce.Clear();
        queue({akUzivatel});
        const SyncRunResult r = run(c.before);
        // A refused request leaves the state unchanged and the action queued: one row.
        EXPECT_EQ(r.ok(), !c.refused);
        EXPECT_EQ(lastState, c.after);
        EXPECT_EQ(rec.states, c.changes);
        EXPECT_EQ(rec.infos, c.infos);
        EXPECT_EQ(text(QStringLiteral("select NAZEV from USER_REMOTE where ID=1")),
                  c.refused ? QStringLiteral("<null>") : QStringLiteral("Lékárna Na Rohu"));
        EXPECT_EQ(akce.Count(), c.refused ? 1 : 0);
    }
}

TEST_P(Engine, RefusedOrdersEmptyTheQueueOnlyWhenTheRequestItselfWasRefused)
{
    // Only codes 350 for sending and 351 for confirming, refused on the request itself, empty the
    // queue. The same codes sent in place of the data document do not, and neither does 351 on
    // sending.
    const struct {
        const char *name;
        int kind;
        int code;
        bool inPlaceOfData; // the refusal came where the data document should (two messages)
        bool emptied;
    } cases[] = {
        {"send refused", akOdeslaniObj, 350, false, true},
        {"send data refused", akOdeslaniObj, 350, true, false},
        {"confirmation refused", akPotvrzeniObj, 351, false, true},
        {"confirmation data refused", akPotvrzeniObj, 351, true, false},
        {"send refused otherwise", akOdeslaniObj, 351, false, false},
    };
    EditorRecorder ed;
    editor = &ed;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec({QStringLiteral("delete from OBJEDNAVKA")});
        addOrder(5, 77);
        // Both kinds get a handler that replies with EL_N 1, so only the injected fault can fail
        // the action.
        for (int kind : {akOdeslaniObj, akPotvrzeniObj})
            sim->SetHandler({kind, SimTakes::MessageAndDocument, [](const SimRequest &) {
                                 XmlDocumentPtr doc = NewXmlDocument();
                                 doc->Dom().append_child("OrderReply").append_attribute("EL_N") = 1;
                                 return SimReply::Data(QStringLiteral("OK"), doc);
                             }});
        SimFaults f;
        const QString why = QStringLiteral("Objednávka u dodavatele neexistuje.");
        if (c.inPlaceOfData)
            f.messageInsteadOfData.insert(c.kind, {c.code, why});
        else
            f.refuseRequest.insert(c.kind, {c.code, why});
        sim->SetFaults(f);
        akce.Clear();
        ed.calls.clear();
        queueOrder(c.kind, 5);
        // Queued after the order, so an emptied queue means all three were removed.
        queue({akNoveRabaty, akObjPolozky});
        const SyncRunResult r = run();
        EXPECT_EQ(r.outcome, SyncRunResult::Outcome::ActionFailed);
        EXPECT_EQ(r.error, QStringLiteral("Došlo k chybě!\r") + why);
        // When the queue is kept, it holds the failed order followed by the two later actions.
        EXPECT_EQ(akce.Kinds(), c.emptied ? QList<int>{} : (QList<int>{c.kind, akNoveRabaty, akObjPolozky}));
        EXPECT_EQ(rec.removed, c.emptied ? 3 : 0);
        // Emptying also clears the order's supplier number and closes the open order in the
        // editor; otherwise EL_N stays 77.
        EXPECT_EQ(text(QStringLiteral("select EL_N from OBJEDNAVKA where ID=5")),
                  c.emptied ? QStringLiteral("<null>") : QStringLiteral("77"));
        EXPECT_EQ(ed.calls, c.emptied ? QStringList{QStringLiteral("CloseOpenObj")} : QStringList{});
        // The run stops at the order, so the later discount action never runs.
        EXPECT_EQ(count(QStringLiteral("select count(*) from R_RABAT")), 0);
    }
}

TEST_P(Engine, AnOrderIsSentAndConfirmed)
{
    // The catalogue runs first so that goods exist for the order lines.
    queue({akSortiment});
    ASSERT_TRUE(run().ok());
    addOrder(6, 0);
    int line = 1;
    QList<int> kody;
    for (const SimGoods &g : world().goods) {
        // Takes the first two goods with at least three free, ordering two of each.
        if (g.Volno() < 3 || kody.size() == 2)
            continue;
        kody << g.kod;
        exec({QStringLiteral(
                  "insert into OBJ_ZBO (ID, OBJ_ID, KOD_ZBO, POCET, EVIDOVAT, CENA) values (%1, 6, %2, "
                  "2, 1, 10)")
                  .arg(line++)
                  .arg(g.kod)});
    }
    ASSERT_EQ(kody.size(), 2);
    EditorRecorder ed;
    ed.waiting = true;
    editor = &ed;
    // Order 999 does not exist. It is reported as an error and counts as done, yet does not fail
    // the run.
    queueOrder(akOdeslaniObj, 999);
    queueOrder(akOdeslaniObj, 6);
    queueOrder(akPotvrzeniObj, 6);
    const SyncRunResult r = run();
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(rec.errors, QStringList{QStringLiteral("Objednávka č.999 neexistuje!")});
    EXPECT_EQ(r.actionsDone, 3);
    EXPECT_GT(count(QStringLiteral("select EL_N from OBJEDNAVKA where ID=6")), 0);
    EXPECT_EQ(count(QStringLiteral("select DOKONCENO from OBJEDNAVKA where ID=6")), 1);
    // Two lines of two pieces each give 4 in replies without discount.
    EXPECT_EQ(
        count(QStringLiteral("select sum(r.POCET) from OBJ_ZBO_REPLY r join OBJ_ZBO o on o.ID=r.OBJ_ZBO_ID "
                             "where o.OBJ_ID=6 and r.RABAT=0")),
        4);
    EXPECT_EQ(ed.calls, (QStringList{QStringLiteral("CloseOpenObj"), QStringLiteral("BringToFront"),
                                     QStringLiteral("MoveBackordersAndSave")}));
    // The simulator's transcript shows that the client sent obj.xml with an Order root and then an
    // OrderInfo root.
    const QStringList server = sim->LastTranscript();
    EXPECT_TRUE(server.contains(QStringLiteral("C: obj.xml <Order>")))
        << server.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(server.contains(QStringLiteral("C: obj.xml <OrderInfo>")));
}

TEST_P(Engine, SystemOperationsSkipAnInvalidScriptAndStopAtAFailingOne)
{
    SimConfig config = baseConfig();
    // Script 1 misspells CREATE and is reported and skipped. Script 2 holds two statements
    // separated by CRLF.
    config.scripts << SimScript{1, QStringLiteral("Chybný skript"),
                                QStringLiteral("CREATE TABL X (A INTEGER);")}
                   << SimScript{
                          2, QStringLiteral("Nová tabulka"),
                          QStringLiteral("CREATE TABLE SYSOP_NOVA (A INTEGER);\r\nINSERT INTO SYSOP_NOVA "
                                         "VALUES (1);")};
    startSim(config);
    queue({akNoveRabaty});
    SyncRunResult r = run();
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(rec.lines(LogColor::Red), QStringList{QStringLiteral("Script #1 contains errors!")});
    EXPECT_EQ(rec.lines(LogColor::LightBlue),
              (QStringList{QStringLiteral("Probíhá aktualizace: Chybný skript..."),
                           QStringLiteral("Probíhá aktualizace: Nová tabulka...")}));
    // Script 2 ran after the skipped script.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SYSOP_NOVA")), 1);
    EXPECT_GT(count(QStringLiteral("select count(*) from R_RABAT")), 0);

    // A script that is valid but fails while it runs ends the run before any
    // queued action; the scripts before it stay committed.
    config.scripts.clear();
    // Script 4 inserts again a USER_REMOTE row with ID 1, the row the tests read as existing, so
    // it fails while running.
    config.scripts << SimScript{3, QStringLiteral("Další řádek"),
                                QStringLiteral("INSERT INTO SYSOP_NOVA VALUES (2);")}
                   << SimScript{
                          4, QStringLiteral("Duplicitní účet"),
                          QStringLiteral("INSERT INTO SYSOP_NOVA VALUES (3);\nINSERT INTO USER_REMOTE (ID) "
                                         "VALUES (1);")};
    // Restarts the simulator with the new scripts.
    startSim(config);
    queue({akObjPolozky});
    r = run();
    EXPECT_EQ(r.outcome, SyncRunResult::Outcome::ActionFailed);
    // The failure is reported under the remote script kind, and the queued action stays untouched.
    EXPECT_EQ(r.failedKind, akRemoteSql);
    EXPECT_EQ(akce.Kinds(), QList<int>{akObjPolozky});
    // Two rows remain, from script 2 and script 3; script 4's insert of 3 is undone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SYSOP_NOVA")), 2)
        << "script 3 stays, script 4 does not";
    EXPECT_EQ(count(QStringLiteral("select count(*) from EVID_POL")), 0);
    EXPECT_EQ(rec.log.last().text, QStringLiteral("Exit"));
}

ORBELIN_INSTANTIATE_BOTH_MODES(Engine);

} // namespace
} // namespace enginetest
