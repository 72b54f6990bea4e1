/*
 * Builds the simulator's reply documents from a SimDataSet. Each Sim...Document function creates a
 * fresh document with its file name and root through newDocument, fills it from the data set
 * through the typed bindings, and returns it. Incremental replies filter rows with after(), which
 * keeps only stamps later than the client's since value and keeps everything when since is
 * nullopt; delete lists are written only when since is set. The catalogue is finished by
 * applySwitches, which edits the pugixml tree directly using the kDeleteLists table and then binds
 * the root again to add goods cards. ParseSinceParameter turns a request's since text into the
 * value these functions take.
 */
#include "tools/supplier-sim/data/simdocuments.h"

#include "core/exchangeformat.h"
#include "documents/aktualizace.h"
#include "documents/objednavka.h"

#include <QJsonArray>
#include <cstring>
#include <stdexcept>

namespace
{

// Readings of the clock are compared, not instants: the parameter is a
// WallClock value, the data set's stamps are local times.
bool after(const QDateTime &stamp, const std::optional<QDateTime> &since)
{
    // With no since the reply is full, so every row counts; otherwise the stamp must be strictly
    // later, so a row stamped at exactly the same reading as since, e.g. 05.03.2024 14:07:09
    // against 05.03.2024 14:07:09, is left out.
    return !since || std::pair(stamp.date(), stamp.time()) > std::pair(since->date(), since->time());
}

// Every document starts here: a new document, its file name, and a root element of type Root
// created in it, returned as a pair so callers bind both with one structured binding.
template <class Root> std::pair<XmlDocumentPtr, Root> newDocument(const char *fileName)
{
    XmlDocumentPtr doc = NewXmlDocument();
    doc->SetFileName(QString::fromLatin1(fileName));
    return {doc, CreateRoot<Root>(doc)};
}

// The date in the exchange format, one space, then the time with seconds, which is written even at
// midnight.
QString stampText(const QDateTime &stamp)
{
    return ExchangeDateToText(stamp.date()) + QLatin1Char(' ') +
           stamp.time().toString(QStringLiteral("HH:mm:ss"));
}

// An optional date becomes a midnight date-time; nullopt passes through unchanged, so the setter
// receives no value.
std::optional<QDateTime> dateOnly(const std::optional<QDate> &day)
{
    return day ? std::optional<QDateTime>(QDateTime(*day, QTime(0, 0))) : std::nullopt;
}

// All six containers are ensured before the flags are checked, so the reply always carries them,
// empty when their flag is false; codes governs Cis_cenik, Cis_dz, Cis_druh and Cis_objtyp, and
// categories governs E_KATEGORIE and E_KAT_STROM.
void writeCodeLists(TXMLCiselnikyTyp cis, const SimDataSet &d, bool codes, bool categories)
{
    TXMLCis_cenik ceniky = cis.EnsureCis_cenik();
    TXMLCis_dz dz = cis.EnsureCis_dz();
    TXMLCis_druh druhy = cis.EnsureCis_druh();
    TXMLCis_objtyp typy = cis.EnsureCis_objtyp();
    TXMLE_KATEGORIE kategorie = cis.EnsureE_KATEGORIE();
    TXMLE_KAT_STROM strom = cis.EnsureE_KAT_STROM();
    if (codes) {
        for (const SimCode &c : d.ceniky) {
            TXMLICis_cenik i = ceniky.GetICis_cenik().Append();
            i.SetKOD_CEN(c.key);
            i.SetPOPIS(c.popis);
        }
        for (const SimDz &z : d.dz) {
            TXMLICis_dz i = dz.GetICis_dz().Append();
            i.SetKOD_DZ(z.id);
            i.SetPOPIS(z.popis);
            i.SetSKUPINA(z.skupina);
            i.SetPORADI(z.poradi);
        }
        for (const SimDruh &k : d.druhy) {
            TXMLICis_druh i = druhy.GetICis_druh().Append();
            i.SetKOD_DRU(k.id);
            // Exactly four DZ references are taken by index from k.dz, which must hold at least
            // four entries.
            i.SetDZ1(k.dz[0]);
            i.SetDZ2(k.dz[1]);
            i.SetDZ3(k.dz[2]);
            i.SetDZ4(k.dz[3]);
        }
        for (const SimCode &c : d.objTypy) {
            TXMLICis_objtyp i = typy.GetICis_objtyp().Append();
            i.SetKOD_OBJTYP(c.key);
            i.SetTYP_OBJ(c.popis);
        }
    }
    if (categories) {
        for (const SimCategory &c : d.categories) {
            TXMLIE_KATEGORIE i = kategorie.GetIE_KATEGORIE().Append();
            i.SetID(c.id);
            i.SetPOPIS(c.popis);
            i.SetPORADI(c.poradi);
        }
        for (const SimTreeNode &n : d.tree) {
            TXMLIE_KAT_STROM i = strom.GetIE_KAT_STROM().Append();
            i.SetID(n.id);
            i.SetID_PARENT(n.parent);
            i.SetID_KATEGORIE(n.category);
        }
    }
}

// VOLNO comes from g.Volno() rather than a stored field; called for the catalogue's changed goods
// and by applySwitches for insertAndDelete cards.
void writeCard(TXMLIKarta k, const SimGoods &g, const SimDataOptions &options)
{
    k.SetKOD_ZBO(g.kod);
    k.SetNAZEV(g.nazev);
    k.SetVOLNO(g.Volno());
    k.SetCENA(g.cena);
    k.SetAKTIV(g.aktiv);
    k.SetKOD_VYR(g.kodVyr);
    k.SetKOD_CEN(g.kodCen);
    k.SetKOD_DRU(g.kodDru);
    k.SetKOD_CSK(g.kodCsk);
    k.SetDPH(g.dph);
    k.SetVOLNE(g.volne);
    k.SetBALENI1(g.baleni);
    k.SetKOD_OBJTYP(g.kodObjtyp);
    k.SetKOD_PRI(g.kodPri);
    k.SetNAZEV_DOPL(g.nazevDopl);
    k.SetLOGICKEH(QString());
    k.SetINFO(g.info);
    k.SetKOD_ZBO_POKR(0);
    // FOTO is written only for goods with a photo, and IS_FOTO repeats the same test so the two
    // always agree.
    if (g.foto)
        k.SetFOTO(SimPhoto(g.kod, options.photoBytes));
    k.SetIS_FOTO(g.foto ? 1 : 0);
}

// The containers with a delete list: the delete item's name and its key.
struct DeleteList {
    // container is the element to look for, item the delete element's name, key the attribute that
    // holds the deleted key.
    const char *container, *item, *key;
};
// Ten containers take deletions; each insert item's name is its delete item's name with the
// leading D replaced by I, e.g. DKarta gives IKarta.
constexpr DeleteList kDeleteLists[] = {
    {"Cis_cenik", "DCis_cenik", "KOD_CEN"}, {"Cis_dz", "DCis_dz", "KOD_DZ"},
    {"Cis_druh", "DCis_druh", "KOD_DRU"},   {"Cis_objtyp", "DCis_objtyp", "KOD_OBJTYP"},
    {"E_KATEGORIE", "DE_KATEGORIE", "ID"},  {"E_KAT_STROM", "DE_KAT_STROM", "ID"},
    {"Vyrobci", "DVyrobce", "KOD_VYR"},     {"Karty", "DKarta", "KOD_ZBO"},
    {"Nahrady", "DNahrada", "ID"},          {"Kategorie", "DKategorie", "ID"},
};
// Containers that may be omitted but have no delete list.
constexpr const char *kOtherContainers[] = {"Ciselniky", "Zbozi", "Stavy"};

// Linear search by exact, case-sensitive name; nullptr means the container has no delete list.
const DeleteList *deleteListOf(const QString &container)
{
    for (const DeleteList &d : kDeleteLists)
        if (container == QLatin1String(d.container))
            return &d;
    return nullptr;
}

// Accepts any name from either table, so omit may name any of the thirteen containers.
bool knownContainer(const QString &name)
{
    if (deleteListOf(name))
        return true;
    for (const char *c : kOtherContainers)
        if (name == QLatin1String(c))
            return true;
    return false;
}

// The container element of that name in the catalogue document (at most two
// levels below the root).
pugi::xml_node findContainer(const pugi::xml_node &root, const char *name)
{
    // Children of the root are searched in document order, each compared itself and then checked
    // for a direct child of that name; the first hit wins, e.g. Karty is found inside Zbozi and
    // Ciselniky at the top, and an empty node means none.
    for (pugi::xml_node section : root.children()) {
        if (std::strcmp(section.name(), name) == 0)
            return section;
        if (pugi::xml_node inner = section.child(name))
            return inner;
    }
    return {};
}

void appendDelete(pugi::xml_node container, const DeleteList &list, const QString &key)
{
    // The delete element carries only the key attribute, written as UTF-8 text, so numeric keys
    // arrive as decimal strings.
    container.append_child(list.item).append_attribute(list.key).set_value(key.toUtf8().constData());
}

// Runs in a fixed order: deleteLast and explicit deletions per container, then insertAndDelete
// cards, then omissions, so an omitted container is removed even after earlier steps wrote to it.
void applySwitches(const XmlDocumentPtr &doc, const SimDataSet &d, const SimCatalogueSwitches &sw)
{
    const pugi::xml_node root = doc->Root();
    for (const DeleteList &list : kDeleteLists) {
        pugi::xml_node container = findContainer(root, list.container);
        // A container absent from the tree is skipped together with its requested deletions.
        if (!container)
            continue;
        if (sw.deleteLast) {
            // list.item + 1 drops the leading D, so DVyrobce gives IVyrobce.
            const QByteArray insertItem = QByteArray("I") + (list.item + 1);
            pugi::xml_node last;
            // Only the last insert item is moved; a container with no insert items gets no delete
            // entry from this switch.
            for (pugi::xml_node item : container.children(insertItem.constData()))
                last = item;
            if (last) {
                // The key is read before the node is removed, because the attribute belongs to
                // that node.
                const QString key = QString::fromUtf8(last.attribute(list.key).value());
                container.remove_child(last);
                appendDelete(container, list, key);
            }
        }
        // Explicit deletions follow any deleteLast entry; value() yields an empty list for
        // containers the switches do not name.
        for (const QString &key : sw.deletions.value(QLatin1String(list.container)))
            appendDelete(container, list, key);
    }
    // A fresh binding: the lists above were changed in the tree itself.
    if (!sw.insertAndDelete.isEmpty()) {
        TXMLKarty karty = BindRoot<TXMLAktualizace>(doc).EnsureZbozi().EnsureKarty();
        for (int kod : sw.insertAndDelete) {
            bool listed = false;
            // A card is added only when the catalogue does not already list it, so a changed goods
            // card is not duplicated; codes without goods in the data set get no card.
            for (const TXMLIKarta &k : karty.GetIKarta())
                listed = listed || k.GetKOD_ZBO() == kod;
            if (const SimGoods *g = d.FindGoods(kod); g && !listed)
                writeCard(karty.GetIKarta().Append(), *g, d.options);
            // The delete entry is appended for every listed code, whether or not a card was
            // written.
            karty.GetDKarta().Append().SetKOD_ZBO(kod);
        }
    }
    // findContainer returns the first matching element, which is removed from its actual parent,
    // the root or a section.
    for (const QString &name : sw.omit) {
        const QByteArray n = name.toUtf8();
        if (pugi::xml_node c = findContainer(root, n.constData()))
            c.parent().remove_child(c);
    }
}

} // namespace

