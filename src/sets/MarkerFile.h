#pragma once

#include <QString>
#include <QStringList>

namespace sets {

// Which marker file belongs to an index file. Every command that reads, writes, moves or
// removes a set asks this, so that all of them pair the same files. One principle holds at
// every step: a file that two indexes could take belongs to neither.
// - First the file spelled as the index but for the letter before the version, "m" or "M", the
//   index's own case first. The index spelled as this one in the other case of "i" reaches the
//   same two files: where it stands too, each takes its own case when both stand, and one alone
//   is in question between them.
// - Otherwise the one file of that name in other letter cases that no other index reaches by
//   its own spelling and no other index without a file of its own could take: a folder copied
//   from a file system blind to case can hold Wires.I00 with WIRES.M00, and that is one set.
// - Otherwise none; where several such files stand, or another index could take the same one,
//   the files and those indexes are named.
// Only regular files count, indexes and marker files alike: a link is never a set's file, and a
// link standing as the index or at its marker file's name is named. The index itself need not
// stand: a target of a copy counts as standing, and takes the marker file it would replace.
// The folder's names are weighed as they stand once every removal of the name cut short (see
// removeSetFiles) is finished, but nothing is removed here: that is for the holder of the set's
// lock. Every set Pelk writes has a file of the first kind and no twin, so that answer costs a
// few lookups and the folder is listed only without one; no removal can change that answer.
struct MarkerFileOf {
    QString indexPath;
    QString path;           // empty when the index has no marker file it can tell
    QStringList inQuestion; // the files that could each be it, or the one file two sets could take
    QStringList rivals;     // the other indexes that could take that one file
    QString link;           // a link standing as the index, or at its marker file's name

    bool found() const { return !path.isEmpty(); }
    // A set that no command reads or writes: its marker file is in question, or a link is named.
    bool refused() const { return !inQuestion.isEmpty() || !link.isEmpty(); }
    // The set's marker file, or newPath for one to be made.
    QString orNew(const QString &newPath) const { return found() ? path : newPath; }
    // This answer, unless refused: then a plain PelkError in the words of missingText.
    const MarkerFileOf &orRefuse() const;
    // What a command says of a set without a marker file: its own words for a missing one, or
    // which files are in question, or which is a link, and what to do.
    QString missingText(const QString &ownWords) const;
    // After the index went without them: that the files in question stay, and why.
    QString keptText() const;
};
// The folder's entries (common::paths::entryNames), when the caller has just listed it, spare
// the listing.
MarkerFileOf markerFileOf(const QString &indexPath, const QStringList *listed = nullptr);

// For a command that opens the marker file and so reports a missing one itself: the set's
// marker file, or the name markerPathFor gives when it has none; a refused set is refused
// (MarkerFileOf::orRefuse). A change of the set cut short is finished first where no one holds
// the set, and refused while another program has not finished it (recoverSetIfCutShort); heldHere
// as recoverSetIfFree takes it.
QString markerFileToOpen(const QString &indexPath, bool heldHere = false);

// Whether an index spelled as the marker file at markerPath, in either case of "i", stands and
// takes that file or has it in question by the first step of the rule above.
bool isReachedByItsOwnSpelling(const QString &markerPath);

// Refuses with a plain PelkError, naming it, a symbolic link standing at either path: a set's
// files are never made, written or replaced through a link.
void refuseLinkedSetFiles(const QString &indexPath, const QString &markerPath);

} // namespace sets
