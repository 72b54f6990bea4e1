// The message parser: any bytes as a received message document, read through
// the access layer, changed with SetParameter and written back; what was
// written must read back the same (line ends aside).
#include "protocol/errors.h"
#include "protocol/message.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// The XML line-end rule: a CR that reached the text through a character
// reference is written as it is and reads back as LF, as in any serialiser
// that escapes only markup.
QString lineEnds(QString s)
{
    return s.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    try {
        XmlDocumentPtr doc =
            XmlDocument::Parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        IXMLMessagePtr m = GetMessage(doc);
        const QString text = m->GetTEXT();
        int id = 0;
        bool hasId = true;
        try {
            id = m->GetID();
        } catch (const FrameError &) {
            hasId = false;
        }
        TXMLParamList params = m->GetParam();
        const int count = params.Count();
        QString firstName;
        if (count > 0)
            firstName = params.Items(0).GetNAME();
        SetParameter(*m, firstName, QStringLiteral("x=y"));
        SetParameter(*m, QStringLiteral("datum"), QStringLiteral("'05.03.2024'"));

        IXMLMessagePtr back = GetMessage(XmlDocument::Parse(doc->ToBytes()));
        if (hasId && back->GetID() != id)
            abort();
        if (back->GetTEXT() != lineEnds(text))
            abort();
        if (back->GetParam().Count() < count)
            abort();
    } catch (const FrameError &) {
    }
    return 0;
}