// Missing keys keep the defaults: false, no deletions and empty lists; an unknown container under
// deletions or omit throws before anything is returned.
SimCatalogueSwitches SimCatalogueSwitches::FromJson(const QJsonObject &catalogue)
{
    SimCatalogueSwitches sw;
    sw.deleteLast = catalogue.value(QLatin1String("deleteLast")).toBool();
    const QJsonObject deletions = catalogue.value(QLatin1String("deletions")).toObject();
    for (auto it = deletions.begin(); it != deletions.end(); ++it) {
        if (!deleteListOf(it.key()))
            throw std::runtime_error("catalogue deletions: no delete list in " + it.key().toStdString());
        // Keys may be strings or numbers; a number is stored as text, e.g. 5 becomes "5", matching
        // the attribute text appendDelete writes.
        for (const QJsonValue &v : it.value().toArray())
            sw.deletions[it.key()].append(v.isString() ? v.toString() : QString::number(v.toInteger()));
    }
    // toInt gives 0 for a value that is not a number, so such an entry becomes code 0.
    for (const QJsonValue &v : catalogue.value(QLatin1String("insertAndDelete")).toArray())
        sw.insertAndDelete.append(v.toInt());
    for (const QJsonValue &v : catalogue.value(QLatin1String("omit")).toArray()) {
        if (!knownContainer(v.toString()))
            throw std::runtime_error("catalogue omit: unknown container " + v.toString().toStdString());
        sw.omit.append(v.toString());
    }
    return sw;
}

