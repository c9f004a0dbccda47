/*
 * Checks markerFileOf on every folder that the four case spellings of one set name can make. The
 * index spellings come in 15 non-empty combinations and the marker spellings in 16, so there are
 * 240 folders, each rebuilt from empty in one temporary directory. For every index present, the
 * test asks which marker file it takes. A taken file must exist, no two indexes may take the same
 * one, and inQuestion must be empty. A lone index takes its own-case spelling if present, or else
 * a lone marker file. When every index has its own spelling, each index takes exactly that one.
 */
#include "sets/MarkerFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The marker file spelled as the index in the index's own case of the letter.
QString ownSpelling(QString index)
{
    // at is the extension's first letter, so "S.i00" gives "S.m00" and "s.I00" gives "s.M00".
    const qsizetype at = index.size() - 3;
    index[at] = index.at(at).isUpper() ? QLatin1Char('M') : QLatin1Char('m');
    return index;
}

} // namespace

// Every folder that one name's spellings can make, with at least one index: which file each
// index takes, asked of the folder as it stands.
TEST(MarkerFileRule, NoFolderOfOneNamesSpellingsGivesAFileToTwoIndexes)
{
    const QStringList indexes{"S.I00", "S.i00", "s.I00", "s.i00"};
    const QStringList markers{"S.M00", "S.m00", "s.M00", "s.m00"};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int folders = 0;
    // indexSet starts at 1, so each folder has at least one index. Bit k picks spelling k:
    // indexSet 5 picks "S.I00" and "s.I00".
    for (int indexSet = 1; indexSet < 16; ++indexSet) {
        for (int markerSet = 0; markerSet < 16; ++markerSet) {
            // Empties the directory, so each folder holds only this round's files.
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
                ASSERT_TRUE(QFile::remove(dir.filePath(name)));
            QStringList standing, files;
            for (int k = 0; k < 4; ++k) {
                if (indexSet & (1 << k))
                    standing.append(indexes[k]);
                if (markerSet & (1 << k))
                    files.append(markers[k]);
            }
            for (const QString &name : standing + files) {
                QFile f(dir.filePath(name));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
            ++folders;
            const std::string folder = (standing + files).join(' ').toStdString();
            // True when each present index finds its own-case marker among the files.
            const bool everyOwn = std::all_of(standing.begin(), standing.end(),
                                              [&](const QString &x) { return files.contains(ownSpelling(x)); });
            QMap<QString, QString> takenBy;
            for (const QString &index : standing) {
                const sets::MarkerFileOf m = sets::markerFileOf(dir.filePath(index));
                // The taken file's name, or empty when nothing was found.
                const QString taken = m.found() ? QFileInfo(m.path).fileName() : QString();
                const std::string where = folder + ": " + index.toStdString() + " takes " + taken.toStdString();
                if (m.found()) {
                    EXPECT_TRUE(files.contains(taken)) << where;
                    // Maps each marker file to the index that took it first; a second taker fails
                    // and names the first.
                    EXPECT_FALSE(takenBy.contains(taken)) << where << ", as " << takenBy.value(taken).toStdString();
                    takenBy[taken] = index;
                    EXPECT_TRUE(m.inQuestion.isEmpty()) << where;
                }
                // A lone "S.i00" beside "S.m00" and "s.M00" must take "S.m00"; beside only
                // "s.M00", it takes "s.M00".
                if (standing.size() == 1 && files.contains(ownSpelling(index))) {
                    EXPECT_EQ(taken, ownSpelling(index)) << where;
                } else if (standing.size() == 1 && files.size() == 1) {
                    EXPECT_EQ(taken, files.first()) << where;
                }
                if (everyOwn) {
                    EXPECT_EQ(taken, ownSpelling(index)) << where;
                }
            }
        }
    }
    // 15 index combinations times 16 marker combinations.
    EXPECT_EQ(folders, 240);
}
