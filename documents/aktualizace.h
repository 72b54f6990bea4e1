/*
 * Describes the update document through field lists. Each NAME_FIELDS(A, E, C, L) macro lists a
 * type's members: A and E as a value kind plus a field name, C as a nested section type plus its
 * name, and L as a repeated item type plus its name. E entries are child elements, as HODNOTA
 * shows. Each list goes, with its element tag, to ORBELIN_XML_TYPE, ORBELIN_XML_KEY_TYPE,
 * ORBELIN_XML_CHANGES or ORBELIN_XML_COLLECTION. The value kinds Decimal, Date, OptionalDate and
 * Base64 are converted by binding.cpp: FOTO and PROGRAM are decoded strictly as Base64, and a
 * blank DATUM_ZAPL reads as no date. Sections nest by their C entries down from TXMLAktualizace,
 * and CardPhoto and DecodedCardPhoto build on the card type.
 */
#pragma once
// The update document: root Aktualizace and its thirteen sections. Each
// section type also serves as the root of a reply document of its own
// (UserInfo, Statistiky, Faktury, Rabaty, Rabats, ClientPrg ...).

#include "documents/binding.h"

#include <exception>

// Code lists: a container per list, an insert list then a delete list each.
#define TXMLICis_cenik_FIELDS(A, E, C, L) A(Text, KOD_CEN) E(Text, POPIS)
// Every code list follows one pattern. The insert item type carries the whole field list. The
// delete item type carries only the key, under the same value kind and name as the insert item's
// first field. A changes container joins both lists under the section's tag. For Cis_cenik,
// ICis_cenik items hold KOD_CEN and POPIS, while DCis_cenik items hold only KOD_CEN.
ORBELIN_XML_TYPE(TXMLICis_cenik, "ICis_cenik", TXMLICis_cenik_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDCis_cenik, "DCis_cenik", Text, KOD_CEN)
ORBELIN_XML_CHANGES(TXMLCis_cenik, "Cis_cenik", TXMLICis_cenik, ICis_cenik, TXMLDCis_cenik, DCis_cenik)

#define TXMLICis_dz_FIELDS(A, E, C, L) A(Int, KOD_DZ) E(Text, POPIS) E(Int, SKUPINA) E(Int, PORADI)
ORBELIN_XML_TYPE(TXMLICis_dz, "ICis_dz", TXMLICis_dz_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDCis_dz, "DCis_dz", Int, KOD_DZ)
ORBELIN_XML_CHANGES(TXMLCis_dz, "Cis_dz", TXMLICis_dz, ICis_dz, TXMLDCis_dz, DCis_dz)

#define TXMLICis_druh_FIELDS(A, E, C, L) A(Int, KOD_DRU) E(Int, DZ1) E(Int, DZ2) E(Int, DZ3) E(Int, DZ4)
ORBELIN_XML_TYPE(TXMLICis_druh, "ICis_druh", TXMLICis_druh_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDCis_druh, "DCis_druh", Int, KOD_DRU)
ORBELIN_XML_CHANGES(TXMLCis_druh, "Cis_druh", TXMLICis_druh, ICis_druh, TXMLDCis_druh, DCis_druh)

#define TXMLICis_objtyp_FIELDS(A, E, C, L) A(Text, KOD_OBJTYP) E(Text, TYP_OBJ)
ORBELIN_XML_TYPE(TXMLICis_objtyp, "ICis_objtyp", TXMLICis_objtyp_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDCis_objtyp, "DCis_objtyp", Text, KOD_OBJTYP)
ORBELIN_XML_CHANGES(TXMLCis_objtyp, "Cis_objtyp", TXMLICis_objtyp, ICis_objtyp, TXMLDCis_objtyp, DCis_objtyp)

#define TXMLIE_KATEGORIE_FIELDS(A, E, C, L) A(Int, ID) E(Text, POPIS) E(Int, PORADI)
ORBELIN_XML_TYPE(TXMLIE_KATEGORIE, "IE_KATEGORIE", TXMLIE_KATEGORIE_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDE_KATEGORIE, "DE_KATEGORIE", Int, ID)
ORBELIN_XML_CHANGES(TXMLE_KATEGORIE, "E_KATEGORIE", TXMLIE_KATEGORIE, IE_KATEGORIE, TXMLDE_KATEGORIE,
                    DE_KATEGORIE)

