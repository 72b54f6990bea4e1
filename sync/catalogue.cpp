/*
 * Writes the elements of a catalogue update into the caller's transaction. Each element method
 * calls step(), then use(), then sets the parameters of one Proc, which wraps a stored procedure,
 * and executes it. use() first writes any held stock rows, then records the procedure's name for
 * ErrorReport. Proc records the text of its first declared input parameter as it is set.
 * Statements holds the plain SQL statements; stock rows from Stav are buffered there and written
 * in blocks of kStockBlockRows. WriteDocument calls the methods in step order.
 */
#include "sync/catalogue.h"

#include "fb/error.h"
#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "store/updates.h"

#include <initializer_list>
#include <optional>

// One procedure: its declaration read and the call prepared on first use, the
// parameters kept in the order the writer sets them.
class CatalogueWriter::Proc
{
public:
    // m_names keeps the parameter names in the order the element methods set them, so index i in
    // setInt/setText always means m_names[i].
    Proc(CatalogueWriter &writer, const char *name, std::initializer_list<const char *> params)
        : m_writer(writer), m_sp(writer.m_tr, QString::fromLatin1(name)), m_names(params)
    {
    }

    const QString &name() const { return m_sp.procName(); }

    void prepare()
    {
        // A non-empty m_params marks a prepared procedure; every procedure added in the
        // constructor names at least one parameter, so this check stops a second prepare.
        if (!m_params.empty())
            return;
        m_sp.prepare();
        // m_first becomes the set-order index of the procedure's first declared input, compared
        // without case. If that input is not among m_names, m_first stays -1 and no value is ever
        // noted.
        const QString first = m_sp.inputNames().value(0);
        for (size_t i = 0; i < m_names.size(); ++i) {
            m_params.push_back(m_sp.param(m_names[i]));
            if (first.compare(QLatin1String(m_names[i]), Qt::CaseInsensitive) == 0)
                m_first = int(i);
        }
    }

    void setInt(int i, qint32 value)
    {
        m_params[size_t(i)].setInt(value);
        noteValue(i, QString::number(value));
    }
    void setDouble(int i, double value)
    {
        m_params[size_t(i)].setDouble(value);
        // Fifteen significant digits, e.g. 12.5 gives "12.5" and 1e20 gives "1e+20".
        noteValue(i, QString::number(value, 'g', 15));
    }
    void setText(int i, const QString &value)
    {
        m_params[size_t(i)].setText(value);
        noteValue(i, value);
    }
    // A card without photo data sets the parameter to null. The noted value is always empty, so a
    // blob never appears in an error report.
    void setBytes(int i, const std::optional<QByteArray> &value)
    {
        if (value)
            m_params[size_t(i)].setBytes(*value);
        else
            m_params[size_t(i)].setNull();
        noteValue(i, {});
    }

    void execute() { m_sp.execute(); }

private:
    void noteValue(int i, const QString &text)
    {
        // Only the first declared parameter's value reaches the writer; set() calls for the other
        // parameters leave m_lastValue untouched.
        if (i == m_first)
            m_writer.m_lastValue = text;
    }

    CatalogueWriter &m_writer;
    fb::StoredProc m_sp;
    std::vector<const char *> m_names;
    std::vector<fb::Param> m_params;
    int m_first = -1;
};

// Stock states go to the database this many at a time (step 23).
constexpr int kStockBlockRows = 100;

