/*
 * Appends a signature trailer to program files and checks it, using OpenSSL. SignProgram loads a
 * PEM private key and signs the whole input with the scheme that digestFor picks for the key type.
 * It then appends the signature, its big-endian length and the magic. VerifySignedProgram reverses
 * this: it loads a PEM public key, finds the trailer from the file's end and verifies every byte
 * before the signature. The OpenSSL handles are held by unique_ptr aliases with deleters, so each
 * early return or throw frees them.
 */
#include "core/signature.h"

#include "core/error.h"
#include "core/identity.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace
{
constexpr char kMagic[] = "ORBSIG01";
constexpr int kMagicSize = 8;
// The fixed tail is 12 bytes: a 4-byte length and the 8-byte magic. The variable-length signature
// sits just before it.
constexpr int kTrailerSize = 4 + kMagicSize;
// No key type the check accepts makes a signature anywhere near this long
// (RSA 16384 is 2 KB); a longer length field is a damaged trailer.
constexpr quint32 kMaxSignatureSize = 16384;

struct PkeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// The library's queued error texts (and the queue emptied), for a log.
QString opensslErrors()
{
    QStringList texts;
    char buffer[256];
    // ERR_get_error pops the oldest code and gives 0 once the queue is empty, so this loop drains
    // the queue. ERR_error_string_n cuts each text to fit the 256-byte buffer.
    while (const unsigned long code = ERR_get_error()) {
        ERR_error_string_n(code, buffer, sizeof buffer);
        texts << QString::fromLatin1(buffer);
    }
    return texts.join(QLatin1Char('\n'));
}

// Ed25519 signs the message itself; RSA and ECDSA sign its SHA-256 digest.
// Other key types are refused.
bool digestFor(EVP_PKEY *key, const EVP_MD **md)
{
    switch (EVP_PKEY_base_id(key)) {
    // A null digest makes DigestSignInit and DigestVerifyInit use the key's one-shot scheme, which
    // Ed25519 requires.
    case EVP_PKEY_ED25519:
        *md = nullptr;
        return true;
    case EVP_PKEY_RSA:
    case EVP_PKEY_EC:
        *md = EVP_sha256();
        return true;
    default:
        return false;
    }
}

const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}
} // namespace

QString PublisherKeySettingKey()
{
    return QStringLiteral("SETUP/PublisherKey");
}

QString ConfiguredPublisherKeyPath()
{
    const QString path =
        IniValue(QStringLiteral("SETUP"), QStringLiteral("PublisherKey")).toString().trimmed();
    if (path.isEmpty())
        return {};
    // A relative name is taken from the settings file's own folder.
    return QDir::isAbsolutePath(path)
               ? path
               : QDir::cleanPath(QFileInfo(GetIniFileName()).absolutePath() + QLatin1Char('/') + path);
}

QByteArray SignProgram(const QByteArray &program, const QByteArray &privateKeyPem)
{
    // Clears stale codes so that opensslErrors reports only this call's failures.
    ERR_clear_error();
    Bio bio(BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size())));
    // With no passphrase callback, an encrypted key fails to load here instead of prompting for a
    // passphrase.
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        throw AppError(
            QStringLiteral("Soukromý klíč nelze načíst (očekává se klíč ve formátu PEM bez hesla)."),
            opensslErrors());
    const EVP_MD *md = nullptr;
    if (!digestFor(key.get(), &md))
        throw AppError(QStringLiteral("Typ klíče není podporován (jen Ed25519, RSA nebo ECDSA)."));
    MdCtx ctx(EVP_MD_CTX_new());
    size_t length = 0;
    // This first EVP_DigestSign call has a null output buffer, so it only writes the largest
    // possible signature size into length.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, bytes(program), size_t(program.size())) != 1)
        throw AppError(QStringLiteral("Podepsání souboru selhalo."), opensslErrors());
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       bytes(program), size_t(program.size())) != 1)
        throw AppError(QStringLiteral("Podepsání souboru selhalo."), opensslErrors());
    // An ECDSA signature is DER-encoded and can come out shorter than the size reported first, so
    // the buffer is cut to the bytes actually written.
    signature.truncate(qsizetype(length));

    QByteArray out = program;
    out.reserve(program.size() + signature.size() + kTrailerSize);
    out += signature;
    const quint32 n = quint32(signature.size());
    // The length is stored big-endian: a 256-byte RSA-2048 signature is written as 00 00 01 00.
    const char be[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    out.append(be, 4);
    out.append(kMagic, kMagicSize);
    return out;
}