#define TXMLIE_KAT_STROM_FIELDS(A, E, C, L) A(Int, ID) E(Int, ID_PARENT) E(Int, ID_KATEGORIE)
ORBELIN_XML_TYPE(TXMLIE_KAT_STROM, "IE_KAT_STROM", TXMLIE_KAT_STROM_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDE_KAT_STROM, "DE_KAT_STROM", Int, ID)
ORBELIN_XML_CHANGES(TXMLE_KAT_STROM, "E_KAT_STROM", TXMLIE_KAT_STROM, IE_KAT_STROM, TXMLDE_KAT_STROM,
                    DE_KAT_STROM)

#define TXMLCiselnikyTyp_FIELDS(A, E, C, L)                                                                  \
    C(TXMLCis_cenik, Cis_cenik)                                                                              \
    C(TXMLCis_dz, Cis_dz)                                                                                    \
    C(TXMLCis_druh, Cis_druh)                                                                                \
    C(TXMLCis_objtyp, Cis_objtyp) C(TXMLE_KATEGORIE, E_KATEGORIE) C(TXMLE_KAT_STROM, E_KAT_STROM)
ORBELIN_XML_TYPE(TXMLCiselnikyTyp, "Ciselniky", TXMLCiselnikyTyp_FIELDS)

// Customer master data.
#define TXMLUserInfoTyp_FIELDS(A, E, C, L)                                                                   \
    A(Int, ID)                                                                                               \
    E(Text, NAZEV)                                                                                           \
    E(Text, ULICE)                                                                                           \
    E(Text, MESTO)                                                                                           \
    E(Text, PSC) E(Text, TEL1) E(Text, EMAIL) E(SmallInt, OP) E(Int, VIP_IN) E(Int, VIP_OUT)                 \
        E(Int, VIP_CHANGE)
ORBELIN_XML_TYPE(TXMLUserInfoTyp, "UserInfo", TXMLUserInfoTyp_FIELDS)

// Manufacturers.
#define TXMLIVyrobce_FIELDS(A, E, C, L) A(Int, KOD_VYR) E(Text, NAZEV) E(Word, AKTIVA)
ORBELIN_XML_TYPE(TXMLIVyrobce, "IVyrobce", TXMLIVyrobce_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDVyrobce, "DVyrobce", Int, KOD_VYR)
ORBELIN_XML_CHANGES(TXMLVyrobciTyp, "Vyrobci", TXMLIVyrobce, IVyrobce, TXMLDVyrobce, DVyrobce)

// Goods: cards, substitutes, category assignments, stock states.
#define TXMLIKarta_FIELDS(A, E, C, L)                                                                        \
    A(Int, KOD_ZBO)                                                                                          \
    E(Text, NAZEV)                                                                                           \
    E(Int, VOLNO)                                                                                            \
    E(Decimal, CENA)                                                                                         \
    E(Word, AKTIV) E(Int, KOD_VYR) E(Text, KOD_CEN) E(Int, KOD_DRU) E(Text, KOD_CSK) E(Int, DPH)             \
        E(Word, VOLNE) E(Int, BALENI1) E(Text, KOD_OBJTYP) E(Text, KOD_PRI) E(Text, NAZEV_DOPL)              \
            E(Text, LOGICKEH) E(Text, INFO) E(Int, KOD_ZBO_POKR) E(Base64, FOTO) E(Word, IS_FOTO)
ORBELIN_XML_TYPE(TXMLIKarta, "IKarta", TXMLIKarta_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDKarta, "DKarta", Int, KOD_ZBO)
ORBELIN_XML_CHANGES(TXMLKarty, "Karty", TXMLIKarta, IKarta, TXMLDKarta, DKarta)

#define TXMLINahrada_FIELDS(A, E, C, L) A(Int, ID) E(Int, KOD_ZBO) E(Int, KOD_ZBO_NAHR) E(Text, POZN_NAHR)
ORBELIN_XML_TYPE(TXMLINahrada, "INahrada", TXMLINahrada_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDNahrada, "DNahrada", Int, ID)
ORBELIN_XML_CHANGES(TXMLNahrady, "Nahrady", TXMLINahrada, INahrada, TXMLDNahrada, DNahrada)

