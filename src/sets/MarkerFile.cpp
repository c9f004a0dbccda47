#include "sets/MarkerFile.h"

#include "common/Errors.h"
#include "common/Paths.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"

#include <QFileInfo>
#include <sys/stat.h>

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

// What an index reaches by its own spelling: the two marker names of either case of the letter,
// and its twin, the index spelled as it in the other case of "i", which reaches the same two.
struct Spellings {
    QString own, other, twin;
};
Spellings spellingsOf(const QString &idxName)
{
    const bool upper = idxName.at(idxName.size() - 3).isUpper();
    return {withLetter(idxName, QLatin1Char(upper ? 'M' : 'm')), withLetter(idxName, QLatin1Char(upper ? 'm' : 'M')),
            withLetter(idxName, QLatin1Char(upper ? 'i' : 'I'))};
}

// The first step of the rule for idxName, over whatever tells which marker names stand and
// which indexes stand; asked lazily, so the usual case costs two questions.
struct FirstLook {
    bool reached = false; // a file of either spelling stands
    QString marker;       // the one it takes
    QString contested;    // or the one it has in question with its twin
    QString twin;
};
template <class HasMarker, class IndexStands>
FirstLook firstLook(const QString &idxName, HasMarker hasMarker, IndexStands indexStands)
{
    const Spellings s = spellingsOf(idxName);
    const bool own = hasMarker(s.own);
    if (!own && !hasMarker(s.other))
        return {};
    if (!indexStands(s.twin))
        return {true, own ? s.own : s.other, {}, {}};
    if (own && hasMarker(s.other))
        return {true, s.own, {}, {}};
    return {true, {}, own ? s.own : s.other, s.twin};
}

FirstLook firstLookOnDisk(const QString &folder, const QString &idxName)
{
    const auto regular = [&](const QString &name) { return paths::isRegularFile(paths::join(folder, name)); };
    return firstLook(idxName, regular, regular);
}

// The names of one set's files in every letter case: the regular files of a folder named as an
// index file or its marker file, as they stand once every removal of the name cut short is
// finished. Only the holder of the set's lock finishes one (recoverSet): a read that removed
// files could take those of a set made under the name meanwhile. An unreadable folder lists
// nothing: what opens the files says so.
struct CaseVariants {
    QStringList indexes, markers;
};
CaseVariants caseVariants(const QString &folder, const QString &idxName, const QStringList *listed)
{
    CaseVariants out;
    const std::optional<QStringList> names = listed ? std::optional<QStringList>(*listed) : paths::entryNames(folder);
    if (!names)
        return out;
    QStringList gone;
    for (const QString &name : *names)
        if (removedSetOf(name).compare(idxName, Qt::CaseInsensitive) == 0)
            gone.append(markerRemovedBy(paths::join(folder, name)));
    const QString mrkName = withLetter(idxName, QLatin1Char('m'));
    for (const QString &name : *names) {
        QStringList *kind = name.compare(mrkName, Qt::CaseInsensitive) == 0   ? &out.markers
                            : name.compare(idxName, Qt::CaseInsensitive) == 0 ? &out.indexes
                                                                              : nullptr;
        if (kind && !gone.contains(name) && paths::isRegularFile(paths::join(folder, name)))
            kind->append(name);
    }
    return out;
}

// The marker file an index takes, or the files in question and the indexes that vie for them.
struct Answer {
    QString marker;
    QStringList inQuestion, rivals;
};
Answer answerOf(const FirstLook &look)
{
    if (!look.contested.isEmpty())
        return {{}, {look.contested}, {look.twin}};
    return {look.marker, {}, {}};
}

