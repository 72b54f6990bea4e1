#pragma once
// Base64 content of exchanged documents (photos, program files): the standard
// alphabet with "=" fill, no line breaks, length a multiple of four.

#include <QByteArray>
#include <string_view>

// Strict decoding; throws DocumentError for a length that is not a multiple of
// four, a character outside the alphabet (line breaks included) or misplaced fill.
QByteArray DecodeBase64(std::string_view text);
QByteArray EncodeBase64(const QByteArray &bytes);
