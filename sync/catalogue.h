#pragma once
// Writes one catalogue update into the local database: the code lists, the
// manufacturers, the category tree, the goods cards, substitutes, category
// assignments and the free stock, through the insert-or-update and delete
// procedures, in the order the steps below are numbered. Whoever reads the
// update document (the whole tree, or a stream of elements) calls one method
// per element in that order, and the three statements and the dates once each:
//
//    1 CisCenik        ICis_cenik       13 DeleteCisDruh       DCis_druh
//    2 CisDz           ICis_dz          14 DeleteCisDz         DCis_dz
//    3 CisDruh         ICis_druh        15 DeleteCisCenik      DCis_cenik
//    4 CisObjtyp       ICis_objtyp      16 DeleteEKategorie    DE_KATEGORIE
//    5 Vyrobce         IVyrobce         17 DeleteEKatStrom     DE_KAT_STROM
//    6 EKategorie      IE_KATEGORIE     18 Nahrada             INahrada
//    7 EKatStrom       IE_KAT_STROM     19 DeleteNahrada       DNahrada
//    8 ClearChanged    (once)           20 DeleteKategorie     DKategorie
//    9 Karta           IKarta           21 Kategorie           IKategorie
//   10 DeleteKarta     DKarta           22 ClearStockMarks     (once)
//   11 DeleteVyrobce   DVyrobce         23 Stav                StavZbozi
//   12 DeleteCisObjtyp DCis_objtyp      24 ZeroUnlistedStock   (once)
//                                       25 SetDates            the root's Datum
//
// Every procedure and statement is prepared once, on the first call that
// needs it (or all at once by Prepare()). Each element method first calls the
// progress callback (StepProgress) and then the procedure. The writer works in
// the caller's transaction and never commits: the caller commits, or rolls
// back on the first exception. A failure leaves the name of the procedure used
// last and the value of its first declared parameter for the error report.

#include "documents/aktualizace.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace fb
{
class Transaction;
}

class CatalogueWriter
{
public:
    explicit CatalogueWriter(fb::Transaction &tr, std::function<void()> stepProgress = {});
    ~CatalogueWriter();
    CatalogueWriter(const CatalogueWriter &) = delete;
    CatalogueWriter &operator=(const CatalogueWriter &) = delete;

    // Prepares every procedure and statement now (reads the procedures'
    // declarations); a missing one is an fb::Error here.
    void Prepare();

    void CisCenik(const TXMLICis_cenik &item);     // 1 CIS_CENIK_IU
    void CisDz(const TXMLICis_dz &item);           // 2 CIS_DZ_IU
    void CisDruh(const TXMLICis_druh &item);       // 3 CIS_DRUH_IU
    void CisObjtyp(const TXMLICis_objtyp &item);   // 4 CIS_OBJTYP_IU
    void Vyrobce(const TXMLIVyrobce &item);        // 5 VYROBCE_IU
    void EKategorie(const TXMLIE_KATEGORIE &item); // 6 E_KATEGORIE_IU
    void EKatStrom(const TXMLIE_KAT_STROM &item);  // 7 E_KAT_STROM_IU
    void ClearChanged();                           // 8 no goods carry ZMENENO
    void Karta(const TXMLIKarta &item);            // 9 ZBOZI_IU
    // 9 with the photo decoded ahead (the streaming reader decodes it on its
    // own thread); a photo that did not decode fails here, as in Karta(item).
    void Karta(const TXMLIKarta &item, const DecodedCardPhoto &photo);
    void DeleteKarta(const TXMLDKarta &item);            // 10 ZBOZI_D
    void DeleteVyrobce(const TXMLDVyrobce &item);        // 11 VYROBCE_D
    void DeleteCisObjtyp(const TXMLDCis_objtyp &item);   // 12 CIS_OBJTYP_D
    void DeleteCisDruh(const TXMLDCis_druh &item);       // 13 CIS_DRUH_D
    void DeleteCisDz(const TXMLDCis_dz &item);           // 14 CIS_DZ_D
    void DeleteCisCenik(const TXMLDCis_cenik &item);     // 15 CIS_CENIK_D
    void DeleteEKategorie(const TXMLDE_KATEGORIE &item); // 16 E_KATEGORIE_D
    void DeleteEKatStrom(const TXMLDE_KAT_STROM &item);  // 17 E_KAT_STROM_D
    void Nahrada(const TXMLINahrada &item);              // 18 ZBOZI_NAHR_IU
    void DeleteNahrada(const TXMLDNahrada &item);        // 19 ZBOZI_NAHR_D
    void DeleteKategorie(const TXMLDKategorie &item);    // 20 E_ZBOZI_KATEGORIE_D
    void Kategorie(const TXMLIKategorie &item);          // 21 E_ZBOZI_KATEGORIE_IU
    void ClearStockMarks();                              // 22 no goods carry ZMENENO_VOLNO
    // 23 VOLNO and the mark of one goods item. Held and written a block at a
    // time, in order; whatever is held is written before any other step (at
    // the latest by ZeroUnlistedStock).
    void Stav(const TXMLStavZbozi &item);
    void ZeroUnlistedStock();                            // 24 goods not listed lose their stock
    // 25: topics 1 and 7 of every account get the local date now and the
    // remote date exactly as the server sent it.
    void SetDates(const QString &datum);

    // The procedure used last ("" before the first) and the value of its first
    // declared parameter as text ("" while it is not set, or null).
    const QString &LastProcedure() const { return m_lastProc; }
    const QString &LastFirstValue() const { return m_lastValue; }
    // The error box text: the error's text, a carriage return, the procedure
    // used last, "(ID:", the value of its first declared parameter, ")".
    QString ErrorReport(const QString &errorText) const;

    // The number of elements of the ten containers and the stock states of a
    // document: Gauge2's maximum for a whole update.
    static int ItemCount(const TXMLAktualizace &root);
    // Writes the whole document in the order of the steps above.
    void WriteDocument(const TXMLAktualizace &root);

    class Proc; // one procedure, prepared once

private:
    Proc &use(Proc &proc);
    void step();
    void flushStock();

    fb::Transaction &m_tr;
    std::function<void()> m_step;
    std::vector<std::unique_ptr<Proc>> m_procs;
    struct Statements;
    std::unique_ptr<Statements> m_st;
    QString m_lastProc;
    QString m_lastValue;
    friend class Proc;
};
