#pragma once

#include <QString>
#include <QStringList>

namespace sets {

// Which marker file belongs to an index file. Every command that reads, writes, moves or
// removes a set asks this, so that all of them pair the same files:
// - the file spelled as the index but for the letter before the version, "m" or "M" (the
//   index's own case when both stand);
// - otherwise the one file of that name in other letter cases that no other index of the
//   folder takes by its own spelling: a folder copied from a file system blind to case can
//   hold Wires.I00 with WIRES.M00, and that is one set;
// - otherwise none. Where several such files stand, or another index of the name without a
//   file of its own spelling could take the same one, the set has none it can tell and the
//   files are named.
// Only regular files count, indexes and marker files alike: a link is never a set's file. The
// index itself need not stand: a target of a copy takes the marker file it would replace.
// Every set Pelk writes has a file of the first kind, so that answer costs two lookups; only
// without one is the folder listed.
struct MarkerFileOf {
    QString indexPath;
    QString path;           // empty when the index has no marker file it can tell
    QStringList inQuestion; // the files that could each be it, or the one file two sets could take
    QStringList rivals;     // the other indexes that could take that one file

    bool found() const { return !path.isEmpty(); }
    // The set's marker file, or newPath for one to be made.
    QString orNew(const QString &newPath) const { return found() ? path : newPath; }
    // What a command says of a set without a marker file: its own words for a missing one, or
    // which files are in question and what to do.
    QString missingText(const QString &ownWords) const;
    // After the index went without them: that the files in question stay, and why.
    QString keptText() const;
};
MarkerFileOf markerFileOf(const QString &indexPath);

// For a command that opens the marker file and so reports a missing one itself: the set's
// marker file, or the name markerPathFor gives when it has none. Refuses with a plain PelkError
// a set whose marker file is in question, naming the files, and a link standing at that name.
QString markerFileToOpen(const QString &indexPath);

// Whether some index file of the folder takes the marker file at markerPath by the rule above.
bool isMarkerFileTaken(const QString &markerPath);

// Refuses with a plain PelkError, naming it, a symbolic link standing at either path: a set's
// files are never made, written or replaced through a link.
void refuseLinkedSetFiles(const QString &indexPath, const QString &markerPath);

} // namespace sets
