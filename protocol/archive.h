#pragma once
// The zip archive inside a frame: one entry, deflated at level 6, no password.

#include <QByteArray>
#include <QString>

enum class ZipMethod { Deflate, Store };

// An archive holding content under entryName (leading and trailing blanks removed).
QByteArray ZipSingleEntry(const QString &entryName, const QByteArray &content,
                          ZipMethod method = ZipMethod::Deflate);

struct ZipEntry {
    QString name;
    QByteArray data;
};

// The first entry (index 0) of an archive. An archive that cannot be opened, has
// no entries, is encrypted, uses a method other than store or deflate, or whose
// entry is bigger than maxEntryBytes (by its header or while inflating) throws
// FrameError; the memory for an entry is taken only after its size passed the
// bound.
ZipEntry UnzipFirstEntry(const QByteArray &archive, qint64 maxEntryBytes);
