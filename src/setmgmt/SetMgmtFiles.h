#pragma once

#include "common/Errors.h"
#include "sets/SetFiles.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace common {
struct AppState;
}
namespace sets {
class SetSnapshot;
}

namespace setmgmt {

// Index files the copy, rename and delete windows offer: versions 00 to 29 ("*.I0?;*.I1?;*.I2?",
// either case).
bool isManagedSetFile(const QString &fileName);
QStringList listManagedSetFiles(const QString &folder);

// A file that folder deletion may remove: a dot, I or M, a digit 0 to 3 and a digit at the
// end (versions 00 to 39), either case.
bool isDeletableSetFile(const QString &fileName);

// The chosen sets as a question names them: the first ten, each after two blanks.
QString namesInQuestion(const QStringList &chosen);

// The ordinary files directly in a folder, hidden ones left out; PelkError when it cannot be
// listed.
QStringList ordinaryFiles(const QString &folder);

// Two folder texts name one folder: equal once cleaned (letter case and a closing separator
// aside), or the same device and inode.
bool sameFolder(const QString &a, const QString &b);

extern const QString kOpenInLabelEntry;

// Puts a set pair (index file and its marker file) at the target index path: the new pair is
// written beside the targets under names of our own and synced, then swapped in together
// (a pair already there is replaced whole). The target's files are worked out once its lock is
// held and a change of it cut short is finished; when the operator was asked about the target,
// they must still be the files asked about (sets::checkSetAsSeen). A move then removes the
// source pair as Delete Set does. A copy is of one state of its source: a source written in place
// while it was read is copied again, a few times within a few seconds, and then refused
// (sets::setChangingWhileRead).
// Raises PelkError naming the file that failed; until the swap, the source and the target are
// as they were. A set held by another program is refused. Returns, for a move whose removal did
// not go through, what the operator is told: the set renamed or moved with its old marker file
// left for later, or copied and still where it was. A swap journal that recovery leaves alone
// beside the target, or beside a source that is moved, refuses the placing in its own words
// (sets::refuseSwapLeftAlone). sourceHeldHere: label entry here holds the source's lock
// (sets::labelEntryHoldsSet).
enum class Placing { Copy, Move };
QString placeSetPair(const QString &srcIndex, const QString &dstIndex, Placing how,
                     const sets::SetAsSeen *asked = nullptr, bool sourceHeldHere = false);

// What placing a set at dstIndex replaces, for the question before it: the index file of that
// name in any letter case, else the marker file it takes (sets::setStanding, the lookup that
// placeSetPair repeats under the lock); empty for none. And the target's files as they stand,
// for placeSetPair to check. A change of the target cut short is finished first
// (sets::entriesForLookup). A target that placing would refuse (sets::MarkerFileOf::orRefuse) is
// refused here, before the question. The target's lock label entry of st holds is no other
// program's (sets::entriesForLookup).
struct PlacingTarget {
    QString replaced;
    sets::SetAsSeen seen;
};
PlacingTarget targetOfPlacing(const QString &dstIndex, const common::AppState *st = nullptr);

// Deletes a set under its lock: a swap of it cut short is finished, and its temporaries go,
// first; then its files go through sets::removeSetFiles. Raises PelkError naming the index file
// when it could not be deleted (the set stays). Returns what the operator is told: the notice
// of a swap left alone (see sets::recoverSet), which stays in the folder, that the set was
// deleted but its marker file is left for later, or which files stay because none of them can
// be told to be its marker file. A set the operator was shown must still be the files shown
// (sets::checkSetAsSeen; only the index, for a set whose marker file is in question or a link):
// sets::SetChangedMeanwhile otherwise, the set as it was.
QString deleteSetPair(const QString &indexPath, const sets::SetAsSeen *shown = nullptr);

// Before a folder goes: every set in it, under its lock, has a swap or a removal cut short
// finished and its temporaries removed. Returns the notices of swaps left alone. Raises
// PelkError when a set is held by another program or a step fails.
QStringList finishSwapsInFolder(const QString &folder);

// Removes the folder's set files and its lock file, holding every set's lock meanwhile. The files
// that go are those the folder holds once the locks are held. A set held by another program keeps
// every file: PelkError names it before anything goes. A file that cannot be removed stays, and so
// then does the folder.
void removeFolderSetFiles(const QString &folder);

// Raises removeFolderSetFiles's refusal while another program holds a set of the folder.
void refuseFolderInUse(const QString &folder);

// Removes one file through the file seam; a missing file is no error.
void removeFileChecked(const QString &path);

// The export file: every line of every marker, trimmed of blanks, each ended with CR LF,
// written beside the target under a name of our own and renamed over it once complete. The
// lines are read from the marker file the index takes (sets::markerFileOf); labLines as the
// header gives it. Raises PelkError; the target is then untouched. heldHere: label entry here
// holds the set's lock (sets::labelEntryHoldsSet).
struct ExportResult {
    qint64 markers = 0;
};
// The set opened once for its export (sets::SetSnapshot), heldHere as recoverSetIfFree takes it.
// Raises PelkError naming the file: a set without a marker file it can tell is refused.
std::unique_ptr<sets::SetSnapshot> openSetToExport(const QString &indexPath, bool heldHere);
ExportResult exportSetText(const QString &indexPath, int labLines, const QString &exportPath, bool heldHere = false);
// The same from a set already opened for reading: its files as they were opened.
ExportResult exportSetText(sets::SetSnapshot &set, int labLines, const QString &exportPath);

// The create-folder name rule: trailing blanks dropped, "\" read as "/", each part at most 25
// characters, a plain name, and one level only. The name to make, or none when refused.
std::optional<QString> newFolderName(const QString &typed);

} // namespace setmgmt
