// pelk-xlsread PATH [SHEET]: writes an .xls workbook's worksheet names, and the cells of
// worksheet SHEET (from 0) when given, to standard output as the import's length-prefixed
// stream. The import starts it under memory, time and output limits, because the .xls
// library has read out of bounds on damaged files.
#include "XlsRead.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3)
        return 2;
    long sheet = -1;
    if (argc == 3) {
        char *end = nullptr;
        sheet = std::strtol(argv[2], &end, 10);
        if (!*argv[2] || *end || sheet < 0 || sheet > 0xFFFF)
            return 2;
    }
    import::XlsStreamWriter out(stdout);
    import::writeXlsWorkbook(argv[1], sheet, out);
    return out.ok() ? 0 : 1;
}
