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
// - otherwise none. Where several such files stand the set has none it can tell, and they
//   are named.
// Only regular files count. The index itself need not stand: a target of a copy takes the
// marker file it would replace.
struct MarkerFileOf {
    QString indexPath;
    QString path;           // empty when the index has no marker file it can tell
    QStringList inQuestion; // the files that could each be it, when more than one stands

    bool found() const { return !path.isEmpty(); }
    // The set's marker file, or newPath for one to be made.
    QString orNew(const QString &newPath) const { return found() ? path : newPath; }
    // What a command says of a set without a marker file: its own words for a missing one, or
    // the files in question.
    QString missingText(const QString &ownWords) const;
};
MarkerFileOf markerFileOf(const QString &indexPath);

// For a command that opens the marker file and so reports a missing one itself: the set's
// marker file, or the name markerPathFor gives when it has none. Raises PelkError 53 naming
// the files in question when it cannot be told.
QString markerFileToOpen(const QString &indexPath);

// Whether some index file of the folder takes the marker file at markerPath by the rule above.
bool isMarkerFileTaken(const QString &markerPath);

} // namespace sets
