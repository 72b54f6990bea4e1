#include "protocol/xmldocument.h"

#include "protocol/errors.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cstring>

namespace
{
struct ByteArrayWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void *data, size_t size) override
    {
        out.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }
};

bool startsWith(const QByteArray &b, std::initializer_list<unsigned char> prefix)
{
    if (b.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : prefix)
        if (static_cast<unsigned char>(b.at(i++)) != c)
            return false;
    return true;
}

QByteArray decodeWith(QStringDecoder &decoder, QByteArrayView bytes, const QString &name)
{
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FrameError(
            QStringLiteral("Dokument XML obsahuje bajty, které nejsou platné v kódování %1.").arg(name));
    return text.toUtf8();
}

// The encoding named by the declaration of an 8-bit document, or empty.
QString declaredEncoding(const QByteArray &bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0 || end > 1024)
        return {};
    static const QRegularExpression re(
        QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1"));
    const auto m = re.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(2) : QString();
}

// Where a UTF-8 text stops being well-formed UTF-8 made of XML characters.
struct BadCharacter {
    qsizetype at = -1;     // byte offset; -1 when the whole text is good
    bool encoding = false; // a byte sequence that is not UTF-8 (or, with asciiOnly, not ASCII)
    char32_t code = 0;     // otherwise the character XML does not allow
};

BadCharacter checkCharacters(QByteArrayView text, bool asciiOnly)
{
    constexpr quint64 kHighBits = 0x8080808080808080ull;
    constexpr quint64 kSpaces = 0x2020202020202020ull;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Eight printable ASCII characters at a time: no byte has its high bit
        // set and none is below 0x20 (subtracting 0x20 borrows only then).
        if (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            if (((w | (w - kSpaces)) & kHighBits) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return {i, false, c};
            ++i;
            continue;
        }
        if (asciiOnly)
            return {i, true};
        int length = 0;
        char32_t code = 0, least = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07, least = 0x10000;
        } else {
            return {i, true};
        }
        if (i + length > n)
            return {i, true};
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return {i, true};
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return {i, true};
        if (code == 0xFFFE || code == 0xFFFF)
            return {i, false, code};
        i += length;
    }
    return {};
}

// Throws FrameError unless the text is UTF-8 (ASCII) made of XML characters.
void checkXmlCharacters(QByteArrayView text, const QString &encoding, bool asciiOnly = false)
{
    const BadCharacter bad = checkCharacters(text, asciiOnly);
    if (bad.at < 0)
        return;
    if (bad.encoding)
        throw FrameError(
            QStringLiteral("Dokument XML obsahuje bajty, které nejsou platné v kódování %1 (bajt %2).")
                .arg(encoding)
                .arg(bad.at));
    throw FrameError(
        QStringLiteral("Dokument XML obsahuje znak U+%1, který XML nepovoluje (bajt %2).")
            .arg(QString::number(uint(bad.code), 16).toUpper().rightJustified(4, QLatin1Char('0')))
            .arg(bad.at));
}

[[noreturn]] void notWellFormed(const QString &why)
{
    throw FrameError(QStringLiteral("Chybný dokument XML: %1.").arg(why));
}

// The parser keeps what stands beside the root (text, declarations, further
// elements) but does not judge it; a conforming parser refuses all but
// comments, processing instructions and blanks there, a declaration anywhere
// but at the very start and a document type after the root. The declaration
// and the document type are dropped afterwards: serialising writes its own
// declaration for the UTF-8 text.
void checkAroundRoot(pugi::xml_document &dom, bool declarationAtStart)
{
    int elements = 0, doctypes = 0;
    for (pugi::xml_node n = dom.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
        case pugi::node_element:
            if (++elements > 1)
                notWellFormed(QStringLiteral("druhý kořenový element „%1“").arg(QString::fromUtf8(n.name())));
            break;
        case pugi::node_declaration:
            if (n != dom.first_child() || !declarationAtStart)
                notWellFormed(QStringLiteral("deklarace XML smí stát jen na samém začátku dokumentu"));
            break;
        case pugi::node_doctype:
            if (elements > 0 || ++doctypes > 1)
                notWellFormed(QStringLiteral("deklarace typu dokumentu smí stát jen jednou před kořenovým "
                                             "elementem"));
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            notWellFormed(QStringLiteral("text mimo kořenový element"));
        default:
            break;
        }
    }
    for (pugi::xml_node n = dom.first_child(), next; n; n = next) {
        next = n.next_sibling();
        if (n.type() == pugi::node_declaration || n.type() == pugi::node_doctype)
            dom.remove_child(n);
    }
}

