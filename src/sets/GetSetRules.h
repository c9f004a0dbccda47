#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sets {

// The Open Set chooser's mode word: "Open", "Change" and "Sort" as written; every other
// word goes to the global window, which tells fill and mirror apart by the word itself.
enum class ChooserMode { Open, Change, Sort, Global };
ChooserMode chooserModeOf(const QString &modeWord);

inline const QString kGlobalModeWord = QStringLiteral("Global");

// Files the chooser lists: an extension of "i" (either case), a digit and one more
// character, so versions 00 to 99 and nothing else.
bool isListedSetFile(const QString &fileName);
// The listed files of a folder, sorted by name regardless of case.
QStringList listSetFiles(const QString &folder);

// The first three of the file name's last four characters, in lower case (".i0" for
// name.I07).
QString versionWord(const QString &fileName);
// Only versions 00 to 29 may be opened.
bool isOpenableVersionWord(const QString &word);

// The file name without its last four characters, as the windows that take a set over
// expect it.
QString nameLessExtension(const QString &fileName);

// folder + "/" + name, without a second separator after a root folder.
QString chosenFilePath(const QString &folder, const QString &fileName);

// The message that refuses Accept, in the order the checks run, or none. previewLines is
// SetLines of the header the preview read last.
std::optional<int> acceptRefusal(const QString &modeWord, const QString &fileName, qint16 previewLines);

// "Prod. Code: 68 - <Desc_1>  Point Size: 10  Lines: 3".
struct PreviewWords {
    QString code, point, lines;
};
// gap: the blanks before the point and the lines words.
QString previewLine(const PreviewWords &words, qint16 prodCode, const QString &prodDesc, float point, qint16 lines,
                    int gap = 2);

// A place the drive list offers: a mounted volume or the home folder.
struct DriveEntry {
    QString root;  // no trailing separator, except "/"
    QString label; // what the list shows
};
QList<DriveEntry> availableDrives();
// The drive a folder lies on: the entry with the longest root that contains it; -1 when none does.
int driveIndexOf(const QString &folder, const QList<DriveEntry> &drives);

// The folders from the drive's root down to folder, both included.
QStringList folderChain(const QString &driveRoot, const QString &folder);

} // namespace sets
