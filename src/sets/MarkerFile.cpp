#include "sets/MarkerFile.h"

#include "common/Errors.h"
#include "common/Paths.h"
#include "sets/SetFiles.h"

#include <QFileInfo>
#include <algorithm>

namespace sets {

namespace paths = common::paths;

namespace {

QString nameOf(const QString &path) { return QFileInfo(path).fileName(); }

// The index file name idxName with another letter before the version.
QString withLetter(QString idxName, QChar letter)
{
    idxName[idxName.size() - 3] = letter;
    return idxName;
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

// The names of one set's files in every letter case: the regular files of a folder named as an
// index file or its marker file. An unreadable folder lists nothing: what opens the files says so.
struct CaseVariants {
    QStringList indexes, markers;
};
CaseVariants caseVariants(const QString &folder, const QString &idxName)
{
    CaseVariants out;
    const QString mrkName = withLetter(idxName, QLatin1Char('m'));
    const std::optional<QStringList> names = paths::entryNames(folder);
    if (!names)
        return out;
    for (const QString &name : *names) {
        QStringList *kind = name.compare(mrkName, Qt::CaseInsensitive) == 0   ? &out.markers
                            : name.compare(idxName, Qt::CaseInsensitive) == 0 ? &out.indexes
                                                                              : nullptr;
        if (kind && paths::isRegularFile(paths::join(folder, name)))
            kind->append(name);
    }
    return out;
}

// The rule beyond the index's own spelling, on the names alone: the marker file idxName takes,
// or the files in question and the indexes that vie for them.
struct Answer {
    QString marker;
    QStringList inQuestion, rivals;
};
Answer markerNameOf(const QString &idxName, const CaseVariants &names)
{
    if (const QString own = ownMarker(idxName, names.markers); !own.isEmpty())
        return {own, {}, {}};
    // The other indexes take their own files; one without a file of its own spelling would take
    // the same free files as this one.
    QStringList taken, rivals;
    for (const QString &x : names.indexes) {
        if (x == idxName)
            continue;
        if (const QString own = ownMarker(x, names.markers); !own.isEmpty())
            taken.append(own);
        else
            rivals.append(x);
    }
    QStringList free = names.markers;
    free.removeIf([&](const QString &m) { return taken.contains(m); });
    if (free.size() == 1 && rivals.isEmpty())
        return {free.first(), {}, {}};
    if (free.isEmpty())
        return {};
    free.sort();
    rivals.sort();
    return {{}, free, free.size() == 1 ? rivals : QStringList()};
}

// "A or B", "A, B or C".
QString eitherOf(const QStringList &names, const QString &before = {})
{
    QStringList each;
    for (const QString &n : names)
        each.append(before + n);
    const QString last = each.takeLast();
    return each.isEmpty() ? last : each.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

} // namespace

QString MarkerFileOf::missingText(const QString &ownWords) const
{
    if (inQuestion.isEmpty())
        return ownWords;
    const QString set = nameOf(indexPath);
    if (!rivals.isEmpty())
        return QStringLiteral("Pelk cannot tell whether %1 holds the markers %2. Rename it to match the index file "
                              "of the set it belongs to, then try again.")
            .arg(inQuestion.first(), eitherOf(QStringList{set} + rivals, QStringLiteral("of ")));
    return QStringLiteral("Pelk cannot tell which file holds the markers of %1: %2. Rename or move %3 not this "
                          "set's, then try again.")
        .arg(set, eitherOf(inQuestion),
             inQuestion.size() == 2 ? QStringLiteral("the one that is") : QStringLiteral("those that are"));
}

QString MarkerFileOf::keptText() const
{
    if (inQuestion.isEmpty())
        return {};
    if (!rivals.isEmpty())
        return QStringLiteral("Pelk could not tell whether %1 held its markers or those of %2, so it stays in the "
                              "folder.")
            .arg(inQuestion.first(), eitherOf(rivals));
    return QStringLiteral("Pelk could not tell which file held its markers, %1, so %2 stay in the folder.")
        .arg(eitherOf(inQuestion), inQuestion.size() == 2 ? QStringLiteral("both") : QStringLiteral("all"));
}

MarkerFileOf markerFileOf(const QString &indexPath)
{
    MarkerFileOf out;
    out.indexPath = indexPath;
    const QFileInfo info(indexPath);
    const QString idxName = info.fileName();
    if (idxName.size() < 4)
        return out;
    const QString folder = info.path();
    const bool upper = idxName.at(idxName.size() - 3).isUpper();
    for (const QChar letter : {QLatin1Char(upper ? 'M' : 'm'), QLatin1Char(upper ? 'm' : 'M')}) {
        const QString own = paths::join(folder, withLetter(idxName, letter));
        if (paths::isRegularFile(own)) {
            out.path = own;
            return out;
        }
    }
    const Answer a = markerNameOf(idxName, caseVariants(folder, idxName));
    if (!a.marker.isEmpty())
        out.path = paths::join(folder, a.marker);
    out.inQuestion = a.inQuestion;
    out.rivals = a.rivals;
    return out;
}

namespace {
void refuseLink(const QString &path)
{
    if (paths::isSymLink(path))
        throw common::PelkError::plain(
            common::ErrPathFileAccess,
            QStringLiteral("%1 is a link to another file. Pelk never makes or changes a set's files through a link: "
                           "put the file itself in its place, or remove the link, then try again.")
                .arg(nameOf(path)));
}
} // namespace

void refuseLinkedSetFiles(const QString &indexPath, const QString &markerPath)
{
    refuseLink(indexPath);
    refuseLink(markerPath);
}

QString markerFileToOpen(const QString &indexPath)
{
    const MarkerFileOf m = markerFileOf(indexPath);
    if (!m.inQuestion.isEmpty())
        throw common::PelkError::plain(common::ErrFileNotFound, m.missingText({}));
    if (m.found())
        return m.path;
    // Opening would follow a link of that name to a file that is no set's.
    const QString made = markerPathFor(indexPath);
    refuseLink(made);
    return made;
}

bool isMarkerFileTaken(const QString &markerPath)
{
    const QFileInfo info(markerPath);
    const QString mrkName = info.fileName();
    if (mrkName.size() < 4)
        return false;
    // Only an index of the marker file's name, in some letter case, can take it.
    const CaseVariants names = caseVariants(info.path(), withLetter(mrkName, QLatin1Char('i')));
    return std::any_of(names.indexes.begin(), names.indexes.end(),
                       [&](const QString &x) { return markerNameOf(x, names).marker == mrkName; });
}

} // namespace sets
