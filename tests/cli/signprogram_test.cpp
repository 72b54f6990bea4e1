// orbelin sign-program and verify-program, and the recipe of docs/signing.md
// for signing with the openssl tool and the shell alone.

#include "core/signature.h"
#include "tests/support/testkeys.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace
{

// A failed open is reported and not fatal, and the path is returned anyway. The QFile closes when
// it goes out of scope, so the data is on disk before the caller uses the path.
QString writeFile(const QString &name, const QByteArray &data)
{
    const QString path = testsupport::ScratchFile(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

// A missing or unreadable file gives an empty array, so the checks that use it fail instead of
// throwing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the built command-line program for at most 60 seconds. Only the exit code and the standard
// error output, read as UTF-8, come back; standard output is dropped.
std::pair<int, QString> cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ORBELIN_CLI_PROGRAM), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// The length 13 is passed explicitly because the literal holds an embedded NUL and bytes that are
// not text. Then 5000 filler bytes follow, so the input is binary and larger than a few bytes.
const QByteArray kProgram = QByteArray("MZ program\0\x01\x02", 13) + QByteArray(5000, '\x90');

TEST(SignProgram, SignsAndChecksFromTheCommandLine)
{
    const auto key = testsupport::MakeTestKeyPair("ED25519");
    const QString priv = writeFile(QStringLiteral("priv.pem"), key.privatePem);
    const QString pub = writeFile(QStringLiteral("pub.pem"), key.publicPem);
    const QString in = writeFile(QStringLiteral("setup"), kProgram);
    const QString out = testsupport::ScratchFile(QStringLiteral("setup.signed"));

    // The signed file begins with the unchanged program and the signature data follows it, which
    // is why startsWith must hold.
    EXPECT_EQ(cli({QStringLiteral("sign-program"), QStringLiteral("--key"), priv, in, out}).first, 0);
    EXPECT_TRUE(readFile(out).startsWith(kProgram));
    EXPECT_EQ(cli({QStringLiteral("verify-program"), QStringLiteral("--key"), pub, out}).first, 0);

    QByteArray tampered = readFile(out);
    // Offset 5 lies inside the program part, so the signed bytes no longer match and verification
    // exits with 1.
    tampered[5] = 'X';
    const auto [code, why] = cli({QStringLiteral("verify-program"), QStringLiteral("--key"), pub,
                                  writeFile(QStringLiteral("t"), tampered)});
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(why.contains(QStringLiteral("nesouhlasí"))) << why.toStdString();

    // A public key in place of the private one, an unreadable input: nothing written.
    const QString none = testsupport::ScratchFile(QStringLiteral("none"));
    // Key and input failures exit with 1 and leave the output file uncreated. Missing arguments,
    // such as no --key or no output, exit with 2.
    EXPECT_EQ(cli({QStringLiteral("sign-program"), QStringLiteral("--key"), pub, in, none}).first, 1);
    EXPECT_EQ(cli({QStringLiteral("sign-program"), QStringLiteral("--key"), priv, none, none}).first, 1);
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_EQ(cli({QStringLiteral("sign-program"), in, out}).first, 2);
    EXPECT_EQ(cli({QStringLiteral("verify-program"), QStringLiteral("--key"), pub}).first, 2);
}

// The shell recipe of docs/signing.md makes files the program accepts.
TEST(SignProgram, TheOpensslRecipeOfTheDocsMakesTheSameFormat)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "no openssl tool";
    for (const char *type : {"ED25519", "RSA", "EC"}) {
        SCOPED_TRACE(type);
        const auto key = testsupport::MakeTestKeyPair(type);
        const QString priv = writeFile(QStringLiteral("priv.pem"), key.privatePem);
        const QString pub = writeFile(QStringLiteral("pub.pem"), key.publicPem);
        const QString in = writeFile(QStringLiteral("orbelin-desk"), kProgram);
        const QString out = in + QStringLiteral(".signed");
        // Ed25519 is signed over the raw message with pkeyutl -rawin, since it does its own
        // hashing. RSA and EC keys sign a SHA-256 digest through dgst.
        const QString sign =
            std::string(type) == "ED25519"
                ? QStringLiteral("openssl pkeyutl -sign -rawin -inkey \"$1\" -in \"$2\" -out sig")
                : QStringLiteral("openssl dgst -sha256 -sign \"$1\" -out sig \"$2\"");
        QProcess sh;
        sh.setWorkingDirectory(testsupport::ScratchDir());
        // The script writes the program, then the signature, then the signature's length as 4
        // big-endian bytes built from octal escapes, then the ORBSIG01 marker. "sign" becomes $0,
        // followed by the key, the input and the output. set -e stops the script at the first
        // failing command.
        sh.start(
            QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral("set -e; ") + sign +
                 QStringLiteral("\nbe32() { local n=$1; printf \"\\\\$(printf %03o $((n>>24&255)))"
                                "\\\\$(printf %03o $((n>>16&255)))\\\\$(printf %03o $((n>>8&255)))"
                                "\\\\$(printf %03o $((n&255)))\"; }\n"
                                "{ cat \"$2\" sig; be32 \"$(stat -c %s sig)\"; printf ORBSIG01; } > \"$3\""),
             QStringLiteral("sign"), priv, in, out});
        ASSERT_TRUE(sh.waitForFinished(60000));
        ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
        // The file that the shell made is verified in-process with the public key, so the format
        // checked is the program's own.
        const SignatureCheck check = VerifySignedProgram(out, pub);
        EXPECT_TRUE(check.ok) << check.reason.toStdString();
    }
}

} // namespace
