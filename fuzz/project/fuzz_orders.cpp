// The order documents the server sends: the reply to an order (request 50),
// the reply to its confirmation (51) and the ordered items it holds (17).
#include "documentwalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzwalk::ReceiveDocument<TXMLOrderReplyTyp, TXMLOrderInfo, TXMLEvidPolTyp>(data, size);
}