struct CatalogueWriter::Statements {
    // blockSql is built once for kStockBlockRows rows. The tail statement gets its text only in
    // flushStock, for whatever shorter row count it meets.
    explicit Statements(fb::Transaction &tr)
        : clearChanged(tr), clearStockMarks(tr), setStock(tr), setStockBlock(tr), setStockTail(tr),
          zeroUnlisted(tr), dates(tr), blockSql(store::setStockBlockSql(kStockBlockRows))
    {
    }
    void prepare()
    {
        clearChanged.prepare(store::clearChangedGoodsSql());
        clearStockMarks.prepare(store::clearStockMarksSql());
        setStock.prepare(store::setStockSql());
        setStockBlock.prepare(blockSql);
        zeroUnlisted.prepare(store::zeroUnlistedStockSql());
        // The statements are prepared again on each call; only the two parameter handles of
        // setStock are looked up just once.
        if (!prepared) {
            volno = setStock.param("volno");
            kodZbo = setStock.param("kod_zbo");
            prepared = true;
        }
    }
    fb::Statement clearChanged;
    fb::Statement clearStockMarks;
    fb::Statement setStock;
    fb::Statement setStockBlock; // kStockBlockRows rows
    fb::Statement setStockTail;  // the rows left at the end, prepared when needed
    // The row count setStockTail is currently prepared for; 0 while it has none.
    int tailRows = 0;
    // Pairs hold volno first, matching the parameter order of one row in the block statement.
    std::vector<std::pair<qint32, qint32>> stock; // (volno, kod_zbo) not yet written
    fb::Statement zeroUnlisted;
    fb::Statement dates;
    const QString blockSql;
    bool prepared = false;
    std::optional<fb::Param> volno;
    std::optional<fb::Param> kodZbo;
};

namespace
{
// The procedures in the order of the steps; their index in m_procs.
enum ProcIndex {
    // The order must match the add() calls in the constructor, since each element method indexes
    // m_procs by these values; the assertion below checks only the count.
    pCisCenik,
    pCisDz,
    pCisDruh,
    pCisObjtyp,
    pVyrobce,
    pEKategorie,
    pEKatStrom,
    pZbozi,
    pZboziD,
    pVyrobceD,
    pCisObjtypD,
    pCisDruhD,
    pCisDzD,
    pCisCenikD,
    pEKategorieD,
    pEKatStromD,
    pNahrada,
    pNahradaD,
    pKategorieD,
    pKategorie,
    pCount
};
} // namespace

CatalogueWriter::CatalogueWriter(fb::Transaction &tr, std::function<void()> stepProgress)
    : m_tr(tr), m_step(std::move(stepProgress)), m_st(std::make_unique<Statements>(tr))
{
    // Only creates the Proc objects; nothing touches the database until prepare().
    const auto add = [this](const char *name, std::initializer_list<const char *> params) {
        m_procs.push_back(std::make_unique<Proc>(*this, name, params));
    };
    // Parameters in the order they are set.
    add("CIS_CENIK_IU", {"KOD_CEN", "POPIS"});
    add("CIS_DZ_IU", {"ID", "POPIS", "SKUPINA", "PORADI"});
    add("CIS_DRUH_IU", {"ID", "DZ1_ID", "DZ2_ID", "DZ3_ID", "DZ4_ID"});
    add("CIS_OBJTYP_IU", {"KOD_OBJTYP", "TYPOBJ"});
    add("VYROBCE_IU", {"KOD_VYR", "NAZEV", "AKTIVA"});
    add("E_KATEGORIE_IU", {"ID", "NAZEV", "PORADI"});
    add("E_KAT_STROM_IU", {"ID", "ID_PARENT", "ID_KATEGORIE"});
    add("ZBOZI_IU",
        {"KOD_ZBO", "NAZEV", "NAZEV_DOPL", "KOD_VYR", "KOD_OBJTYP", "KOD_DRU", "KOD_CEN", "KOD_CSK",
         "BALENI1", "AKTIVA", "VOLNE", "VOLNO", "CENA", "KOD_DPH", "IS_FOTO", "KOD_PRI", "FOTO"});
    add("ZBOZI_D", {"KOD_ZBO"});
    add("VYROBCE_D", {"KOD_VYR"});
    add("CIS_OBJTYP_D", {"KOD_OBJTYP"});
    add("CIS_DRUH_D", {"ID"});
    add("CIS_DZ_D", {"ID"});
    add("CIS_CENIK_D", {"KOD_CEN"});
    add("E_KATEGORIE_D", {"ID"});
    add("E_KAT_STROM_D", {"ID"});
    add("ZBOZI_NAHR_IU", {"ID", "KOD_ZBO", "KOD_ZBO_NAHR", "POZNAMKA"});
    add("ZBOZI_NAHR_D", {"ID"});
    add("E_ZBOZI_KATEGORIE_D", {"ID"});
    add("E_ZBOZI_KATEGORIE_IU", {"ID", "ID_ZBOZI", "ID_KAT_STROM", "IS_LAST"});
    Q_ASSERT(m_procs.size() == pCount);
}

