#pragma once

#include "import/XlsStream.h"

namespace import {

// Reads an .xls workbook through FreeXL and writes it as the helper's stream: the worksheet
// names, and the cells of worksheet <sheet> when it is not negative. Empty cells are left out.
void writeXlsWorkbook(const char *path, long sheet, XlsStreamWriter &out);

} // namespace import