SignatureCheck VerifySignedProgram(const QString &filePath, const QString &publicKeyPemPath)
{
    SignatureCheck check;
    const QString name = QFileInfo(filePath).fileName();
    if (publicKeyPemPath.isEmpty()) {
        check.reason = QStringLiteral("Veřejný klíč vydavatele není nastaven (%1), soubor %2 nelze ověřit.")
                           .arg(PublisherKeySettingKey(), name);
        return check;
    }
    QFile keyFile(publicKeyPemPath);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        check.reason = QStringLiteral("Veřejný klíč vydavatele %1 nelze přečíst: %2")
                           .arg(QDir::toNativeSeparators(publicKeyPemPath), keyFile.errorString());
        return check;
    }
    const QByteArray pem = keyFile.readAll();
    // The key is parsed and its type checked before the program file is read, so a bad key is
    // reported even for an unsigned file.
    ERR_clear_error();
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    Pkey key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    const EVP_MD *md = nullptr;
    if (!key || !digestFor(key.get(), &md)) {
        // Empties the error queue left by the failed parse, so those codes do not show up in a
        // later opensslErrors call.
        ERR_clear_error();
        check.reason = QStringLiteral("Soubor %1 není platný veřejný klíč (PEM, Ed25519, RSA nebo ECDSA).")
                           .arg(QDir::toNativeSeparators(publicKeyPemPath));
        return check;
    }

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        check.reason = QStringLiteral("Soubor %1 nelze přečíst: %2").arg(name, file.errorString());
        return check;
    }
    const QByteArray data = file.readAll();
    // A file shorter than the 12-byte trailer, or one not ending with the magic, counts as
    // unsigned.
    if (data.size() < kTrailerSize || !data.endsWith(QByteArray::fromRawData(kMagic, kMagicSize))) {
        check.reason = QStringLiteral("Soubor %1 není podepsán.").arg(name);
        return check;
    }
    const auto *lengthField = bytes(data) + data.size() - kTrailerSize;
    const quint32 signatureSize = quint32(lengthField[0]) << 24 | quint32(lengthField[1]) << 16 |
                                  quint32(lengthField[2]) << 8 | quint32(lengthField[3]);
    // A length of zero, one above the cap, or one longer than the bytes before the trailer means a
    // damaged trailer. For example, a 100-byte file allows at most 88, so programSize below never
    // goes negative.
    if (signatureSize == 0 || signatureSize > kMaxSignatureSize ||
        qsizetype(signatureSize) > data.size() - kTrailerSize) {
        check.reason = QStringLiteral("Podpis souboru %1 je poškozen.").arg(name);
        return check;
    }
    // Example: a 1000-byte file with a 64-byte Ed25519 signature has its program in bytes 0 to
    // 923, the signature in 924 to 987 and the trailer in 988 to 999.
    const qsizetype programSize = data.size() - kTrailerSize - qsizetype(signatureSize);
    MdCtx ctx(EVP_MD_CTX_new());
    // A value of -1 stands for a failed context or init. EVP_DigestVerify gives 1 only for a
    // matching signature, so 0, negative results and -1 all lead to the mismatch reason.
    const int verified = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key.get()) == 1
                             ? EVP_DigestVerify(ctx.get(), bytes(data) + programSize, signatureSize,
                                                bytes(data), size_t(programSize))
                             : -1;
    ERR_clear_error();
    if (verified != 1) {
        check.reason = QStringLiteral("Podpis souboru %1 nesouhlasí s klíčem vydavatele: soubor byl změněn "
                                      "nebo podepsán jiným klíčem.")
                           .arg(name);
        return check;
    }
    check.ok = true;
    return check;
}