// The rule on the names alone, idxName counted as standing.
Answer markerNameOf(const QString &idxName, const CaseVariants &names)
{
    const auto hasMarker = [&](const QString &name) { return names.markers.contains(name); };
    const auto indexStands = [&](const QString &name) { return name == idxName || names.indexes.contains(name); };
    if (const FirstLook mine = firstLook(idxName, hasMarker, indexStands); mine.reached)
        return answerOf(mine);
    // Files another index reaches by its own spelling are out of reach here; an index that
    // reaches none vies for the same free files as this one.
    QStringList reached, rivals;
    for (const QString &x : names.indexes) {
        if (x == idxName)
            continue;
        if (firstLook(x, hasMarker, indexStands).reached) {
            const Spellings s = spellingsOf(x);
            reached << s.own << s.other;
        } else {
            rivals.append(x);
        }
    }
    QStringList free = names.markers;
    free.removeIf([&](const QString &m) { return reached.contains(m); });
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

QString linkText(const QString &path)
{
    return QStringLiteral("%1 is a link to another file. Pelk never makes or changes a set's files through a link: "
                          "put the file itself in its place, or remove the link, then try again.")
        .arg(nameOf(path));
}

void refuseLink(const QString &path)
{
    if (paths::isSymLink(path))
        throw common::PelkError::plain(common::ErrPathFileAccess, linkText(path));
}

} // namespace

QString MarkerFileOf::missingText(const QString &ownWords) const
{
    if (!link.isEmpty())
        return linkText(link);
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

MarkerFileOf markerFileOf(const QString &indexPath, const QStringList *listed)
{
    MarkerFileOf out;
    out.indexPath = indexPath;
    const QFileInfo info(indexPath);
    const QString idxName = info.fileName();
    if (idxName.size() < 4)
        return out;
    const QString folder = info.path();
    const unsigned type = paths::entryType(indexPath);
    if (type == S_IFLNK) {
        out.link = indexPath;
        return out;
    }
    if (type != S_IFREG && type != 0)
        return out; // a folder or a pipe is no index
    // What the first step answers for a standing index, no removal can change: no listing.
    const FirstLook look = type == S_IFREG ? firstLookOnDisk(folder, idxName) : FirstLook{};
    const Answer a = look.reached ? answerOf(look) : markerNameOf(idxName, caseVariants(folder, idxName, listed));
    if (!a.marker.isEmpty())
        out.path = paths::join(folder, a.marker);
    out.inQuestion = a.inQuestion;
    out.rivals = a.rivals;
    if (!out.found() && out.inQuestion.isEmpty()) {
        const Spellings s = spellingsOf(idxName);
        for (const QString &name : {s.own, s.other}) {
            if (const QString path = paths::join(folder, name); paths::isSymLink(path)) {
                out.link = path;
                break;
            }
        }
    }
    return out;
}

void refuseLinkedSetFiles(const QString &indexPath, const QString &markerPath)
{
    refuseLink(indexPath);
    refuseLink(markerPath);
}

const MarkerFileOf &MarkerFileOf::orRefuse() const
{
    if (refused())
        throw common::PelkError::plain(link.isEmpty() ? common::ErrFileNotFound : common::ErrPathFileAccess,
                                       missingText({}));
    return *this;
}

QString markerFileToOpen(const QString &indexPath, bool heldHere)
{
    // A new index may stand over the marker file it was replacing until its change is finished.
    recoverSetIfCutShort(indexPath, heldHere);
    return markerFileOf(indexPath).orRefuse().orNew(markerPathFor(indexPath));
}

bool isReachedByItsOwnSpelling(const QString &markerPath)
{
    const QFileInfo info(markerPath);
    const QString mrkName = info.fileName();
    if (mrkName.size() < 4)
        return false;
    for (const QChar letter : {QLatin1Char('i'), QLatin1Char('I')}) {
        const QString idxName = withLetter(mrkName, letter);
        if (!paths::isRegularFile(paths::join(info.path(), idxName)))
            continue;
        const FirstLook look = firstLookOnDisk(info.path(), idxName);
        if (look.marker == mrkName || look.contested == mrkName)
            return true;
    }
    return false;
}

} // namespace sets
