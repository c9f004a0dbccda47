/*
 * Tests the path helpers the program uses to find its files on a case-sensitive file system. They
 * cover joining paths and trailing separators, and finding a file in a folder regardless of letter
 * case. They also cover checking folders and plain names, comparing paths that name the same file,
 * matching file-list patterns, and opening only regular files. Most tests build real files,
 * folders, links and pipes in a QTemporaryDir.
 */
#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace common;

TEST(Paths, TrailingSeparatorRules)
{
    // The root keeps its only separator when stripped, and an empty path gains one when one is
    // added.
    struct Case {
        const char *in, *with, *without;
    } cases[] = {
        {"/data", "/data/", "/data"},
        {"/data/", "/data/", "/data"},
        {"/", "/", "/"},
        {"", "/", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(paths::withTrailingSep(c.in), QString(c.with)) << c.in;
        EXPECT_EQ(paths::withoutTrailingSep(c.in), QString(c.without)) << c.in;
    }
    EXPECT_EQ(paths::join("/a/", "b.i00"), QStringLiteral("/a/b.i00"));
    EXPECT_EQ(paths::join("/a", "b.i00"), QStringLiteral("/a/b.i00"));
}

TEST(Paths, FindsExistingFilesRegardlessOfCase)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // Opening for writing creates empty files whose names differ in case from the lookups below.
    QFile(d + "/A.I00").open(QIODevice::WriteOnly);
    QFile(d + "/Language.eng").open(QIODevice::WriteOnly);

    EXPECT_EQ(paths::findExisting(d, "a.i00"), d + "/A.I00");
    EXPECT_EQ(paths::findExisting(d, "LANGUAGE.ENG"), d + "/Language.eng");
    EXPECT_EQ(paths::findExisting(d, "b.i00"), QString());
    // resolve falls back to the name as given when findExisting finds nothing.
    EXPECT_EQ(paths::resolve(d, "b.i00"), d + "/b.i00") << "a new file keeps the case given";
    EXPECT_TRUE(paths::fileExists(d, "a.I00"));

    // With both spellings present the exact one wins.
    QFile(d + "/a.i00").open(QIODevice::WriteOnly);
    EXPECT_EQ(paths::findExisting(d, "a.i00"), d + "/a.i00");
    // A name with a path part is refused instead of being resolved outside d.
    EXPECT_EQ(paths::findExisting(d, "../A.I00"), QString()) << "a name never leaves its folder";
}

TEST(Paths, FolderExistsOnlyForListableFolders)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    QFile(d + "/file").open(QIODevice::WriteOnly);
    QDir(d).mkdir("sub");

    EXPECT_TRUE(paths::folderExists(d + "/sub"));
    EXPECT_TRUE(paths::folderExists(d + "/sub/"));
    EXPECT_FALSE(paths::folderExists(d + "/file"));
    // A path through a regular file is not a folder.
    EXPECT_FALSE(paths::folderExists(d + "/file/sub"));
    EXPECT_FALSE(paths::folderExists(d + "/none"));
    EXPECT_FALSE(paths::folderExists(""));
    if (geteuid() != 0) { // permissions do not bind root
        // With no permissions the folder exists but cannot be listed, so folderExists answers
        // false. Owner rights are restored afterwards.
        QFile::setPermissions(d + "/sub", QFileDevice::Permissions());
        EXPECT_FALSE(paths::folderExists(d + "/sub"));
        QFile::setPermissions(d + "/sub", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(Paths, PlainNames)
{
    for (const char *ok : {"quick---", "A.I00", "wire set 1"})
        EXPECT_TRUE(paths::isPlainName(ok)) << ok;
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "/abs"})
        EXPECT_FALSE(paths::isPlainName(bad)) << bad;
}

