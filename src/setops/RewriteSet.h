#pragma once

#include "common/SetRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

namespace common {
struct AppState;
class RecordFile;
class RecordFileView;
class RecordAppender;
} // namespace common

namespace sets {
struct SetAsSeen;
}

namespace setops {

// The old set and the new one while a marker step runs. The old files are read through
// read-only views, so reads in any order cost no call; the new ones are written in large
// appends.
class RewriteFiles {
public:
    RewriteFiles(common::RecordFile &oldIndex, common::RecordFile &oldMarkers, common::RecordAppender &newIndex,
                 common::RecordAppender &newMarkers);
    ~RewriteFiles();
    RewriteFiles(const RewriteFiles &) = delete;
    RewriteFiles &operator=(const RewriteFiles &) = delete;

    // Markers of the old set.
    qint32 oldCount() const { return m_count; }

    // Old index record k, 1 to oldCount().
    common::MarkerIndexRecord readIndex(qint32 k)
    {
        return common::MarkerIndexRecord::decode(indexRecord(k).toByteArray());
    }
    // The same record as stored, kMarkerIndexLength bytes, valid while the step runs.
    QByteArrayView indexRecord(qint32 k);
    // The MrkFirst of an index record as stored.
    static qint32 firstLineOf(QByteArrayView indexRecord);

    // Old line records r to r + n - 1 as stored, n records of the line length: records past
    // the end of the old file read as empty lines; a record number below 1 raises 59. The view
    // lasts until the next call.
    QByteArrayView lines(qint64 r, int n);
    QByteArray readLines(qint64 r, int n) { return lines(r, n).toByteArray(); }
    QByteArray readLine(qint64 r) { return readLines(r, 1); }

    // Appends line records, each of the line length, to the new marker file.
    void appendLines(QByteArrayView records);
    void appendLine(QByteArrayView record) { appendLines(record); }

    // Writes rec as the next new index record, its MrkFirst the record that the first line
    // appended since the previous index record received.
    void writeIndex(common::MarkerIndexRecord rec);
    // The same for an index record as stored: every byte but MrkFirst's goes over unchanged.
    void writeIndex(QByteArrayView storedRecord);

    // A line record holding text trimmed at both ends, cut and blank-padded to the line width.
    static QByteArray lineRecord(const QString &text);
    // The text of a line record, as stored.
    static QString lineText(const QByteArray &record);
    // Appends lineRecord(lineText(record)) to out, straight from the stored bytes.
    static void appendTrimmedLine(QByteArrayView record, QByteArray &out);

private:
    common::RecordAppender &m_newIdx, &m_newMrk;
    std::unique_ptr<common::RecordFileView> m_idxView, m_mrkView;
    qint32 m_count = 0;
    qint64 m_markerFirst;
    QByteArray m_index, m_lines;
};

// Changes the header read from the old set before it is written to the new one; false stops
// the rewrite (the step has shown its own message).
using HeaderStep = std::function<bool(common::SetHeader &header)>;
// Reads the old markers and writes the new ones; false stops the rewrite, as above.
using MarkerStep = std::function<bool(RewriteFiles &files)>;

// Rewrites a set through its two steps: the new files are made beside the old pair and swapped
// in only once complete, compacted, with the header as the header step leaves it (byte for
// byte when the step changes nothing). Refuses the set open in label entry and a set with a
// file set aside by an earlier rewrite that cannot be accounted for. Any failure shows the
// error box; every failure and every stop leaves the old pair as it was and gives false.
// Steps built from what a window read earlier are given what it saw then: a set no longer as
// seen (sets::checkSetAsSeen, under the lock) raises sets::SetChangedMeanwhile, nothing written
// and no box shown, for the window to say so and show the set as it now is.
bool RewriteSet(common::AppState &st, const QString &indexPath, const QString &markerPath,
                const HeaderStep &headerStep, const MarkerStep &markerStep, const sets::SetAsSeen *seen = nullptr);

// The files a rewrite of earlier versions set a set's files aside under: the index path less
// its last 3 characters followed by "IMP", and the same for the marker with "MMP".
QString indexAsidePath(const QString &indexPath);
QString markerAsidePath(const QString &markerPath);

} // namespace setops
