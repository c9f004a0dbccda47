#pragma once

#include "common/SetRecords.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace common {
struct AppState;
}

namespace sets {

// The reserved name of the throw-away quick set.
inline const QString kQuickSetName = QStringLiteral("quick---");
constexpr int kMaxSetNameLength = 25;
// Versions that the Open Set chooser accepts run from 00 to this one.
constexpr int kLastOpenableVersion = 29;

// A set name is one plain file name of at most 25 characters: none of / \ : * ? " < > |,
// no control characters, not "." or "..".
bool isSetNameCharacter(QChar c);
bool isValidSetName(const QString &name);

// "07" for 7; three digits from 100 on.
QString versionText(int version);

// The marker file that pairs with an index file: the letter before the version becomes "m".
QString markerPathFor(const QString &indexPath);

// Index files of the set: exactly name + ".i" + two digits, found regardless of letter case
// and sorted by version. Leftover temporaries never match.
QStringList findSetIndexFiles(const QString &folder, const QString &name);

// The version of an index file name: its last two characters as a number, 0 when they are
// not digits.
int versionOf(const QString &indexFileName);

// 1 + the highest version of the set in the folder (1 when there is none).
int nextVersion(const QString &folder, const QString &name);

// Header record: read and write through a file opened at 190 bytes for the purpose.
common::SetHeader readSetHeader(const QString &indexPath);
void writeSetHeader(const QString &indexPath, const common::SetHeader &header);

// Markers in an index file of the given byte length.
qint64 markerCountForLength(qint64 indexFileBytes);

// Opens the open-set slots: file 1 on IdxPath at 38 bytes, file 2 on MrkPath at LineWdth + 2,
// after finishing any swap of the set cut short. On failure neither stays open and the error
// reaches the caller.
void openSetFiles(common::AppState &st);
void closeSetFiles(common::AppState &st);

// LabLines for a header: SetLines, doubled for a double-sided set.
qint16 labLinesFor(const common::SetHeader &header);

} // namespace sets