bool isTextNode(const pugi::xml_node &n)
{
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}
} // namespace

XmlEncoding DetectXmlEncoding(QByteArrayView head)
{
    using E = QStringConverter::Encoding;
    struct Bom {
        std::initializer_list<unsigned char> bytes;
        E encoding;
        qsizetype skip;
        const char *name;
    };
    // Byte order marks first, longest first; then the first characters "<?" in
    // a wide encoding without a mark.
    const Bom marks[] = {
        {{0x00, 0x00, 0xFE, 0xFF}, E::Utf32BE, 4, "UTF-32"},
        {{0xFF, 0xFE, 0x00, 0x00}, E::Utf32LE, 4, "UTF-32"},
        {{0xEF, 0xBB, 0xBF}, E::Utf8, 3, "UTF-8"},
        {{0xFE, 0xFF}, E::Utf16BE, 2, "UTF-16"},
        {{0xFF, 0xFE}, E::Utf16LE, 2, "UTF-16"},
        {{0x00, 0x00, 0x00, 0x3C}, E::Utf32BE, 0, "UTF-32"},
        {{0x3C, 0x00, 0x00, 0x00}, E::Utf32LE, 0, "UTF-32"},
        {{0x00, 0x3C, 0x00, 0x3F}, E::Utf16BE, 0, "UTF-16"},
        {{0x3C, 0x00, 0x3F, 0x00}, E::Utf16LE, 0, "UTF-16"},
    };
    const QByteArray start = head.first(qMin<qsizetype>(head.size(), 4)).toByteArray();
    XmlEncoding out;
    for (const Bom &m : marks) {
        if (!startsWith(start, m.bytes))
            continue;
        out.bomBytes = m.skip;
        out.name = QLatin1String(m.name);
        if (m.encoding == E::Utf8)
            return out;
        out.kind = XmlEncoding::Kind::Other;
        out.wide_ = int(m.encoding);
        return out;
    }
    // Without a declared encoding the document is UTF-8; the bytes are not
    // taken as anything else (undeclared windows-1250 text is refused).
    const QString name = declaredEncoding(head.first(qMin(head.size(), kXmlEncodingHeadBytes)).toByteArray());
    if (name.isEmpty() || name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0) {
        out.name = name.isEmpty() ? QStringLiteral("UTF-8") : name;
        return out;
    }
    out.name = name;
    out.kind = name.compare(QLatin1String("US-ASCII"), Qt::CaseInsensitive) == 0 ? XmlEncoding::Kind::Ascii
                                                                                 : XmlEncoding::Kind::Other;
    return out;
}

QStringDecoder XmlEncoding::Decoder(QStringConverter::Flags flags) const
{
    if (wide_ >= 0)
        return QStringDecoder(QStringConverter::Encoding(wide_), flags);
    return QStringDecoder(name.toLatin1().constData(), flags);
}

void CheckXmlCharacters(QByteArrayView text, const QString &encoding, bool asciiOnly)
{
    checkXmlCharacters(text, encoding, asciiOnly);
}

