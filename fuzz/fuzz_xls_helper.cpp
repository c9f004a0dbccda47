// Any bytes as an .xls file through the helper's reading code, under ASan: FreeXL's own
// faults show here (the reason it runs in a separate process), and so would ours.
#include "XlsRead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int fd = memfd_create("fuzz.xls", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    static std::FILE *sink = std::fopen("/dev/null", "wb");
    if (fd < 0 || !sink || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    for (long sheet = -1; sheet < 3; ++sheet) {
        import::XlsStreamWriter out(sink);
        import::writeXlsWorkbook(path.c_str(), sheet, out);
    }
    return 0;
}
