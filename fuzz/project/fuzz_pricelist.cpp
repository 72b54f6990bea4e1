// The price list document (request 7).
#include "documentwalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzwalk::ReceiveDocument<TXMLCenikTyp>(data, size);
}
