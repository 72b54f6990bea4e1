#pragma once
// Signed program files: a newer program that the supplier's server sends is
// started only when its signature checks out against the publisher's public
// key named in the settings.
//
// A signed file is the program's bytes followed by a trailer:
//   signature bytes | 4-byte big-endian signature length | the 8 bytes "ORBSIG01"
// The signature covers the program's bytes (everything before the trailer):
// Ed25519, or RSA/ECDSA with SHA-256, as the key's type says. The trailer
// stays in the saved file; loaders of executables and installers ignore bytes
// after their own end, and the check reads them back from the file on disk.
// docs/signing.md says how a file is signed.

#include <QByteArray>
#include <QString>

// The settings key of the publisher's public key (a PEM file): section "SETUP",
// key "PublisherKey".
QString PublisherKeySettingKey();
// The configured path; empty when it is not set.
QString ConfiguredPublisherKeyPath();

// The program's bytes with the trailer appended, signed with a PEM private key.
// Throws AppError when the key cannot be read or signing fails.
QByteArray SignProgram(const QByteArray &program, const QByteArray &privateKeyPem);

struct SignatureCheck {
    bool ok = false;
    QString reason; // why the check failed, for the log (Czech, for the user)
};
// Checks the file on disk against the PEM public key file. Never throws: a
// missing key, a file without a trailer, a bad signature all give ok = false
// with the reason.
SignatureCheck VerifySignedProgram(const QString &filePath, const QString &publicKeyPemPath);
