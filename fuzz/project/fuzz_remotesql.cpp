// The remote SQL document (request 101).
#include "documentwalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzwalk::ReceiveDocument<TXMLRemoteSql>(data, size);
}
