// The message document: shape, access layer, set parameter, reading in any
// child order and any encoding.
#include "protocol/errors.h"
#include "protocol/message.h"
#include "protocol/transport.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace
{
// Serialises the message's whole owning document and decodes it as UTF-8, so the expectations
// compare the exact bytes, XML declaration included.
QString text(const IXMLMessagePtr &m)
{
    return QString::fromUtf8(m->OwnerDocument()->ToBytes());
}

// Parses bytes into a document and then wraps that document as a message. Errors from either step
// reach the caller; the error tests below rely on this.
IXMLMessagePtr parse(const QByteArray &bytes)
{
    return GetMessage(ParseXmlDocument(bytes));
}
} // namespace

// A message built from an ID and a text alone gets no Param children at all, only ID then TEXT
// under Message.
TEST(MessageDocument, WithoutParametersHoldsOnlyIdAndText)
{
    TIMessage m(101, QStringLiteral("RemoteSQL"));
    EXPECT_EQ(text(m.Message()),
              QStringLiteral("<?xml version=\"1.0\"?><Message><ID>101</ID><TEXT>RemoteSQL</TEXT></Message>"));
}

// Each line is split at its first '=' only. So "filter=a=b=c" gives the name filter and the value
// a=b=c. A line with no '=', such as "bare", gives an empty name and the whole line as its value.
// "empty=" gives an empty value.
TEST(MessageDocument, ParameterLinesSplitAtTheFirstEqualsSign)
{
    TIMessage m(100,
                {QStringLiteral("login=jan"), QStringLiteral("filter=a=b=c"), QStringLiteral("bare"),
                 QStringLiteral("empty=")},
                QStringLiteral("Login"));
    EXPECT_EQ(text(m.Message()),
              QStringLiteral("<?xml version=\"1.0\"?><Message><ID>100</ID><TEXT>Login</TEXT>"
                             "<Param><NAME>login</NAME><VALUE>jan</VALUE></Param>"
                             "<Param><NAME>filter</NAME><VALUE>a=b=c</VALUE></Param>"
                             "<Param><NAME></NAME><VALUE>bare</VALUE></Param>"
                             "<Param><NAME>empty</NAME><VALUE></VALUE></Param></Message>"));
    // The parameters read back in the order the lines were given, so index 1 is the filter line
    // and index 2 is the bare one.
    const TXMLParamList p = m.Message()->GetParam();
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(p[1].GetVALUE(), QStringLiteral("a=b=c"));
    EXPECT_EQ(p[2].GetNAME(), QString());
    EXPECT_EQ(p[2].GetVALUE(), QStringLiteral("bare"));
}

// The ID is written as signed decimal text and read back as a signed number, so the -1 used for
// the logout message survives a round trip.
TEST(MessageDocument, NegativeIdRoundTrips)
{
    TIMessage m(-1, QStringLiteral("Exit"));
    const QByteArray bytes = m.Message()->OwnerDocument()->ToBytes();
    EXPECT_TRUE(bytes.contains("<ID>-1</ID>"));
    EXPECT_EQ(parse(bytes)->GetID(), -1);
}

// The third order also pads the ID as " 7 ", so the reader must accept whitespace around the
// number as well as any order of children.
TEST(MessageDocument, ReadsTheSameWhateverTheOrderOfChildren)
{
    const QByteArray orders[] = {
        "<Message><ID>7</ID><TEXT>ok</TEXT><Param><NAME>user</NAME><VALUE>Jan</VALUE></Param></Message>",
        "<Message><TEXT>ok</TEXT><ID>7</ID><Param><VALUE>Jan</VALUE><NAME>user</NAME></Param></Message>",
        "<Message><Param><NAME>user</NAME><VALUE>Jan</VALUE></Param><TEXT>ok</TEXT><ID> 7 </ID></Message>",
    };
    for (const QByteArray &xml : orders) {
        // Labels any failure with the document that caused it.
        SCOPED_TRACE(xml.constData());
        const IXMLMessagePtr m = parse(xml);
        EXPECT_EQ(m->GetID(), 7);
        EXPECT_EQ(m->GetTEXT(), QStringLiteral("ok"));
        ASSERT_EQ(m->GetParam().Count(), 1);
        EXPECT_EQ(m->GetParam()[0].GetNAME(), QStringLiteral("user"));
        EXPECT_EQ(m->GetParam()[0].GetVALUE(), QStringLiteral("Jan"));
    }
}

