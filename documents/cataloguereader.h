#pragma once
// The catalogue part of an update document (root Aktualizace) read as a
// stream: a pull of bytes at a time through expat, never the whole text nor
// the whole tree. Every item element of the catalogue's lists is built into a
// small DOM of its own batch and handed on bound to the same binding types the
// whole-document path uses (TXMLIKarta, TXMLStavZbozi ...), so that their
// value rules and conversion errors are the same. Card photos are decoded
// here (DecodedCardPhoto), on the reader's side.
//
// What is read is what the bindings see in a whole document: the first
// Ciselniky, Vyrobci and Zbozi of the root, the first container of each name
// in them, and in each container the elements of the item tags in document
// order. Everything else (other sections, further containers of a name that
// was seen, unknown elements) is skipped without building anything.
//
// The bytes may be in any encoding XmlBytesToUtf8 knows; encodings other than
// UTF-8 are converted to UTF-8 as they stream. Errors: a document that is not
// well-formed, bytes not valid in its encoding and characters XML does not
// allow throw FrameError; a root other than Aktualizace throws DocumentError
// (as BindRoot does). Entity declarations are refused (FrameError): nothing in
// the document can make it grow while it is read.

#include "documents/aktualizace.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The catalogue's item lists in the order they are applied.
enum class CatalogueList : int {
    ICis_cenik,
    ICis_dz,
    ICis_druh,
    ICis_objtyp,
    IVyrobce,
    IE_KATEGORIE,
    IE_KAT_STROM,
    IKarta,
    DKarta,
    DVyrobce,
    DCis_objtyp,
    DCis_druh,
    DCis_dz,
    DCis_cenik,
    DE_KATEGORIE,
    DE_KAT_STROM,
    INahrada,
    DNahrada,
    DKategorie,
    IKategorie,
    StavZbozi,
};
constexpr int kCatalogueListCount = int(CatalogueList::StavZbozi) + 1;
// The item element's tag ("IKarta").
const char *CatalogueListTag(CatalogueList list);

// Items of one list, in document order, in a DOM of their own.
struct CatalogueBatch {
    CatalogueList list = CatalogueList::ICis_cenik;
    std::shared_ptr<XmlDocument> dom;
    std::vector<pugi::xml_node> items;
    std::vector<DecodedCardPhoto> photos; // IKarta only: one per item
    qint64 bytes = 0;                     // about what the batch holds in memory

    int Count() const { return int(items.size()); }
    template <class T> T Item(int index) const { return T(items[size_t(index)], dom); }
};
using CatalogueBatchPtr = std::shared_ptr<CatalogueBatch>;

// Where the reader hands what it read, in document order.
class CatalogueReaderSink
{
public:
    virtual ~CatalogueReaderSink() = default;
    // The root's Datum as received (empty when absent).
    virtual void Root(const QString &datum) = 0;
    virtual void Batch(CatalogueBatchPtr batch) = 0;
    // No more items of these lists will come (their container ended).
    virtual void ListsComplete(const std::vector<CatalogueList> &lists) = 0;
};

class CatalogueReader
{
public:
    // Fills out with up to max bytes; 0 at the end of the document.
    using Source = std::function<qint64(char *out, qint64 max)>;

    // Batches are handed on when they hold about this many bytes, or their
    // container ends.
    static constexpr qint64 kBatchBytes = 256 * 1024;

    // Reads the whole document from source. The sink's calls may throw; the
    // exception ends the reading and propagates.
    static void Read(const Source &source, CatalogueReaderSink &sink);
};
