/*
 * Rules behind the set chooser and the FolderPicker: which file names are listed as sets, which
 * version endings open, when Accept is refused, how a preview line is built, and which drives and
 * folder chains are shown. The functions keep no state between calls; each maps names and paths to
 * a result.
 */
#include "sets/GetSetRules.h"

#include "common/Paths.h"
#include "sets/PointRules.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace sets {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// True when folder is root or lies below it.
bool liesOn(const QString &folder, const QString &root)
{
    // The trailing separator keeps "/data2" from counting as lying on "/data".
    if (folder == root)
        return true;
    return folder.startsWith(common::paths::withTrailingSep(root));
}

} // namespace

ChooserMode chooserModeOf(const QString &modeWord)
{
    if (modeWord == QLatin1String("Open"))
        return ChooserMode::Open;
    if (modeWord == QLatin1String("Change"))
        return ChooserMode::Change;
    if (modeWord == QLatin1String("Sort"))
        return ChooserMode::Sort;
    // Any other word, the empty one included, is Global.
    return ChooserMode::Global;
}

bool isListedSetFile(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = fileName.mid(dot + 1);
    // The extension must be three characters: "i" or "I", then a digit, then any character.
    // "labels.i07" and "X.I3a" are listed, "x.i1" is not.
    return ext.size() == 3 && ext.at(0).toLower() == QLatin1Char('i') && isAsciiDigit(ext.at(1));
}

QStringList listSetFiles(const QString &folder)
{
    QStringList found;
    for (const QString &e : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (isListedSetFile(e))
            found.append(e);
    // Names are ordered without regard to case; names differing only in case are then ordered
    // case-sensitively, so their order is fixed.
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return found;
}

// The last four characters without the final one, in lower case: "SET.I1x" gives ".i1".
QString versionWord(const QString &fileName) { return fileName.right(4).left(3).toLower(); }

bool isOpenableVersionWord(const QString &word)
{
    return word == QLatin1String(".i0") || word == QLatin1String(".i1") || word == QLatin1String(".i2");
}

// Drops the last four characters, so "labels.i1a" gives "labels"; a name shorter than four
// characters gives "".
QString nameLessExtension(const QString &fileName) { return fileName.left(std::max<qsizetype>(0, fileName.size() - 4)); }

QString chosenFilePath(const QString &folder, const QString &fileName)
{
    return common::paths::withTrailingSep(folder) + fileName;
}

std::optional<int> acceptRefusal(const QString &modeWord, const QString &fileName, qint16 previewLines)
{
    // Checked in this order, and the first that applies is returned: no file (354), a Global
    // choice whose preview line count is not 1 (368), then a version ending other than .i0, .i1 or
    // .i2 (254).
    if (fileName.isEmpty())
        return 354;
    if (modeWord == kGlobalModeWord && previewLines != 1)
        return 368;
    if (!isOpenableVersionWord(versionWord(fileName)))
        return 254;
    return std::nullopt;
}

QString previewLine(const PreviewWords &words, qint16 prodCode, const QString &prodDesc, float point, qint16 lines,
                    int gap)
{
    // The same run of gap blanks comes before the point word and before the lines word; a gap of 0
    // joins the parts directly.
    const QString blanks(gap, QLatin1Char(' '));
    return words.code + QLatin1Char(' ') + QString::number(prodCode) + QStringLiteral(" - ") + prodDesc + blanks +
           words.point + QLatin1Char(' ') + singleText(point) + blanks + words.lines + QLatin1Char(' ') +
           QString::number(lines);
}

QList<DriveEntry> availableDrives()
{
    QList<DriveEntry> drives;
    // Skips roots that are not folders and roots already listed, keeping the first label seen. A
    // label is shown in brackets after its root.
    auto add = [&drives](const QString &root, const QString &label) {
        const QString clean = common::paths::withoutTrailingSep(QDir::cleanPath(root));
        if (clean.isEmpty() || !QFileInfo(clean).isDir())
            return;
        for (const DriveEntry &d : drives)
            if (d.root == clean)
                return;
        drives.append({clean, label.isEmpty() ? clean : clean + QStringLiteral(" [") + label + QLatin1Char(']')});
    };
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady())
            add(v.rootPath(), v.name());
    // The home folder is offered even when no mounted volume is listed.
    add(QDir::homePath(), QString());
    std::sort(drives.begin(), drives.end(), [](const DriveEntry &a, const DriveEntry &b) { return a.root < b.root; });
    return drives;
}

int driveIndexOf(const QString &folder, const QList<DriveEntry> &drives)
{
    int best = -1;
    // The longest root holding the folder wins: "/home/u/sets" lies on both "/" and "/home/u" and
    // takes "/home/u".
    for (int i = 0; i < drives.size(); ++i)
        if (liesOn(folder, drives[i].root) && (best < 0 || drives[i].root.size() > drives[best].root.size()))
            best = i;
    return best;
}

QStringList folderChain(const QString &driveRoot, const QString &folder)
{
    // A folder not on the root is a chain of itself alone.
    if (!liesOn(folder, driveRoot))
        return {folder};
    QStringList chain{driveRoot};
    const QString rest = folder.mid(driveRoot.size());
    QString path = driveRoot;
    // Root "/home" and folder "/home/u/sets" give "/home", "/home/u", "/home/u/sets".
    for (const QString &part : rest.split(common::paths::kSep, Qt::SkipEmptyParts)) {
        path = common::paths::join(path, part);
        chain.append(path);
    }
    return chain;
}

} // namespace sets