// Names are matched case-sensitively, and only the first match is replaced in place. The second
// "datum" overwrites index 0 and leaves "datum_kat" at index 1. "DATUM" matches nothing and is
// appended, which gives three parameters.
TEST(MessageDocument, SetParameterReplacesTheFirstExactMatchOrAppends)
{
    IXMLMessagePtr m = NewMessage();
    m->SetID(10);
    m->SetTEXT(QStringLiteral("Akt. sortimentu"));
    SetParameter(*m, QStringLiteral("datum"), QStringLiteral("null"));
    SetParameter(*m, QStringLiteral("datum_kat"), QStringLiteral("null"));
    SetParameter(*m, QStringLiteral("datum"), QStringLiteral("'05.03.2024'"));
    SetParameter(*m, QStringLiteral("DATUM"), QStringLiteral("x"));
    const TXMLParamList p = m->GetParam();
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p[0].GetNAME(), QStringLiteral("datum"));
    EXPECT_EQ(p[0].GetVALUE(), QStringLiteral("'05.03.2024'"));
    EXPECT_EQ(p[1].GetVALUE(), QStringLiteral("null"));
    EXPECT_EQ(p[2].GetNAME(), QStringLiteral("DATUM"));
    // ID and TEXT stay first although the parameters were added later.
    EXPECT_TRUE(text(m).startsWith(
        QStringLiteral("<?xml version=\"1.0\"?><Message><ID>10</ID><TEXT>Akt. sortimentu</TEXT><Param>")));
}

// Add appends "b" and Insert(0) puts "a" in front of it. Insert(5) is past the end, so "c" is
// appended, giving a, b, c. Remove returns the index the item had, here 1, or -1 when the item is
// not in the list. Items with an index out of range gives a null parameter rather than throwing.
TEST(MessageDocument, ParamListOperations)
{
    IXMLMessagePtr m = NewMessage();
    TXMLParamList p = m->GetParam();
    p.Add().SetNAME(QStringLiteral("b"));
    p.Insert(0).SetNAME(QStringLiteral("a"));
    p.Insert(5).SetNAME(QStringLiteral("c")); // past the end: appended
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p.Items(0).GetNAME(), QStringLiteral("a"));
    EXPECT_EQ(p.Items(2).GetNAME(), QStringLiteral("c"));
    EXPECT_EQ(p.Remove(p.Items(1)), 1);
    EXPECT_EQ(p.Remove(TXMLParam()), -1);
    p.Delete(0);
    ASSERT_EQ(p.Count(), 1);
    EXPECT_EQ(p.Items(0).GetNAME(), QStringLiteral("c"));
    EXPECT_TRUE(p.Items(7).IsNull());
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
}

// The value holds both '&' and '<', so escaping on write and unescaping on read must both work
// alongside the non-ASCII letters.
TEST(MessageDocument, CzechTextSurvivesSerialisation)
{
    TIMessage m(0, {QStringLiteral("info=Příliš žluťoučký kůň & <koně>")}, QStringLiteral("Úspěch"));
    const IXMLMessagePtr back = parse(m.Message()->OwnerDocument()->ToBytes());
    EXPECT_EQ(back->GetTEXT(), QStringLiteral("Úspěch"));
    EXPECT_EQ(back->GetParam()[0].GetVALUE(), QStringLiteral("Příliš žluťoučký kůň & <koně>"));
}

