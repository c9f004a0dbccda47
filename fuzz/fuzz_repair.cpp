// A damaged set from outside repaired. A refused repair leaves both files as they were; a
// repaired set holds exactly the readable markers, compact, lines as they stood.
#include "FuzzSupport.h"

#include "common/RecordFile.h"
#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"
#include "sets/SetRepair.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzz::Scratch &s = fuzz::scratch();
    s.clear();
    fuzz::Input in(data, size);
    const QByteArray idx = in.part(4096), mrk = in.rest().left(16384);
    s.write(QStringLiteral("F.i00"), idx);
    s.write(QStringLiteral("F.m00"), mrk);
    const QString idxPath = s.path(QStringLiteral("F.i00")), mrkPath = s.path(QStringLiteral("F.m00"));

    // What a repair must keep: markers from the first, dead entries dropped, up to the first
    // one whose record or lines cannot be read.
    QByteArray expectIdx, expectMrk;
    bool refusable = false;
    try {
        const common::SetHeader h = sets::readSetHeader(idxPath);
        sets::checkSetHeader(h, idxPath);
        const int lines = sets::labLinesFor(h);
        // A header with an empty justification is a byte short; its record is padded.
        expectIdx = h.encode().leftJustified(common::kSetHeaderLength, '\0');
        const qint64 records = idx.size() / common::kMarkerIndexLength - common::kHeaderIndexRecords;
        const qint64 lineRecords = mrk.size() / common::kMarkerLineLength;
        qint64 kept = 0;
        for (qint64 k = 1; k <= records; ++k) {
            common::MarkerIndexRecord rec = common::MarkerIndexRecord::decode(
                idx.mid((k + common::kHeaderIndexRecords - 1) * common::kMarkerIndexLength, common::kMarkerIndexLength));
            if (rec.MrkFirst == 0)
                continue;
            if (rec.MrkFirst < 0 || qint64(rec.MrkFirst) + lines - 1 > lineRecords)
                break;
            const QByteArray lineBytes =
                mrk.mid((qint64(rec.MrkFirst) - 1) * common::kMarkerLineLength, qint64(lines) * common::kMarkerLineLength);
            bool readable = true;
            for (int j = 0; j < lines && readable; ++j) {
                try {
                    common::MarkerLineRecord::decode(lineBytes.mid(j * common::kMarkerLineLength, common::kMarkerLineLength));
                } catch (const common::PelkError &) {
                    readable = false;
                }
            }
            if (!readable)
                break;
            rec.MrkFirst = static_cast<qint32>(kept * lines + 1);
            expectIdx += rec.encode();
            expectMrk += lineBytes;
            ++kept;
        }
    } catch (const common::PelkError &) {
        refusable = true;
    }

    fuzz::FuzzUi ui;
    common::AppState st(ui);
    if (!sets::RepairSetFiles(st, idxPath, mrkPath)) {
        if (!refusable)
            fuzz::fail("a readable set was not repaired");
        if (s.read(QStringLiteral("F.i00")) != idx || s.read(QStringLiteral("F.m00")) != mrk)
            fuzz::fail("a refused repair changed the set");
        return 0;
    }
    if (refusable)
        fuzz::fail("a set with a damaged header was repaired");
    if (s.read(QStringLiteral("F.i00")) != expectIdx)
        fuzz::fail("the repaired index is not the readable markers");
    if (s.read(QStringLiteral("F.m00")) != expectMrk)
        fuzz::fail("the repaired lines are not the readable markers' lines, compact");
    return 0;
}
