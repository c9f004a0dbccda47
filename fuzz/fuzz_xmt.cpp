// An Xmt file, pre-scanned and read set by set into markers held in memory. Whatever the file,
// the reading ends, every marker has its set's lines, and every stored line fits its record.
#include "FuzzSupport.h"

#include "import/LineReader.h"
#include "import/SetWriter.h"
#include "import/XmtImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).left(16384);
    import::LineReader reader(file);
    const import::XmtScan scan = import::XmtPreScan(reader);
    if (scan.result == import::XmtScan::Result::Refused && scan.badLine < 2)
        fuzz::fail("line 1 refused");
    if (scan.result != import::XmtScan::Result::Sets)
        return 0;
    import::XmtFile xmt(file);
    if (!xmt.findFirstSet())
        return 0;
    for (int setNo = 1; setNo <= scan.setCount(); ++setNo) {
        const import::XmtSetFacts facts = import::DsplXmt(xmt.ImpLine(), scan, setNo);
        if (facts.across < 1 || facts.across > 10)
            fuzz::fail("markers side by side out of range");
        const int lines = std::clamp(facts.lines, 1, 17) * (facts.dbl ? 2 : 1);
        import::MemoryWriter out(lines);
        xmt.XmtImport(facts.across, out, {});
        if (out.markers.size() % facts.across != 0)
            fuzz::fail("a row with fewer markers than side by side");
        for (const auto &m : out.markers) {
            if (m.records.size() != lines)
                fuzz::fail("a marker without its set's lines");
            for (const QString &r : m.records)
                if (r.size() > 122 || r.contains(QLatin1Char('\r')) || r.contains(QLatin1Char('\n')))
                    fuzz::fail("a stored line that does not fit its record");
        }
        if (!xmt.atNextSet())
            break;
    }
    return 0;
}
