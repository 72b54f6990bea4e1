#pragma once
// Base64 content of exchanged documents (photos, program files): the standard
// alphabet with "=" fill, a length that is a multiple of four, and line breaks
// (CR, LF or both, as encoders that wrap at 76 characters write them) after
// any complete group of four characters.

#include <QByteArray>
#include <optional>
#include <string_view>

// Strict and fast (table-driven, about ten times the speed of a constant-time
// decoder; photos of a large catalogue are most of its bytes); wrapped text is
// joined into one copy first. Nullopt for a length that is not a multiple of
// four, any character outside the alphabet (blanks included), a line break at
// the start or inside a group, or fill anywhere but at the end.
std::optional<QByteArray> DecodeBase64Strict(std::string_view text);
