#pragma once

#include "common/Errors.h"
#include "common/RecordFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace common {
struct AppState;
}

namespace sets {

// A new file that is to take the place of target: made beside it under a name of our own
// (target's name, a dot, six characters, ".pelk-tmp"), with target's permissions and group,
// or what a plain create gives when there is no target yet. Removed again unless swapped in.
class NewFile {
public:
    explicit NewFile(const QString &target);
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    const QString &path() const { return m_path; }
    const QString &target() const { return m_target; }

    // The file, opened (again) at a record length.
    common::RecordFile &records(int recordLength);

    // Puts what was written on the disk and closes the file.
    void finish();

    // The file has taken target's place: nothing to remove.
    void swappedIn() { m_swapped = true; }

private:
    QString m_target, m_path;
    common::RecordFile m_file;
    bool m_swapped = false;
};

// Raised by a swap whose new files are already in place when a later step (a sync of the
// folder, say) fails: the set holds the new files, but whether they are on the disk is not
// known.
class SwapNotConfirmed : public common::PelkError {
public:
    using PelkError::PelkError;
};

// Puts finished new files (one or two of the set whose index file is indexPath) in the place
// of their targets and syncs the folder. One file goes in by a single rename. Two cannot go in
// one step, so a journal beside the index names them, and the files they replace, first; a swap
// cut short is finished by the next recoverSet. A journal already there (one recoverSet left
// alone) is never replaced: the swap is refused with PelkError 58 naming it. A failure before the journal is in place changes nothing and raises
// PelkError; after it, the swap is finished or left for recoverSet and SwapNotConfirmed is
// raised.
void swapIn(const QString &indexPath, const QList<NewFile *> &files);

// Brings the set whose index file is indexPath to a whole pair before it is opened or written:
// finishes a removal (see removeSetFiles) and a swap cut short and removes the temporaries of runs
// that never reached their swap. Every step that writes a set's files calls it first, holding the
// set's lock: only its holder removes or renames any of the set's files or journals. A removal
// journal removes nothing while the index it names stands, nor a marker file that an index reaches
// by its own spelling (isReachedByItsOwnSpelling). A journal is only ever finished on the files it
// was written for: one that is not shown to be (written by an older version, the set deleted and
// made afresh since, naming other files, or no plain file) is left alone, and the notice for the
// operator that says so is returned (empty otherwise). A swap journal left alone keeps the set's
// temporaries and files as they are; a removal journal left alone does not keep the set's own swap
// from being finished. The notice tells what becomes of the set next: it stays, or the caller
// deletes it. Raises PelkError when a step fails. What it finished goes to done, when given.
// A pass over many sets hands each its entries of the folder, listed while the set's lock was
// held: the leftovers (isSwapLeftoverInAnyCase) whose names begin with its index file's
// or marker file's name in any letter case, in the folder's order. Otherwise the folder is listed.
enum class SetAfterRecovery { Stays, Deleted };
// What a recoverSet finished: the identities (fileIdentity) of the files its finish of a removal
// took, and the files its finish of a swap put in, each by name with its identity and that of the
// file it replaced (as the journal names them).
struct RecoveryDone {
    struct SwappedIn {
        QString name;
        QByteArray id, replacedId;
    };
    QList<QByteArray> removed;
    QList<SwappedIn> swappedIn;
};
QString recoverSet(const QString &indexPath, SetAfterRecovery after = SetAfterRecovery::Stays,
                   RecoveryDone *done = nullptr, const QStringList *setEntries = nullptr);

// What tells one file apart from any other that later takes its name: inode, size and
// modification time to the nanosecond ("-" for no file). A rename keeps all three; a set made
// afresh under the old name never has them all again. (Not the device number: all lie in one
// folder, and a removable disk may get another number after the crash.)
QByteArray fileIdentity(const QString &path);

// A name a swap or a removal of ours gives its journal or its temporaries.
bool isSwapLeftover(const QString &fileName);
// The same in any letter case: every name recoverSet may take for one.
bool isSwapLeftoverInAnyCase(const QString &fileName);

// The name of the marker file that the removal whose journal is notePath has still to take away,
// as recoverSet would find it; empty when it takes none or the journal is not one of ours.
// Nothing is removed: only the holder of the set's lock finishes a removal.
QString markerRemovedBy(const QString &notePath);

// Removes a set's two files (a marker file already missing, or none given, is passed over) so that
// a removal cut short is finished by the next recoverSet of the name: a journal beside the index
// names both files first; the index file goes next, and with it the set; then the marker file and
// the journal. Raises PelkError, the set as it was, when the index file cannot be removed. Once it
// has gone, a failure to remove the marker file is returned: that file then goes at the next
// recoverSet.
std::optional<common::PelkError> removeSetFiles(const QString &indexPath, const QString &markerPath);

// The index file name whose removal journal fileName is; empty for any other file.
QString removedSetOf(const QString &fileName);
// The index file name whose removal or swap journal fileName is; empty for any other file. A new
// set's swap cut short may have left its journal before its index.
QString journaledSetOf(const QString &fileName);
// The index file name, spelled as fileName spells it, of the set whose journal or temporary
// fileName is (a marker file's temporary gives its index's name); empty for any other file. A run
// killed before its journal leaves temporaries of a name that may have no index.
QString leftoverSetOf(const QString &fileName);
// A swap journal stands beside the index file at indexPath, of its spelling: a change of the set
// is under way, or was cut short, and its files may be half replaced. (A removal's note beside an
// index that stands leaves the set whole: its index goes first.)
bool swapJournalStandsBeside(const QString &indexPath);
// For a change of the set as a whole, once recoverSet ran under the set's lock: a swap journal it
// left alone refuses the change in the words swapIn would refuse it with (a plain PelkError 58
// naming it).
void refuseSwapLeftAlone(const QString &indexPath);

// Writes a set's two files afresh beside the old ones and swaps them in only once both are
// complete. Until commit, and after a commit that fails before its journal, the set's files
// are as they were.
class SetRewrite {
public:
    SetRewrite(const QString &idxPath, const QString &mrkPath);

    // The new files, opened (again) at a record length.
    common::RecordFile &newIndex(int recordLength) { return m_idx.records(recordLength); }
    common::RecordFile &newMarker(int recordLength) { return m_mrk.records(recordLength); }

    // Syncs the new files and swaps them in (see swapIn).
    void commit();

private:
    QString m_idxPath;
    NewFile m_idx, m_mrk;
};

// Runs a whole-set operation: a PelkError, or running out of memory, shows the error box and
// gives false. SetChangedMeanwhile passes on, no box shown, for the window that showed the set to
// say so and show it as it now is.
bool reportingFailures(common::AppState &st, const std::function<bool()> &work);

// A change to an index file made by rebuilding it: from record `at` on, `remove` records go
// (each handed to `removed`) and `insert`, when given, takes their place (whole records, any
// number of them).
struct IndexEdit {
    qint64 at = 1;
    qint64 remove = 0;
    std::optional<QByteArray> insert;
    std::function<void(const QByteArray &record)> removed;
};

// Rebuilds the index file open in `index` beside itself with the edit and swaps it in. The
// old file is read in bounded chunks. Raises PelkError with the old file in place, or
// SwapNotConfirmed with the new one in place; either way `index` is closed.
void rebuildIndexFile(common::RecordFile &index, const IndexEdit &edit);

} // namespace sets
