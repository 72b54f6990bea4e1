#include "documents/base64.h"

#include <climits>
#include <cstring>
#include <openssl/evp.h>

namespace
{
bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::optional<QByteArray> decodeUnbroken(std::string_view text)
{
    const size_t n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    if (n == 0)
        return QByteArray();
    const size_t fill = text[n - 1] != '=' ? 0 : text[n - 2] != '=' ? 1 : 2;
    // The decoder below skips blanks at either end and decodes "=" as zero bits:
    // the ends and the fill are checked here.
    if (!inAlphabet(text[0]) || !inAlphabet(text[n - 1 - fill]) || std::memchr(text.data(), '=', n - fill))
        return std::nullopt;
    QByteArray bytes(qsizetype(n / 4 * 3), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    const auto *in = reinterpret_cast<const unsigned char *>(text.data());
    constexpr size_t chunk = size_t(1) << 30; // a multiple of four within the decoder's int
    for (size_t done = 0; done < n; done += chunk) {
        const size_t part = std::min(chunk, n - done);
        if (EVP_DecodeBlock(out + done / 4 * 3, in + done, int(part)) != int(part / 4 * 3))
            return std::nullopt;
    }
    bytes.truncate(bytes.size() - qsizetype(fill));
    return bytes;
}
} // namespace

std::optional<QByteArray> DecodeBase64Strict(std::string_view text)
{
    // Two memchr scans: the unwrapped text of a photo pays next to nothing.
    if (text.empty() ||
        (!std::memchr(text.data(), '\n', text.size()) && !std::memchr(text.data(), '\r', text.size())))
        return decodeUnbroken(text);
    // Wrapped text: the lines are joined and decoded as one. A run of line
    // breaks may only follow a complete group of four characters.
    QByteArray joined;
    joined.reserve(qsizetype(text.size()));
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t lineBreak = std::min(text.find_first_of("\r\n", pos), text.size());
        joined.append(text.data() + pos, qsizetype(lineBreak - pos));
        if (lineBreak == text.size())
            break;
        if (joined.isEmpty() || joined.size() % 4 != 0)
            return std::nullopt;
        pos = std::min(text.find_first_not_of("\r\n", lineBreak), text.size());
    }
    return decodeUnbroken(std::string_view(joined.constData(), size_t(joined.size())));
}
