// The update document (request 10) and the section documents sent on their own:
// customer data, statistics, invoices, discounts old and new, program version.
#include "documentwalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzwalk::ReceiveDocument<TXMLAktualizace, TXMLUserInfoTyp, TXMLStatistikyTyp, TXMLFakturyTyp,
                                     TXMLRabatyTyp, TXMLRabatsTyp, TXMLClientPrgTyp>(data, size);
}