CatalogueWriter::~CatalogueWriter() = default;

// Used to fail early on a missing procedure. Without it, each procedure is prepared on its first
// element.
void CatalogueWriter::Prepare()
{
    for (auto &p : m_procs)
        p->prepare();
    m_st->prepare();
}

CatalogueWriter::Proc &CatalogueWriter::use(Proc &proc)
{
    // Held stock rows are written before any other procedure runs, so database writes keep the
    // order of the steps even though Stav buffers them.
    flushStock();
    m_lastProc = proc.name();
    // Cleared before preparing, so a failure in prepare, or before the first parameter is set,
    // reports an empty value after "(ID:".
    m_lastValue.clear();
    proc.prepare();
    return proc;
}

void CatalogueWriter::step()
{
    if (m_step)
        m_step();
}

// E.g. error text "E", last procedure ZBOZI_IU with first value 123 gives "E\rZBOZI_IU(ID:123)".
QString CatalogueWriter::ErrorReport(const QString &errorText) const
{
    return errorText + QLatin1Char('\r') + m_lastProc + QStringLiteral("(ID:") + m_lastValue +
           QLatin1Char(')');
}

void CatalogueWriter::CisCenik(const TXMLICis_cenik &item)
{
    step();
    Proc &p = use(*m_procs[pCisCenik]);
    p.setText(0, item.GetKOD_CEN());
    p.setText(1, item.GetPOPIS());
    p.execute();
}

void CatalogueWriter::CisDz(const TXMLICis_dz &item)
{
    step();
    Proc &p = use(*m_procs[pCisDz]);
    // The element's KOD_DZ goes into the procedure's ID parameter.
    p.setInt(0, item.GetKOD_DZ());
    p.setText(1, item.GetPOPIS());
    p.setInt(2, item.GetSKUPINA());
    p.setInt(3, item.GetPORADI());
    p.execute();
}

void CatalogueWriter::CisDruh(const TXMLICis_druh &item)
{
    step();
    Proc &p = use(*m_procs[pCisDruh]);
    p.setInt(0, item.GetKOD_DRU());
    p.setInt(1, item.GetDZ1());
    p.setInt(2, item.GetDZ2());
    p.setInt(3, item.GetDZ3());
    p.setInt(4, item.GetDZ4());
    p.execute();
}

void CatalogueWriter::CisObjtyp(const TXMLICis_objtyp &item)
{
    step();
    Proc &p = use(*m_procs[pCisObjtyp]);
    p.setText(0, item.GetKOD_OBJTYP());
    p.setText(1, item.GetTYP_OBJ());
    p.execute();
}

void CatalogueWriter::Vyrobce(const TXMLIVyrobce &item)
{
    step();
    Proc &p = use(*m_procs[pVyrobce]);
    p.setInt(0, item.GetKOD_VYR());
    p.setText(1, item.GetNAZEV());
    p.setInt(2, item.GetAKTIVA());
    p.execute();
}

void CatalogueWriter::EKategorie(const TXMLIE_KATEGORIE &item)
{
    step();
    Proc &p = use(*m_procs[pEKategorie]);
    p.setInt(0, item.GetID());
    p.setText(1, item.GetPOPIS());
    p.setInt(2, item.GetPORADI());
    p.execute();
}

void CatalogueWriter::EKatStrom(const TXMLIE_KAT_STROM &item)
{
    step();
    Proc &p = use(*m_procs[pEKatStrom]);
    p.setInt(0, item.GetID());
    p.setInt(1, item.GetID_PARENT());
    p.setInt(2, item.GetID_KATEGORIE());
    p.execute();
}

void CatalogueWriter::ClearChanged()
{
    // Flushed first, so held stock rows cannot be written after the marks are cleared.
    flushStock();
    m_st->prepare();
    m_st->clearChanged.execute();
}

void CatalogueWriter::Karta(const TXMLIKarta &item)
{
    // Passes a default DecodedCardPhoto, so the photo is taken from CardPhoto(item) below whenever
    // that value's IsSet() is false.
    Karta(item, DecodedCardPhoto());
}