// The assignment key is a text: "12" and "012" are different keys.
#define TXMLIKategorie_FIELDS(A, E, C, L) A(Text, ID) E(Int, KOD_ZBO) E(Int, ID_KAT_STROM)
ORBELIN_XML_TYPE(TXMLIKategorie, "IKategorie", TXMLIKategorie_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDKategorie, "DKategorie", Text, ID)
ORBELIN_XML_CHANGES(TXMLKategorie, "Kategorie", TXMLIKategorie, IKategorie, TXMLDKategorie, DKategorie)

#define TXMLStavZbozi_FIELDS(A, E, C, L) A(Int, KOD_ZBO) E(Int, VOLNO)
#define TXMLStavyTyp_FIELDS(A, E, C, L) L(TXMLStavZbozi, StavZbozi)
ORBELIN_XML_TYPE(TXMLStavZbozi, "StavZbozi", TXMLStavZbozi_FIELDS)
ORBELIN_XML_COLLECTION(TXMLStavyTyp, "Stavy", TXMLStavyTyp_FIELDS, TXMLStavZbozi, StavZbozi)

#define TXMLZboziTyp_FIELDS(A, E, C, L)                                                                      \
    C(TXMLKarty, Karty) C(TXMLNahrady, Nahrady) C(TXMLKategorie, Kategorie) C(TXMLStavyTyp, Stavy)
ORBELIN_XML_TYPE(TXMLZboziTyp, "Zbozi", TXMLZboziTyp_FIELDS)

// Sales statistics: five lists of monthly items.
#define TXMLObrat_FIELDS(A, E, C, L)                                                                         \
    E(Int, ROK)                                                                                              \
    E(Int, MESIC)                                                                                            \
    E(Decimal, SUMA)                                                                                         \
    E(Decimal, SUMA_DPH) E(Decimal, SUMA_DPH_EL) E(Decimal, SUMA_ZAKL) E(Int, POC_DODAVEK) E(Int, POC_FAKT)
#define TXMLSortiment_FIELDS(A, E, C, L) E(Int, ROK) E(Int, MESIC) E(Int, CELK_POL) E(Int, CELK_ZBO)
#define TXMLSortiment_zbo_FIELDS(A, E, C, L)                                                                 \
    E(Int, ROK) E(Int, MESIC) E(Int, KOD_ZBO) E(Int, POC_KS) E(Decimal, POCET_AJ) E(Decimal, CENA_DPH)
#define TXMLSortiment_vyr_FIELDS(A, E, C, L) E(Int, ROK) E(Int, MESIC) E(Int, KOD_VYR) E(Decimal, SUMA_DPH)
#define TXMLSortiment_cen_FIELDS(A, E, C, L) E(Int, ROK) E(Int, MESIC) E(Text, KOD_CEN) E(Decimal, SUMA_DPH)
ORBELIN_XML_TYPE(TXMLObrat, "Obrat", TXMLObrat_FIELDS)
ORBELIN_XML_TYPE(TXMLSortiment, "Sortiment", TXMLSortiment_FIELDS)
ORBELIN_XML_TYPE(TXMLSortiment_zbo, "Sortiment_zbo", TXMLSortiment_zbo_FIELDS)
ORBELIN_XML_TYPE(TXMLSortiment_vyr, "Sortiment_vyr", TXMLSortiment_vyr_FIELDS)
ORBELIN_XML_TYPE(TXMLSortiment_cen, "Sortiment_cen", TXMLSortiment_cen_FIELDS)
#define TXMLObraty_FIELDS(A, E, C, L) L(TXMLObrat, Obrat)
#define TXMLSortimenty_FIELDS(A, E, C, L) L(TXMLSortiment, Sortiment)
#define TXMLSortimenty_zbo_FIELDS(A, E, C, L) L(TXMLSortiment_zbo, Sortiment_zbo)
#define TXMLSortimenty_vyr_FIELDS(A, E, C, L) L(TXMLSortiment_vyr, Sortiment_vyr)
#define TXMLSortimenty_cen_FIELDS(A, E, C, L) L(TXMLSortiment_cen, Sortiment_cen)
ORBELIN_XML_COLLECTION(TXMLObraty, "Obraty", TXMLObraty_FIELDS, TXMLObrat, Obrat)
ORBELIN_XML_COLLECTION(TXMLSortimenty, "Sortimenty", TXMLSortimenty_FIELDS, TXMLSortiment, Sortiment)
ORBELIN_XML_COLLECTION(TXMLSortimenty_zbo, "Sortimenty_zbo", TXMLSortimenty_zbo_FIELDS, TXMLSortiment_zbo,
                       Sortiment_zbo)
