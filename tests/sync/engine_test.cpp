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

const QString kStamp = QStringLiteral("01.12.2026 06:00:00");

class Engine : public EngineTest
{
protected:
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
    queue({akSortiment, akNoveRabaty, akObjPolozky, akFaktury, akCenik, akStatistiky, akUzivatel, akRabaty});
    const SyncRunResult r = run();
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(r.actionsDone, 8);
    EXPECT_EQ(akce.Count(), 0);
    EXPECT_EQ(rec.removed, 8);
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join(QLatin1Char('|')).toStdString();

    const auto cat = BindRoot<TXMLAktualizace>(SimCatalogueDocument(world(), std::nullopt, std::nullopt));
    const TXMLZboziTyp z = cat.GetZbozi();
    int stock = 0, photos = 0;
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
    for (const TXMLSortiment_zbo &i : stats.GetSortimenty_zbo())
        goodsMonths.insert(QStringLiteral("%1/%2/%3").arg(i.GetROK()).arg(i.GetMESIC()).arg(i.GetKOD_ZBO()));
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
    EXPECT_EQ(rec.datesChanged, 8);
    QStringList first = requests();
    EXPECT_TRUE(first.contains(QStringLiteral("10 Akt. sortimentu [datum=null, datum_kat=null]")))
        << first.join(QLatin1Char('\n')).toStdString();

    // The next requests carry the stored remote dates, quoted.
    queue({akSortiment, akStatistiky, akFaktury});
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
    SimFaults f;
    f.refuseRequest.insert(akFaktury, {7, QStringLiteral("Faktury nejsou k dispozici.")});
    sim->SetFaults(f);
    queue({akNoveRabaty, akObjPolozky, akFaktury, akCenik, akStatistiky});
    const SyncRunResult r = run();
    EXPECT_EQ(r.outcome, SyncRunResult::Outcome::ActionFailed);
    EXPECT_EQ(r.failedKind, akFaktury);
    EXPECT_EQ(r.error, QStringLiteral("Došlo k chybě!\rFaktury nejsou k dispozici."));
    EXPECT_EQ(r.actionsDone, 2);
    EXPECT_EQ(akce.Kinds(), (QList<int>{akFaktury, akCenik, akStatistiky}));
    EXPECT_EQ(rec.removed, 2);
    ASSERT_FALSE(rec.log.isEmpty());
    EXPECT_EQ(rec.log.last().text, QStringLiteral("Exit"));
    EXPECT_EQ(rec.log.last().color, LogColor::White);
    EXPECT_TRUE(rec.log.last().bold);
    EXPECT_TRUE(rec.lines(LogColor::Orange).contains(QStringLiteral("Faktury nejsou k dispozici.")));
    EXPECT_EQ(rec.labels.last(), QStringLiteral("Hotovo."));
    EXPECT_EQ(rec.errors, QStringList{r.error});
    EXPECT_GT(count(QStringLiteral("select count(*) from R_RABAT")), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) from EVID_POL")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CENIK")), 0);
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
    rec.onStarted = [&](const QString &) {
        if (calls++ > 0)
            return;
        EXPECT_FALSE(akce.Delete(0));
        for (int i = 4; i >= 1; --i)
            EXPECT_TRUE(akce.Delete(i));
    };
    const SyncRunResult r = run();
    EXPECT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(r.actionsDone, 1);
    EXPECT_EQ(rec.started, QStringList{QStringLiteral("Akt. rabatů")});
    EXPECT_EQ(akce.Count(), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) from R_RABAT")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EVID_POL")), 0);
}