// True with since reset for an empty or null value, true with since set for a quoted date that
// round-trips exactly, false otherwise.
bool ParseSinceParameter(const QString &value, std::optional<QDateTime> &since)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || v == QLatin1String("null")) {
        since.reset();
        return true;
    }
    // At least one character must sit between the quotes: "''" has size 2 and is refused.
    if (v.size() < 3 || !v.startsWith(QLatin1Char('\'')) || !v.endsWith(QLatin1Char('\'')))
        return false;
    const QString text = v.mid(1, v.size() - 2);
    since = ExchangeTextToDateTime(text);
    // Text that parses but is written back differently is refused, so only the exchange format's
    // own spelling of a date is accepted.
    return since && ExchangeDateTimeToText(*since) == text;
}

// Each section is filtered on its own stamp, and the stock list ignores since altogether; switches
// are applied last, on the assembled tree.
XmlDocumentPtr SimCatalogueDocument(const SimDataSet &d, const std::optional<QDateTime> &since,
                                    const std::optional<QDateTime> &sinceCategories,
                                    const SimCatalogueSwitches &switches)
{
    auto [doc, a] = newDocument<TXMLAktualizace>("aktualizace.xml");
    a.SetDatum(stampText(d.options.now));
    // The code lists share the single stamp codeListsChanged, so each group is sent whole or not
    // at all; the category group is tested against sinceCategories.
    writeCodeLists(a.EnsureCiselniky(), d, after(d.codeListsChanged, since),
                   after(d.codeListsChanged, sinceCategories));

    TXMLVyrobciTyp vyrobci = a.EnsureVyrobci();
    for (const SimManufacturer &m : d.manufacturers) {
        if (!after(m.changed, since))
            continue;
        TXMLIVyrobce i = vyrobci.GetIVyrobce().Append();
        i.SetKOD_VYR(m.kod);
        i.SetNAZEV(m.nazev);
        i.SetAKTIVA(m.aktiva);
    }

    // Karty and Nahrady stay bound because their delete lists are filled further down.
    TXMLZboziTyp zbozi = a.EnsureZbozi();
    TXMLKarty karty = zbozi.EnsureKarty();
    TXMLList<TXMLIKarta> cards = karty.GetIKarta();
    for (const SimGoods &g : d.goods)
        if (after(g.changed, since))
            writeCard(cards.Append(), g, d.options);
    TXMLNahrady nahrady = zbozi.EnsureNahrady();
    for (const SimSubstitute &s : d.substitutes) {
        if (!after(s.changed, since))
            continue;
        TXMLINahrada i = nahrady.GetINahrada().Append();
        i.SetID(s.id);
        i.SetKOD_ZBO(s.kod);
        i.SetKOD_ZBO_NAHR(s.kodNahr);
        i.SetPOZN_NAHR(s.pozn);
    }
    TXMLKategorie kategorie = zbozi.EnsureKategorie();
    for (const SimAssignment &s : d.assignments) {
        // Assignments follow the category stamp, like the category lists.
        if (!after(s.changed, sinceCategories))
            continue;
        TXMLIKategorie i = kategorie.GetIKategorie().Append();
        i.SetID(s.id);
        i.SetKOD_ZBO(s.kod);
        i.SetID_KAT_STROM(s.node);
    }
    // A full reply, with since nullopt, carries no delete lists even when deletions exist.
    if (since) {
        for (const SimDeleted &x : d.deletedGoods)
            if (after(x.at, since))
                karty.GetDKarta().Append().SetKOD_ZBO(x.key);
        for (const SimDeleted &x : d.deletedSubstitutes)
            if (after(x.at, since))
                nahrady.GetDNahrada().Append().SetID(x.key);
    }
    TXMLStavyTyp stavy = zbozi.EnsureStavy();
    for (const SimGoods &g : d.goods) {
        const int volno = g.Volno();
        // Goods with zero or negative free stock are left out of Stavy.
        if (volno <= 0)
            continue;
        TXMLStavZbozi s = stavy.Append();
        s.SetKOD_ZBO(g.kod);
        s.SetVOLNO(volno);
    }
    applySwitches(doc, d, switches);
    return doc;
}

