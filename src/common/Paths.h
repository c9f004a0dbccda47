#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QFile;

namespace common::paths {

constexpr QChar kSep = QLatin1Char('/');

// "dir" -> "dir/"; a path that already ends with the separator is kept.
QString withTrailingSep(const QString &path);

// Removes one trailing separator; the root "/" keeps it.
QString withoutTrailingSep(const QString &path);

// Joins a folder and a name with exactly one separator between them.
QString join(const QString &dir, const QString &name);

// True only for a folder that exists and can be listed; an unreadable path counts as missing.
bool folderExists(const QString &path);

// The full path of the entry of dir whose name equals name regardless of letter case (an
// exact match preferred); empty when there is none.
QString findExisting(const QString &dir, const QString &name);

// The existing entry matched as findExisting does, or dir/name in the case given.
QString resolve(const QString &dir, const QString &name);

bool fileExists(const QString &dir, const QString &name);

// The names of a folder's entries ("." and ".." left out), read straight from the folder with
// no lookup of each entry and in no order; none when the folder cannot be listed, with errno
// telling why.
std::optional<QStringList> entryNames(const QString &folder);

// What stands at path itself, a symbolic link not followed: its type (S_IFREG, S_IFLNK, ...), 0
// for nothing; a regular file; a link.
unsigned entryType(const QString &path);
bool isRegularFile(const QString &path);
bool isSymLink(const QString &path);

// A name that stays a single entry of its folder: not empty, no separator of either
// platform, no NUL, not "." or "..".
bool isPlainName(const QString &name);

// Both paths exist and name one file or folder: the same device and inode, so symlinks,
// bind mounts, "." parts and a trailing separator do not hide it.
bool sameFile(const QString &a, const QString &b);

// Whether a file name matches a file list's pattern as the lists of the system's original
// platform match: letter case ignored, "*" any run of characters, "?" one character, each "?"
// of a run ending the pattern zero or one, "*.*" every name, and a pattern ending in "." and
// three plain characters also lists names whose extension begins with them and is longer
// ("*.xls" lists book.xlsx). Several patterns may be separated by ";".
bool matchesFilePattern(const QString &name, const QString &patterns);

// The files (hidden ones included; no folders, pipes or devices) of folder that match
// patterns, by name regardless of letter case.
QStringList filesMatching(const QString &folder, const QString &patterns);

// Opens path with the access flags given (O_RDONLY, or O_RDWR and O_CREAT with mode for a new
// file) without ever waiting on it (a pipe or device under a file's name), and keeps it only
// when it is a regular file. The descriptor; -1 with errno as the open left it when the path
// could not be opened; kNotRegularFile when it opened as something else.
constexpr int kNotRegularFile = -2;
int openRegularFd(const QString &path, int accessFlags, unsigned mode = 0);

// Opens path for reading without ever waiting on it (a pipe or device under a file's name)
// and keeps it open only when it is a regular file; false otherwise.
bool openRegularFile(QFile &file, const QString &path);

} // namespace common::paths
