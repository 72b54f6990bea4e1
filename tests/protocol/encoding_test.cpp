// The password digest, the version numbers and base64.
#include "core/identity.h"
#include "protocol/encoding.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// Digests are compared as lower-case hex text. An empty password gives the digest of zero bytes.
TEST(PasswordDigest, KnownValues)
{
    const struct {
        QString password;
        const char *digest;
    } cases[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"}, // MD5 of zero bytes
        {QStringLiteral("Heslo123"), "29d847ffce86b63c39a756a25b198751"},
        // Czech letters are digested over their windows-1250 bytes (not UTF-8,
        // whose digest would be 7f940131395ca5cd8dab278f23293d20).
        {QStringLiteral("Příliš žluťoučký kůň"), "ce11a458ec58da96d08601be7898b729"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PasswordDigest(c.password), QLatin1String(c.digest)) << c.password.toStdString();
}

TEST(PasswordDigest, AlwaysThirtyTwoLowerCaseHexCharacters)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    // A single letter, letters from outside Latin-1, and a 300-character password all give the
    // same 32-character form.
    for (const QString &p : {QStringLiteral("A"), QStringLiteral("ŽŠČŘĎŤŇ"), QString(300, QLatin1Char('Z'))})
        EXPECT_TRUE(hex.match(PasswordDigest(p)).hasMatch()) << PasswordDigest(p).toStdString();
}

TEST(Windows1250, RoundTrip)
{
    const QString czech = QStringLiteral("ěščřžýáíéúůťďň ĚŠČŘŽÝÁÍÉÚŮŤĎŇ");
    const QByteArray bytes = ToWindows1250(czech);
    // Each of these characters is one byte in windows-1250, so the byte count equals the character
    // count.
    EXPECT_EQ(bytes.size(), czech.size());
    // Index 1 of the string is š.
    EXPECT_EQ(quint8(bytes.at(1)), 0x9a); // š
    EXPECT_EQ(FromWindows1250(bytes), czech);
}

TEST(VersionNumbers, FromTheFileVersion)
{
    EXPECT_EQ(LoginVersionNumberOf(QStringLiteral("3.12.0.5")), 312);
    EXPECT_EQ(ProgramVersionNumberOf(QStringLiteral("3.12.0.5")), 3 * 1000000 + 12 * 10000 + 0 * 100 + 5);
}

TEST(Base64, StrictStandardAlphabet)
{
    // Padding is accepted, and + and / belong to the standard alphabet.
    EXPECT_EQ(Base64Decode("QUJD"), QByteArray("ABC"));
    EXPECT_EQ(Base64Decode("QUI="), QByteArray("AB"));
    EXPECT_EQ(Base64Decode("+/+/"), QByteArray("\xfb\xff\xbf"));
    EXPECT_EQ(Base64Decode(""), QByteArray());
    // Each of these is refused: a length that is not a multiple of four, a line break anywhere,
    // the URL-safe - and _, padding inside a group, and padding beyond a group.
    for (const QByteArray &bad : {QByteArray("QUJ"), QByteArray("QUJD\n"), QByteArray("QU\nJD"),
                                  QByteArray("Q-_D"), QByteArray("QU=D"), QByteArray("QUJD====")})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad.constData();
    const QByteArray all = [] {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
        return b;
    }();
    // All 256 byte values survive encoding and decoding.
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}
