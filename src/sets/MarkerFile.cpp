#include "sets/MarkerFile.h"

#include "common/Errors.h"
#include "common/Paths.h"
#include "sets/SetFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace sets {

namespace {

QString folderOf(const QString &path)
{
    const QString dir = QFileInfo(path).path();
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}

// Spelled as the index file idxName but for the letter before the version, which is "m" in
// either case.
bool isMarkerNameOf(const QString &name, const QString &idxName)
{
    const qsizetype n = idxName.size();
    return n >= 3 && name.size() == n && QStringView(name).left(n - 3) == QStringView(idxName).left(n - 3) &&
           name.at(n - 3).toLower() == QLatin1Char('m') && QStringView(name).right(2) == QStringView(idxName).right(2);
}

// The marker file among names that the index idxName takes by its own spelling: with both cases
// of the letter there, the one in the index's.
QString ownMarker(const QString &idxName, const QStringList &names)
{
    QString found;
    for (const QString &name : names) {
        if (!isMarkerNameOf(name, idxName))
            continue;
        if (found.isEmpty() || name.at(name.size() - 3).isUpper() == idxName.at(idxName.size() - 3).isUpper())
            found = name;
    }
    return found;
}

// The regular files of folder named as the index file or its marker file in any letter case;
// the index itself is left out. An unreadable folder lists nothing: what opens the files says so.
void caseVariants(const QString &folder, const QString &idxName, QStringList &indexes, QStringList &markers)
{
    const QString mrkName = QFileInfo(markerPathFor(idxName)).fileName();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QString &name : files) {
        if (name.compare(mrkName, Qt::CaseInsensitive) == 0)
            markers.append(name);
        else if (name != idxName && name.compare(idxName, Qt::CaseInsensitive) == 0)
            indexes.append(name);
    }
}

} // namespace

QString MarkerFileOf::missingText(const QString &ownWords) const
{
    if (inQuestion.isEmpty())
        return ownWords;
    return QStringLiteral("The marker file of the set %1 cannot be told: %2 each spell its name in other letter cases. "
                          "Rename or move the files that are not the set's, then try again.")
        .arg(QFileInfo(indexPath).fileName(), inQuestion.join(QStringLiteral(", ")));
}

MarkerFileOf markerFileOf(const QString &indexPath)
{
    MarkerFileOf out;
    out.indexPath = indexPath;
    const QString folder = folderOf(indexPath), idxName = QFileInfo(indexPath).fileName();
    if (idxName.size() < 4)
        return out;
    QStringList indexes, markers;
    caseVariants(folder, idxName, indexes, markers);
    if (const QString own = ownMarker(idxName, markers); !own.isEmpty()) {
        out.path = common::paths::join(folder, own);
        return out;
    }
    QStringList free;
    for (const QString &m : markers)
        if (std::none_of(indexes.begin(), indexes.end(), [&](const QString &x) { return ownMarker(x, markers) == m; }))
            free.append(m);
    if (free.size() == 1) {
        out.path = common::paths::join(folder, free.first());
    } else if (free.size() > 1) {
        free.sort();
        out.inQuestion = free;
    }
    return out;
}

QString markerFileToOpen(const QString &indexPath)
{
    const MarkerFileOf m = markerFileOf(indexPath);
    if (!m.inQuestion.isEmpty())
        throw common::PelkError(common::ErrFileNotFound, m.missingText({}));
    return m.orNew(markerPathFor(indexPath));
}

bool isMarkerFileTaken(const QString &markerPath)
{
    const QString folder = folderOf(markerPath), mrkName = QFileInfo(markerPath).fileName();
    if (mrkName.size() < 4)
        return false;
    // Only an index of the marker file's name, in some letter case, can take it.
    QString idxName = mrkName;
    idxName[idxName.size() - 3] = QLatin1Char('i');
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    return std::any_of(files.begin(), files.end(), [&](const QString &name) {
        return name.compare(idxName, Qt::CaseInsensitive) == 0 &&
               QFileInfo(markerFileOf(common::paths::join(folder, name)).path).fileName() == mrkName;
    });
}

} // namespace sets
