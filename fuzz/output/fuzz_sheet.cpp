// Workbook packages as the sheet reader takes them from a user's file: zip, workbook, relationships, shared
// strings, styles and the active sheet's XML.
#include "output/SheetReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const output::SheetReadResult result = output::ReadXlsxSheet(bytes);
    (void)output::ToImportTable(result.table);
    return 0;
}
