#include "tools/MoveCopy.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "sets/MarkerChunks.h"
#include "sets/MarkerStore.h"
#include "sets/SetRewrite.h"

#include <limits>
#include <optional>

namespace tools {

namespace {

// Appends the lines of markers a to e to the marker file through lines and returns the copies'
// index records, each pointing at its own new lines.
QByteArray appendCopies(common::AppState &st, qint32 a, qint32 e, common::RecordAppender &lines)
{
    QByteArray records;
    sets::MarkerChunks chunks(st.SetIdxFile, st.SetMrkFile, st.LabLines, a, e);
    while (chunks.next()) {
        const qint64 base = lines.nextRecord();
        // Line records are numbered in 32 bits in the index.
        if (base + qint64(chunks.size()) * st.LabLines - 1 > std::numeric_limits<qint32>::max())
            throw common::PelkError(common::ErrBadRecordNumber);
        for (qint32 i = 0; i < chunks.size(); ++i) {
            common::MarkerIndexRecord rec = chunks.record(i);
            rec.MrkFirst = static_cast<qint32>(base + qint64(i) * st.LabLines);
            records += rec.encode();
        }
        lines.appendRecords(chunks.lineRecords());
    }
    if (records.size() != (qint64(e) - a + 1) * common::kMarkerIndexLength)
        throw common::PelkError(common::ErrInputPastEnd);
    lines.flush();
    return records;
}

} // namespace

bool DoMoveCopy(common::AppState &st, MoveCopyKind kind, qint32 a, qint32 e, qint32 b)
{
    std::optional<common::RecordAppender> copyLines;
    auto cutBack = [&] {
        if (!copyLines)
            return;
        try {
            copyLines->rollback();
        } catch (const common::PelkError &) {
        }
    };
    const qint32 countBefore = st.MrkCount;
    std::optional<sets::IndexEdit> edit;
    const bool prepared = sets::reportingFailures(st, [&] {
        const qint64 R = st.SetIdxFile.recordCount();
        const QList<RecordRange> ranges = moveCopyRanges(kind, a, e, b, R);
        if (ranges.isEmpty())
            return true;
        QByteArray copies;
        if (kind == MoveCopyKind::Copy) {
            copyLines.emplace(st.SetMrkFile);
            copies = appendCopies(st, a, e, *copyLines);
        }
        // The first and the last range keep their places; the ones between them are the
        // records that change place, read here and written in between by the rebuild.
        edit.emplace();
        edit->at = ranges.front().last + 1;
        edit->remove = ranges.back().first - edit->at;
        QByteArray between, part;
        for (qsizetype i = 1; i + 1 < ranges.size(); ++i) {
            const RecordRange &r = ranges[i];
            if (r.first > R) {
                between += copies;
            } else if (r.size() > 0) {
                if (st.SetIdxFile.readMany(r.first, r.size(), part) != r.size())
                    throw common::PelkError(common::ErrInputPastEnd);
                between += part;
            }
        }
        edit->insert = between;
        return true;
    });
    if (!prepared) {
        cutBack();
        return false;
    }
    if (edit) {
        sets::MarkerStore store(st, 1, 0);
        if (store.rebuildIndex(*edit) == sets::MarkerStore::RebuildOutcome::Unchanged) {
            cutBack();
            return false;
        }
    }
    const qint32 added = kind == MoveCopyKind::Copy ? e - a + 1 : 0;
    st.MrkCount = sets::markersInOpenIndexOr(st, countBefore + added);
    st.CurMrk = b > st.MrkCount ? b - 1 : b;
    return true;
}

} // namespace tools
