// A foreign index file and its companion (the input split by a two-byte length), shown and
// imported set by set into markers held in memory. Whatever the files, each reading ends (a
// row chain that loops is refused), a refusal comes before any marker of its set, and every
// marker has its set's lines.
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
    const QByteArray index = in.part(4096);
    s.write(QStringLiteral("F.ind"), index);
    s.write(QStringLiteral("F.Set"), in.rest().left(16384));
    try {
        import::VornDatabase db(s.path(QStringLiteral("F.ind")), import::vornCompanionPath(s.path(QStringLiteral("F.ind"))));
        for (int setNo = 1; setNo == 1 || setNo <= db.SetCount(); ++setNo) {
            import::VornSetFacts facts;
            if (!db.DsplVorn(setNo, facts))
                continue;
            if (facts.across < 1 || facts.across > 36)
                fuzz::fail("markers side by side out of range");
            import::MemoryWriter out(lines);
            try {
                db.VornImport(out, {});
            } catch (const import::IllegalImportFile &) {
                fuzz::fail("a set shown was refused while it was written");
            }
            for (const auto &m : out.markers)
                if (m.records.size() != lines)
                    fuzz::fail("a marker without its set's lines");
        }
    } catch (const import::IllegalImportFile &) {
    } catch (const common::PelkError &) {
    }
    return 0;
}
