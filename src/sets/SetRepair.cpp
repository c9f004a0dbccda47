#include "sets/SetRepair.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Database.h"
#include "common/FileLock.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "sets/Conversion.h"
#include "sets/MarkerFile.h"
#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QtEndian>
#include <limits>

namespace sets {

using common::MarkerIndexRecord;
using common::MarkerLineRecord;
using common::PelkError;
using common::RecordFile;

namespace {

const QString kRenameFailed = QStringLiteral(
    "Error - Could not delete the temporary file, please exit from the Label printing system, then try again.");

// Old layout: a header that does not fit the current one, or a stamp below the first
// current one.
bool isOlderLayoutSet(const QString &indexPath)
{
    try {
        return common::isOlderLayout(readSetHeader(indexPath).SetStamp);
    } catch (const PelkError &e) {
        if (e.number() == common::ErrBadRecordLength)
            return true;
        throw;
    }
}

// seen: the set as it was when its layout was read. One converted meanwhile by another program is
// left as it stands, and the operator told, for the repair to be asked for again.
bool convertFirst(common::AppState &st, const QString &indexPath, SetAsSeen &seen)
{
    st.ui.messageBox(QStringLiteral(
        "This is an older version of the data file, the system will now convert it to a newer format."));
    try {
        common::db::Database db;
        db.Open(common::paths::resolve(st.AppDir, QLatin1String(common::db::Database::FileName)));
        auto rsProd = db.OpenRecordset(QStringLiteral("tblProd"));
        auto rsStyle = db.OpenRecordset(QStringLiteral("tblStyle"));
        return ConvertRecords(st, indexPath, *rsProd, *rsStyle, &seen);
    } catch (const SetChangedMeanwhile &e) {
        st.ui.messageBox(changedMeanwhileText(e));
        return false;
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
}

} // namespace

namespace {

constexpr qint64 kRepairChunk = 16384;

// Walks the index in blocks from marker 1 and hands each live marker whose record and lines
// can all be read to `keep` (with its lines), stopping at the first that cannot; dead entries
// are passed over. `progress` hears of each block (markers done, of all) and stops the walk
// with false. Returns the markers walked before the stop, dead entries included.
qint32 walkRepairable(RecordFile &index, RecordFile &markers, int linesPerMarker,
                      const std::function<void(MarkerIndexRecord &rec, const QByteArray &lines)> &keep,
                      const RepairProgress &progress, bool &cancelled)
{
    cancelled = false;
    const qint64 count = qMax<qint64>(0, qMin<qint64>(index.recordCount() - common::kHeaderIndexRecords,
                                                      std::numeric_limits<qint32>::max()));
    const qint64 lineRecords = markers.recordCount();
    QByteArray chunk, lines;
    for (qint64 k = 1; k <= count;) {
        if (progress && !progress(k - 1, count)) {
            cancelled = true;
            return static_cast<qint32>(k - 1);
        }
        qint64 got = 0;
        try {
            // A hole of a sparse index reads as dead entries: passed over unread.
            const qint64 data = index.nextDataRecord(k + common::kHeaderIndexRecords) - common::kHeaderIndexRecords;
            if (data > k) {
                k = qMin(data, count + 1);
                continue;
            }
            got = index.readMany(k + common::kHeaderIndexRecords, qMin(kRepairChunk, count - k + 1), chunk);
        } catch (const PelkError &) {
        }
        if (got <= 0)
            return static_cast<qint32>(k - 1);
        for (qint64 i = 0; i < got; ++i, ++k) {
            const char *bytes = chunk.constData() + i * common::kMarkerIndexLength;
            // Dead entries, all there is in a damaged sparse index, cost no decoding.
            if (qFromLittleEndian<qint32>(bytes) == 0)
                continue;
            MarkerIndexRecord rec = MarkerIndexRecord::decode(QByteArray(bytes, common::kMarkerIndexLength));
            // Lines past the end of the file are not readable lines.
            if (rec.MrkFirst < 0 || static_cast<qint64>(rec.MrkFirst) + linesPerMarker - 1 > lineRecords)
                return static_cast<qint32>(k - 1);
            try {
                if (markers.readMany(rec.MrkFirst, linesPerMarker, lines) < linesPerMarker)
                    return static_cast<qint32>(k - 1);
                for (int j = 0; j < linesPerMarker; ++j)
                    common::storedLineText(QByteArrayView(lines).sliced(qsizetype(j) * common::kMarkerLineLength,
                                                                        common::kMarkerLineLength));
            } catch (const PelkError &) {
                return static_cast<qint32>(k - 1);
            }
            if (keep)
                keep(rec, lines);
        }
    }
    return static_cast<qint32>(count);
}

// A repair long enough to notice shows how far it has come, with a Cancel button.
class RepairProgressWindow {
public:
    explicit RepairProgressWindow(const QString &indexPath)
        : m_dialog(QStringLiteral("Repairing %1").arg(QFileInfo(indexPath).fileName()), QStringLiteral("Cancel"), 0,
                   kSteps)
    {
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(1000);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
    }

