/*
 * Re-encodes UTF-8 documents: EncodeSimDocument checks the name with IsSimDocumentEncoding,
 * replaces the XML declaration, then writes windows-1250, UTF-16 with byte order mark, or UTF-8.
 */
#include "tools/supplier-sim/data/simencoding.h"

#include "protocol/encoding.h"

#include <QtEndian>
#include <stdexcept>

namespace
{
QByteArray utf16(const QString &text, bool bigEndian)
{
    // Two bytes of byte order mark plus two per UTF-16 code unit; characters outside the basic
    // plane are written as their two surrogate units.
    QByteArray out(2 + text.size() * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(out.data());
    const auto put = [bigEndian](uchar *at, char16_t c) {
        if (bigEndian)
            qToBigEndian<quint16>(c, at);
        else
            qToLittleEndian<quint16>(c, at);
    };
    put(p, 0xFEFF);
    for (qsizetype i = 0; i < text.size(); ++i)
        put(p + 2 + 2 * i, text.at(i).unicode());
    return out;
}
} // namespace

bool IsSimDocumentEncoding(const QString &encoding)
{
    const QString e = encoding.toLower();
    return e == QLatin1String("utf-8") || e == QLatin1String("windows-1250") ||
           e == QLatin1String("utf-16") || e == QLatin1String("utf-16be");
}

QByteArray EncodeSimDocument(const QByteArray &utf8Document, const QString &encoding)
{
    if (!IsSimDocumentEncoding(encoding))
        throw std::invalid_argument("unknown document encoding " + encoding.toStdString());
    QString body = QString::fromUtf8(utf8Document);
    if (body.startsWith(QLatin1String("<?xml"))) {
        // Everything up to and including the first ?> is dropped.
        const qsizetype end = body.indexOf(QLatin1String("?>"));
        body = body.mid(end + 2);
    }
    const QString e = encoding.toLower();
    // utf-16be is declared as UTF-16; the byte order mark gives the order.
    const QString declared = e == QLatin1String("utf-16be") ? QStringLiteral("UTF-16") : encoding;
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(declared) + body;
    if (e == QLatin1String("windows-1250"))
        return ToWindows1250(text);
    if (e.startsWith(QLatin1String("utf-16")))
        return utf16(text, e == QLatin1String("utf-16be"));
    return text.toUtf8();
}