// Every goods item with its purchase price nakup, with no date filter.
XmlDocumentPtr SimPriceListDocument(const SimDataSet &d)
{
    auto [doc, cenik] = newDocument<TXMLCenikTyp>("cenik.xml");
    for (const SimGoods &g : d.goods) {
        TXMLCeny c = cenik.Append();
        c.SetKOD_ZBO(g.kod);
        c.SetCENA(g.nakup);
    }
    return doc;
}

// Up to 24 monthly sections ending with the current month, each computed from a seed combining the
// data set's seed with the year and month.
XmlDocumentPtr SimStatisticsDocument(const SimDataSet &d, const std::optional<QDateTime> &since)
{
    auto [doc, s] = newDocument<TXMLStatistikyTyp>("statistiky.xml");
    s.SetKOD_ICZ(1);
    s.SetDATUM(stampText(d.options.now));
    TXMLObraty obraty = s.EnsureObraty();
    TXMLSortimenty sortimenty = s.EnsureSortimenty();
    TXMLSortimenty_zbo zbo = s.EnsureSortimenty_zbo();
    TXMLSortimenty_vyr vyr = s.EnsureSortimenty_vyr();
    TXMLSortimenty_cen cen = s.EnsureSortimenty_cen();
    const QDate today = d.Today();
    // First day of the month 23 months back: today 15.03.2024 gives 01.04.2022, so the loop covers
    // April 2022 to March 2024.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-23);
    // An amount from lo up to just under hi, in cents: h % ((hi - lo) * 100) picks the cents above
    // lo, e.g. lo 100, hi 20000, h 12345 gives (10000 + 12345) / 100 = 223.45.
    const auto money = [](quint64 h, int lo, int hi) {
        return (lo * 100 + int(h % quint64((hi - lo) * 100))) / 100.0;
    };
    for (int m = 0; m < 24; ++m) {
        const QDate month = first.addMonths(m);
        // Skips months ending on or before the first of since's month, so that month and later are
        // resent: since 10.03.2024 drops February 2024, whose next month 01.03.2024 is not later,
        // and keeps March.
        if (since && month.addMonths(1) <= QDate(since->date().year(), since->date().month(), 1))
            continue;
        const quint64 seed = SimHash(d.options.seed, quint64(month.year()), quint64(month.month()));
        // Sets ROK and MESIC on any appended item and returns it, for all five lists.
        const auto item = [&](auto target) {
            target.SetROK(month.year());
            target.SetMESIC(month.month());
            return target;
        };
        TXMLObrat o = item(obraty.Append());
        const double suma = money(seed, 20000, 200000);
        o.SetSUMA(suma);
        // Derived sums are rounded to cents: suma 1000.00 gives SUMA_DPH 1150.00 and SUMA_ZAKL
        // 1100.00, while SUMA_DPH_EL takes 60 to 99 percent of suma.
        o.SetSUMA_DPH(std::round(suma * 115.0) / 100.0);
        o.SetSUMA_DPH_EL(std::round(suma * (60 + int(seed % 40))) / 100.0);
        o.SetSUMA_ZAKL(std::round(suma * 110.0) / 100.0);
        o.SetPOC_DODAVEK(2 + int(seed % 11));
        o.SetPOC_FAKT(1 + int(seed % 7));
        TXMLSortiment st = item(sortimenty.Append());
        const int polozek = 50 + int(seed % 350);
        st.SetCELK_POL(polozek);
        st.SetCELK_ZBO(polozek / 2 + int(seed % 20));
        // At most 40 goods lines a month, chosen by hash so repeats are possible; with no goods
        // the loop does not run, so the modulo below never divides by zero.
        for (int i = 0; i < std::min(int(d.goods.size()), 40); ++i) {
            const SimGoods &g = d.goods[size_t(SimHash(seed, quint64(i)) % d.goods.size())];
            TXMLSortiment_zbo z = item(zbo.Append());
            const int ks = 1 + int(SimHash(seed, quint64(i), 1) % 60);
            z.SetKOD_ZBO(g.kod);
            z.SetPOC_KS(ks);
            // Two decimals: 30 pieces with baleni 12 give 2.5; CENA_DPH adds tax, e.g. 2 pieces at
            // 10.50 with dph 21 give 2541 / 100 = 25.41.
            z.SetPOCET_AJ(std::round(ks * 100.0 / g.baleni) / 100.0);
            z.SetCENA_DPH(std::round(ks * g.cena * (100 + g.dph)) / 100.0);
        }
        // Up to 15 manufacturer lines, also chosen by hash, and one line per month for each price
        // list.
        for (int i = 0; i < std::min(int(d.manufacturers.size()), 15); ++i) {
            TXMLSortiment_vyr v = item(vyr.Append());
            v.SetKOD_VYR(
                d.manufacturers[int(SimHash(seed, quint64(i), 2) % quint64(d.manufacturers.size()))].kod);
            v.SetSUMA_DPH(money(SimHash(seed, quint64(i), 3), 100, 20000));
        }
        for (int i = 0; i < d.ceniky.size(); ++i) {
            TXMLSortiment_cen c = item(cen.Append());
            c.SetKOD_CEN(d.ceniky[i].key);
            c.SetSUMA_DPH(money(SimHash(seed, quint64(i), 4), 100, 50000));
        }
    }
    return doc;
}

