#pragma once

#include "common/Errors.h"
#include "common/SetRecords.h"
#include "sets/MarkerFile.h"
#include "sets/SetRewrite.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace common {
struct AppState;
class FileLock;
} // namespace common

namespace sets {

// The reserved name of the throw-away quick set.
inline const QString kQuickSetName = QStringLiteral("quick---");
constexpr int kMaxSetNameLength = 25;
// The two files of a set that a window works on, kept by that window: the open set of
// AppState is label entry's alone.
struct SetPaths {
    QString IdxPath;
    QString MrkPath;
};

// Versions that the Open Set chooser accepts run from 00 to this one.
constexpr int kLastOpenableVersion = 29;

// A set name is one plain file name of at most 25 characters: none of / \ : * ? " < > |,
// no control characters, not "." or "..".
bool isSetNameCharacter(QChar c);
bool isValidSetName(const QString &name);

// "07" for 7; three digits from 100 on.
QString versionText(int version);

// The index file's name with "m" for the letter before the version: what a marker file made
// for it is called. Which file an existing set takes is markerFileOf's answer.
QString markerPathFor(const QString &indexPath);

// Index files of the set: exactly name + ".i" + two digits, found regardless of letter case;
// those spelled as name first, then by version. Leftover temporaries never match. The folder's
// entries (common::paths::entryNames), when the caller has just listed it, spare the listing.
QStringList findSetIndexFiles(const QString &folder, const QString &name, const QStringList *listed = nullptr);
// The file name is one of an index file of the set name as findSetIndexFiles counts them, by the
// name alone.
bool isIndexFileNameOf(const QString &fileName, const QString &name);

// The version of an index file name: its last two characters as a number, 0 when they are
// not digits.
int versionOf(const QString &indexFileName);

// 1 + the highest version of the set in the folder (1 when there is none).
int nextVersion(const QString &folder, const QString &name);

// Header record: read and write through a file opened at 190 bytes for the purpose.
common::SetHeader readSetHeader(const QString &indexPath);
void writeSetHeader(const QString &indexPath, const common::SetHeader &header);

// Lines per marker a set may have.
constexpr int kMaxSetLines = 17;

// Refuses a header whose line count or sides are out of range: PelkError 59 naming the set.
void checkSetHeader(const common::SetHeader &header, const QString &indexPath);

// The error of a marker whose lines are not in the set: 59, naming it.
common::PelkError damagedMarker(qint64 marker);
// The error of a marker that label entry in another program kept altering while it was read.
common::PelkError markerChangingWhileRead(qint64 marker);
// Refuses a marker whose lines lie outside the marker file (holding `lineRecords` records):
// PelkError 59 naming the marker. Such a marker is never written through.
void checkMarkerLines(const common::MarkerIndexRecord &rec, qint64 marker, int lines, qint64 lineRecords);

// The lock file of the sets of a folder, hidden beside them; each set locks a byte of it of its
// own, one for every spelling of its name.
QString setLockPath(const QString &indexPath);
// Takes the set's lock for changing it. Raises PelkError 70 naming the set when another
// program (or window) holds it, and naming the folder when the lock file cannot be made or
// written there (a folder the operator may only read).
void lockSet(common::FileLock &lock, const QString &indexPath);
// Takes the locks of every set of the folder at once, a name made later included, with lockSet's
// refusals; a set held by another program is named when it is one of indexNames, asked for only
// then.
void lockFolderSets(common::FileLock &lock, const QString &folder, const std::function<QStringList()> &indexNames);
// The refusal of a set whose files the operator may only read: PelkError 70 naming the set,
// and the file when it is the marker file.
class SetReadOnly : public common::PelkError {
public:
    explicit SetReadOnly(const common::PelkError &e) : PelkError(e) {}
};
// Before a whole-set rewrite: takes the set's lock (lockSet), refuses a link standing at either
// path (refuseLinkedSetFiles), finishes a swap of the set cut short (recoverSet), and refuses
// with SetReadOnly a set whose files may only be read, as opening it does. A file missing is
// left for the reading to report. A writer that saw the set first gives seen, for
// recoverSetAsSeen.
struct SetAsSeen;
void lockSetForRewrite(common::FileLock &lock, const QString &indexPath, const QString &markerPath,
                       SetAsSeen *seen = nullptr);
// Takes the set's lock only when it is free.
bool tryLockSet(common::FileLock &lock, const QString &indexPath);
// lockSet and tryLockSet for a pass over many sets of one folder: the set's lock is taken beside
// those that lock holds already, all on one open lock file.
void lockSetBeside(common::FileLock &lock, const QString &indexPath);
bool tryLockSetBeside(common::FileLock &lock, const QString &indexPath);
// Before the set is read: finishes a swap of the set cut short, unless another program holds
// the set or the folder cannot take a lock file (reading goes on without one). A set held while
// the swap journal of its change stands beside it may be half replaced, and is refused:
// PelkError 70 naming it. Returns recoverSet's notice. heldHere: this program holds the set's
// lock already (the caller itself, or label entry: labelEntryHoldsSet), and no change of ours is
// under way; the change cut short is judged under that lock (recoverSet), for a second lock of
// ours would be refused as if another program held the set.
QString recoverSetIfFree(const QString &indexPath, bool heldHere = false);
// For a reader of a set whose index stands that lists no folder: recoverSetIfFree when a swap
// journal stands beside the index (swapJournalStandsBeside). Temporaries alone leave the set's files whole.
QString recoverSetIfCutShort(const QString &indexPath, bool heldHere = false);
// The index file of the set whose lock label entry in this program holds: its open file, or,
// while its files are closed with the lock kept (a failed Save), the path kept for reopening it.
// Empty for none.
QString labelEntryHeldIndex(const common::AppState &st);
// Label entry in this program holds the lock of the set whose index file is indexPath: that
// name in any letter case in the folder of labelEntryHeldIndex (one set, one lock).
bool labelEntryHoldsSet(const common::AppState &st, const QString &indexPath);
// Before a name is looked up: the folder's entries (common::paths::entryNames) once every set
// among them that isOfName accepts (by its index file's name) and that a change cut short left
// leftovers of has been through recoverSetIfFree, whose notices go to notices: a swap's journal
// or temporaries, and with All a removal's note too. Only a folder with such leftovers is listed
// again. None when the folder cannot be listed. Raises as recoverSetIfFree does. A set whose lock
// label entry of st holds (labelEntryHoldsSet) is recovered under that lock.
enum class Leftovers { All, OfSwaps };
std::optional<QStringList> entriesForLookup(const QString &folder, const std::function<bool(const QString &)> &isOfName,
                                            QStringList &notices, Leftovers finished = Leftovers::All,
                                            const common::AppState *st = nullptr);
// The same for the sets of a name typed, in any letter case and version (isIndexFileNameOf), for
// swaps only: a removal's note alone is weighed as the finished removal would be (markerFileOf),
// and left for the next writer of the name.
std::optional<QStringList> entriesForSetName(const QString &folder, const QString &name, QStringList &notices,
                                             const common::AppState *st = nullptr);
// Removes the quick set's files (only files of that name, whatever the paths hold) under its
// lock, or under the lock of the set open in st; while another program holds it they are that
// program's quick set, and stay.
void removeQuickSetFiles(const common::AppState &st, const QString &idxPath, const QString &mrkPath);

// Markers in an index file of the given byte length.
qint64 markerCountForLength(qint64 indexFileBytes);
// The markers in an index file of the given byte length. One too long for its markers to be
// numbered is refused: PelkError 59 naming the set, as a damaged header is.
qint32 checkedMarkerCount(qint64 indexFileBytes, const QString &indexPath);

// What a command saw of a set when it asked its question about it or read it, before the
// operator's answer or button lets it write: the files it will write and their fileIdentity
// then ("-" where none stood).
struct SetAsSeen {
    SetPaths files;
    QByteArray idxId = QByteArrayLiteral("-"), mrkId = QByteArrayLiteral("-");
};
// The files as they stand now, taken as given (the caller found them).
SetAsSeen seeSet(const SetPaths &files);
// Raised, with nothing written, when a set is no longer as the command saw it (see
// checkSetAsSeen). The description names the file found.
class SetChangedMeanwhile : public common::PelkError {
public:
    using PelkError::PelkError;
};
// A set's files as they stand, for the name of indexPath: the index is the plain file of that
// name in any letter case, indexPath's own spelling first, or indexPath itself where none stands
// or a link stands there (to be refused by name); a folder or anything else there is no index.
// The marker file is the one the index takes. The question before a
// write and checkSetAsSeen under the lock weigh the set by this one rule, so that both name the
// same files. The folder is listed at most once (never for an index of its own spelling with its
// marker file), not at all when listed gives its entries.
struct SetStanding {
    QString index;
    bool stands = false;
    MarkerFileOf marker;
};
SetStanding setStanding(const QString &indexPath, const QStringList *listed = nullptr);
// Every writer that asked or read before it writes calls this holding the set's lock, once
// recoverSet has run: the index of the name (in any letter case) and the marker file it takes
// must be the very files seen, and absent where none was seen. Raises SetChangedMeanwhile
// otherwise; a set refused by the marker-file rule is refused as MarkerFileOf::orRefuse does.
void checkSetAsSeen(const SetAsSeen &seen);
// The same, with the set as a lookup under the lock found it (setStanding).
void checkSetAsSeen(const SetAsSeen &seen, const SetStanding &now);
// recoverSet for a writer holding the set's lock, before its checkSetAsSeen: what this recovery
// itself finished is not taken for another program's change. A marker file seen that its finish
// of a removal cut short took is recorded as seen gone; a marker file its finish of a swap put in
// beside the very index seen (the swap cut after its index went in) is recorded as seen.
// Returns recoverSet's notice.
QString recoverSetAsSeen(const QString &indexPath, SetAsSeen &seen, SetAfterRecovery after = SetAfterRecovery::Stays);
// What a command tells the operator before it asks again.
QString changedMeanwhileText(const SetChangedMeanwhile &e);

// Opens the set of `files` as label entry's open set: file 1 on the index at 38 bytes, file 2 on
// the marker file at LineWdth + 2, with the set's lock held until closeSetFiles, after finishing
// any swap of the set cut short (a swap left alone is reported in a box, and the set opens as it
// is). IdxPath and MrkPath then name them. A set another program holds, one with a link at either
// path (refuseLinkedSetFiles), one with a damaged header or an index too long to count, and one
// whose files may only be read (SetReadOnly) are refused. The set open until then stays open and
// held until the new one is: on failure it is still open, IdxPath and MrkPath are unchanged, and
// the error reaches the caller.
void openSetFiles(common::AppState &st, const SetPaths &files);
// Opens the set IdxPath and MrkPath name, as above.
void openSetFiles(common::AppState &st);
// Opens label entry's set of `files` again, as above, where a Save or a rebuild left its files
// closed: the set's lock, still held in st.SetLock, serves, so nothing another program of ours does
// came between. A file missing is not made afresh (53). Raises the error of openSetFiles, the files
// as they were.
void reopenHeldSetFiles(common::AppState &st, const SetPaths &files);
// Before a command on label entry's set (IdxPath, MrkPath), in label entry or a dialog over it: a
// Save or a rebuild whose reopening failed left the set's files closed, and they are opened again
// (reopenHeldSetFiles) once they are back. True when they are open; otherwise the operator is told
// that the set is closed and how to go on, and the command does nothing, so nothing typed is taken
// as stored.
bool setFilesOpenAgain(common::AppState &st);
// What Set Entry's Accept makes of the set's files, weighed again once the set's lock is held.
struct SetMaking {
    enum class Kind {
        Existing, // the header goes into the set's index, made when there is none
        New,      // the set is made afresh: no index of its name and version stood
        Quick,    // the quick set: whatever its files hold, it starts empty
    };
    Kind kind = Kind::Existing;
    // Existing and New: the set as the screen read it or asked about it (checkSetAsSeen); for a
    // new set, a marker file it takes is one standing without an index that the operator agreed
    // to replace. Without files, nothing is checked.
    SetAsSeen seen;
};
// Opens the set, writing its header as it opens: the header goes in only once the lock is held,
// a removal or swap of the name cut short is finished and the set is still as seen, so a set made
// afresh never takes over the lines of one removed half-way. A new or quick set is made with an
// empty marker file in place of whatever stood at the marker path, both files going in together;
// an index file made here goes again when the opening fails.
void openSetFilesWritingHeader(common::AppState &st, const SetPaths &files, const common::SetHeader &header,
                               const SetMaking &making = {});
void closeSetFiles(common::AppState &st);

// Asks whether existing files of a set are replaced (294) or the markers go after its own
// (595), naming the file when one is given; true for Yes. The answer stays in st.MsgAnswer.
bool askAboutExistingSet(common::AppState &st, int message, const QString &file = {});

// Label entry writes through its own open files, and the files stay open across a rename: a
// rewrite of the set it holds would go on under it. True, after saying so, for that set
// (isOpenInLabelEntry).
bool refuseSetOpenInLabelEntry(common::AppState &st, const QString &indexPath);
// The set open in label entry is the one whose index file is indexPath, or label entry holds its
// lock (labelEntryHoldsSet): the commands that would take that lock name label entry's hold.
bool isOpenInLabelEntry(const common::AppState &st, const QString &indexPath);

// LabLines for a header: SetLines, doubled for a double-sided set.
qint16 labLinesFor(const common::SetHeader &header);

} // namespace sets
