#pragma once

// What both workbook targets do with a package: open it, read every worksheet and ask for
// every cell of its used range and one row and column past it, under small caps.
#include "import/SpreadsheetReader.h"

#include <QByteArray>
#include <algorithm>

namespace fuzz {

inline void readWorkbook(const QByteArray &package)
{
    import::ReaderLimits limits;
    // Small caps keep each run fast; the caps themselves are what is under test.
    limits.partBytes = 8 << 20;
    limits.workbookBytes = 16 << 20;
    limits.storedCells = 100000;
    try {
        auto reader = import::SpreadsheetReader::openZipBytes(package, QStringLiteral("fuzz.xlsx"), limits);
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
}

} // namespace fuzz
