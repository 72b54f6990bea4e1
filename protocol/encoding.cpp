/*
 * Converts text to and from windows-1250, derives the password digest from those bytes, and
 * encodes and decodes base64. The code-page conversions throw ProtocolError when Qt lacks the
 * codec, and PasswordDigest passes that on; Base64Decode reports every rejection as nullopt, using
 * libsodium set up on its first non-empty call.
 */
#include "protocol/encoding.h"

#include "protocol/errors.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <sodium.h>

// Qt reaches windows-1250 through ICU; without it every digest would silently
// be that of nothing, so its absence is an error.
QByteArray ToWindows1250(const QString &text)
{
    QStringEncoder encoder("windows-1250");
    if (!encoder.isValid())
        throw ProtocolError(QStringLiteral("Kódování windows-1250 není k dispozici."));
    return encoder.encode(text);
}

QString FromWindows1250(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1250");
    if (!decoder.isValid())
        throw ProtocolError(QStringLiteral("Kódování windows-1250 není k dispozici."));
    return decoder.decode(bytes);
}

QString PasswordDigest(const QString &password)
{
    const QByteArray digest = QCryptographicHash::hash(ToWindows1250(password), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex()).toLower();
}

std::optional<QByteArray> Base64Decode(const QByteArray &text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    if (text.isEmpty())
        return QByteArray();
    // A function-local static runs sodium_init once; its result of 1 for an already initialized
    // library counts as ready too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return std::nullopt;
    // Room for three bytes per four characters, cut to the decoded length afterwards: 8 characters
    // ending in one "=" get 6 bytes and keep 5.
    QByteArray out(text.size() / 4 * 3, Qt::Uninitialized);
    size_t length = 0;
    const char *end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), static_cast<size_t>(out.size()),
                          text.constData(), static_cast<size_t>(text.size()), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.constData() + text.size())
        return std::nullopt;
    out.resize(static_cast<qsizetype>(length));
    return out;
}

QByteArray Base64Encode(const QByteArray &bytes)
{
    return bytes.toBase64();
}