TEST_P(Engine, ACatalogueErrorIsReportedAndTheRunGoesOn)
{
    // A card whose price is not a number in the exchange format: the writing
    // phase fails at that card and names it; nothing of the update stays.
    int kod = 0;
    sim->SetHandler({akSortiment, SimTakes::MessageOnly, [&kod](const SimRequest &request) {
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
    EXPECT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(akce.Count(), 0);
    ASSERT_EQ(rec.errors.size(), 1);
    EXPECT_TRUE(rec.errors.first().endsWith(QStringLiteral("\rZBOZI_IU(ID:%1)").arg(kod)))
        << rec.errors.first().toStdString();
    EXPECT_TRUE(rec.errors.first().contains(QStringLiteral("12,50"))) << rec.errors.first().toStdString();
    for (const char *sql :
         {"select count(*) from ZBOZI", "select count(*) from VYROBCE", "select count(*) from CIS_CENIK",
          "select count(*) from AKTUALIZACE where DATUM_LOCAL is not null and ID_CIS_AKT in (1,7)"})
        EXPECT_EQ(count(QLatin1String(sql)), 0) << sql;
    EXPECT_EQ(rec.refreshes, 0);
    EXPECT_GT(count(QStringLiteral("select count(*) from R_RABAT")), 0) << "the next action ran";
}

TEST_P(Engine, AnIncrementalCatalogueAppliesItsStepsInOrder)
{
    queue({akSortiment});
    ASSERT_TRUE(run().ok());
    ASSERT_GT(count(QStringLiteral("select count(*) from ZBOZI where VOLNO<>0")), 0);

    // A card with a photo but IS_FOTO 0; a new card both inserted and deleted;
    // a new tree node and an assignment to it; no manufacturers, no stock.
    int withPhoto = 0;
    sim->SetHandler({akSortiment, SimTakes::MessageOnly, [&withPhoto](const SimRequest &request) {
                         std::lock_guard<std::recursive_mutex> lock(request.context.Mutex());
                         const XmlDocumentPtr full =
                             SimCatalogueDocument(SimWorldData(request.context), std::nullopt, std::nullopt);
                         const auto cat = BindRoot<TXMLAktualizace>(full);
                         XmlDocumentPtr doc = NewXmlDocument();
                         pugi::xml_node root = doc->Dom().append_child("Aktualizace");
                         root.append_attribute("Datum") = "02.12.2026 07:00:00";
                         pugi::xml_node strom = root.append_child("Ciselniky").append_child("E_KAT_STROM");
                         pugi::xml_node node = strom.append_copy(
                             cat.GetCiselniky().GetE_KAT_STROM().GetIE_KAT_STROM().Item(0).Node());
                         node.attribute("ID") = 9001;
                         pugi::xml_node zbozi = root.append_child("Zbozi");
                         pugi::xml_node karty = zbozi.append_child("Karty");
                         for (const TXMLIKarta &k : cat.GetZbozi().GetKarty().GetIKarta()) {
                             if (k.GetIS_FOTO() != 1)
                                 continue;
                             withPhoto = k.GetKOD_ZBO();
                             karty.append_copy(k.Node()).child("IS_FOTO").text().set("0");
                             karty.append_copy(k.Node()).attribute("KOD_ZBO") = 9999999;
                             break;
                         }
                         karty.append_child("DKarta").append_attribute("KOD_ZBO") = 9999999;
                         pugi::xml_node a = zbozi.append_child("Kategorie").append_child("IKategorie");
                         a.append_attribute("ID") = "x9001";
                         SetXmlText(a.append_child("KOD_ZBO"), QString::number(withPhoto));
                         SetXmlText(a.append_child("ID_KAT_STROM"), QStringLiteral("9001"));
                         return SimReply::Data(QStringLiteral("OK"), doc);
                     }});
    queue({akSortiment});
    const SyncRunResult r = run();
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_TRUE(rec.errors.isEmpty()) << rec.errors.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(withPhoto, 0);
    const struct {
        QString sql;
        QString expected;
    } checks[] = {
        {QStringLiteral("select count(*) from ZBOZI where ZMENENO=1"), QStringLiteral("1")},
        {QStringLiteral("select KOD_ZBO from ZBOZI where ZMENENO=1"), QString::number(withPhoto)},
        {QStringLiteral("select count(*) from ZBOZI where KOD_ZBO=%1 and FOTO is null").arg(withPhoto),
         QStringLiteral("1")},
        {QStringLiteral("select count(*) from ZBOZI where KOD_ZBO=9999999"), QStringLiteral("0")},
        {QStringLiteral("select count(*) from ZBOZI where VOLNO<>0 or ZMENENO_VOLNO<>0"),
         QStringLiteral("0")},
        {QStringLiteral("select ID_ZBOZI from E_ZBOZI_KATEGORIE where ID='x9001' and ID_KAT_STROM=9001"),
         QString::number(withPhoto)},
        {QStringLiteral("select count(*) from AKTUALIZACE where DATUM_REMOTE='02.12.2026 07:00:00' and "
                        "ID_CIS_AKT in (1,7)"),
         QString::number(2 * count(QStringLiteral("select count(*) from USER_REMOTE")))},
    };
    for (const auto &c : checks)
        EXPECT_EQ(text(c.sql), c.expected) << c.sql.toStdString();
}

TEST_P(Engine, RefusalsAndTheDateSetting)
{
    const QString why = QStringLiteral("Požadavek zamítnut.");
    const struct {
        int kind;
        QString error;
        LogColor logged;
    } cases[] = {
        // The price list keeps the server's reason out of the error, in the log in white.
        {akCenik, QStringLiteral("Došlo k chybě!"), LogColor::White},
        {akStatistiky, QStringLiteral("Došlo k chybě!\r") + why, LogColor::Orange},
        {akVerze, QStringLiteral("Došlo k chybě!\r") + why, LogColor::Orange},
        {akSetDate2, QStringLiteral("Došlo k chybě!\r") + why, LogColor::Orange},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        SimFaults f;
        f.refuseRequest.insert(c.kind, {5, why});
        sim->SetFaults(f);
        akce.Clear();
        queue({c.kind});
        const SyncRunResult r = run();
        EXPECT_EQ(r.outcome, SyncRunResult::Outcome::ActionFailed);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(rec.lines(c.logged).contains(why));
        EXPECT_EQ(akce.Kinds(), QList<int>{c.kind});
    }

    // The date-setting kinds send the message as queued and write nothing; a
    // kind without a handler is removed without an exchange.
    sim->SetFaults({});
    akce.Clear();
    akce.Add(99, {}, QStringLiteral("Neznámá akce"));
    akce.Add(akSetDate1, {QStringLiteral("datum=01.12.2026")}, QStringLiteral("Datum 1"));
    const QStringList before = fingerprint();
    const SyncRunResult r = run();
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(r.actionsDone, 2);
    EXPECT_EQ(akce.Count(), 0);
    EXPECT_TRUE(rec.labels.contains(QStringLiteral("Nastavení data aktualizace...")));
    // After the login: the system operations, the date, the logout.
    EXPECT_EQ(requests().mid(1),
              (QStringList{QStringLiteral("101 RemoteSQL"), QStringLiteral("11 Datum 1 [datum=01.12.2026]"),
                           QStringLiteral("-1 Exit")}));
    EXPECT_EQ(fingerprint(), before);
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec({QStringLiteral("update USER_REMOTE set NAZEV=null, FIRST_AKT=0 where ID=1")});
        SimFaults f;
        if (c.refused)
            f.refuseRequest.insert(akUzivatel, {3, QStringLiteral("Neznámý zákazník.")});
        sim->SetFaults(f);
        akce.Clear();
        queue({akUzivatel});
        const SyncRunResult r = run(c.before);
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
        queue({akNoveRabaty, akObjPolozky});
        const SyncRunResult r = run();
        EXPECT_EQ(r.outcome, SyncRunResult::Outcome::ActionFailed);
        EXPECT_EQ(r.error, QStringLiteral("Došlo k chybě!\r") + why);
        EXPECT_EQ(akce.Kinds(), c.emptied ? QList<int>{} : (QList<int>{c.kind, akNoveRabaty, akObjPolozky}));
        EXPECT_EQ(rec.removed, c.emptied ? 3 : 0);
        EXPECT_EQ(text(QStringLiteral("select EL_N from OBJEDNAVKA where ID=5")),
                  c.emptied ? QStringLiteral("<null>") : QStringLiteral("77"));
        EXPECT_EQ(ed.calls, c.emptied ? QStringList{QStringLiteral("CloseOpenObj")} : QStringList{});
        EXPECT_EQ(count(QStringLiteral("select count(*) from R_RABAT")), 0);
    }
}

TEST_P(Engine, AnOrderIsSentAndConfirmed)
{
    queue({akSortiment});
    ASSERT_TRUE(run().ok());
    addOrder(6, 0);
    int line = 1;
    QList<int> kody;
    for (const SimGoods &g : world().goods) {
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
    queueOrder(akOdeslaniObj, 999);
    queueOrder(akOdeslaniObj, 6);
    queueOrder(akPotvrzeniObj, 6);
    const SyncRunResult r = run();
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(rec.errors, QStringList{QStringLiteral("Objednávka č.999 neexistuje!")});
    EXPECT_EQ(r.actionsDone, 3);
    EXPECT_GT(count(QStringLiteral("select EL_N from OBJEDNAVKA where ID=6")), 0);
    EXPECT_EQ(count(QStringLiteral("select DOKONCENO from OBJEDNAVKA where ID=6")), 1);
    EXPECT_EQ(
        count(QStringLiteral("select sum(r.POCET) from OBJ_ZBO_REPLY r join OBJ_ZBO o on o.ID=r.OBJ_ZBO_ID "
                             "where o.OBJ_ID=6 and r.RABAT=0")),
        4);
    EXPECT_EQ(ed.calls, (QStringList{QStringLiteral("CloseOpenObj"), QStringLiteral("BringToFront"),
                                     QStringLiteral("MoveBackordersAndSave")}));
    const QStringList server = sim->LastTranscript();
    EXPECT_TRUE(server.contains(QStringLiteral("C: obj.xml <Order>")))
        << server.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(server.contains(QStringLiteral("C: obj.xml <OrderInfo>")));
}

TEST_P(Engine, SystemOperationsSkipAnInvalidScriptAndStopAtAFailingOne)
{
    SimConfig config = baseConfig();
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
    EXPECT_EQ(count(QStringLiteral("select count(*) from SYSOP_NOVA")), 1);
    EXPECT_GT(count(QStringLiteral("select count(*) from R_RABAT")), 0);

    // A script that is valid but fails while it runs ends the run before any
    // queued action; the scripts before it stay committed.
    config.scripts.clear();
    config.scripts << SimScript{3, QStringLiteral("Další řádek"),
                                QStringLiteral("INSERT INTO SYSOP_NOVA VALUES (2);")}
                   << SimScript{
                          4, QStringLiteral("Duplicitní účet"),
                          QStringLiteral("INSERT INTO SYSOP_NOVA VALUES (3);\nINSERT INTO USER_REMOTE (ID) "
                                         "VALUES (1);")};
    startSim(config);
    queue({akObjPolozky});
    r = run();
    EXPECT_EQ(r.outcome, SyncRunResult::Outcome::ActionFailed);
    EXPECT_EQ(r.failedKind, akRemoteSql);
    EXPECT_EQ(akce.Kinds(), QList<int>{akObjPolozky});
    EXPECT_EQ(count(QStringLiteral("select count(*) from SYSOP_NOVA")), 2)
        << "script 3 stays, script 4 does not";
    EXPECT_EQ(count(QStringLiteral("select count(*) from EVID_POL")), 0);
    EXPECT_EQ(rec.log.last().text, QStringLiteral("Exit"));
}

ORBELIN_INSTANTIATE_BOTH_MODES(Engine);

} // namespace
} // namespace enginetest
