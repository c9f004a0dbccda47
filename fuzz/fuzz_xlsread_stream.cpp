// Any bytes as the .xls helper's output: the parser accepts or refuses, never reads past it;
// what it accepts writes back to the same bytes.
#include "import/XlsStream.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    import::XlsStreamContent content;
    std::string error;
    if (!import::parseXlsStream(bytes, content, &error) || content.password || !content.failure.empty())
        return 0;
    char *buffer = nullptr;
    std::size_t length = 0;
    std::FILE *f = open_memstream(&buffer, &length);
    import::XlsStreamWriter w(f);
    w.begin();
    for (const std::string &n : content.names)
        w.sheetName(n);
    if (content.sheet >= 0)
        w.beginSheet(std::uint32_t(content.sheet));
    for (const import::XlsStreamCell &c : content.cells)
        w.cell(c.row, c.column, c.text);
    w.end();
    std::fclose(f);
    const bool same = std::string_view(buffer, length) == bytes;
    std::free(buffer);
    if (!same)
        __builtin_trap();
    return 0;
}
