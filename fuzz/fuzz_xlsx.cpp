// Any bytes as a workbook package held in memory: every worksheet read, every cell asked for.
#include "import/SpreadsheetReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    import::ReaderLimits limits;
    // Small caps keep each run fast; the caps themselves are what is under test.
    limits.partBytes = 8 << 20;
    limits.workbookBytes = 16 << 20;
    limits.storedCells = 100000;
    try {
        auto reader = import::SpreadsheetReader::openZipBytes(bytes, QStringLiteral("fuzz.xlsx"), limits);
        for (int i = 0; i < reader->sheetCount(); ++i) {
            const import::Worksheet *sheet = reader->sheet(reader->sheetName(i));
            if (!sheet)
                __builtin_trap(); // a listed worksheet must be found by its name
            const int rows = std::min(sheet->usedRows() + 1, 200), columns = std::min(sheet->usedColumns() + 1, 200);
            for (int r = 0; r <= rows; ++r)
                for (int c = 0; c <= columns; ++c)
                    (void)sheet->cellText(r, c).size();
        }
    } catch (const import::WorkbookError &) {
    }
    return 0;
}