void CatalogueWriter::Karta(const TXMLIKarta &item, const DecodedCardPhoto &photo)
{
    step();
    Proc &p = use(*m_procs[pZbozi]);
    p.setInt(0, item.GetKOD_ZBO());
    p.setText(1, item.GetNAZEV());
    p.setText(2, item.GetNAZEV_DOPL());
    p.setInt(3, item.GetKOD_VYR());
    p.setText(4, item.GetKOD_OBJTYP());
    p.setInt(5, item.GetKOD_DRU());
    p.setText(6, item.GetKOD_CEN());
    p.setText(7, item.GetKOD_CSK());
    p.setInt(8, item.GetBALENI1());
    p.setInt(9, item.GetAKTIV());
    p.setInt(10, item.GetVOLNE());
    p.setInt(11, item.GetVOLNO());
    p.setDouble(12, item.GetCENA());
    p.setInt(13, item.GetDPH());
    p.setInt(14, item.GetIS_FOTO());
    p.setText(15, item.GetKOD_PRI());
    // The photo decoded ahead takes precedence; otherwise it is decoded here, and a decoding
    // failure surfaces at this card.
    p.setBytes(16, photo.IsSet() ? photo.Get() : CardPhoto(item));
    p.execute();
}

void CatalogueWriter::DeleteKarta(const TXMLDKarta &item)
{
    step();
    Proc &p = use(*m_procs[pZboziD]);
    p.setInt(0, item.GetKOD_ZBO());
    p.execute();
}

void CatalogueWriter::DeleteVyrobce(const TXMLDVyrobce &item)
{
    step();
    Proc &p = use(*m_procs[pVyrobceD]);
    p.setInt(0, item.GetKOD_VYR());
    p.execute();
}

void CatalogueWriter::DeleteCisObjtyp(const TXMLDCis_objtyp &item)
{
    step();
    Proc &p = use(*m_procs[pCisObjtypD]);
    p.setText(0, item.GetKOD_OBJTYP());
    p.execute();
}

void CatalogueWriter::DeleteCisDruh(const TXMLDCis_druh &item)
{
    step();
    Proc &p = use(*m_procs[pCisDruhD]);
    p.setInt(0, item.GetKOD_DRU());
    p.execute();
}

void CatalogueWriter::DeleteCisDz(const TXMLDCis_dz &item)
{
    step();
    Proc &p = use(*m_procs[pCisDzD]);
    p.setInt(0, item.GetKOD_DZ());
    p.execute();
}

void CatalogueWriter::DeleteCisCenik(const TXMLDCis_cenik &item)
{
    step();
    Proc &p = use(*m_procs[pCisCenikD]);
    p.setText(0, item.GetKOD_CEN());
    p.execute();
}

void CatalogueWriter::DeleteEKategorie(const TXMLDE_KATEGORIE &item)
{
    step();
    Proc &p = use(*m_procs[pEKategorieD]);
    p.setInt(0, item.GetID());
    p.execute();
}

void CatalogueWriter::DeleteEKatStrom(const TXMLDE_KAT_STROM &item)
{
    step();
    Proc &p = use(*m_procs[pEKatStromD]);
    p.setInt(0, item.GetID());
    p.execute();
}

void CatalogueWriter::Nahrada(const TXMLINahrada &item)
{
    step();
    Proc &p = use(*m_procs[pNahrada]);
    p.setInt(0, item.GetID());
    p.setInt(1, item.GetKOD_ZBO());
    p.setInt(2, item.GetKOD_ZBO_NAHR());
    p.setText(3, item.GetPOZN_NAHR());
    p.execute();
}

void CatalogueWriter::DeleteNahrada(const TXMLDNahrada &item)
{
    step();
    Proc &p = use(*m_procs[pNahradaD]);
    p.setInt(0, item.GetID());
    p.execute();
}

void CatalogueWriter::DeleteKategorie(const TXMLDKategorie &item)
{
    step();
    Proc &p = use(*m_procs[pKategorieD]);
    // The category assignment's ID is passed as text, both here and in Kategorie.
    p.setText(0, item.GetID());
    p.execute();
}

