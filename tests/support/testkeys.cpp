/*
 * Makes a new key pair with OpenSSL for the named type and returns the private and public halves
 * as PEM text. RSA gets 2048 bits, EC the P-256 curve, and any other name is passed to the library
 * as it is. Failing to make or to write the key throws std::runtime_error, and the key and buffers
 * are freed before the write check throws.
 */
#include "tests/support/testkeys.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdexcept>
#include <string>

namespace testsupport
{
namespace
{
// The data pointer points into the memory buffer itself, so the bytes are copied here before the
// buffer is freed.
QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(n));
}
} // namespace

TestKeyPair MakeTestKeyPair(const char *type)
{
    const std::string t(type);
    EVP_PKEY *key = nullptr;
    if (t == "RSA")
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
    else if (t == "EC")
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    else
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, type);
    if (!key)
        throw std::runtime_error("cannot make a " + t + " key");
    BIO *priv = BIO_new(BIO_s_mem());
    BIO *pub = BIO_new(BIO_s_mem());
    TestKeyPair pair;
    if (PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
        PEM_write_bio_PUBKEY(pub, key) == 1) {
        pair.privatePem = bioText(priv);
        pair.publicPem = bioText(pub);
    }
    BIO_free(priv);
    BIO_free(pub);
    EVP_PKEY_free(key);
    // A failed write leaves the pair empty, which is how the failure is seen once every resource
    // is freed.
    if (pair.privatePem.isEmpty() || pair.publicPem.isEmpty())
        throw std::runtime_error("cannot write a " + t + " key");
    return pair;
}

} // namespace testsupport