// Dates are set to midnight and the paid date is omitted when absent; cancellations enter the
// delete list only in an incremental reply.
XmlDocumentPtr SimInvoicesDocument(const SimDataSet &d, const std::optional<QDateTime> &since)
{
    auto [doc, f] = newDocument<TXMLFakturyTyp>("faktury.xml");
    f.SetDATUM(stampText(d.options.now));
    for (const SimInvoice &x : d.invoices) {
        if (!after(x.changed, since))
            continue;
        TXMLIFaktura i = f.GetIFaktura().Append();
        i.SetID_FAKTURA(x.id);
        i.SetDOKLAD(x.doklad);
        i.SetDATUM_F(QDateTime(x.datumF, QTime(0, 0)));
        i.SetDATUM_SPL(QDateTime(x.datumSpl, QTime(0, 0)));
        i.SetDATUM_ZAPL(dateOnly(x.datumZapl));
        i.SetSUMA_DPH(x.suma);
        i.SetSUMA_UHR(x.uhrazeno);
        i.SetDOBROPIS(x.dobropis ? 1 : 0);
    }
    if (since)
        for (const SimDeleted &x : d.cancelledInvoices)
            if (after(x.at, since))
                f.GetDFaktura().Append().SetID_FAKTURA(x.key);
    return doc;
}

