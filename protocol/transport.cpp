/*
 * Sends and receives one XML document per frame. Send sets the connection's tag, serialises the
 * document, zips it under the trimmed entry name and writes the archive. Receive reads a whole
 * frame, unzips its first entry within the entry limit and parses it. TIMessage builds a message
 * from ID, TEXT and parameter lines, and binds a received document to the message interface only
 * when first asked. TISendXML takes its entry name from the document's file name.
 */
#include "protocol/transport.h"

#include "protocol/archive.h"

void TXMLData::Send(ServerConnection &connection)
{
    connection.SetTag(TransferTag());
    // With no document an empty entry is sent.
    const QByteArray text = document_ ? document_->ToBytes() : QByteArray();
    const QByteArray archive = ZipSingleEntry(entryName_.trimmed(), text, method_);
    connection.WriteFrame(archive);
}

XmlDocumentPtr TXMLData::Receive(ServerConnection &connection)
{
    document_ = NewXmlDocument();
    // Both are reset first, so after a failed read Document() is a fresh empty document and
    // IsMessage() is false.
    receivedEntryName_.clear();
    // The virtual tag gives 1 for TIMessage and 0 for the other classes.
    connection.SetTag(TransferTag());
    const QByteArray archive = connection.ReadFrame();
    ZipEntry entry = UnzipFirstEntry(archive, connection.Limits().maxEntryBytes);
    receivedEntryName_ = entry.name;
    document_ = XmlDocument::Parse(std::move(entry.data));
    document_->SetFileName(receivedEntryName_);
    return document_;
}

bool TXMLData::IsMessage() const
{
    return receivedEntryName_ == TIMessage::MessageEntryName();
}

TIMessage::TIMessage()
{
    entryName_ = MessageEntryName();
}

TIMessage::TIMessage(int id, const QString &text)
{
    entryName_ = MessageEntryName();
    message_ = NewMessage();
    document_ = message_->OwnerDocument();
    message_->SetID(id);
    message_->SetTEXT(text);
}

TIMessage::TIMessage(int id, const QStringList &parameterLines, const QString &text) : TIMessage(id, text)
{
    TXMLParamList params = message_->GetParam();
    for (const QString &line : parameterLines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        TXMLParam p = params.Add();
        p.SetNAME(eq < 0 ? QString() : line.left(eq));
        // "a=b=c" gives NAME "a" and VALUE "b=c"; "=x" gives an empty NAME and VALUE "x".
        p.SetVALUE(eq < 0 ? line : line.mid(eq + 1));
    }
}

XmlDocumentPtr TIMessage::Receive(ServerConnection &connection)
{
    // Dropping the old binding makes Message() bind the newly received document.
    message_.reset();
    return TXMLData::Receive(connection);
}

IXMLMessagePtr TIMessage::Message()
{
    if (!message_)
        message_ = GetMessage(document_);
    return message_;
}

TISendXML::TISendXML(XmlDocumentPtr document)
{
    document_ = std::move(document);
    // The entry is stored without any folder part.
    QString name = document_ ? document_->FileName().trimmed() : QString();
    name =
        name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1).trimmed();
    entryName_ = name.isEmpty() ? QStringLiteral("file.xml") : name;
}
