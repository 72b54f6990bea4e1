#pragma once
// Data documents in the encodings a real server may use: the simulator writes
// its documents as UTF-8 and, with the fault switch document-encoding, sends
// them in another encoding with the declaration (and byte order mark) to match.

#include <QByteArray>
#include <QString>

// The encodings the switch takes: "utf-8", "windows-1250", "utf-16" (little
// endian) and "utf-16be", any letter case.
bool IsSimDocumentEncoding(const QString &encoding);

// The UTF-8 document (as XmlDocument::ToBytes writes it) re-encoded, with
// <?xml version="1.0" encoding="..."?> in place of its declaration; UTF-16
// starts with its byte order mark. Characters windows-1250 lacks become "?".
// Throws std::invalid_argument for an encoding IsSimDocumentEncoding refuses.
QByteArray EncodeSimDocument(const QByteArray &utf8Document, const QString &encoding);
