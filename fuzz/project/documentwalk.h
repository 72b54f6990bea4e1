#pragma once
// Reading a received data document the way the client does: the frame's
// archive is opened, its entry parsed, the root bound, and then every field of
// every element the bindings know is read. A value that reads is written back
// through its setter and must read back the same; a value that does not read
// throws DocumentError, which is the expected answer to bad input. Anything
// else (a crash, another exception, a leak, a hang) is a fault.
//
// The walkers are built from the same field lists (TXML..._FIELDS) that build
// the bindings, so a field added there is read here too; a new element type
// needs its line below (a missing one does not compile).
#include "documents/aktualizace.h"
#include "documents/cenik.h"
#include "documents/objednavka.h"
#include "protocol/archive.h"
#include "protocol/errors.h"
#include "protocol/xmldocument.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>

namespace fuzzwalk
{

template <class T> bool same(const T &a, const T &b)
{
    return a == b;
}
inline bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// One value field: read, write back, read again.
template <class Get, class Set> void value(Get get, Set set)
{
    try {
        const auto read = get();
        set(read);
        if (!same(get(), read))
            abort();
    } catch (const DocumentError &) {
    }
}

template <class T> struct Walker;
template <class T> void walk(const T &node)
{
    if (!node.IsNull())
        Walker<T>::Run(node);
}
// A repeated child: every item, and one index past the end (refused).
template <class T> void walkList(const TXMLList<T> &list)
{
    for (const T item : list)
        walk(item);
    try {
        (void)list.Item(list.Count());
        abort();
    } catch (const DocumentError &) {
    }
}

#define FUZZWALK_VALUE(Kind, NAME)                                                                           \
    value([&] { return n.Get##NAME(); }, [&](const auto &v) { n.Set##NAME(v); });
#define FUZZWALK_CHILD(Class, NAME) walk(n.Get##NAME());
#define FUZZWALK_LIST(Class, NAME) walkList(n.Get##NAME());
#define FUZZWALK_TYPE(Class)                                                                                 \
    template <> struct Walker<Class> {                                                                       \
        static void Run(Class n)                                                                             \
        {                                                                                                    \
            Class##_FIELDS(FUZZWALK_VALUE, FUZZWALK_VALUE, FUZZWALK_CHILD, FUZZWALK_LIST)                    \
        }                                                                                                    \
    };
#define FUZZWALK_KEY_TYPE(Class, KEY)                                                                        \
    template <> struct Walker<Class> {                                                                       \
        static void Run(Class n) { FUZZWALK_VALUE(, KEY) }                                                   \
    };
#define FUZZWALK_CHANGES(Class, ITEM_I, ITEM_D)                                                              \
    template <> struct Walker<Class> {                                                                       \
        static void Run(Class n) { FUZZWALK_LIST(, ITEM_I) FUZZWALK_LIST(, ITEM_D) }                         \
    };
// A code list or other insert/delete container: its item type, the key of its
// delete items, the container.
#define FUZZWALK_CHANGES_OF(Name, KEY)                                                                       \
    FUZZWALK_TYPE(TXMLI##Name)                                                                               \
    FUZZWALK_KEY_TYPE(TXMLD##Name, KEY) FUZZWALK_CHANGES(TXML##Name, I##Name, D##Name)

// The update document and its sections, each of which is also a root of its own.
FUZZWALK_CHANGES_OF(Cis_cenik, KOD_CEN)
FUZZWALK_CHANGES_OF(Cis_dz, KOD_DZ)
FUZZWALK_CHANGES_OF(Cis_druh, KOD_DRU)
FUZZWALK_CHANGES_OF(Cis_objtyp, KOD_OBJTYP)
FUZZWALK_CHANGES_OF(E_KATEGORIE, ID)
FUZZWALK_CHANGES_OF(E_KAT_STROM, ID)
FUZZWALK_TYPE(TXMLCiselnikyTyp)
FUZZWALK_TYPE(TXMLUserInfoTyp)
FUZZWALK_TYPE(TXMLIVyrobce)
FUZZWALK_KEY_TYPE(TXMLDVyrobce, KOD_VYR)
FUZZWALK_CHANGES(TXMLVyrobciTyp, IVyrobce, DVyrobce)
FUZZWALK_TYPE(TXMLIKarta)
FUZZWALK_KEY_TYPE(TXMLDKarta, KOD_ZBO)
FUZZWALK_CHANGES(TXMLKarty, IKarta, DKarta)
FUZZWALK_TYPE(TXMLINahrada)
FUZZWALK_KEY_TYPE(TXMLDNahrada, ID)
FUZZWALK_CHANGES(TXMLNahrady, INahrada, DNahrada)
FUZZWALK_TYPE(TXMLIKategorie)
FUZZWALK_KEY_TYPE(TXMLDKategorie, ID)
FUZZWALK_CHANGES(TXMLKategorie, IKategorie, DKategorie)
FUZZWALK_TYPE(TXMLStavZbozi)
FUZZWALK_TYPE(TXMLStavyTyp)
FUZZWALK_TYPE(TXMLZboziTyp)
FUZZWALK_TYPE(TXMLObrat)
FUZZWALK_TYPE(TXMLSortiment)
FUZZWALK_TYPE(TXMLSortiment_zbo)
FUZZWALK_TYPE(TXMLSortiment_vyr)
FUZZWALK_TYPE(TXMLSortiment_cen)
FUZZWALK_TYPE(TXMLObraty)
FUZZWALK_TYPE(TXMLSortimenty)
FUZZWALK_TYPE(TXMLSortimenty_zbo)
FUZZWALK_TYPE(TXMLSortimenty_vyr)
FUZZWALK_TYPE(TXMLSortimenty_cen)
FUZZWALK_TYPE(TXMLStatistikyTyp)
FUZZWALK_TYPE(TXMLCeny)
FUZZWALK_TYPE(TXMLCenikTyp)
FUZZWALK_TYPE(TXMLIFaktura)
FUZZWALK_KEY_TYPE(TXMLDFaktura, ID_FAKTURA)
FUZZWALK_TYPE(TXMLFakturyTyp)
FUZZWALK_TYPE(TXMLRabatyPolozka)
FUZZWALK_TYPE(TXMLRabatyTyp)
FUZZWALK_TYPE(TXMLEStavyKarta)
FUZZWALK_TYPE(TXMLExtStavyTyp)
FUZZWALK_TYPE(TXMLClientPrgTyp)
FUZZWALK_TYPE(TXMLRABAT)
FUZZWALK_TYPE(TXMLR_CO)
FUZZWALK_TYPE(TXMLR_ZA)
FUZZWALK_TYPE(TXMLRABATs)
FUZZWALK_TYPE(TXMLR_COs)
FUZZWALK_TYPE(TXMLR_ZAs)
FUZZWALK_TYPE(TXMLRabatsTyp)
FUZZWALK_TYPE(TXMLPOLOZKY)
FUZZWALK_TYPE(TXMLFAKTURA)
FUZZWALK_TYPE(TXMLFakturaInfoTyp)
FUZZWALK_TYPE(TXMLAtributyList)
FUZZWALK_TYPE(TXMLAtributyZboziList)
FUZZWALK_TYPE(TXMLAtributy)
FUZZWALK_TYPE(TXMLZboziAtributy)
FUZZWALK_TYPE(TXMLAtributyZboziTyp)
FUZZWALK_TYPE(TXMLAktualizace)

// The remote SQL document.
FUZZWALK_TYPE(TXMLItems)
FUZZWALK_TYPE(TXMLRemoteSql)

// The order documents the server sends.
FUZZWALK_TYPE(TXMLPolozka)
FUZZWALK_TYPE(TXMLOrderReplyTyp)
FUZZWALK_TYPE(TXMLOrderInfo)
FUZZWALK_TYPE(TXMLEvidPolozka)
FUZZWALK_TYPE(TXMLEvidPolTyp)

// Binds the document's root as whichever of Roots has its name, and reads it.
// False when none has.
template <class First, class... Rest> bool bindAndWalk(const XmlDocumentPtr &doc)
{
    if (std::strcmp(doc->Root().name(), First::kTag) == 0) {
        walk(BindRoot<First>(doc));
        return true;
    }
    if constexpr (sizeof...(Rest) > 0)
        return bindAndWalk<Rest...>(doc);
    return false;
}

// One received data frame holding `data` as its document: put into an archive,
// opened as the receiver does it, parsed and bound to one of Roots. The entry
// is stored, not deflated: inflating any bytes is the frame target's part,
// and deflating every input would slow the run more than tenfold.
template <class... Roots> int ReceiveDocument(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    const QByteArray archive =
        ZipSingleEntry(QStringLiteral("data.xml"),
                       QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), ZipMethod::Store);
    try {
        ZipEntry entry = UnzipFirstEntry(archive, 4 << 20);
        XmlDocumentPtr doc = XmlDocument::Parse(std::move(entry.data));
        if (!bindAndWalk<Roots...>(doc)) {
            // Another root: binding refuses it.
            try {
                (void)BindRoot<std::tuple_element_t<0, std::tuple<Roots...>>>(doc);
                abort();
            } catch (const DocumentError &) {
            }
        }
    } catch (const FrameError &) {
    }
    return 0;
}

} // namespace fuzzwalk
