#pragma once

#include "common/Errors.h"
#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "sets/MarkerFile.h"

#include <QString>
#include <memory>
#include <vector>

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
    // The same record undecoded.
    QByteArray headerRecord();
    // Markers of the opened index, as long as it was when it was opened.
    qint64 markerCount() const;

    // Closes both files, for a reader that holds many sets and takes up one at a time: the names,
    // what was read at the opening and the files' identities stay for reopen.
    void close();
    // Opens the set's files again by their names after close, for a reader that comes back to
    // them later. AsOpened, with both open again, only when the names lead to the very files first
    // opened (one made since on a freed inode number is another): a writer replaces a set's files
    // whole, so those are still the state first opened, also while a change that has renamed
    // nothing yet is under way. Otherwise whether a name has gone or leads to another file, with
    // nothing open. Raises PelkError when a name stands but cannot be opened.
    enum class Standing { AsOpened, Changed, IndexGone, MarkerGone };
    Standing reopen();

private:
    SetSnapshot() = default;

    QString m_indexPath, m_markerPath, m_notice;
    common::RecordFile m_index, m_markers;
    QByteArray m_indexId, m_markersId;
    qint64 m_indexBytes = 0;
};

// Tells, for a reader of a SetSnapshot's files, what label entry in another program did to a marker
// once it swapped in a new index (Delete, Range Delete), which it then goes on altering in place:
// the opened index keeps the records as they were at the swap, while the marker file the two share
// takes the alterations. Its Delete swaps in the new index, then blanks the deleted markers' lines
// in place. Until the swap, the opened index's records, read again after a marker's lines, tell
// whether they belong together. A writer that takes the set's lock (Sort, an import, Rename) puts
// a new marker file in place as well, or takes the name away: no one writes the opened files then,
// but label entry may have written them after its swap and before letting go. So the opened files
// are read on in only while their writeMarks stand as taken before the last look that found the
// index at its name (SetSnapshot's opening, or swapped()).
class DeletedMeanwhile {
public:
    DeletedMeanwhile(common::RecordFile &index, common::RecordFile &markers) : m_index(index), m_markers(markers) {}
    // Whether a new index has taken the opened one's name since it was opened. Asked once lines are
    // read: a false answer vouches for the opened index's records of those lines. Once true, true
    // for good. A look-up of the name that fails otherwise than for a name gone is asked again, a
    // few times, then raises setChangingWhileRead; so does a look that finds the opened files
    // written while they are read on in.
    bool swapped();
    // Whether the marker whose `count` line records, from record `first` on, were read as
    // `lines` (count * the line length bytes) was deleted before they were read. Asks nothing of
    // lines that are not blank. Raises setChangingWhileRead when that cannot be told: the set's
    // marker file was replaced too.
    bool deleted(qint32 first, const char *lines, int count);
    // For a marker read from the opened index after swapped(): reads it again as the set under the
    // name now holds it, its record and `count` lines of one state, into `record` (read from the
    // opened index, and telling the marker by its first line record) and `lines`. False when the
    // marker is no longer in the set: to be left out. Where the set under the name has another
    // marker file, or none, it was never read as it stood with the opened one, and nothing wrote the
    // opened files since the last look that found the index at its name, the marker stays as read
    // from the opened files, and so does every later one, blank or not. Raises setChangingWhileRead
    // when what to give cannot be told: those files were written meanwhile, or that set was read
    // before.
    bool readAsNow(QByteArray &record, QByteArray &lines, int count);

private:
    // The set under the index's name, opened again when another index has taken the name since.
    // False, with none open, when the name is gone or the set has another marker file.
    bool openNow(bool again);
    // The number of the marker whose lines start at `first` in the set as it now stands: 0 for
    // none, -1 for more than one.
    qint64 markerNow(qint32 first) const;
    // Whether both opened files' writeMarks still stand as taken before the last look that found
    // the index at its name.
    bool unwrittenSinceLook() const;

    common::RecordFile &m_index, &m_markers;
    bool m_swapped = false;
    // Since the swap, the set was read as it stood with the opened marker file; or it was found
    // replaced first, and the opened files are read to the end.
    bool m_readNow = false, m_readOn = false;
    // The set as the index's name now has it, and its markers' first line records with their
    // numbers, sorted.
    std::unique_ptr<SetSnapshot> m_now;
    std::vector<std::pair<qint32, qint32>> m_standing;
};

// The refusal of a set that kept changing while it was opened.
common::PelkError setChangingWhileRead(const QString &indexPath);

} // namespace sets