ORBELIN_XML_COLLECTION(TXMLSortimenty_vyr, "Sortimenty_vyr", TXMLSortimenty_vyr_FIELDS, TXMLSortiment_vyr,
                       Sortiment_vyr)
ORBELIN_XML_COLLECTION(TXMLSortimenty_cen, "Sortimenty_cen", TXMLSortimenty_cen_FIELDS, TXMLSortiment_cen,
                       Sortiment_cen)
// DATUM is kept as received (it goes back to the server unchanged).
#define TXMLStatistikyTyp_FIELDS(A, E, C, L)                                                                 \
    A(Int, KOD_ICZ)                                                                                          \
    A(Text, DATUM)                                                                                           \
    C(TXMLObraty, Obraty)                                                                                    \
    C(TXMLSortimenty, Sortimenty)                                                                            \
    C(TXMLSortimenty_zbo, Sortimenty_zbo) C(TXMLSortimenty_vyr, Sortimenty_vyr)                              \
        C(TXMLSortimenty_cen, Sortimenty_cen)
ORBELIN_XML_TYPE(TXMLStatistikyTyp, "Statistiky", TXMLStatistikyTyp_FIELDS)

// Purchase prices; the same shape as the price list document.
#define TXMLCeny_FIELDS(A, E, C, L) A(Int, KOD_ZBO) E(Decimal, CENA)
#define TXMLCenikTyp_FIELDS(A, E, C, L) L(TXMLCeny, Ceny)
ORBELIN_XML_TYPE(TXMLCeny, "Ceny", TXMLCeny_FIELDS)
ORBELIN_XML_COLLECTION(TXMLCenikTyp, "Cenik", TXMLCenikTyp_FIELDS, TXMLCeny, Ceny)

// Invoices; only DATUM_ZAPL may be empty (unpaid).
#define TXMLIFaktura_FIELDS(A, E, C, L)                                                                      \
    A(Int, ID_FAKTURA)                                                                                       \
    E(Text, DOKLAD)                                                                                          \
    E(Date, DATUM_F)                                                                                         \
    E(Date, DATUM_SPL)                                                                                       \
    E(OptionalDate, DATUM_ZAPL) E(Decimal, SUMA_DPH) E(Decimal, SUMA_UHR) E(SmallInt, DOBROPIS)
#define TXMLFakturyTyp_FIELDS(A, E, C, L) A(Text, DATUM) L(TXMLIFaktura, IFaktura) L(TXMLDFaktura, DFaktura)
ORBELIN_XML_TYPE(TXMLIFaktura, "IFaktura", TXMLIFaktura_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDFaktura, "DFaktura", Int, ID_FAKTURA)
ORBELIN_XML_TYPE(TXMLFakturyTyp, "Faktury", TXMLFakturyTyp_FIELDS)

// Discounts, the flat list.
#define TXMLRabatyPolozka_FIELDS(A, E, C, L)                                                                 \
    A(Int, ID) E(Int, KOD_ZBO) E(Int, POCET) E(Int, KOD_ZBO_RAB) E(Int, RABAT) E(Text, ZBO_RAB_NAZEV)
#define TXMLRabatyTyp_FIELDS(A, E, C, L) L(TXMLRabatyPolozka, Polozka)
ORBELIN_XML_TYPE(TXMLRabatyPolozka, "Polozka", TXMLRabatyPolozka_FIELDS)
ORBELIN_XML_COLLECTION(TXMLRabatyTyp, "Rabaty", TXMLRabatyTyp_FIELDS, TXMLRabatyPolozka, Polozka)

// Extended stock states (not read by the client).
#define TXMLEStavyKarta_FIELDS(A, E, C, L)                                                                   \
    A(Int, KOD_ZBO_CENTRAL) E(Int, VOLNO) E(Decimal, CENA) E(Text, NAZEV)
#define TXMLExtStavyTyp_FIELDS(A, E, C, L) A(Text, DATUM_SQL) L(TXMLEStavyKarta, EStavyKarta)
ORBELIN_XML_TYPE(TXMLEStavyKarta, "EStavyKarta", TXMLEStavyKarta_FIELDS)
ORBELIN_XML_COLLECTION(TXMLExtStavyTyp, "ExtStavy", TXMLExtStavyTyp_FIELDS, TXMLEStavyKarta, EStavyKarta)

