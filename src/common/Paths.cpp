/*
 * Path helpers: string joining of folders and names, and look-ups on disk through Qt and POSIX
 * calls. findExisting, resolve and fileExists find a folder's entry regardless of letter case,
 * trying the exact name with lstat before listing the folder. matchesFilePattern splits a pattern
 * list and passes each pattern to matchesOne, which builds on the star-and-question matcher
 * globMatch; filesMatching filters a folder listing with it.
 */
#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QStringView>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common::paths {

QString withTrailingSep(const QString &path)
{
    return path.endsWith(kSep) ? path : path + kSep;
}

QString withoutTrailingSep(const QString &path)
{
    // Only one separator goes: "a//" becomes "a/", and "/" has size 1 and stays.
    if (path.size() > 1 && path.endsWith(kSep))
        return path.left(path.size() - 1);
    return path;
}

QString join(const QString &dir, const QString &name)
{
    if (dir.isEmpty())
        return name;
    return withTrailingSep(dir) + name;
}

bool folderExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Executable is asked too: without it the folder's entries cannot be reached.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

QString findExisting(const QString &dir, const QString &name)
{
    if (!isPlainName(name))
        return {};
    // An empty dir looks in ".", yet the result stays relative: the bare name.
    const QString base = dir.isEmpty() ? QStringLiteral(".") : dir;
    // A link that leads nowhere is an entry of that name all the same.
    if (entryType(join(base, name)) != 0)
        return join(dir, name);
    const QDir d(base);
    const QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // The first entry in the listing's order that equals name ignoring case wins, and its own
        // spelling is returned.
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return join(dir, entry);
    }
    return {};
}

QString resolve(const QString &dir, const QString &name)
{
    const QString found = findExisting(dir, name);
    return found.isEmpty() ? join(dir, name) : found;
}

bool fileExists(const QString &dir, const QString &name)
{
    const QString found = findExisting(dir, name);
    return !found.isEmpty() && QFileInfo(found).isFile();
}

std::optional<QStringList> entryNames(const QString &folder)
{
    // An empty folder is read as "."; when opendir fails, the errno it set stays for the caller.
    DIR *d = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!d)
        return std::nullopt;
    QStringList names;
    while (const dirent *e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.append(QFile::decodeName(e->d_name));
    }
    ::closedir(d);
    return names;
}

unsigned entryType(const QString &path)
{
    struct stat sb;
    // lstat keeps a link as a link; masking with S_IFMT drops the permission bits, so the result
    // compares directly with S_IFREG or S_IFLNK.
    return ::lstat(QFile::encodeName(path).constData(), &sb) == 0 ? (sb.st_mode & S_IFMT) : 0;
}

bool isRegularFile(const QString &path) { return entryType(path) == S_IFREG; }

bool isSymLink(const QString &path) { return entryType(path) == S_IFLNK; }

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            return false;
    return true;
}

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {}, sb {};
    // stat follows links, so a link and its target compare equal; either path missing gives false.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

bool sameLetter(QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); }

// "*" and "?" in the usual way, letters compared regardless of case.
bool globMatch(QStringView name, QStringView pattern)
{
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    // Greedy with one backtrack point: on a mismatch after a "*", the star takes one more
    // character and matching resumes after it. "abXc" against "a*c": the star first takes nothing,
    // "b" fails against "c", then the star takes "b", then "bX", and "c" meets "c".
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

bool matchesOne(QStringView name, QStringView pattern)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    qsizetype tail = 0;
    while (tail < pattern.size() && pattern[pattern.size() - 1 - tail] == QLatin1Char('?'))
        ++tail;
    const QStringView core = pattern.left(pattern.size() - tail);
    // Each trailing "?" takes one character or none: up to tail characters end the name.
    for (qsizetype used = 0; used <= tail && used <= name.size(); ++used)
        if (globMatch(name.left(name.size() - used), core))
            return true;
    const qsizetype dot = pattern.size() - 4;
    // Only a pattern with no trailing "?" whose fourth character from the end is a point: "*.xls"
    // gives dot 1 and ext "xls". For "book.xlsx" the extension "xlsx" is longer than 3 and begins
    // with "xls", so "book" is then matched against "*".
    if (tail == 0 && dot >= 0 && pattern[dot] == QLatin1Char('.')) {
        const QStringView ext = pattern.mid(dot + 1);
        const bool plain = std::none_of(ext.begin(), ext.end(),
                                        [](QChar c) { return c == QLatin1Char('*') || c == QLatin1Char('?'); });
        const qsizetype nameDot = name.lastIndexOf(QLatin1Char('.'));
        if (plain && nameDot >= 0 && name.size() - nameDot - 1 > 3 &&
            name.mid(nameDot + 1, 3).compare(ext, Qt::CaseInsensitive) == 0)
            return globMatch(name.left(nameDot), pattern.left(dot));
    }
    return false;
}

} // namespace

bool matchesFilePattern(const QString &name, const QString &patterns)
{
    // Each ";"-separated piece is trimmed, and blank pieces are skipped.
    for (QStringView p : QStringView(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty() && matchesOne(name, p.trimmed()))
            return true;
    return false;
}

QStringList filesMatching(const QString &folder, const QString &patterns)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    names.removeIf([&](const QString &n) { return !matchesFilePattern(n, patterns); });
    return names;
}

int openRegularFd(const QString &path, int accessFlags, unsigned mode)
{
    int fd = -1;
    int openErrno = 0;
    {
        const QByteArray name = QFile::encodeName(path);
        // O_NONBLOCK keeps the open of a pipe from waiting for a writer, O_NOCTTY keeps a terminal
        // from becoming the controlling one, and EINTR retries.
        do
            fd = ::open(name.constData(), accessFlags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
        while (fd < 0 && errno == EINTR);
        // Saved inside the block because the name's buffer is freed when the block ends, which may
        // change errno before the check below.
        openErrno = errno;
    }
    if (fd < 0) {
        errno = openErrno; // for the caller to tell the failures apart
        return -1;
    }
    struct stat sb {};
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        ::close(fd);
        return kNotRegularFile;
    }
    return fd;
}

bool openRegularFile(QFile &file, const QString &path)
{
    const int fd = openRegularFd(path, O_RDONLY);
    if (fd < 0)
        return false;
    // Reads of a regular file never wait, so the non-blocking flag can stay.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace common::paths
