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
} // namespace

QByteArray XmlBytesToUtf8(QByteArray bytes)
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
    for (const Bom &m : marks) {
        if (!startsWith(bytes, m.bytes))
            continue;
        if (m.encoding == E::Utf8) {
            bytes.remove(0, m.skip);
            return bytes;
        }
        QStringDecoder decoder(m.encoding, QStringConverter::Flag::Stateless);
        return decodeWith(decoder, QByteArrayView(bytes).sliced(m.skip), QLatin1String(m.name));
    }
    const QString name = declaredEncoding(bytes);
    if (name.isEmpty() || name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("US-ASCII"), Qt::CaseInsensitive) == 0)
        return bytes;
    QStringDecoder decoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        throw FrameError(QStringLiteral("Dokument XML je v nepodporovaném kódování %1.").arg(name));
    return decodeWith(decoder, bytes, name);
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
    // parse_default reads no DTD and expands no entities other than the
    // predefined ones and character references: nothing can grow the text.
    const pugi::xml_parse_result r =
        doc->dom_.load_buffer_inplace(doc->buffer_.data(), static_cast<size_t>(doc->buffer_.size()),
                                      pugi::parse_default, pugi::encoding_utf8);
    if (!r)
        throw FrameError(QStringLiteral("Chybný dokument XML: %1 (bajt %2).")
                             .arg(QString::fromUtf8(r.description()))
                             .arg(r.offset));
    if (!doc->dom_.document_element())
        throw FrameError(QStringLiteral("Chybný dokument XML: chybí kořenový element."));
    return doc;
}

QString XmlText(const pugi::xml_node &element)
{
    // All direct text and CDATA children, so that a value split by a CDATA
    // section reads whole.
    QByteArray out;
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            out.append(n.value());
    return QString::fromUtf8(out);
}

void SetXmlText(pugi::xml_node element, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    element.text().set(utf8.constData());
}

pugi::xml_node XmlChildOrAppend(pugi::xml_node parent, const char *name)
{
    pugi::xml_node child = parent.child(name);
    return child ? child : parent.append_child(name);
}