// The same body is encoded in eight ways, and every one must read back as ID 0 with the same Czech
// text.
TEST(MessageDocument, ReadsAnyEncodingAConformingParserKnows)
{
    const QString czech = QStringLiteral("Přihlášení proběhlo úspěšně");
    const QString body = QStringLiteral("<Message><ID>0</ID><TEXT>%1</TEXT></Message>").arg(czech);
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // Each of these encoders writes the body in a legacy single-byte code page, and the
    // declaration in front of it names that code page.
    QStringEncoder cp1250enc("windows-1250"), latin2enc("ISO-8859-2");
    const QByteArray cp1250 = cp1250enc.encode(body), latin2 = latin2enc.encode(body);
    QStringEncoder u16le(QStringConverter::Utf16LE), u16be(QStringConverter::Utf16BE);
    QStringEncoder u16bom(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder u32(QStringConverter::Utf32BE, QStringConverter::Flag::WriteBom);
    // The two UTF-16 cases without a byte order mark carry this declaration, so the byte order has
    // to be found from the declaration's own bytes. The UTF-32 case has a byte order mark and no
    // declaration.
    const QString decl16 = QString(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + body);
    const Case cases[] = {
        {"utf-8 undeclared", body.toUtf8()},
        {"utf-8 with bom", QByteArray("\xEF\xBB\xBF") + body.toUtf8()},
        {"windows-1250", QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?>") + cp1250},
        {"iso-8859-2", QByteArray("<?xml version='1.0' encoding='ISO-8859-2'?>") + latin2},
        {"utf-16le no bom", u16le.encode(decl16)},
        {"utf-16be no bom", u16be.encode(decl16)},
        {"utf-16 bom", u16bom.encode(decl16)},
        {"utf-32 bom", u32.encode(body)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const IXMLMessagePtr m = parse(c.bytes);
        EXPECT_EQ(m->GetID(), 0);
        EXPECT_EQ(m->GetTEXT(), czech);
    }
}

// An unclosed root, empty input and an unknown encoding name all fail while parsing. A root other
// than Message fails when it is wrapped. A missing ID, the non-numeric "12x" and 99999999999 fail
// only when GetID is called; that last value is larger than 2147483647.
TEST(MessageDocument, BadDocumentsGiveClearErrors)
{
    EXPECT_THROW(ParseXmlDocument("<Message><ID>1</ID>"), FrameError);
    EXPECT_THROW(ParseXmlDocument(""), FrameError);
    EXPECT_THROW(ParseXmlDocument("<?xml version=\"1.0\" encoding=\"x-no-such\"?><Message/>"), FrameError);
    EXPECT_THROW(parse("<Order><ID>1</ID></Order>"), FrameError);
    EXPECT_THROW(parse("<Message><TEXT>no id</TEXT></Message>")->GetID(), FrameError);
    EXPECT_THROW(parse("<Message><ID>12x</ID></Message>")->GetID(), FrameError);
    EXPECT_THROW(parse("<Message><ID>99999999999</ID></Message>")->GetID(), FrameError);
    // A missing TEXT reads as empty.
    EXPECT_EQ(parse("<Message><ID>1</ID></Message>")->GetTEXT(), QString());
}

// Expanded, &b; would be ten copies of a ten-character entity, 100 characters in all. The test
// passes if parsing throws FrameError, or if TEXT stays under 10 characters.
TEST(MessageDocument, EntitiesDoNotExpand)
{
    // No DTD is read: an entity bomb is not expanded (and its use is an error).
    const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                            "<Message><ID>1</ID><TEXT>&b;</TEXT></Message>";
    XmlDocumentPtr doc;
    try {
        doc = ParseXmlDocument(bomb);
    } catch (const FrameError &) {
        return;
    }
    EXPECT_LT(GetMessage(doc)->GetTEXT().size(), 10);
}