// Both discount documents list their data in full, with no since filter.
XmlDocumentPtr SimOldDiscountsDocument(const SimDataSet &d)
{
    auto [doc, rabaty] = newDocument<TXMLRabatyTyp>("rabaty.xml");
    for (const SimOldDiscount &x : d.oldDiscounts) {
        TXMLRabatyPolozka p = rabaty.Append();
        p.SetID(x.id);
        p.SetKOD_ZBO(x.kod);
        p.SetPOCET(x.pocet);
        p.SetKOD_ZBO_RAB(x.kodRab);
        p.SetRABAT(x.rabat);
        p.SetZBO_RAB_NAZEV(x.nazev);
    }
    return doc;
}

XmlDocumentPtr SimDiscountSchemesDocument(const SimDataSet &d)
{
    auto [doc, r] = newDocument<TXMLRabatsTyp>("rabats.xml");
    TXMLRABATs akce = r.EnsureRABAT();
    TXMLR_COs co = r.EnsureR_CO();
    TXMLR_ZAs za = r.EnsureR_ZA();
    for (const SimScheme &s : d.schemes) {
        TXMLRABAT a = akce.Append();
        a.SetID(s.id);
        a.SetPOPIS(s.popis);
        a.SetDATUM_OD(QDateTime(s.od, QTime(0, 0)));
        // The end is the last second of its day, so the scheme covers that whole day.
        a.SetDATUM_DO(QDateTime(s.doKdy, QTime(23, 59, 59)));
        a.SetZA_POCET(s.zaPocet);
        // Items sit in flat R_CO and R_ZA lists, tied to their scheme through ID_RAB.
        for (const SimSchemeGoods &g : s.co) {
            TXMLR_CO c = co.Append();
            c.SetID(g.id);
            c.SetID_RAB(s.id);
            c.SetKOD_ZBO(g.kod);
            c.SetPOCET(g.pocet);
            c.SetINFO(g.info);
        }
        for (const SimSchemeGoods &g : s.za) {
            TXMLR_ZA z = za.Append();
            z.SetID(g.id);
            z.SetID_RAB(s.id);
            z.SetKOD_ZBO(g.kod);
            z.SetKOEF(g.koef);
        }
    }
    return doc;
}

