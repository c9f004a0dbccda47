#include "sets/SetRepair.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Database.h"
#include "common/FileLock.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "sets/Conversion.h"
#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"

#include <QFileInfo>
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

bool convertFirst(common::AppState &st, const QString &indexPath)
{
    st.ui.messageBox(QStringLiteral(
        "This is an older version of the data file, the system will now convert it to a newer format."));
    try {
        common::db::Database db;
        db.Open(common::paths::resolve(st.AppDir, QLatin1String(common::db::Database::FileName)));
        auto rsProd = db.OpenRecordset(QStringLiteral("tblProd"));
        auto rsStyle = db.OpenRecordset(QStringLiteral("tblStyle"));
        return ConvertRecords(st, indexPath, *rsProd, *rsStyle);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
}

} // namespace

qint32 CountRepairRecords(RecordFile &index, RecordFile &markers, int linesPerMarker)
{
    const qint64 count = qMin<qint64>(index.recordCount() - common::kHeaderIndexRecords,
                                      std::numeric_limits<qint32>::max());
    for (qint64 k = 1; k <= count; ++k) {
        try {
            const MarkerIndexRecord rec = readMarkerRecord(index, k);
            if (rec.MrkFirst == 0)
                continue;
            if (rec.MrkFirst < 0)
                return static_cast<qint32>(k - 1);
            QByteArray bytes;
            for (int j = 0; j < linesPerMarker; ++j) {
                // Lines past the end of the file are not readable lines.
                if (!markers.read(static_cast<qint64>(rec.MrkFirst) + j, bytes))
                    return static_cast<qint32>(k - 1);
                MarkerLineRecord::decode(bytes);
            }
        } catch (const PelkError &) {
            return static_cast<qint32>(k - 1);
        }
    }
    return static_cast<qint32>(qMax<qint64>(count, 0));
}

bool RepairSetFiles(common::AppState &st, const QString &indexPath, const QString &markerPath)
{
    return reportingFailures(st, [&] {
        common::FileLock lock;
        lockSet(lock, indexPath);
        recoverSet(indexPath);
        const common::SetHeader hdr = readSetHeader(indexPath);
        checkSetHeader(hdr, indexPath);
        SetRewrite rw(indexPath, markerPath);
        rw.newIndex(common::kSetHeaderLength).write(1, hdr.encode());
        const int lines = labLinesFor(hdr);
        RecordFile oldIdx(indexPath, common::kMarkerIndexLength, RecordFile::Mode::Read);
        RecordFile oldMrk(markerPath, common::kMarkerLineLength, RecordFile::Mode::Read);
        common::RecordAppender newIdx(rw.newIndex(common::kMarkerIndexLength));
        common::RecordAppender newMrk(rw.newMarker(common::kMarkerLineLength));
        const qint32 readable = CountRepairRecords(oldIdx, oldMrk, lines);
        for (qint32 k = 1; k <= readable; ++k) {
            MarkerIndexRecord rec = readMarkerRecord(oldIdx, k);
            if (rec.MrkFirst == 0)
                continue;
            const qint64 first = newMrk.nextRecord();
            QByteArray bytes;
            for (int j = 0; j < lines; ++j) {
                oldMrk.read(static_cast<qint64>(rec.MrkFirst) + j, bytes);
                newMrk.append(bytes); // as it stands
            }
            rec.MrkFirst = static_cast<qint32>(first);
            newIdx.append(rec.encode());
        }
        newMrk.flush();
        newIdx.flush();
        try {
            rw.commit();
        } catch (const SwapNotConfirmed &) {
            throw;
        } catch (const PelkError &) {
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
        const QString markerPath = existingMarkerPath(indexPath);
        bool repaired = false;
        try {
            recoverSetIfFree(indexPath);
            if (isOlderLayoutSet(indexPath) && !convertFirst(st, indexPath))
                continue;
            common::BusyPointer busy;
            repaired = RepairSetFiles(st, indexPath, markerPath);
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
