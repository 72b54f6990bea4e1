#pragma once
// One exchanged XML document: the DOM and, for a received document, the buffer
// it was parsed from in place (element and attribute texts point into it, so a
// large document is held once, not copied into the DOM).

#include <QByteArray>
#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>

// A document that cannot be parsed, bound or read; the text names the element
// and the value that failed.
class DocumentError : public std::runtime_error
{
public:
    explicit DocumentError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

class XmlDocument;
using XmlDocumentPtr = std::shared_ptr<XmlDocument>;

class XmlDocument
{
public:
    // Parses the bytes of a serialized document, taking them over (pass an
    // rvalue so that nothing is copied). A document declared in another
    // encoding than UTF-8 (windows-1250, UTF-16 ...) is converted first.
    static XmlDocumentPtr Parse(QByteArray bytes);
    // A new empty document with the declaration version="1.0" and no encoding.
    static XmlDocumentPtr Create();

    pugi::xml_document &Dom() { return dom_; }
    const pugi::xml_document &Dom() const { return dom_; }
    // The document element (null when there is none yet).
    pugi::xml_node Root() const { return dom_.document_element(); }

    // UTF-8 text: the declaration version="1.0" without encoding, then the
    // elements without indentation.
    QByteArray Serialize() const;

    // The name under which the document travels (the frame's entry name).
    QString FileName() const { return fileName_; }
    void SetFileName(const QString &name) { fileName_ = name; }

    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

private:
    XmlDocument() = default;
    QByteArray buffer_;
    pugi::xml_document dom_;
    QString fileName_;
};

// The encoding that the bytes of a serialized document declare: from the byte
// order mark or the XML declaration; "UTF-8" when neither says anything.
QByteArray DeclaredXmlEncoding(const QByteArray &bytes);
