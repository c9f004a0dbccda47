// A .dta file read into markers held in memory: refused when its numbers do not fit it, else
// every marker has its set's lines and no marker reaches past the file.
#include "FuzzSupport.h"

#include "common/Errors.h"

#include "import/ForeignDatabases.h"
#include "import/SetWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Scratch &s = fuzz::scratch();
    s.clear();
    fuzz::Input in(data, size);
    const int lines = 1 + std::max(in.byte(), 0) % 4;
    const QByteArray file = in.rest().left(16384);
    s.write(QStringLiteral("F.dta"), file);
    try {
        import::Other2File dta(s.path(QStringLiteral("F.dta")));
        if (file.size() < 154 || dta.maxLength < 1 || dta.maxLength > file.size())
            fuzz::fail("numbers outside the file were taken");
        import::MemoryWriter out(lines);
        dta.Other2Import(out, {});
        const qint64 perMarker = qint64(lines) * (dta.maxLength + 1);
        if (qint64(out.markers.size() - 1) * (perMarker + 1) > file.size() - 154)
            fuzz::fail("more markers than the file holds");
        for (const auto &m : out.markers)
            if (m.records.size() != lines)
                fuzz::fail("a marker without its set's lines");
    } catch (const import::IllegalImportFile &) {
    } catch (const common::PelkError &) {
    }
    return 0;
}
