/*
 * Streams a catalogue update document through expat and cuts it into per-list batches of item
 * elements, so the whole document never has to sit in one DOM. Reader keeps a stack of open
 * sections and containers from the fixed tree of catalogueTree(); an element that matches an item
 * tag of the top container is copied, with its whole subtree, into the pugixml document of that
 * list's batch. A batch goes to the sink once its estimated size reaches
 * CatalogueReader::kBatchBytes or when its container, or any enclosing section, ends;
 * ListsComplete follows for the lists of that ending node. Exceptions thrown inside expat
 * callbacks are held back and rethrown from Run once the parser returns.
 */
#include "documents/cataloguereader.h"

#include "protocol/errors.h"

#include <cstring>
#include <expat.h>
#include <set>

namespace
{
// Bytes asked of the source per read after the encoding head.
constexpr int kChunk = 64 * 1024;
// What a node costs the DOM besides its texts (pugixml's node and attribute
// structures, rounded up).
constexpr qint64 kNodeBytes = 64;

// Indexed by int(CatalogueList), so the position of each tag must match the value of its list.
const char *const kTags[kCatalogueListCount] = {
    "ICis_cenik",   "ICis_dz",      "ICis_druh", "ICis_objtyp", "IVyrobce",   "IE_KATEGORIE", "IE_KAT_STROM",
    "IKarta",       "DKarta",       "DVyrobce",  "DCis_objtyp", "DCis_druh",  "DCis_dz",      "DCis_cenik",
    "DE_KATEGORIE", "DE_KAT_STROM", "INahrada",  "DNahrada",    "DKategorie", "IKategorie",   "StavZbozi",
};

// The part of the document's tree that holds the catalogue.
struct PathNode {
    // Element name of this section or container.
    const char *name;
    // Sections or containers that may appear directly inside this element.
    std::vector<PathNode> children;
    // Lists whose item elements appear directly inside this element, recognised by their tags in
    // kTags.
    std::vector<CatalogueList> items;
};

// A container leaf: no nested sections, just its insert list and then its delete list.
PathNode changes(const char *name, CatalogueList inserts, CatalogueList deletes)
{
    return {name, {}, {inserts, deletes}};
}

const PathNode &catalogueTree()
{
    using L = CatalogueList;
    // Built once on first use and shared by every Reader.
    static const PathNode root{"Aktualizace",
                               {
                                   {"Ciselniky",
                                    {
                                        changes("Cis_cenik", L::ICis_cenik, L::DCis_cenik),
                                        changes("Cis_dz", L::ICis_dz, L::DCis_dz),
                                        changes("Cis_druh", L::ICis_druh, L::DCis_druh),
                                        changes("Cis_objtyp", L::ICis_objtyp, L::DCis_objtyp),
                                        changes("E_KATEGORIE", L::IE_KATEGORIE, L::DE_KATEGORIE),
                                        changes("E_KAT_STROM", L::IE_KAT_STROM, L::DE_KAT_STROM),
                                    },
                                    {}},
                                   changes("Vyrobci", L::IVyrobce, L::DVyrobce),
                                   {"Zbozi",
                                    {
                                        changes("Karty", L::IKarta, L::DKarta),
                                        changes("Nahrady", L::INahrada, L::DNahrada),
                                        changes("Kategorie", L::IKategorie, L::DKategorie),
                                        {"Stavy", {}, {L::StavZbozi}},
                                    },
                                    {}},
                               },
                               {}};
    return root;
}

// Depth first, a node's own lists before those of its children; for Zbozi this yields IKarta,
// DKarta, INahrada, DNahrada, IKategorie, DKategorie, StavZbozi.
void listsUnder(const PathNode &node, std::vector<CatalogueList> &out)
{
    out.insert(out.end(), node.items.begin(), node.items.end());
    for (const PathNode &child : node.children)
        listsUnder(child, out);
}

// Only space, tab, CR and LF count as blank; an empty string is blank.
bool blank(const std::string &text)
{
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

class Reader
{
public:
    explicit Reader(CatalogueReaderSink &sink) : sink_(sink)
    {
        parser_ = XML_ParserCreate("UTF-8");
        if (!parser_)
            throw FrameError(QStringLiteral("Nelze číst dokument XML: nedostatek paměti."));
        // The parser holds this pointer, which is why copying is deleted.
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Reader::onStart, &Reader::onEnd);
        XML_SetCharacterDataHandler(parser_, &Reader::onText);
        XML_SetCdataSectionHandler(parser_, &Reader::onCdataStart, &Reader::onCdataEnd);
        XML_SetEntityDeclHandler(parser_, &Reader::onEntityDecl);
    }
    ~Reader() { XML_ParserFree(parser_); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    void Run(const CatalogueReader::Source &source);

private:
    static void XMLCALL onStart(void *self, const XML_Char *name, const XML_Char **atts)
    {
        static_cast<Reader *>(self)->guard([&](Reader &r) { r.start(name, atts); });
    }
    static void XMLCALL onEnd(void *self, const XML_Char *)
    {
        static_cast<Reader *>(self)->guard([](Reader &r) { r.end(); });
    }
    // Not guarded, since appending cannot fail in a way worth keeping; text outside an item is
    // dropped, and text split over several calls is gathered until the next flush.
    static void XMLCALL onText(void *self, const XML_Char *s, int length)
    {
        auto *r = static_cast<Reader *>(self);
        if (r->inItem_)
            r->text_.append(s, size_t(length));
    }
    static void XMLCALL onCdataStart(void *self)
    {
        // Pending ordinary text is flushed first so the CDATA section becomes a node of its own.
        static_cast<Reader *>(self)->guard([](Reader &r) {
            if (r.inItem_)
                r.flushText(false);
            r.cdata_ = true;
        });
    }
    static void XMLCALL onCdataEnd(void *self)
    {
        static_cast<Reader *>(self)->guard([](Reader &r) {
            if (r.inItem_)
                r.flushText(true);
            r.cdata_ = false;
        });
    }
    static void XMLCALL onEntityDecl(void *self, const XML_Char *, int, const XML_Char *, int,
                                     const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *)
    {
        static_cast<Reader *>(self)->guard([](Reader &) {
            // Any entity declaration in the DTD stops the parse.
            throw FrameError(QStringLiteral("Chybný dokument XML: deklarace entit nejsou povoleny."));
        });
    }

    // Exceptions must not cross the parser's C frames: the first one is kept
    // and the parser stopped; Run() throws it.
    template <class F> void guard(F &&f)
    {
        // After the first failure further callbacks do nothing, so that failure is the one Run
        // reports.
        if (error_)
            return;
        try {
            f(*this);
        } catch (...) {
            error_ = std::current_exception();
            // A non-resumable stop: the current XML_Parse call returns an error and Run goes on to
            // fail().
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    void start(const XML_Char *name, const XML_Char **atts);
    void end();
    void startItem(CatalogueList list, const char *name, const XML_Char **atts);
    void finishItem();
    void flushText(bool cdata);
    void handOn(CatalogueList list);
    void parse(const char *data, qsizetype n, bool last);
    void parseBuffer(int n, bool last);
    [[noreturn]] void fail();

    CatalogueReaderSink &sink_;
    XML_Parser parser_ = nullptr;
    std::exception_ptr error_;
    // Open sections and containers, the tree root first; empty before the root element starts.
    std::vector<const PathNode *> path_;
    // Sections and containers already entered once; a repeated one is skipped.
    std::set<const PathNode *> seen_;
    // Nesting depth inside an ignored element, 0 when not skipping.
    int skipDepth_ = 0;
    bool inItem_ = false;
    bool cdata_ = false;
    // Depth of current_ below the item element, 0 at the item element itself.
    int itemDepth_ = 0;
    CatalogueList itemList_ = CatalogueList::ICis_cenik;
    pugi::xml_node item_;
    pugi::xml_node current_;
    // Estimated DOM size of the current item, added to its batch when the item ends.
    qint64 itemBytes_ = 0;
    std::string text_;
    // One open batch per list, null until that list's first item or after it was handed on.
    CatalogueBatchPtr batches_[kCatalogueListCount];
};

void Reader::start(const XML_Char *name, const XML_Char **atts)
{
    // Only the nesting is counted, so the matching end() knows when the skipped subtree closes.
    if (skipDepth_ > 0) {
        ++skipDepth_;
        return;
    }
    if (inItem_) {
        // Flushing first keeps text and child elements in document order.
        flushText(false);
        current_ = current_.append_child(name);
        // E.g. a child element "FOTO" with no attributes adds 64 + 4 = 68 bytes.
        itemBytes_ += kNodeBytes + qint64(std::strlen(name));
        for (const XML_Char **a = atts; *a; a += 2) {
            current_.append_attribute(a[0]).set_value(a[1]);
            itemBytes_ += kNodeBytes + qint64(std::strlen(a[0]) + std::strlen(a[1]));
        }
        ++itemDepth_;
        return;
    }
    if (path_.empty()) {
        // The root: checked as BindRoot checks it.
        pugi::xml_document root;
        // A throwaway document carries the name as received, so CheckRootName gives the same check
        // and message as BindRoot.
        root.append_child(name);
        CheckRootName(root.document_element(), TXMLAktualizace::kTag);
        QString datum;
        for (const XML_Char **a = atts; *a; a += 2)
            if (std::strcmp(a[0], "Datum") == 0)
                datum = QString::fromUtf8(a[1]);
        path_.push_back(&catalogueTree());
        sink_.Root(datum);
        return;
    }
    const PathNode *top = path_.back();
    for (const PathNode &child : top->children) {
        if (std::strcmp(child.name, name) != 0)
            continue;
        // Only the first element of a name counts, as the bindings read it.
        if (!seen_.insert(&child).second) {
            skipDepth_ = 1;
            return;
        }
        path_.push_back(&child);
        return;
    }
    for (CatalogueList list : top->items) {
        if (std::strcmp(kTags[int(list)], name) == 0) {
            startItem(list, name, atts);
            return;
        }
    }
    // Anything else, known or not, is ignored together with its subtree.
    skipDepth_ = 1;
}

void Reader::end()
{
    if (skipDepth_ > 0) {
        --skipDepth_;
        return;
    }
    if (inItem_) {
        flushText(false);
        // The item element itself closes.
        if (itemDepth_ == 0) {
            finishItem();
            return;
        }
        current_ = current_.parent();
        --itemDepth_;
        return;
    }
    // A container or section ends: its lists, and those of containers it
    // lacks, are complete.
    const PathNode *node = path_.back();
    path_.pop_back();
    std::vector<CatalogueList> lists;
    // This includes lists of nodes beneath it, so an enclosing section reports again the lists its
    // containers already reported, and handOn sends only batches still open.
    listsUnder(*node, lists);
    for (CatalogueList list : lists)
        handOn(list);
    // Nothing is reported for a node with no lists under it.
    if (!lists.empty())
        sink_.ListsComplete(lists);
}

void Reader::startItem(CatalogueList list, const char *name, const XML_Char **atts)
{
    CatalogueBatchPtr &batch = batches_[int(list)];
    if (!batch) {
        // Each list's batch gets its own document; its items are siblings at the document's top
        // level.
        batch = std::make_shared<CatalogueBatch>();
        batch->list = list;
        batch->dom = std::make_shared<XmlDocument>();
    }
    inItem_ = true;
    itemDepth_ = 0;
    itemList_ = list;
    item_ = batch->dom->Dom().append_child(name);
    current_ = item_;
    // The estimate starts anew for every item.
    itemBytes_ = kNodeBytes + qint64(std::strlen(name));
    for (const XML_Char **a = atts; *a; a += 2) {
        item_.append_attribute(a[0]).set_value(a[1]);
        itemBytes_ += kNodeBytes + qint64(std::strlen(a[0]) + std::strlen(a[1]));
    }
}

void Reader::flushText(bool cdata)
{
    if (text_.empty())
        return;
    // Blank text between elements is dropped, as the whole-document parser
    // drops it; CDATA stays whatever it holds.
    if (cdata || !blank(text_)) {
        // Empty text never reaches here, so no empty text nodes are created.
        current_.append_child(cdata ? pugi::node_cdata : pugi::node_pcdata).set_value(text_.c_str());
        itemBytes_ += kNodeBytes + qint64(text_.size());
    }
    text_.clear();
}

void Reader::finishItem()
{
    inItem_ = false;
    CatalogueBatch &batch = *batches_[int(itemList_)];
    batch.items.push_back(item_);
    if (itemList_ == CatalogueList::IKarta) {
        // Bound with batch.dom as the owner, as the sink's later bindings will be.
        const TXMLIKarta card(item_, batch.dom);
        batch.photos.push_back(DecodedCardPhoto::Decode(card));
        itemBytes_ += batch.photos.back().Bytes();
        // The base64 text is not needed once decoded: its memory goes back
        // now (pugixml gives texts this long an allocation of their own).
        for (pugi::xml_node foto = item_.child("FOTO"); foto; foto = foto.next_sibling("FOTO")) {
            // next is taken before removal because n no longer leads to its siblings once removed.
            for (pugi::xml_node n = foto.first_child(), next; n; n = next) {
                next = n.next_sibling();
                if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
                    // Only the text length is taken back; the node's own estimate stays counted.
                    itemBytes_ -= qint64(std::strlen(n.value()));
                    foto.remove_child(n);
                }
            }
        }
    }
    batch.bytes += itemBytes_;
    // The batch is handed on as soon as the item that crosses the limit is added, so the next item
    // starts a new batch.
    if (batch.bytes >= CatalogueReader::kBatchBytes)
        handOn(itemList_);
}

void Reader::handOn(CatalogueList list)
{
    CatalogueBatchPtr batch = std::move(batches_[int(list)]);
    batches_[int(list)].reset();
    // Absent or empty batches are never passed to the sink.
    if (batch && !batch->items.empty())
        sink_.Batch(std::move(batch));
}

void Reader::fail()
{
    // An exception from a callback takes precedence over expat's own error, which then only says
    // the parse was stopped.
    if (error_)
        std::rethrow_exception(error_);
    throw FrameError(QStringLiteral("Chybný dokument XML: %1 (řádek %2, sloupec %3).")
                         .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser_))))
                         .arg(XML_GetCurrentLineNumber(parser_))
                         .arg(XML_GetCurrentColumnNumber(parser_) + 1));
}

