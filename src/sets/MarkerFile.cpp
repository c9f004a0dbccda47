#include "sets/MarkerFile.h"

#include "common/Errors.h"
#include "common/Paths.h"
#include "sets/SetFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace sets {

namespace {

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

// The names of one set's files in every letter case: the regular files of a folder named as an
// index file or its marker file. An unreadable folder lists nothing: what opens the files says so.
struct CaseVariants {
    QStringList indexes, markers;
};
CaseVariants caseVariants(const QString &folder, const QString &idxName)
{
    CaseVariants out;
    const QString mrkName = QFileInfo(markerPathFor(idxName)).fileName();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QString &name : files) {
        if (name.compare(mrkName, Qt::CaseInsensitive) == 0)
            out.markers.append(name);
        else if (name.compare(idxName, Qt::CaseInsensitive) == 0)
            out.indexes.append(name);
    }
    return out;
}

// The rule itself, on the names alone: the marker file idxName takes, or the files in question.
std::pair<QString, QStringList> markerNameOf(const QString &idxName, const CaseVariants &names)
{
    if (const QString own = ownMarker(idxName, names.markers); !own.isEmpty())
        return {own, {}};
    QStringList free;
    for (const QString &m : names.markers)
        if (std::none_of(names.indexes.begin(), names.indexes.end(),
                         [&](const QString &x) { return x != idxName && ownMarker(x, names.markers) == m; }))
            free.append(m);
    if (free.size() == 1)
        return {free.first(), {}};
    free.sort();
    return {{}, free.size() > 1 ? free : QStringList()};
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
    const QFileInfo info(indexPath);
    if (info.fileName().size() < 4)
        return out;
    const auto [name, inQuestion] = markerNameOf(info.fileName(), caseVariants(info.path(), info.fileName()));
    if (!name.isEmpty())
        out.path = common::paths::join(info.path(), name);
    out.inQuestion = inQuestion;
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
    const QFileInfo info(markerPath);
    const QString mrkName = info.fileName();
    if (mrkName.size() < 4)
        return false;
    // Only an index of the marker file's name, in some letter case, can take it.
    QString idxName = mrkName;
    idxName[idxName.size() - 3] = QLatin1Char('i');
    const CaseVariants names = caseVariants(info.path(), idxName);
    return std::any_of(names.indexes.begin(), names.indexes.end(),
                       [&](const QString &x) { return markerNameOf(x, names).first == mrkName; });
}

} // namespace sets