void CatalogueWriter::Kategorie(const TXMLIKategorie &item)
{
    step();
    Proc &p = use(*m_procs[pKategorie]);
    p.setText(0, item.GetID());
    p.setInt(1, item.GetKOD_ZBO());
    p.setInt(2, item.GetID_KAT_STROM());
    // IS_LAST is always set to 1 for every assignment written here.
    p.setInt(3, 1);
    p.execute();
}

void CatalogueWriter::ClearStockMarks()
{
    flushStock();
    m_st->prepare();
    m_st->clearStockMarks.execute();
}

void CatalogueWriter::Stav(const TXMLStavZbozi &item)
{
    // The step is counted as soon as the row is buffered, even though the row is written later.
    step();
    // The values are read (and a bad one fails) here, at this item.
    const qint32 kod = item.GetKOD_ZBO();
    const qint32 volno = item.GetVOLNO();
    m_st->stock.emplace_back(volno, kod);
    // At exactly kStockBlockRows held rows the block is written. E.g. 250 stock states give two
    // full blocks here and 50 rows written by ZeroUnlistedStock.
    if (int(m_st->stock.size()) == kStockBlockRows)
        flushStock();
}

// Writes the stock states held by Stav, in their order. Through the database
// server every statement is a round trip (about 70 us on loopback against
// 10 us of work), so they go as blocks of kStockBlockRows. A block that fails
// has changed nothing (a statement is atomic); its rows are then run one by
// one, so that the rows before the failing one are written and the failure is
// that row's own error, as when every row is a statement of its own.
void CatalogueWriter::flushStock()
{
    Statements &st = *m_st;
    if (st.stock.empty())
        return;
    // Taken out first: after a failure nothing is held for a later step.
    std::vector<std::pair<qint32, qint32>> stock;
    // The held rows are swapped out before any execution, so a failure cannot leave them buffered
    // for a later flush.
    stock.swap(st.stock);
    st.stock.reserve(size_t(kStockBlockRows));
    // The block statements use the prepared setStock parameter handles in the fallback path, so
    // prepare must come before the try.
    st.prepare();
    const int rows = int(stock.size());
    fb::Statement *block = &st.setStockBlock;
    // A short block only happens when another step flushes. The tail statement is re-prepared only
    // when the row count differs from the last short block.
    if (rows != kStockBlockRows) {
        if (st.tailRows != rows) {
            st.setStockTail.prepare(store::setStockBlockSql(rows));
            st.tailRows = rows;
        }
        block = &st.setStockTail;
    }
    for (int i = 0; i < rows; ++i) {
        // Row i uses parameters 2i (volno) and 2i+1 (kod_zbo); e.g. row 3 uses parameters 6 and 7.
        block->param(2 * i).setInt(stock[size_t(i)].first);
        block->param(2 * i + 1).setInt(stock[size_t(i)].second);
    }
    try {
        block->execute();
    } catch (const fb::Error &) {
        // The row-by-row fallback rethrows the first row's own error out of setStock.execute,
        // leaving the rows after it unwritten.
        for (const auto &[volno, kod] : stock) {
            st.volno->setInt(volno);
            st.kodZbo->setInt(kod);
            st.setStock.execute();
        }
    }
}

void CatalogueWriter::ZeroUnlistedStock()
{
    // After flushing, the held rows are in the database before the unlisted goods are zeroed.
    flushStock();
    m_st->prepare();
    m_st->zeroUnlisted.execute();
}

void CatalogueWriter::SetDates(const QString &datum)
{
    flushStock();
    // The date is part of the SQL text, so this statement is prepared on each call rather than
    // once.
    m_st->dates.prepare(store::topicsDatesSql({UpdateTopic::Catalogue, UpdateTopic::Categories}, datum));
    m_st->dates.execute();
}

