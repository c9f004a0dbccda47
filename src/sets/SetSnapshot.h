#pragma once

#include "common/Errors.h"
#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "sets/MarkerFile.h"

#include <QString>
#include <memory>

namespace sets {

// One state of a set, for a reader that takes no lock (label entry in another program may hold
// the set) and prints or shows the whole of it: both files opened once, and everything read from
// those open files. A writer replaces a set's files whole, so what was opened stays one state
// however long the reading takes; label entry's own changes in place are met by locked reads
// (common::RecordFile::setReadsLocked) and marker by marker (see MarkerChunks and
// printing::MarkerReader).
class SetSnapshot {
public:
    // Opens the set of indexPath. A change of the set cut short is finished first where no one
    // holds the set (recoverSetIfCutShort); its notice is kept in notice(). The opening counts only
    // when, after it, no change of the set is under way and both names still lead to the files
    // opened: otherwise they are opened again, a few times, and then the set is refused naming it.
    // Returns null, with nothing open, when the set has no marker file it can tell: `marker` then
    // holds the answer to word it.
    // heldHere: this program holds the set's lock (label entry: labelEntryHoldsSet), and a change
    // cut short is judged under it, as recoverSetIfFree does.
    static std::unique_ptr<SetSnapshot> open(const QString &indexPath, MarkerFileOf &marker, bool heldHere = false);

    const QString &indexPath() const { return m_indexPath; }
    const QString &markerPath() const { return m_markerPath; }
    const QString &notice() const { return m_notice; }
    // The index file at the marker-record length, and the marker file at the line length.
    common::RecordFile &index() { return m_index; }
    common::RecordFile &markers() { return m_markers; }

    // The header as the opened index holds it (bytes the file lacks as 0, as readSetHeader reads
    // them). Raises PelkError 59 for one that cannot be decoded.
    common::SetHeader header();
    // Markers of the opened index, as long as it was when it was opened.
    qint64 markerCount() const;

    // Whether the set's names still lead to the files opened, for a reader that comes back to
    // them later: neither name has gone or leads to another file. (A change under way that has
    // renamed nothing yet leaves the files opened as the set.)
    enum class Standing { AsOpened, Changed, IndexGone, MarkerGone };
    Standing standing();

private:
    SetSnapshot() = default;

    QString m_indexPath, m_markerPath, m_notice;
    common::RecordFile m_index, m_markers;
    qint64 m_indexBytes = 0;
};

// The refusal of a set that kept changing while it was opened.
common::PelkError setChangingWhileRead(const QString &indexPath);

} // namespace sets
