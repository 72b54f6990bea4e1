#pragma once
// An XML document in memory (pugixml DOM), shared by reference between the
// transport object that received or sends it and the code that reads it.
//
// Text in the DOM is UTF-8. Serialising writes the declaration
// <?xml version="1.0"?> (no encoding attribute, so the bytes are UTF-8) and no
// indentation. Parsing accepts any encoding a conforming parser recognises: a
// byte order mark or the declaration's encoding attribute decides (UTF-8,
// UTF-16, UTF-32, windows-1250, ISO-8859-2 and every other encoding the ICU
// converters know); the text is converted to UTF-8 first.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <memory>
#include <pugixml.hpp>
#include <string_view>

class XmlDocument
{
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    pugi::xml_document &Dom() { return dom_; }
    const pugi::xml_document &Dom() const { return dom_; }
    // The document element; empty when there is none yet.
    pugi::xml_node Root() const { return dom_.document_element(); }

    // The document's file name: the entry name it is sent under (empty means
    // "file.xml"), or the entry name it arrived under.
    const QString &FileName() const { return fileName_; }
    void SetFileName(const QString &name) { fileName_ = name; }

    QByteArray ToBytes() const;

    // Parses the bytes (the document takes them over; they are parsed in place).
    // Throws FrameError with the parser's reason on a document that is not
    // well-formed: malformed markup, an unknown encoding, bytes that are not
    // valid in the document's encoding or characters XML does not allow, a
    // declaration anywhere but at the very start, and anything but comments,
    // processing instructions and blanks around the one root element (text, a
    // second root, a document type declaration after the root).
    static std::shared_ptr<XmlDocument> Parse(QByteArray bytes);

private:
    pugi::xml_document dom_;
    QByteArray buffer_; // the text parsed in place; lives as long as the DOM
    QString fileName_;
};

using XmlDocumentPtr = std::shared_ptr<XmlDocument>;

inline XmlDocumentPtr NewXmlDocument()
{
    return std::make_shared<XmlDocument>();
}
inline XmlDocumentPtr ParseXmlDocument(QByteArray bytes)
{
    return XmlDocument::Parse(std::move(bytes));
}

// How a document's bytes are encoded, told by its first bytes: a byte order
// mark, the first characters "<?" in a wide encoding, or the declaration's
// encoding attribute (the first 1024 bytes hold it; fewer when the document is
// shorter); UTF-8 when nothing says otherwise.
struct XmlEncoding {
    enum class Kind { Utf8, Ascii, Other };
    Kind kind = Kind::Utf8;
    qsizetype bomBytes = 0; // bytes of a byte order mark to drop
    QString name;           // for messages: "UTF-8", "UTF-16", "windows-1250" ...
    // The decoder of an Other encoding (invalid for an unknown one).
    QStringDecoder Decoder(QStringConverter::Flags flags = QStringConverter::Flag::Default) const;

private:
    friend XmlEncoding DetectXmlEncoding(QByteArrayView head);
    int wide_ = -1; // a QStringConverter::Encoding told by the first bytes
};
XmlEncoding DetectXmlEncoding(QByteArrayView head);
// Bytes that DetectXmlEncoding needs to decide (less when the document is shorter).
constexpr qsizetype kXmlEncodingHeadBytes = 1024;
// Throws FrameError unless the text is UTF-8 (ASCII when asciiOnly) made of
// characters XML allows; `encoding` names the document's encoding in the message.
void CheckXmlCharacters(QByteArrayView text, const QString &encoding, bool asciiOnly = false);

// Converts a document in any recognised encoding to UTF-8 (byte order mark
// removed). Throws FrameError for an encoding it does not know, bytes that are
// not valid in the declared one (in UTF-8 when none is declared) and characters
// that XML does not allow (controls other than tab, CR and LF; U+FFFE, U+FFFF).
QByteArray XmlBytesToUtf8(QByteArray bytes);

// The text content of an element: all its text and CDATA children in order,
// joined (comments and processing instructions between them do not cut it:
// "a<!--x-->b" and "<![CDATA[a]]]]><![CDATA[>b]]>" read whole). A text of one
// node comes without a copy; a split one is joined into `storage`, whose data
// stays where it is when storage is copied or moved. The view is valid while
// the document and storage live. Empty for a null node.
std::string_view XmlTextView(const pugi::xml_node &element, QByteArray &storage);
// The same as QString.
QString XmlText(const pugi::xml_node &element);
// Replaces the element's whole text content (every text and CDATA child).
void SetXmlText(pugi::xml_node element, const QString &text);
void SetXmlTextUtf8(pugi::xml_node element, const char *utf8);
// The child element of that name, created (appended) when missing.
pugi::xml_node XmlChildOrAppend(pugi::xml_node parent, const char *name);