TEST(Paths, SameFileSeesThroughLinksAndSpellings)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    QDir(d).mkdir("sub");
    QFile(d + "/sub/a.i00").open(QIODevice::WriteOnly);
    QFile(d + "/b.i00").open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(d + "/sub", d + "/alias"));

    // The same file reached through a link, a trailing separator, or . and .. segments counts as
    // the same. A missing path never equals itself, and two empty paths are not the same.
    struct Case {
        QString a, b;
        bool same;
    } cases[] = {
        {d + "/sub", d + "/sub/", true},
        {d + "/sub", d + "/alias", true},
        {d + "/sub", d + "/./sub/../sub", true},
        {d + "/sub/a.i00", d + "/alias/a.i00", true},
        {d + "/sub/a.i00", d + "/b.i00", false},
        {d + "/sub", d, false},
        {d + "/none", d + "/none", false},
        {QString(), QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::sameFile(c.a, c.b), c.same) << qPrintable(c.a) << " vs " << qPrintable(c.b);
}

TEST(Paths, FilePatternsMatchAsTheFileListsDo)
{
    // Matching ignores case. A plain three-letter extension also matches longer ones (book.xlsx
    // for *.xls) but not shorter ones or an added extension. A trailing ? may match nothing. *.*
    // matches names without a dot. ; separates patterns, with blanks after it ignored. An empty
    // pattern matches nothing.
    struct Case {
        const char *pattern, *name;
        bool matches;
    } cases[] = {
        {"*.xls", "book.xls", true},       {"*.xls", "BOOK.XLS", true},      {"*.xls", "book.xlsx", true},
        {"*.xls", "book.xlsm", true},      {"*.xls", "book.xl", false},      {"*.xls", "book.xls.bak", false},
        {"*.xls", "book.csv", false},      {"*.xls?", "book.xlsx", true},    {"*.xls?", "book.xls", true},
        {"*.xls?", "book.xlsxx", false},   {"*.txt", "FILE.TXT", true},      {"*.txt", "file.txt2", true},
        {"*.txt;*.prn", "a.PRN", true},    {"*.txt; *.csv", "a.csv", true},  {"*.txt;*.csv", "a.doc", false},
        {"*.*", "README", true},           {"*.*", "a.b.c", true},           {"*.ind", "LABELS.IND", true},
        {"*.ind", "LABELS.Set", false},    {"a?c.txt", "abc.txt", true},     {"a?c.txt", "ac.txt", false},
        {"*.i??", "set.i0", true},         {"*.i??", "set.i", true},         {"*.i??", "set.i001", false},
        {"L*S.dta", "labels.DTA", true},   {"*", "x", true},                 {"", "x", false},
        {"*.xls", ".xlsx", true},          {"*.x?s", "a.xlsx", false},       {"abc", "ABC", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::matchesFilePattern(c.name, c.pattern), c.matches) << c.pattern << " " << c.name;
}

TEST(Paths, FilesMatchingListsOnlyFilesSortedRegardlessOfCase)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // A leading dot does not hide .hidden.xls, and *.xls also catches b.xlsx; the folder and the
    // pipe are left out because only regular files count.
    for (const char *name : {"b.xlsx", "A.xls", "c.csv", ".hidden.xls"})
        QFile(d + "/" + name).open(QIODevice::WriteOnly);
    QDir(d).mkdir("folder.xls");
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/pipe.xls").constData(), 0600), 0);
    // Sorted ignoring case, so A.xls comes before b.xlsx.
    EXPECT_EQ(paths::filesMatching(d, "*.xls"), (QStringList{".hidden.xls", "A.xls", "b.xlsx"}));
}

TEST(Paths, OpenRegularFileRefusesPipesAndFoldersWithoutWaiting)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    QFile(d + "/file").open(QIODevice::WriteOnly);
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/pipe").constData(), 0600), 0);
    QFile f;
    EXPECT_TRUE(paths::openRegularFile(f, d + "/file"));
    EXPECT_TRUE(f.isOpen());
    // Opening a pipe for reading blocks until a writer appears, so the pipe must be refused by its
    // type first. The folder and the missing name fail too, and each leaves g closed.
    for (const QString &other : {d + "/pipe", d, d + "/none"}) {
        QFile g;
        EXPECT_FALSE(paths::openRegularFile(g, other)) << qPrintable(other);
        EXPECT_FALSE(g.isOpen());
    }
}