    RepairProgress callback()
    {
        return [this](qint64 done, qint64 total) {
            // A modal dialog lets window events run as it moves: the Cancel button among them.
            m_dialog.setValue(total > 0 ? static_cast<int>(done * kSteps / total) : 0);
            return !m_dialog.wasCanceled();
        };
    }

private:
    static constexpr int kSteps = 1000;
    QProgressDialog m_dialog;
};

} // namespace

qint32 CountRepairRecords(RecordFile &index, RecordFile &markers, int linesPerMarker)
{
    bool cancelled;
    return walkRepairable(index, markers, linesPerMarker, {}, {}, cancelled);
}

bool RepairSetFiles(common::AppState &st, const QString &indexPath, const QString &markerPath,
                    const RepairProgress &progress)
{
    return reportingFailures(st, [&] {
        common::FileLock lock;
        lockSetForRewrite(lock, indexPath, markerPath);
        const common::SetHeader hdr = readSetHeader(indexPath);
        checkSetHeader(hdr, indexPath);
        SetRewrite rw(indexPath, markerPath);
        rw.newIndex(common::kSetHeaderLength).write(1, hdr.encode());
        const int lines = labLinesFor(hdr);
        RecordFile oldIdx(indexPath, common::kMarkerIndexLength, RecordFile::Mode::Read);
        RecordFile oldMrk(markerPath, common::kMarkerLineLength, RecordFile::Mode::Read);
        common::RecordAppender newIdx(rw.newIndex(common::kMarkerIndexLength));
        common::RecordAppender newMrk(rw.newMarker(common::kMarkerLineLength));
        // One walk: the markers before the first unreadable one are those it copies.
        bool cancelled = false;
        walkRepairable(
            oldIdx, oldMrk, lines,
            [&](MarkerIndexRecord &rec, const QByteArray &lineBytes) {
                rec.MrkFirst = static_cast<qint32>(newMrk.nextRecord());
                newMrk.appendRecords(lineBytes); // as they stand
                newIdx.append(rec.encode());
            },
            progress, cancelled);
        if (cancelled)
            return false;
        newMrk.flush();
        newIdx.flush();
        try {
            rw.commit();
        } catch (const SwapNotConfirmed &) {
            throw;
        } catch (const PelkError &e) {
            // A journal left beside the set is named, as the other whole-set rewrites name it.
            if (e.number() == common::ErrFileAlreadyExists)
                throw;
            st.ui.messageBox(kRenameFailed);
            return false;
        }
        return true;
    });
}

void RepairFileDialog(common::AppState &st)
{
    for (;;) {
        const QString indexPath = st.ui.openFileDialog({QStringLiteral("Repair Label file"), st.CurDataDir,
                                                        QStringLiteral("Brivon Label Files (*.i?" "?)| *.i0?; *.i1?; *.i2?"),
                                                        true});
        if (indexPath.isEmpty())
            return;
        st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(QStringLiteral("Do you want to repair ") + indexPath,
                                                            common::MsgButtons::YesNo, common::MsgIcon::None, 2));
        if (st.MsgAnswer != common::vbYes)
            continue;
        if (refuseSetOpenInLabelEntry(st, indexPath))
            continue;
        bool repaired = false;
        try {
            recoverSetIfFree(indexPath);
            const QString markerPath = markerFileToOpen(indexPath);
            SetAsSeen seen = seeSet({indexPath, markerPath});
            if (isOlderLayoutSet(indexPath) && !convertFirst(st, indexPath, seen))
                continue;
            common::BusyPointer busy;
            RepairProgressWindow shown(indexPath);
            repaired = RepairSetFiles(st, indexPath, markerPath, shown.callback());
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
        }
        if (repaired)
            st.ui.messageBox(QStringLiteral("File repair is complete."));
    }
}

void RepairRunner::setVisible(bool visible)
{
    // Never on screen: showing it runs the dialog loop, then it goes.
    if (!visible || m_running)
        return;
    m_running = true;
    RepairFileDialog(st);
    m_running = false;
    deleteLater();
}

} // namespace sets
