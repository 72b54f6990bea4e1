#pragma once
// Key pairs made when a test runs, for signed files: no private key is kept in
// the source tree.

#include <QByteArray>

namespace testsupport
{

struct TestKeyPair {
    QByteArray privatePem; // PKCS#8, no pass phrase
    QByteArray publicPem;  // SubjectPublicKeyInfo
};

// type: "ED25519", "RSA" (2048 bits) or "EC" (P-256). Fails the test's process
// with an exception when the library cannot make the key.
TestKeyPair MakeTestKeyPair(const char *type = "ED25519");

} // namespace testsupport
