#pragma once
// The fixed encodings of values exchanged with the server: the password digest,
// 8-bit windows-1250 text, base64 content. (Version numbers: core/identity.h
// LoginVersionNumber and ProgramVersionNumber.)

#include <QByteArray>
#include <QString>
#include <optional>

// The text as windows-1250 bytes; characters that the code page lacks become "?".
QByteArray ToWindows1250(const QString &text);
QString FromWindows1250(const QByteArray &bytes);

// MD5 (RFC 1321) of the password's windows-1250 bytes, 32 lower-case hex
// characters. An empty password gives the digest of zero bytes.
QString PasswordDigest(const QString &password);

// Standard base64 (RFC 4648, "=" fill). Decoding is strict: no line breaks, no
// other characters, a length that is a multiple of four; anything else gives
// nullopt.
std::optional<QByteArray> Base64Decode(const QByteArray &text);
QByteArray Base64Encode(const QByteArray &bytes);