void Reader::parse(const char *data, qsizetype n, bool last)
{
    // Either an error status or a kept exception ends in fail().
    if (XML_Parse(parser_, data, int(n), last ? 1 : 0) != XML_STATUS_OK || error_)
        fail();
}

void Reader::parseBuffer(int n, bool last)
{
    // Parses n bytes already written into the buffer from XML_GetBuffer.
    if (XML_ParseBuffer(parser_, n, last ? 1 : 0) != XML_STATUS_OK || error_)
        fail();
}

void Reader::Run(const CatalogueReader::Source &source)
{
    // The first bytes tell the encoding.
    QByteArray head(kXmlEncodingHeadBytes, Qt::Uninitialized);
    qsizetype got = 0;
    bool ended = false;
    // A source result of 0 or less means the input has ended, possibly before the head is full.
    while (got < head.size()) {
        const qint64 n = source(head.data() + got, head.size() - got);
        if (n <= 0) {
            ended = true;
            break;
        }
        got += n;
    }
    head.resize(got);
    if (head.isEmpty())
        throw FrameError(QStringLiteral("Chybný dokument XML: chybí kořenový element."));
    const XmlEncoding encoding = DetectXmlEncoding(head);

    // These kinds are passed to expat as they come, past the byte order mark, since the parser was
    // created for UTF-8.
    if (encoding.kind != XmlEncoding::Kind::Other) {
        const bool ascii = encoding.kind == XmlEncoding::Kind::Ascii;
        const QByteArrayView first = QByteArrayView(head).sliced(encoding.bomBytes);
        if (ascii)
            CheckXmlCharacters(first, encoding.name, true);
        parse(first.data(), first.size(), ended);
        // The rest goes straight into the parser's own buffer.
        while (!ended) {
            void *buffer = XML_GetBuffer(parser_, kChunk);
            // A null buffer means expat could not allocate; fail() reports its error.
            if (!buffer)
                fail();
            const qint64 n = source(static_cast<char *>(buffer), kChunk);
            ended = n <= 0;
            if (ascii && n > 0)
                CheckXmlCharacters(QByteArrayView(static_cast<char *>(buffer), qsizetype(n)), encoding.name,
                                   true);
            // A negative read counts as 0 bytes, and the last call always carries last = true,
            // even with no bytes.
            parseBuffer(int(qMax<qint64>(n, 0)), ended);
        }
    } else {
        // Other encodings are decoded by Qt and fed as UTF-8; the decoder keeps state, so a
        // character split across two chunks is completed by the next decode.
        QStringDecoder decoder = encoding.Decoder();
        if (!decoder.isValid())
            throw FrameError(
                QStringLiteral("Dokument XML je v nepodporovaném kódování %1.").arg(encoding.name));
        const auto feed = [&](QByteArrayView bytes, bool last) {
            const QByteArray utf8 = QString(decoder.decode(bytes)).toUtf8();
            if (decoder.hasError())
                throw FrameError(
                    QStringLiteral("Dokument XML obsahuje bajty, které nejsou platné v kódování %1.")
                        .arg(encoding.name));
            parse(utf8.constData(), utf8.size(), last);
        };
        feed(QByteArrayView(head).sliced(encoding.bomBytes), ended);
        QByteArray chunk(kChunk, Qt::Uninitialized);
        while (!ended) {
            const qint64 n = source(chunk.data(), kChunk);
            ended = n <= 0;
            // The final empty call with last = true also lets the decoder report a truncated
            // trailing sequence.
            feed(QByteArrayView(chunk.constData(), qsizetype(qMax<qint64>(n, 0))), ended);
        }
    }
}

} // namespace

const char *CatalogueListTag(CatalogueList list)
{
    return kTags[int(list)];
}

void CatalogueReader::Read(const Source &source, CatalogueReaderSink &sink)
{
    // One parser per call; an exception from Run still frees it through the destructor.
    Reader reader(sink);
    reader.Run(source);
}
