/*
 * Reads an .xls workbook with FreeXL and reports it through an XlsStreamWriter. The writer gets
 * begin(), then one of three outcomes: a password marker, a failure with a reason, or every
 * worksheet name followed, when a sheet index is given, by that sheet's non-empty cells and end().
 * The Handle closes the FreeXL handle on every return path. Cells are sent row by row, left to
 * right, with 1-based row and column numbers.
 */
#include "XlsRead.h"

#include <freexl.h>

#include <string>

namespace import {

namespace {
// Owns the FreeXL handle so that each early return of writeXlsWorkbook closes it; the pointer
// stays null when freexl_open hands back none.
class Handle {
public:
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
    const void *h = nullptr;
};

std::string reason(int code) { return "the workbook's contents are damaged (FreeXL " + std::to_string(code) + ")"; }
} // namespace

void writeXlsWorkbook(const char *path, long sheet, XlsStreamWriter &out)
{
    out.begin();
    Handle xls;
    // The open result is checked only after the password test, so a handle returned alongside an
    // error can still be reported as a protected workbook rather than a damaged one.
    const int rc = freexl_open(path, &xls.h);
    unsigned int info = 0;
    if (xls.h && freexl_get_info(xls.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        out.password();
        return;
    }
    if (rc != FREEXL_OK) {
        out.failure(reason(rc));
        return;
    }
    unsigned int count = 0;
    if (int e = freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &count); e != FREEXL_OK) {
        out.failure(reason(e));
        return;
    }
    // The name call takes an unsigned short index, so at most 65536 names are written; a count of
    // 70000 stops after index 65535.
    for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
        const char *name = nullptr;
        if (int e = freexl_get_worksheet_name(xls.h, static_cast<unsigned short>(i), &name); e != FREEXL_OK || !name) {
            out.failure(reason(e));
            return;
        }
        out.sheetName(name);
    }
    if (sheet >= 0) {
        // sheet is non-negative here, so the unsigned comparison keeps its value, and main already
        // limits it to 0xFFFF, so the short cast below keeps it too.
        if (static_cast<unsigned long>(sheet) >= count) {
            out.failure("the worksheet is not in the workbook");
            return;
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (int e = freexl_select_active_worksheet(xls.h, static_cast<unsigned short>(sheet)); e != FREEXL_OK) {
            out.failure(reason(e));
            return;
        }
        if (int e = freexl_worksheet_dimensions(xls.h, &rows, &columns); e != FREEXL_OK) {
            out.failure(reason(e));
            return;
        }
        if (rows > MaxRows || columns > MaxColumns) {
            out.failure("the worksheet is larger than a workbook can be");
            return;
        }
        out.beginSheet(static_cast<std::uint32_t>(sheet));
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                // A cell FreeXL cannot read is skipped instead of failing the whole sheet.
                if (freexl_get_cell_value(xls.h, r, c, &v) != FREEXL_OK)
                    continue;
                std::string text;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    text = std::to_string(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = formatNumber(v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (v.value.text_value)
                        text = v.value.text_value;
                    break;
                default:
                    break;
                }
                // Blank cells, unknown types and null text give empty text and are not written;
                // row 0, column 2 is sent as cell(1, 3).
                if (!text.empty())
                    out.cell(r + 1, c + 1U, text);
            }
        }
    }
    out.end();
}

} // namespace import