// Newest program version.
#define TXMLClientPrgTyp_FIELDS(A, E, C, L) A(Text, VERZE) E(Base64, PROGRAM) E(Text, FILE_NAME)
ORBELIN_XML_TYPE(TXMLClientPrgTyp, "ClientPrg", TXMLClientPrgTyp_FIELDS)

// Discount schemes: RABAT (the action), R_CO (goods given), R_ZA (goods that count).
#define TXMLRABAT_FIELDS(A, E, C, L)                                                                         \
    E(Int, ID) E(Text, POPIS) E(Date, DATUM_OD) E(Date, DATUM_DO) E(Int, ZA_POCET)
#define TXMLR_CO_FIELDS(A, E, C, L) E(Int, ID) E(Int, ID_RAB) E(Int, KOD_ZBO) E(Int, POCET) E(Text, INFO)
#define TXMLR_ZA_FIELDS(A, E, C, L) E(Int, ID) E(Int, ID_RAB) E(Int, KOD_ZBO) E(Decimal, KOEF)
ORBELIN_XML_TYPE(TXMLRABAT, "RABAT", TXMLRABAT_FIELDS)
ORBELIN_XML_TYPE(TXMLR_CO, "R_CO", TXMLR_CO_FIELDS)
ORBELIN_XML_TYPE(TXMLR_ZA, "R_ZA", TXMLR_ZA_FIELDS)
#define TXMLRABATs_FIELDS(A, E, C, L) L(TXMLRABAT, RABAT)
#define TXMLR_COs_FIELDS(A, E, C, L) L(TXMLR_CO, R_CO)
#define TXMLR_ZAs_FIELDS(A, E, C, L) L(TXMLR_ZA, R_ZA)
ORBELIN_XML_COLLECTION(TXMLRABATs, "RABAT", TXMLRABATs_FIELDS, TXMLRABAT, RABAT)
ORBELIN_XML_COLLECTION(TXMLR_COs, "R_CO", TXMLR_COs_FIELDS, TXMLR_CO, R_CO)
ORBELIN_XML_COLLECTION(TXMLR_ZAs, "R_ZA", TXMLR_ZAs_FIELDS, TXMLR_ZA, R_ZA)
#define TXMLRabatsTyp_FIELDS(A, E, C, L) C(TXMLRABATs, RABAT) C(TXMLR_COs, R_CO) C(TXMLR_ZAs, R_ZA)
ORBELIN_XML_TYPE(TXMLRabatsTyp, "Rabats", TXMLRabatsTyp_FIELDS)

// Invoice information (not read by the client).
#define TXMLPOLOZKY_FIELDS(A, E, C, L)                                                                       \
    A(Int, ID_VYDEJ) E(Int, POCET) E(Int, KOD_ZBO) E(Decimal, CENA) E(Int, SAZBA_DPH) E(Int, EL_N)
#define TXMLFAKTURA_FIELDS(A, E, C, L)                                                                       \
    E(Text, DOKLAD)                                                                                          \
    E(Decimal, CENA)                                                                                         \
    E(Decimal, ZAKL1)                                                                                        \
    E(Decimal, DPH1)                                                                                         \
    E(Decimal, DPH2) E(Decimal, ZAKL0) E(Text, DATUMSPL) E(Text, DATUM) E(Text, DATUM_UHR)                   \
        E(Decimal, UHRAZENO) E(Decimal, ZAKL2) E(Decimal, CENA_DPH) L(TXMLPOLOZKY, POLOZKY)
#define TXMLFakturaInfoTyp_FIELDS(A, E, C, L) A(Int, ID_OBJ) A(Int, STAV) L(TXMLFAKTURA, FAKTURA)
ORBELIN_XML_TYPE(TXMLPOLOZKY, "POLOZKY", TXMLPOLOZKY_FIELDS)
ORBELIN_XML_TYPE(TXMLFAKTURA, "FAKTURA", TXMLFAKTURA_FIELDS)
ORBELIN_XML_COLLECTION(TXMLFakturaInfoTyp, "FakturaInfo", TXMLFakturaInfoTyp_FIELDS, TXMLFAKTURA, FAKTURA)

// Goods attributes (not read by the client). HODNOTA is kept whole: its text
// through HODNOTA(), its element through Node().child("HODNOTA").
#define TXMLAtributyList_FIELDS(A, E, C, L) A(Int, ID) E(Text, POPIS) E(Text, TYP) E(Text, MJ)
#define TXMLAtributyZboziList_FIELDS(A, E, C, L)                                                             \
    A(Int, ID) E(Int, KOD_ZBO) E(Int, ID_ATRIBUT) E(Text, HODNOTA)
