#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace common::paths {

QString withTrailingSep(const QString &path)
{
    return path.endsWith(kSep) ? path : path + kSep;
}

QString withoutTrailingSep(const QString &path)
{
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
    return info.isDir() && info.isReadable() && info.isExecutable();
}

QString findExisting(const QString &dir, const QString &name)
{
    if (!isPlainName(name))
        return {};
    const QString base = dir.isEmpty() ? QStringLiteral(".") : dir;
    const QString exact = join(base, name);
    if (QFileInfo::exists(exact))
        return join(dir, name);
    const QDir d(base);
    const QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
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
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace common::paths
