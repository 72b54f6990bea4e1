/*
 * Parses received XML into a pugixml DOM held in place inside the document's own byte buffer, and
 * writes a DOM back as raw UTF-8. DeclaredXmlEncoding picks the encoding from a byte order mark or
 * the declaration. Parse converts any other encoding to UTF-8 and keeps the bytes in buffer_ for
 * as long as dom_ points into them. Every failure is reported as DocumentError.
 */
#include "documents/xmldocument.h"

#include <QRegularExpression>
#include <QStringDecoder>

DocumentError::DocumentError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

// Names are compared case-insensitively; ASCII counts as UTF-8 because ASCII bytes are already
// valid UTF-8, so such documents skip conversion.
bool isUtf8Name(const QByteArray &name)
{
    const QByteArray n = name.toLower();
    return n == "utf-8" || n == "utf8" || n == "us-ascii" || n == "ascii";
}

} // namespace

QByteArray DeclaredXmlEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return "UTF-8";
    // Without a mark, a '<' next to a zero byte shows 16-bit text: '<' then 0 is little-endian, 0
    // then '<' big-endian.
    if (bytes.startsWith("\xFF\xFE") || (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0'))
        return "UTF-16LE";
    if (bytes.startsWith("\xFE\xFF") || (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<'))
        return "UTF-16BE";
    if (!bytes.startsWith("<?xml"))
        return "UTF-8";
    const qsizetype end = bytes.indexOf("?>");
    // Only a declaration closed within the first 1024 bytes is searched; e.g. <?xml version="1.0"
    // encoding="windows-1250"?> yields windows-1250.
    if (end < 0 || end > 1024)
        return "UTF-8";
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const auto m = encoding.match(QString::fromLatin1(bytes.constData(), end));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray("UTF-8");
}

XmlDocumentPtr XmlDocument::Parse(QByteArray bytes)
{
    XmlDocumentPtr doc(new XmlDocument);
    const QByteArray encoding = DeclaredXmlEncoding(bytes);
    if (!isUtf8Name(encoding)) {
        QStringDecoder decoder(encoding.constData());
        if (!decoder.isValid())
            throw DocumentError(QStringLiteral("Nepodporované kódování dokumentu: %1")
                                    .arg(QString::fromLatin1(encoding)));
        const QString text = decoder(bytes);
        if (decoder.hasError())
            throw DocumentError(QStringLiteral("Dokument obsahuje znaky, které v kódování %1 neexistují.")
                                    .arg(QString::fromLatin1(encoding)));
        // The converted text replaces the bytes, so the parser is always given UTF-8 and the error
        // offset below counts bytes of that converted text.
        bytes = text.toUtf8();
    }
    doc->buffer_ = std::move(bytes);
    char *data = doc->buffer_.data(); // detaches only when the caller kept a copy
    const pugi::xml_parse_result result =
        doc->dom_.load_buffer_inplace(data, size_t(doc->buffer_.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        throw DocumentError(QStringLiteral("Dokument není platné XML: %1 (bajt %2)")
                                .arg(QString::fromUtf8(result.description()))
                                .arg(result.offset));
    if (!doc->Root())
        throw DocumentError(QStringLiteral("Dokument nemá kořenový prvek."));
    return doc;
}

XmlDocumentPtr XmlDocument::Create()
{
    XmlDocumentPtr doc(new XmlDocument);
    pugi::xml_node declaration = doc->dom_.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    return doc;
}

namespace {
struct ByteArrayWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
};
} // namespace

QByteArray XmlDocument::Serialize() const
{
    ByteArrayWriter writer;
    bool hasDeclaration = false;
    for (pugi::xml_node n = dom_.first_child(); n; n = n.next_sibling())
        hasDeclaration = hasDeclaration || n.type() == pugi::node_declaration;
    // pugixml writes an existing declaration node but, with format_no_declaration, adds none of
    // its own, so a missing one is prepended here.
    if (!hasDeclaration)
        writer.out = "<?xml version=\"1.0\"?>";
    dom_.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.out;
}
