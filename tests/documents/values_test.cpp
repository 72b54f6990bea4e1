// The value rules of the bindings: numbers, texts, decimal texts, dates and
// base64, read and written whatever the workstation's regional settings.

#include "core/exchangeformat.h"
#include "documents/aktualizace.h"
#include "documents/cenik.h"
#include "documents/objednavka.h"
#include "documentstest.h"

#include <QLocale>
#include <clocale>
#include <functional>
#include <memory>

namespace
{

// Formats with numeric fields only, so expected dates in the table are plain text that stays the
// same under the Czech default locale; an empty optional shows as "null", which is how the cases
// for empty and absent dates are told apart from real values.
QString show(const std::optional<QDateTime> &d)
{
    return d ? d->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("null");
}

// A photo of "ABC" repeated n times shows as "ABCn".
QString showPhoto(const std::optional<QByteArray> &photo)
{
    // An absent photo shows as "none". An empty decoded photo is still a value: size 0 gives n =
    // 0, and "ABC" repeated 0 times is empty, so it shows as "ABC0".
    if (!photo)
        return QStringLiteral("none");
    // n is the size divided by 3, rounded down. For example, 60 bytes give 20. For "ABCD" n is 1,
    // and "ABC" differs from "ABCD", so the raw bytes are shown as Latin-1 instead.
    const qsizetype n = photo->size() / 3;
    return *photo == QByteArray("ABC").repeated(n) ? QStringLiteral("ABC%1").arg(n)
                                                   : QString::fromLatin1(*photo);
}

// One row of the read table. xml is parsed as a whole document. read binds its root and turns one
// value into text, so every kind of value can be compared as a string.
struct ReadCase {
    const char *name;
    const char *xml;
    std::function<QString(const XmlDocumentPtr &)> read;
    const char *expected; // the value shown as text, or a part of the error text
    // When true, expected only has to appear somewhere in the error text. When false, nothing may
    // throw and the read text must equal expected exactly.
    bool fails;
};

// Google Test finds this overload by argument-dependent lookup when it prints a parameter.
// Printing only the name keeps failure output readable instead of dumping the bytes of the
// std::function.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

// One line of a base64 encoder that wraps at 76 characters: "ABC" 19 times.
#define LINE76 "QUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJD"

// Shorthand for BindRoot<T>(doc), so each table row names its binding type once and stays short.
template <class T> T root(const XmlDocumentPtr &doc)
{
    return BindRoot<T>(doc);
}

// Each row runs under the ReadValue fixture's Czech locale and Prague time zone. Test names come
// from the row index (case0, case1, …), so inserting a row renumbers every later case.
const ReadCase kReadCases[] = {
    {"decimal with a dot under a Czech locale", "<Ceny KOD_ZBO='1'><CENA>12.50</CENA></Ceny>",
     [](auto d) { return QString::number(root<TXMLCeny>(d).GetCENA()); }, "12.5", false},
    {"decimal with a comma fails and names the text", "<Ceny KOD_ZBO='1'><CENA>12,50</CENA></Ceny>",
     [](auto d) { return QString::number(root<TXMLCeny>(d).GetCENA()); }, "„12,50“ v Ceny/CENA", true},
    {"missing decimal fails", "<Ceny KOD_ZBO='1'/>",
     [](auto d) { return QString::number(root<TXMLCeny>(d).GetCENA()); }, "Chybí hodnota Ceny/CENA", true},
    {"integer attribute", "<Ceny KOD_ZBO='-17'/>",
     [](auto d) { return QString::number(root<TXMLCeny>(d).GetKOD_ZBO()); }, "-17", false},
    {"missing integer fails", "<StavZbozi KOD_ZBO='1'/>",
     [](auto d) { return QString::number(root<TXMLStavZbozi>(d).GetVOLNO()); },
     "Chybí hodnota StavZbozi/VOLNO", true},
    {"empty integer fails", "<StavZbozi KOD_ZBO='1'><VOLNO></VOLNO></StavZbozi>",
     [](auto d) { return QString::number(root<TXMLStavZbozi>(d).GetVOLNO()); }, "„“ v StavZbozi/VOLNO", true},
    {"integer with letters fails", "<StavZbozi KOD_ZBO='x1'/>",
     [](auto d) { return QString::number(root<TXMLStavZbozi>(d).GetKOD_ZBO()); }, "„x1“ v StavZbozi/@KOD_ZBO",
     true},
    {"integer with a fraction fails", "<StavZbozi KOD_ZBO='1'><VOLNO>1.0</VOLNO></StavZbozi>",
     [](auto d) { return QString::number(root<TXMLStavZbozi>(d).GetVOLNO()); }, "„1.0“", true},
    {"integer beyond 32 bits fails", "<StavZbozi KOD_ZBO='2147483648'/>",
     [](auto d) { return QString::number(root<TXMLStavZbozi>(d).GetKOD_ZBO()); }, "2147483648", true},
    {"integer surrounded by blanks", "<StavZbozi KOD_ZBO='1'><VOLNO> 42\n</VOLNO></StavZbozi>",
     [](auto d) { return QString::number(root<TXMLStavZbozi>(d).GetVOLNO()); }, "42", false},
    {"small integer beyond 16 bits fails", "<UserInfo><OP>40000</OP></UserInfo>",
     [](auto d) { return QString::number(root<TXMLUserInfoTyp>(d).GetOP()); }, "„40000“ v UserInfo/OP", true},
    {"word 65535", "<IVyrobce KOD_VYR='1'><AKTIVA>65535</AKTIVA></IVyrobce>",
     [](auto d) { return QString::number(root<TXMLIVyrobce>(d).GetAKTIVA()); }, "65535", false},
    {"negative word fails", "<IVyrobce KOD_VYR='1'><AKTIVA>-1</AKTIVA></IVyrobce>",
     [](auto d) { return QString::number(root<TXMLIVyrobce>(d).GetAKTIVA()); }, "IVyrobce/AKTIVA", true},
    {"missing text reads empty", "<UserInfo/>",
     [](auto d) { return QStringLiteral("[%1]").arg(root<TXMLUserInfoTyp>(d).GetNAZEV()); }, "[]", false},
    {"text keeps blanks and entities", "<UserInfo><NAZEV> A &amp; B </NAZEV></UserInfo>",
     [](auto d) { return QStringLiteral("[%1]").arg(root<TXMLUserInfoTyp>(d).GetNAZEV()); }, "[ A & B ]",
     false},
    {"category key keeps its leading zero", "<IKategorie ID='012'/>",
     [](auto d) { return root<TXMLIKategorie>(d).GetID(); }, "012", false},
    {"date alone", "<Polozka ID_VYDEJ='1'><EXPIRACE>01.02.2026</EXPIRACE></Polozka>",
     [](auto d) { return show(root<TXMLPolozka>(d).GetEXPIRACE()); }, "2026-02-01 00:00:00", false},
    {"date with midnight", "<Polozka ID_VYDEJ='1'><EXPIRACE>01.02.2026 00:00:00</EXPIRACE></Polozka>",
     [](auto d) { return show(root<TXMLPolozka>(d).GetEXPIRACE()); }, "2026-02-01 00:00:00", false},
    {"date with time", "<EvidPolozka ID_VYDEJ='1'><DATUM>10.03.2026 14:07:09</DATUM></EvidPolozka>",
     [](auto d) { return show(root<TXMLEvidPolozka>(d).GetDATUM()); }, "2026-03-10 14:07:09", false},
    {"empty expiry is null", "<Polozka ID_VYDEJ='1'><EXPIRACE/></Polozka>",
     [](auto d) { return show(root<TXMLPolozka>(d).GetEXPIRACE()); }, "null", false},
    {"absent expiry is null", "<Polozka ID_VYDEJ='1'/>",
     [](auto d) { return show(root<TXMLPolozka>(d).GetEXPIRACE()); }, "null", false},
    {"malformed expiry fails", "<Polozka ID_VYDEJ='1'><EXPIRACE>2026-02-01</EXPIRACE></Polozka>",
     [](auto d) { return show(root<TXMLPolozka>(d).GetEXPIRACE()); }, "„2026-02-01“ v Polozka/EXPIRACE",
     true},
    {"impossible day fails", "<Polozka ID_VYDEJ='1'><EXPIRACE>31.02.2026</EXPIRACE></Polozka>",
     [](auto d) { return show(root<TXMLPolozka>(d).GetEXPIRACE()); }, "31.02.2026", true},
    {"empty payment date is null", "<IFaktura ID_FAKTURA='1'><DATUM_ZAPL></DATUM_ZAPL></IFaktura>",
     [](auto d) { return show(root<TXMLIFaktura>(d).GetDATUM_ZAPL()); }, "null", false},
    {"empty invoice date fails", "<IFaktura ID_FAKTURA='1'><DATUM_F></DATUM_F></IFaktura>",
     [](auto d) { return show(root<TXMLIFaktura>(d).GetDATUM_F()); }, "IFaktura/DATUM_F", true},
    {"empty validity start fails", "<RABAT><DATUM_OD/></RABAT>",
     [](auto d) { return show(root<TXMLRABAT>(d).GetDATUM_OD()); }, "RABAT/DATUM_OD", true},
    {"Datum kept as received", "<Aktualizace Datum=\"05.03.2024 14:07:09\"/>",
     [](auto d) { return root<TXMLAktualizace>(d).GetDatum(); }, "05.03.2024 14:07:09", false},
    {"DATUM kept as received even when no date", "<Statistiky DATUM='dnes'/>",
     [](auto d) { return root<TXMLStatistikyTyp>(d).GetDATUM(); }, "dnes", false},
    {"photo decoded when IS_FOTO is 1", "<IKarta KOD_ZBO='1'><FOTO>QUJD</FOTO><IS_FOTO>1</IS_FOTO></IKarta>",
     [](auto d) { return QString::fromLatin1(CardPhoto(root<TXMLIKarta>(d)).value_or("none")); }, "ABC",
     false},
    {"no photo when IS_FOTO is 0 whatever FOTO holds",
     "<IKarta KOD_ZBO='1'><FOTO>QUJD</FOTO><IS_FOTO>0</IS_FOTO></IKarta>",
     [](auto d) { return QString::fromLatin1(CardPhoto(root<TXMLIKarta>(d)).value_or("none")); }, "none",
     false},
    {"no photo when IS_FOTO is 2", "<IKarta KOD_ZBO='1'><FOTO>!!</FOTO><IS_FOTO>2</IS_FOTO></IKarta>",
     [](auto d) { return QString::fromLatin1(CardPhoto(root<TXMLIKarta>(d)).value_or("none")); }, "none",
     false},
    {"bad photo text fails when IS_FOTO is 1",
     "<IKarta KOD_ZBO='1'><FOTO>QUJ</FOTO><IS_FOTO>1</IS_FOTO></IKarta>",
     [](auto d) { return QString::fromLatin1(CardPhoto(root<TXMLIKarta>(d)).value_or("none")); },
     "IKarta/FOTO", true},

    // The whole text of an element, however many text and CDATA nodes hold it.
    {"CDATA split at its own end marker reads whole",
     "<items><SQL><![CDATA[UPDATE X SET S = ']]]]><![CDATA[>';]]></SQL></items>",
     [](auto d) { return root<TXMLItems>(d).GetSQL(); }, "UPDATE X SET S = ']]>';", false},
    {"text interrupted by a comment reads whole",
     "<items><SQL>UPDATE X <!-- the second half -->SET A = 1;</SQL></items>",
     [](auto d) { return root<TXMLItems>(d).GetSQL(); }, "UPDATE X SET A = 1;", false},
    {"text, entities and CDATA joined", "<UserInfo><NAZEV>A &amp; <![CDATA[<B>]]> C</NAZEV></UserInfo>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "A & <B> C", false},
    {"untyped text reads whole too", "<UserInfo><MESTO>Česk<!---->ý Krumlov</MESTO></UserInfo>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).ElementText("MESTO"); }, "Český Krumlov", false},
    {"number split by a comment", "<StavZbozi KOD_ZBO='1'><VOLNO>4<!-- -->2</VOLNO></StavZbozi>",
     [](auto d) { return QString::number(root<TXMLStavZbozi>(d).GetVOLNO()); }, "42", false},

    // Documents that are not well-formed are refused by the parser.
    {"undeclared windows-1250 bytes", "<UserInfo><NAZEV>L\xe9k\xe1rna</NAZEV></UserInfo>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "nejsou platné v kódování UTF-8 (bajt 18)",
     true},
    {"invalid UTF-8 in a declared UTF-8 document",
     "<?xml version='1.0' encoding='utf-8'?><UserInfo><NAZEV>\xc3\x28</NAZEV></UserInfo>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "nejsou platné v kódování utf-8", true},
    {"overlong UTF-8", "<UserInfo><NAZEV>\xc0\xafx</NAZEV></UserInfo>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "kódování UTF-8", true},
    {"UTF-8 cut at the end of the document", "<UserInfo/>\xc5",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "kódování UTF-8", true},
    {"byte beyond ASCII in a US-ASCII document",
     "<?xml version='1.0' encoding='US-ASCII'?><UserInfo><NAZEV>\xc3\xa1</NAZEV></UserInfo>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "kódování US-ASCII", true},
    {"control character",
     "<UserInfo><NAZEV>a\x01"
     "b</NAZEV></UserInfo>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "znak U+0001", true},
    {"second root element", "<UserInfo><NAZEV>A</NAZEV></UserInfo><UserInfo/>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "druhý kořenový element „UserInfo“", true},
    {"text after the root", "<UserInfo><NAZEV>A</NAZEV></UserInfo>\nkonec",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "text mimo kořenový element", true},
    {"one character after the root", "<UserInfo/>>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "text mimo kořenový element", true},
    {"CDATA before the root", "<![CDATA[x]]><UserInfo/>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "text mimo kořenový element", true},
    {"declaration after a blank", " <?xml version='1.0'?><UserInfo/>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "deklarace XML", true},
    {"document type after the root", "<UserInfo/><!DOCTYPE UserInfo>",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "deklarace typu dokumentu", true},
    {"comments, instructions and blanks around the root are fine",
     "<?xml version='1.0'?>\r\n<!-- a --><?pi x?>\n<UserInfo><NAZEV>N</NAZEV></UserInfo>\n<!-- b -->\n<?pi "
     "y?>\t",
     [](auto d) { return root<TXMLUserInfoTyp>(d).GetNAZEV(); }, "N", false},

    // Date-times are readings of the clock: the hour the change to summer
    // time skips and the hour the change back repeats (Europe/Prague).
    {"date-time in the skipped hour",
     "<EvidPolozka ID_VYDEJ='1'><DATUM>29.03.2026 02:30:00</DATUM></EvidPolozka>",
     [](auto d) { return show(root<TXMLEvidPolozka>(d).GetDATUM()); }, "2026-03-29 02:30:00", false},
    {"required date-time in the skipped hour",
     "<IFaktura ID_FAKTURA='1'><DATUM_F>29.03.2026 02:00:00</DATUM_F></IFaktura>",
     [](auto d) { return show(root<TXMLIFaktura>(d).GetDATUM_F()); }, "2026-03-29 02:00:00", false},
    {"date-time in the repeated hour", "<RABAT><DATUM_DO>25.10.2026 02:30:00</DATUM_DO></RABAT>",
     [](auto d) { return show(root<TXMLRABAT>(d).GetDATUM_DO()); }, "2026-10-25 02:30:00", false},
    {"skipped hour written back as read",
     "<IFaktura ID_FAKTURA='1'><DATUM_SPL>29.03.2026 02:59:59</DATUM_SPL></IFaktura>",
     [](auto d) {
         // The lambda writes the value it has just read straight back into the same element, so
         // one case covers both directions for a time the clock skips.
         TXMLIFaktura f = root<TXMLIFaktura>(d);
         // If reading or writing moved 02:59:59 on the day summer time starts by an hour, the text
         // would no longer be "29.03.2026 02:59:59" and the case would fail.
         f.SetDATUM_SPL(f.GetDATUM_SPL());
         // The raw element text is read instead of the typed getter, so the comparison is on
         // exactly what the setter wrote.
         return f.ElementText("DATUM_SPL");
     },
     "29.03.2026 02:59:59", false},

    // Base64 wrapped by its encoder: line breaks between groups of four.
    {"photo wrapped at 76 characters with CR LF",
     "<IKarta KOD_ZBO='1'><FOTO>" LINE76 "&#13;&#10;" LINE76
     "&#13;&#10;QUJD&#13;&#10;</FOTO><IS_FOTO>1</IS_FOTO></IKarta>",
     [](auto d) { return showPhoto(CardPhoto(root<TXMLIKarta>(d))); }, "ABC39", false},
    {"photo wrapped with LF",
     "<IKarta KOD_ZBO='1'><FOTO>" LINE76 "\nQUJD</FOTO><IS_FOTO>1</IS_FOTO></IKarta>",
     [](auto d) { return showPhoto(CardPhoto(root<TXMLIKarta>(d))); }, "ABC20", false},
    {"line break inside a group fails",
     "<IKarta KOD_ZBO='1'><FOTO>QU\nJD</FOTO><IS_FOTO>1</IS_FOTO></IKarta>",
     [](auto d) { return QString::fromLatin1(CardPhoto(root<TXMLIKarta>(d)).value_or("none")); },
     "IKarta/FOTO", true},
    {"indented wrapped photo fails",
     "<IKarta KOD_ZBO='1'><FOTO>" LINE76 "\n  QUJD</FOTO><IS_FOTO>1</IS_FOTO></IKarta>",
     [](auto d) { return QString::fromLatin1(CardPhoto(root<TXMLIKarta>(d)).value_or("none")); },
     "IKarta/FOTO", true},
};

// Parameterised fixture: every ReadCase runs with a Czech default QLocale, a Czech C numeric
// locale and a Prague time zone. A parser that leaned on any of these would misread "12.50" or the
// date texts.
class ReadValue : public ::testing::TestWithParam<ReadCase>
{
protected:
    // A Czech workstation: decimal comma, day.month.year, Central European
    // time with its changes to and from summer time.
    void SetUp() override
    {
        // The current default is saved before it is replaced, so TearDown can restore it. Without
        // this, later tests in the same binary would inherit the Czech default.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        // LC_NUMERIC governs C library conversions such as strtod. Under cs_CZ the decimal
        // separator is a comma, so a conversion through the C library would stop at the dot in
        // "12.50". If the locale is not installed, setlocale returns null and nothing changes.
        std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8");
        // Held by pointer so the zone lasts exactly from SetUp until zone_.reset() in TearDown.
        zone_ = std::make_unique<testsupport::ScopedTimeZone>("Europe/Prague");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the zone first, then the locales.
        zone_.reset();
        QLocale::setDefault(saved_);
        // Set back to "C", the locale every C program starts in, rather than to a saved value.
        std::setlocale(LC_NUMERIC, "C");
    }
    // Default QLocale in force before SetUp, put back by TearDown.
    QLocale saved_;
    std::unique_ptr<testsupport::ScopedTimeZone> zone_;
};

// A case's document is parsed, bound and read; an error at any step is the
// case's error.
TEST_P(ReadValue, ReadsOrFailsWithNamedText)
{
    const ReadCase &c = GetParam();
    QString value;
    // Parsing happens inside the lambda, so a refused document is caught the same way as a failed
    // read. value is only assigned if read returns normally.
    const QString error = ErrorOf([&] { value = c.read(FromText(c.xml)); });
    if (c.fails) {
        // Only a fragment of the message has to match. On failure the full error text is streamed
        // out so the mismatch can be seen.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << error.toStdString();
    } else {
        // ErrorOf yields the text "no error" when the lambda throws nothing, so a passing case
        // must match it exactly.
        EXPECT_EQ(error, QStringLiteral("no error"));
        EXPECT_EQ(value, QString::fromUtf8(c.expected));
    }
}

// Google Test accepts only letters, digits and underscores in test names. The descriptive names
// contain spaces, so the index is used instead.
INSTANTIATE_TEST_SUITE_P(Rules, ReadValue, ::testing::ValuesIn(kReadCases),
                         [](const auto &p) { return "case" + std::to_string(p.index); });

// Values are set under the Czech default, but the expected bytes use a dot decimal separator and
// day.month.year dates. DATUM_F is set at midnight and is written as the date alone. Elements come
// out in a fixed order: the attribute first, then the dates, then the sums, although ID_FAKTURA is
// set last and the sums first.
TEST(WriteValue, NumbersAndDatesUseTheExchangeFormatUnderACzechLocale)
{
    // Only the default QLocale is changed here. The C numeric locale and the time zone stay as the
    // process has them.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const XmlDocumentPtr doc = NewXmlDocument();
    TXMLIFaktura f = CreateRoot<TXMLIFaktura>(doc);
    f.SetSUMA_DPH(1234.5);
    f.SetSUMA_UHR(-0.25);
    // Midnight: expected to be written as "01.02.2026" with no time part.
    f.SetDATUM_F(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    // A time other than midnight is written in full, with seconds: "15.02.2026 14:07:09".
    f.SetDATUM_SPL(QDateTime(QDate(2026, 2, 15), QTime(14, 7, 9)));
    // An empty optional is expected to produce an empty DATUM_ZAPL element, not to leave the
    // element out.
    f.SetDATUM_ZAPL(std::nullopt);
    f.SetID_FAKTURA(5);
    // The default is put back before the comparison, because EXPECT_EQ does not stop the test and
    // the restore must happen either way.
    QLocale::setDefault(saved);
    EXPECT_EQ(doc->ToBytes(),
              QByteArray("<?xml version=\"1.0\"?><IFaktura ID_FAKTURA=\"5\"><DATUM_F>01.02.2026</DATUM_F>"
                         "<DATUM_SPL>15.02.2026 14:07:09</DATUM_SPL><DATUM_ZAPL></DATUM_ZAPL>"
                         "<SUMA_DPH>1234.5</SUMA_DPH><SUMA_UHR>-0.25</SUMA_UHR></IFaktura>"));
}

// One strict-decoding case: the text put into FOTO, and the bytes it must decode to.
struct Base64Case {
    const char *text;
    const char *bytes; // nullptr: fails
};

// Photos are decoded strictly: a multiple of four, the standard alphabet, fill
// only at the end, line breaks only after a group of four.
TEST(Base64, PhotoTextsDecodeStrictly)
{
    // Texts are inserted verbatim, so "&#10;", "&#13;", "&#9;" and "&#32;" are character
    // references that the XML parser turns into LF, CR, tab and space before decoding. Examples:
    // "QQ=" has 3 characters, not a multiple of four, so it fails. A lone CR between groups
    // ("QUJD&#13;QUJD") is accepted. Trailing breaks are accepted, but a leading break fails.
    // "QQ==&#10;QQ==" fails because fill appears before the end.
    const Base64Case cases[] = {
        {"", ""},
        {"QQ==", "A"},
        {"QUI=", "AB"},
        {"QUJD", "ABC"},
        {"QUJDRA==", "ABCD"},
        {"QQ=", nullptr},
        {"QQ", nullptr},
        {"Q===", nullptr},
        {"QQ=A", nullptr},
        {"QU JD", nullptr},
        {"QUJD&#10;", "ABC"},
        {"QUJD&#13;&#10;QQ==", "ABCA"},
        {"QUJD&#13;QUJD", "ABCABC"},
        {"QUJD&#10;&#10;QUI=&#13;&#10;", "ABCAB"},
        {"&#10;QUJD", nullptr},
        {"QUJ&#10;D", nullptr},
        {"QQ==&#10;QQ==", nullptr},
        {"QUJD&#10;&#9;QUJD", nullptr},
        {"QUJD&#10;QQ", nullptr},
        {"QU_D", nullptr},
        {"=QUJ", nullptr},
        {"&#32;&#32;&#32;&#32;QUJD", nullptr},
        {"QUJD&#32;&#32;&#32;&#32;", nullptr},
        {"QUJD&#10;&#10;&#10;&#10;", "ABC"},
        {"QQ==QQ==", nullptr},
        {"QUJDRA=A", nullptr},
        {"////", "\xff\xff\xff"},
        {"++++", "\xfb\xef\xbe"},
    };
    // All cases run in one test. Each expectation is tagged with c.text so a failure names its
    // row.
    for (const Base64Case &c : cases) {
        // Every case text is ASCII, so QLatin1String carries it into the document unchanged.
        const XmlDocumentPtr doc =
            FromText(QStringLiteral("<IKarta KOD_ZBO='1'><FOTO>%1</FOTO><IS_FOTO>1</IS_FOTO></IKarta>")
                         .arg(QLatin1String(c.text))
                         .toUtf8());
        QByteArray out;
        const QString error = ErrorOf([&] { out = *CardPhoto(BindRoot<TXMLIKarta>(doc)); });
        if (c.bytes) {
            EXPECT_EQ(error, QStringLiteral("no error")) << c.text;
            EXPECT_EQ(out, QByteArray(c.bytes)) << c.text;
        } else {
            // A refused text only has to produce an error that names the element path.
            EXPECT_TRUE(error.contains(QStringLiteral("IKarta/FOTO"))) << c.text;
        }
    }
}

// Bytes i*7 % 256: since 7 and 256 have no common factor, the first 256 values cover every byte
// value once.
TEST(Base64, PhotoRoundTripsEveryByteValue)
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.append(char(i * 7 % 256));
    // Lengths 997, 998, 999 and 1000 leave remainders 1, 2, 0 and 1 when divided by 3. This covers
    // two fill characters, one fill character and none.
    for (int cut = 0; cut < 4; ++cut) {
        const QByteArray b = bytes.left(997 + cut);
        const XmlDocumentPtr doc = NewXmlDocument();
        TXMLIKarta card = CreateRoot<TXMLIKarta>(doc);
        card.SetFOTO(b);
        card.SetIS_FOTO(1);
        // The first check reads back through the written element itself.
        EXPECT_EQ(card.GetFOTO(), b);
        // The second check serialises the document, parses it again and decodes through CardPhoto.
        // 1000 bytes take 1336 base64 characters, well past one 76-character line.
        EXPECT_EQ(*CardPhoto(BindRoot<TXMLIKarta>(XmlDocument::Parse(doc->ToBytes()))), b);
    }
}

} // namespace
