// The frame receiver: a byte stream of frames (4-byte big-endian length and a
// zip archive), each opened as the receiver does it, with small bounds so that
// the bounds themselves are exercised.
#include "protocol/archive.h"
#include "protocol/errors.h"
#include "protocol/message.h"
#include "protocol/transport.h"

#include <QtEndian>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TransportLimits limits;
    limits.maxFrameBytes = 1 << 20;
    limits.maxEntryBytes = 4 << 20;
    size_t at = 0;
    while (size - at >= 4) {
        const quint32 n = qFromBigEndian<quint32>(data + at);
        at += 4;
        if (n > limits.maxFrameBytes || n > size - at)
            break; // refused, or the stream ends inside the frame
        const QByteArray archive(reinterpret_cast<const char *>(data + at), qsizetype(n));
        at += n;
        try {
            ZipEntry entry = UnzipFirstEntry(archive, limits.maxEntryBytes);
            XmlDocumentPtr doc = XmlDocument::Parse(std::move(entry.data));
            if (entry.name == TIMessage::MessageEntryName()) {
                IXMLMessagePtr m = GetMessage(doc);
                (void)m->GetTEXT();
                try {
                    (void)m->GetID();
                } catch (const FrameError &) {
                }
                const TXMLParamList params = m->GetParam();
                for (int i = 0; i < params.Count() && i < 64; ++i)
                    (void)(params.Items(i).GetNAME() + params.Items(i).GetVALUE());
            }
        } catch (const FrameError &) {
        }
    }
    return 0;
}