#define TXMLAtributy_FIELDS(A, E, C, L) L(TXMLAtributyList, AtributyList)
#define TXMLZboziAtributy_FIELDS(A, E, C, L) L(TXMLAtributyZboziList, AtributyZboziList)
#define TXMLAtributyZboziTyp_FIELDS(A, E, C, L) C(TXMLAtributy, Atributy) C(TXMLZboziAtributy, ZboziAtributy)
ORBELIN_XML_TYPE(TXMLAtributyList, "AtributyList", TXMLAtributyList_FIELDS)
ORBELIN_XML_TYPE(TXMLAtributyZboziList, "AtributyZboziList", TXMLAtributyZboziList_FIELDS)
ORBELIN_XML_COLLECTION(TXMLAtributy, "Atributy", TXMLAtributy_FIELDS, TXMLAtributyList, AtributyList)
ORBELIN_XML_COLLECTION(TXMLZboziAtributy, "ZboziAtributy", TXMLZboziAtributy_FIELDS, TXMLAtributyZboziList,
                       AtributyZboziList)
ORBELIN_XML_TYPE(TXMLAtributyZboziTyp, "AtributyZbozi", TXMLAtributyZboziTyp_FIELDS)

// The root. Datum is kept as received: it goes back in the next catalogue request.
#define TXMLAktualizace_FIELDS(A, E, C, L)                                                                   \
    A(Text, Datum)                                                                                           \
    C(TXMLUserInfoTyp, UserInfo)                                                                             \
    C(TXMLCiselnikyTyp, Ciselniky)                                                                           \
    C(TXMLVyrobciTyp, Vyrobci)                                                                               \
    C(TXMLZboziTyp, Zbozi) C(TXMLStatistikyTyp, Statistiky) C(TXMLCenikTyp, Cenik)                           \
        C(TXMLFakturyTyp, Faktury) C(TXMLRabatyTyp, Rabaty) C(TXMLExtStavyTyp, ExtStavy)                     \
            C(TXMLClientPrgTyp, ClientPrg) C(TXMLRabatsTyp, Rabats) C(TXMLFakturaInfoTyp, FakturaInfo)       \
                C(TXMLAtributyZboziTyp, AtributyZbozi)
ORBELIN_XML_TYPE(TXMLAktualizace, "Aktualizace", TXMLAktualizace_FIELDS)

// The picture of a goods card as the catalogue reader stores it: the decoded
// FOTO when IS_FOTO is 1, otherwise none (FOTO is then not even decoded).
std::optional<QByteArray> CardPhoto(const TXMLIKarta &card);

// A card's photo decoded ahead of its use (the catalogue reader decodes on its
// own thread while the cards before it are written): Get() gives what
// CardPhoto gave, or throws what it threw, at the point where the photo is used.
class DecodedCardPhoto
{
public:
    // A default one holds no photo and no error, so Get() returns nullopt without throwing, just
    // as for a card whose IS_FOTO is not 1; only IsSet() tells the two apart.
    DecodedCardPhoto() = default;
    // Runs CardPhoto on the card at once and keeps what it gives. Any exception it throws is
    // caught and stored rather than passed on, so the decoding thread never sees it. The result is
    // marked set either way, even when decoding failed.
    static DecodedCardPhoto Decode(const TXMLIKarta &card);
    // Rethrows the stored exception on every call, so a card that failed to decode throws each
    // time it is asked; otherwise gives the stored photo, or nullopt for a card without one.
    std::optional<QByteArray> Get() const;
    // Made by Decode (a default one stands for "not decoded ahead").
    bool IsSet() const { return set_; }
    // Size of the decoded photo, e.g. 4096 for a 4096-byte picture; 0 alike for a card without a
    // photo, a decode that threw and a default object.
    qint64 Bytes() const { return photo_ ? photo_->size() : 0; }

private:
    // Holds the photo only when CardPhoto returned one; stays nullopt after a throw.
    std::optional<QByteArray> photo_;
    // Null unless CardPhoto threw; when set, Get() rethrows it before photo_ is looked at.
    std::exception_ptr error_;
    // True for anything made by Decode, including a decode that threw.
    bool set_ = false;
};
