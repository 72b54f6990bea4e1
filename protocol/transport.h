#pragma once
// The objects that send and receive one document as one frame.
//
// Frame: N (4 bytes, big-endian) followed by a zip archive of N bytes holding
// one entry: "message.xml" for every message, the document's file name (or
// "file.xml") for a data document that we send, any other name for a data
// document that the server sends.

#include "protocol/archive.h"
#include "protocol/connection.h"
#include "protocol/message.h"
#include "protocol/xmldocument.h"

#include <QStringList>

class TXMLData
{
public:
    virtual ~TXMLData() = default;

    // Serialises the document, zips it under EntryName() (blanks around it
    // removed) and writes it as one frame. Sets the connection's tag first.
    virtual void Send(ServerConnection &connection);
    // Reads one frame, extracts the archive's first entry, remembers its name and
    // parses it into a new document, which it returns and keeps.
    virtual XmlDocumentPtr Receive(ServerConnection &connection);
    // The last received entry name equals "message.xml" (case-sensitive).
    bool IsMessage() const;

    const QString &ReceivedEntryName() const { return receivedEntryName_; }
    const XmlDocumentPtr &Document() const { return document_; }
    const QString &EntryName() const { return entryName_; }
    void SetEntryName(const QString &name) { entryName_ = name; }

    // How the archive is written (deflate level 6; the simulator can store).
    void SetZipMethod(ZipMethod method) { method_ = method; }

protected:
    // The tag the connection carries while this object transfers: 1 for messages.
    virtual int TransferTag() const { return 0; }

    XmlDocumentPtr document_;
    QString entryName_;
    QString receivedEntryName_;
    ZipMethod method_ = ZipMethod::Deflate;
};

// A message: to send (built from ID, TEXT and parameter lines) or to receive.
class TIMessage : public TXMLData
{
public:
    static QString MessageEntryName() { return QStringLiteral("message.xml"); }

    // An empty receiver; after Receive(), Message() binds the document.
    TIMessage();
    TIMessage(int id, const QString &text);
    // Every line "name=value" becomes a Param: NAME is the text before the
    // first "=", VALUE everything after it; a line without "=" gives an empty
    // NAME and the whole line as VALUE.
    TIMessage(int id, const QStringList &parameterLines, const QString &text);

    XmlDocumentPtr Receive(ServerConnection &connection) override;
    // The message interface of the document (bound on first use after Receive).
    IXMLMessagePtr Message();

protected:
    int TransferTag() const override { return 1; }

private:
    IXMLMessagePtr message_;
};

// Receives a data document that follows a reply message.
class TIXML : public TXMLData
{
};

// Sends a given document; entry name = its file name, "file.xml" when empty.
class TISendXML : public TXMLData
{
public:
    explicit TISendXML(XmlDocumentPtr document);
};