// Counts one per element that calls step(): both insert and delete lists plus the stock states.
// ClearChanged, ClearStockMarks, ZeroUnlistedStock and SetDates do not call step and are not
// counted. E.g. 3 IKarta, 1 DKarta and 5 StavZbozi give 9.
int CatalogueWriter::ItemCount(const TXMLAktualizace &root)
{
    const TXMLCiselnikyTyp c = root.GetCiselniky();
    const TXMLZboziTyp z = root.GetZbozi();
    int n = 0;
    n += c.GetCis_cenik().GetICis_cenik().Count() + c.GetCis_cenik().GetDCis_cenik().Count();
    n += c.GetCis_dz().GetICis_dz().Count() + c.GetCis_dz().GetDCis_dz().Count();
    n += c.GetCis_druh().GetICis_druh().Count() + c.GetCis_druh().GetDCis_druh().Count();
    n += c.GetCis_objtyp().GetICis_objtyp().Count() + c.GetCis_objtyp().GetDCis_objtyp().Count();
    n += c.GetE_KATEGORIE().GetIE_KATEGORIE().Count() + c.GetE_KATEGORIE().GetDE_KATEGORIE().Count();
    n += c.GetE_KAT_STROM().GetIE_KAT_STROM().Count() + c.GetE_KAT_STROM().GetDE_KAT_STROM().Count();
    n += root.GetVyrobci().GetIVyrobce().Count() + root.GetVyrobci().GetDVyrobce().Count();
    n += z.GetKarty().GetIKarta().Count() + z.GetKarty().GetDKarta().Count();
    n += z.GetNahrady().GetINahrada().Count() + z.GetNahrady().GetDNahrada().Count();
    n += z.GetKategorie().GetIKategorie().Count() + z.GetKategorie().GetDKategorie().Count();
    n += z.GetStavy().Count();
    return n;
}

void CatalogueWriter::WriteDocument(const TXMLAktualizace &root)
{
    const TXMLCiselnikyTyp c = root.GetCiselniky();
    const TXMLVyrobciTyp v = root.GetVyrobci();
    const TXMLZboziTyp z = root.GetZbozi();
    for (const auto &i : c.GetCis_cenik().GetICis_cenik())
        CisCenik(i);
    for (const auto &i : c.GetCis_dz().GetICis_dz())
        CisDz(i);
    for (const auto &i : c.GetCis_druh().GetICis_druh())
        CisDruh(i);
    for (const auto &i : c.GetCis_objtyp().GetICis_objtyp())
        CisObjtyp(i);
    for (const auto &i : v.GetIVyrobce())
        Vyrobce(i);
    for (const auto &i : c.GetE_KATEGORIE().GetIE_KATEGORIE())
        EKategorie(i);
    for (const auto &i : c.GetE_KAT_STROM().GetIE_KAT_STROM())
        EKatStrom(i);
    // Runs once, between the category tree inserts and the first card, as step 8 requires.
    ClearChanged();
    for (const auto &i : z.GetKarty().GetIKarta())
        Karta(i);
    for (const auto &i : z.GetKarty().GetDKarta())
        DeleteKarta(i);
    for (const auto &i : v.GetDVyrobce())
        DeleteVyrobce(i);
    for (const auto &i : c.GetCis_objtyp().GetDCis_objtyp())
        DeleteCisObjtyp(i);
    for (const auto &i : c.GetCis_druh().GetDCis_druh())
        DeleteCisDruh(i);
    for (const auto &i : c.GetCis_dz().GetDCis_dz())
        DeleteCisDz(i);
    for (const auto &i : c.GetCis_cenik().GetDCis_cenik())
        DeleteCisCenik(i);
    for (const auto &i : c.GetE_KATEGORIE().GetDE_KATEGORIE())
        DeleteEKategorie(i);
    for (const auto &i : c.GetE_KAT_STROM().GetDE_KAT_STROM())
        DeleteEKatStrom(i);
    for (const auto &i : z.GetNahrady().GetINahrada())
        Nahrada(i);
    for (const auto &i : z.GetNahrady().GetDNahrada())
        DeleteNahrada(i);
    for (const auto &i : z.GetKategorie().GetDKategorie())
        DeleteKategorie(i);
    for (const auto &i : z.GetKategorie().GetIKategorie())
        Kategorie(i);
    // The marks are cleared just before the stock states are written, and ZeroUnlistedStock
    // follows them.
    ClearStockMarks();
    for (const auto &i : z.GetStavy())
        Stav(i);
    ZeroUnlistedStock();
    // Last, after the final stock flush, so the dates are written only if every earlier step
    // succeeded.
    SetDates(root.GetDatum());
}
