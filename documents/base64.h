#pragma once
// Base64 content of exchanged documents (photos, program files): the standard
// alphabet with "=" fill, no line breaks, a length that is a multiple of four.

#include <QByteArray>
#include <optional>
#include <string_view>

// Strict and fast (table-driven, about ten times the speed of a constant-time
// decoder; photos of a large catalogue are most of its bytes). Nullopt for a
// length that is not a multiple of four, any character outside the alphabet
// (blanks and line breaks included) or fill anywhere but at the end.
std::optional<QByteArray> DecodeBase64Strict(std::string_view text);