XmlDocumentPtr SimOrderedItemsDocument(const SimDataSet &d, const QString &login)
{
    auto [doc, evid] = newDocument<TXMLEvidPolTyp>("evidpol.xml");
    evid.SetEL_N(0);
    for (const SimOrderedItem &x : d.orderedItems) {
        // Items with an empty login go to every account, others only to their own.
        if (!x.login.isEmpty() && x.login != login)
            continue;
        TXMLEvidPolozka p = evid.Append();
        p.SetID_VYDEJ(x.idVydej);
        p.SetEL_N(x.elN);
        p.SetKOD_ZBO(x.kod);
        p.SetPOCET(x.pocet);
        p.SetSARZE(x.sarze);
        p.SetEXPIRACE(dateOnly(x.expirace));
        p.SetRABAT(x.rabat ? 1 : 0);
        p.SetDATUM(x.datum);
        p.SetDLUH(x.dluh ? 1 : 0);
    }
    return doc;
}

XmlDocumentPtr SimUserInfoDocument(const SimCustomer &c)
{
    auto [doc, u] = newDocument<TXMLUserInfoTyp>("userinfo.xml");
    u.SetID(c.id);
    u.SetNAZEV(c.nazev);
    u.SetULICE(c.ulice);
    u.SetMESTO(c.mesto);
    u.SetPSC(c.psc);
    u.SetTEL1(c.tel1);
    u.SetEMAIL(c.email);
    u.SetOP(c.op);
    u.SetVIP_IN(c.vipIn);
    u.SetVIP_OUT(c.vipOut);
    u.SetVIP_CHANGE(c.vipChange);
    return doc;
}

// Wraps a program payload with its version and file name in one clientprg document.
XmlDocumentPtr SimProgramDocument(const QString &verze, const QByteArray &program, const QString &fileName)
{
    auto [doc, p] = newDocument<TXMLClientPrgTyp>("clientprg.xml");
    p.SetVERZE(verze);
    p.SetPROGRAM(program);
    p.SetFILE_NAME(fileName);
    return doc;
}
