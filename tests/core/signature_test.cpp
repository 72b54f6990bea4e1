/*
 * Checks signing and verifying of program files. SignProgram returns the program bytes followed by
 * a trailer that ends in the marker "ORBSIG01". VerifySignedProgram reads a signed file and a
 * public key file from disk and returns a SignatureCheck holding ok and a reason text. Every check
 * works on files written by writeFile into the scratch area, and key pairs of three types are made
 * once and shared. The last test checks that the publisher key path is read from the settings file
 * that GetIniFileName names once the program path is overridden.
 */
#include "core/error.h"
#include "core/identity.h"
#include "core/signature.h"
#include "tests/support/testkeys.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace
{
// Writes data to a scratch file and returns its path even when writing failed. It reports the
// failure with ADD_FAILURE because gtest's ASSERT macros can only be used in functions returning
// void.
QString writeFile(const QString &name, const QByteArray &data)
{
    const QString path = testsupport::ScratchFile(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QByteArray program()
{
    // The explicit length of 31 keeps the bytes after the embedded zero, where the one-argument
    // QByteArray constructor would stop.
    QByteArray p("\x7f"
                 "ELF program bytes\0with a zero",
                 31);
    p += QByteArray(70000, 'x'); // longer than one read buffer
    return p;
}

const testsupport::TestKeyPair &key(const char *type)
{
    // The function-local statics make each key pair once per test process, so every test and every
    // parameterized run shares the same three keys.
    static const auto ed = testsupport::MakeTestKeyPair("ED25519");
    static const auto rsa = testsupport::MakeTestKeyPair("RSA");
    static const auto ec = testsupport::MakeTestKeyPair("EC");
    const std::string t(type);
    // Any type other than "RSA" or "EC" falls back to the ED25519 pair.
    return t == "RSA" ? rsa : t == "EC" ? ec : ed;
}
} // namespace

class SignatureByKeyType : public ::testing::TestWithParam<const char *>
{
};

TEST_P(SignatureByKeyType, SignedFileChecksOutAndEveryChangedByteIsCaught)
{
    const auto &pair = key(GetParam());
    const QByteArray signedFile = SignProgram(program(), pair.privatePem);
    // The signed file is the unchanged program followed by its trailer, whose last eight bytes are
    // the marker.
    ASSERT_TRUE(signedFile.startsWith(program()));
    ASSERT_TRUE(signedFile.endsWith("ORBSIG01"));
    const QString publicKey = writeFile(QStringLiteral("pub.pem"), pair.publicPem);

    // A file that checks out gives ok and an empty reason.
    const SignatureCheck good = VerifySignedProgram(writeFile(QStringLiteral("prog"), signedFile), publicKey);
    EXPECT_TRUE(good.ok) << good.reason.toStdString();
    EXPECT_TRUE(good.reason.isEmpty());

    // A changed byte of the program, of the signature, and a cut-off first byte.
    const qsizetype signatureByte = program().size() + 3;
    // Bytes 0 and 40000 lie inside the 70031-byte program (31 + 70000), while signatureByte lies
    // three bytes past its end, inside the appended signature.
    for (const qsizetype at : {qsizetype(0), qsizetype(40000), signatureByte}) {
        QByteArray tampered = signedFile;
        // XOR with 0x01 flips only the lowest bit, so each run tests that a single-bit change is
        // caught.
        tampered[at] = char(tampered.at(at) ^ 0x01);
        const SignatureCheck bad =
            VerifySignedProgram(writeFile(QStringLiteral("prog"), tampered), publicKey);
        EXPECT_FALSE(bad.ok) << "byte " << at;
        EXPECT_TRUE(bad.reason.contains(QStringLiteral("nesouhlasí"))) << bad.reason.toStdString();
    }
    // Dropping the first byte shifts the whole file by one, and only ok is checked here, not the
    // reason.
    EXPECT_FALSE(VerifySignedProgram(writeFile(QStringLiteral("prog"), signedFile.mid(1)), publicKey).ok);
}

// Each TEST_P of SignatureByKeyType runs once for each key type listed here.
INSTANTIATE_TEST_SUITE_P(KeyTypes, SignatureByKeyType, ::testing::Values("ED25519", "RSA", "EC"));

TEST(Signature, AnotherPublishersKeyIsRefused)
{
    const QByteArray signedFile = SignProgram(program(), key("ED25519").privatePem);
    const QString file = writeFile(QStringLiteral("prog"), signedFile);
    // A freshly made ED25519 pair has the same type as the signing key but a different key.
    const auto other = testsupport::MakeTestKeyPair("ED25519");
    EXPECT_FALSE(VerifySignedProgram(file, writeFile(QStringLiteral("other.pem"), other.publicPem)).ok);
    // A key of another type than the one that signed.
    EXPECT_FALSE(VerifySignedProgram(file, writeFile(QStringLiteral("rsa.pem"), key("RSA").publicPem)).ok);
}

TEST(Signature, FilesAndKeysThatCannotBeCheckedGiveTheReason)
{
    const QByteArray signedFile = SignProgram(program(), key("ED25519").privatePem);
    const QString file = writeFile(QStringLiteral("prog"), signedFile);
    const QString publicKey = writeFile(QStringLiteral("pub.pem"), key("ED25519").publicPem);

    QByteArray hugeLength = signedFile;
    // The byte twelve from the end is the first of the four bytes before the eight-byte marker,
    // the same four that zeroLength sets to zero. The test expects 0x7f there to be reported as
    // damage.
    hugeLength[hugeLength.size() - 12] = char(0x7f);
    // The program with only a trailer of four zero bytes and the marker, and no signature.
    QByteArray zeroLength = program() + QByteArray("\0\0\0\0ORBSIG01", 12);

    struct Case {
        const char *what;
        QString file, key;
        const char *reasonPart;
    } cases[] = {
        {"no trailer", writeFile(QStringLiteral("plain"), program()), publicKey, "není podepsán"},
        {"empty file", writeFile(QStringLiteral("empty"), QByteArray()), publicKey, "není podepsán"},
        {"length past the start", writeFile(QStringLiteral("huge"), hugeLength), publicKey, "poškozen"},
        {"zero length", writeFile(QStringLiteral("zero"), zeroLength), publicKey, "poškozen"},
        {"missing file", testsupport::ScratchFile(QStringLiteral("absent")), publicKey, "nelze přečíst"},
        {"missing key file", file, testsupport::ScratchFile(QStringLiteral("absent.pem")), "nelze přečíst"},
        {"key not set", file, QString(), "není nastaven"},
        {"not a key", file, writeFile(QStringLiteral("junk.pem"), "-----BEGIN PUBLIC KEY-----\nAAAA\n"),
         "není platný veřejný klíč"},
        {"private key in place of the public one", file,
         writeFile(QStringLiteral("priv.pem"), key("ED25519").privatePem), "není platný veřejný klíč"},
    };
    // Every case must fail, and its reason must contain the given text, so the message tells which
    // of these failures happened.
    for (const Case &c : cases) {
        const SignatureCheck check = VerifySignedProgram(c.file, c.key);
        EXPECT_FALSE(check.ok) << c.what;
        EXPECT_TRUE(check.reason.contains(QString::fromUtf8(c.reasonPart)))
            << c.what << ": " << check.reason.toStdString();
    }
}

TEST(Signature, SigningWithoutAUsableKeyThrows)
{
    // Bytes that are not a key, and a public key in place of a private one, both make SignProgram
    // throw AppError instead of returning data.
    EXPECT_THROW(SignProgram(program(), QByteArray("not a key")), AppError);
    EXPECT_THROW(SignProgram(program(), key("ED25519").publicPem), AppError);
}

TEST(Signature, PublisherKeyComesFromTheSettingsFile)
{
    const QString folder = testsupport::ScratchDir() + QStringLiteral("/sigprog");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Overriding the program path moves the file GetIniFileName names into this test's scratch
    // folder. The empty override at the end resets it for later tests.
    SetProgramFileOverride(folder + QStringLiteral("/orbelin-desk"));
    const QString ini = GetIniFileName();
    EXPECT_TRUE(ConfiguredPublisherKeyPath().isEmpty()); // no settings file

    const auto writeIni = [&ini](const QByteArray &line) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncate replaces the file on each call, so the settings hold only the [SETUP] section
        // with this one line.
        f.write("[SETUP]\n" + line + "\n");
    };
    // A settings file without a PublisherKey line still gives an empty path.
    writeIni("FBDBPath=x");
    EXPECT_TRUE(ConfiguredPublisherKeyPath().isEmpty());
    writeIni("PublisherKey=/etc/orbelin/publisher.pem");
    EXPECT_EQ(ConfiguredPublisherKeyPath(), QStringLiteral("/etc/orbelin/publisher.pem"));
    // A relative path is resolved against the folder of the overridden program file.
    writeIni("PublisherKey=keys/publisher.pem");
    EXPECT_EQ(ConfiguredPublisherKeyPath(), folder + QStringLiteral("/keys/publisher.pem"));
    EXPECT_EQ(PublisherKeySettingKey(), QStringLiteral("SETUP/PublisherKey"));
    SetProgramFileOverride(QString());
}
