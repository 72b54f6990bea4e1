// The order import table, a Paradox file another program writes: any bytes
// give rows or ImportFileError, never a read outside the buffer.
#include "store/importtable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const QList<store::ImportRow> rows = store::parseImportTable(
            QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("export.db"));
        (void)rows;
    } catch (const store::ImportFileError &) {
    }
    return 0;
}
