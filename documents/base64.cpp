#include "documents/base64.h"

#include "documents/documenterror.h"

#include <sodium.h>

QByteArray DecodeBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        throw DocumentError(QStringLiteral("Base64 text o délce %1 znaků nemá délku dělitelnou čtyřmi.")
                                .arg(qulonglong(text.size())));
    QByteArray bytes(qsizetype(text.size() / 4 * 3), Qt::Uninitialized);
    size_t length = 0;
    const char *end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(bytes.data()), size_t(bytes.size()), text.data(),
                          text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        throw DocumentError(QStringLiteral("Neplatný base64 text (chyba na znaku %1).")
                                .arg(end ? qlonglong(end - text.data()) : 0));
    bytes.truncate(qsizetype(length));
    return bytes;
}

QByteArray EncodeBase64(const QByteArray &bytes)
{
    const size_t size = sodium_base64_ENCODED_LEN(size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL);
    QByteArray text(qsizetype(size), Qt::Uninitialized);
    sodium_bin2base64(text.data(), size, reinterpret_cast<const unsigned char *>(bytes.constData()),
                      size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL);
    text.truncate(qsizetype(size - 1)); // the terminating zero
    return text;
}