QByteArray XmlBytesToUtf8(QByteArray bytes)
{
    const XmlEncoding e = DetectXmlEncoding(bytes);
    switch (e.kind) {
    case XmlEncoding::Kind::Utf8:
        bytes.remove(0, e.bomBytes);
        checkXmlCharacters(bytes, e.name);
        return bytes;
    case XmlEncoding::Kind::Ascii:
        checkXmlCharacters(bytes, e.name, true);
        return bytes;
    case XmlEncoding::Kind::Other:
        break;
    }
    QStringDecoder decoder = e.Decoder(QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        throw FrameError(QStringLiteral("Dokument XML je v nepodporovaném kódování %1.").arg(e.name));
    QByteArray utf8 = decodeWith(decoder, QByteArrayView(bytes).sliced(e.bomBytes), e.name);
    checkXmlCharacters(utf8, e.name);
    return utf8;
}

QByteArray XmlDocument::ToBytes() const
{
    ByteArrayWriter w;
    dom_.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

std::shared_ptr<XmlDocument> XmlDocument::Parse(QByteArray bytes)
{
    auto doc = std::make_shared<XmlDocument>();
    doc->buffer_ = XmlBytesToUtf8(std::move(bytes));
    const QByteArray &b = doc->buffer_;
    if (b.isEmpty())
        throw FrameError(QStringLiteral("Chybný dokument XML: chybí kořenový element."));
    const bool declarationAtStart = b.startsWith("<?xml") && b.size() > 5 &&
                                    (b[5] == ' ' || b[5] == '\t' || b[5] == '\r' || b[5] == '\n');
    // parse_default reads no DTD and expands no entities other than the
    // predefined ones and character references: nothing can grow the text.
    // The other flags keep what stands beside the root for checkAroundRoot.
    // The parser takes the last byte it is given for its own terminator; it is
    // given the array's terminating zero too, so that no byte of the document
    // is lost to it (a stray last character after the root would be).
    const unsigned options =
        pugi::parse_default | pugi::parse_fragment | pugi::parse_declaration | pugi::parse_doctype;
    const pugi::xml_parse_result r = doc->dom_.load_buffer_inplace(
        doc->buffer_.data(), static_cast<size_t>(doc->buffer_.size()) + 1, options, pugi::encoding_utf8);
    if (!r)
        throw FrameError(QStringLiteral("Chybný dokument XML: %1 (bajt %2).")
                             .arg(QString::fromUtf8(r.description()))
                             .arg(r.offset));
    checkAroundRoot(doc->dom_, declarationAtStart);
    if (!doc->dom_.document_element())
        throw FrameError(QStringLiteral("Chybný dokument XML: chybí kořenový element."));
    return doc;
}

std::string_view XmlTextView(const pugi::xml_node &element, QByteArray &storage)
{
    pugi::xml_node first = element.first_child();
    while (first && !isTextNode(first))
        first = first.next_sibling();
    if (!first)
        return {};
    pugi::xml_node second = first.next_sibling();
    while (second && !isTextNode(second))
        second = second.next_sibling();
    if (!second)
        return first.value();
    storage.clear();
    for (pugi::xml_node n = first; n; n = n.next_sibling())
        if (isTextNode(n))
            storage.append(n.value());
    return {storage.constData(), size_t(storage.size())};
}

QString XmlText(const pugi::xml_node &element)
{
    QByteArray storage;
    const std::string_view text = XmlTextView(element, storage);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void SetXmlTextUtf8(pugi::xml_node element, const char *utf8)
{
    for (pugi::xml_node n = element.first_child(), next; n; n = next) {
        next = n.next_sibling();
        if (isTextNode(n))
            element.remove_child(n);
    }
    element.text().set(utf8);
}

void SetXmlText(pugi::xml_node element, const QString &text)
{
    SetXmlTextUtf8(element, text.toUtf8().constData());
}

pugi::xml_node XmlChildOrAppend(pugi::xml_node parent, const char *name)
{
    pugi::xml_node child = parent.child(name);
    return child ? child : parent.append_child(name);
}
