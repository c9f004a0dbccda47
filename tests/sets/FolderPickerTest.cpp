/*
 * Tests FolderPicker, which shows a folder tree and, unless its third option name is empty, a list
 * of the set files in the current folder. QTest key and mouse events drive it alongside setDirPath
 * and refresh. The checks cover the listed names, the dirPath it reports and the signals it emits.
 * A last test covers the folder it starts from for a stored folder text.
 */
#include "sets/FolderPicker.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace sets;

namespace {

// Creates an empty file, which is closed when the temporary QFile is destroyed.
void touch(const QString &path) { QFile(path).open(QIODevice::WriteOnly); }

QStringList listed(QListWidget *files)
{
    QStringList names;
    for (int i = 0; i < files->count(); ++i)
        names << files->item(i)->text();
    return names;
}

} // namespace

TEST(FolderPicker, ExtendedSelectionDeleteKeyAndRefresh)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    touch(d + "/B.i00");
    touch(d + "/a.I01");
    touch(d + "/notes.txt");
    QWidget window;
    FolderPicker::Options options{"drv", "dir", "fil"};
    options.extendedSelection = true;
    auto *picker = new FolderPicker(&window, options);
    ASSERT_TRUE(picker->setDirPath(d + "/"));
    // The path was given with a trailing slash, yet dirPath reports it without one.
    EXPECT_EQ(picker->dirPath(), d);
    EXPECT_EQ(listed(picker->files), (QStringList{"a.I01", "B.i00"})) << "set files only, by name regardless of case";

    picker->files->item(0)->setSelected(true);
    picker->files->item(1)->setSelected(true);
    EXPECT_EQ(picker->selectedFiles(), (QStringList{"a.I01", "B.i00"}));

    QSignalSpy deletes(picker, &FolderPicker::deletePressed);
    // a.I01 is still listed after the refresh, so the key press only signals and removes no file.
    QTest::keyClick(picker->files, Qt::Key_Delete);
    EXPECT_EQ(deletes.count(), 1);

    QFile::remove(d + "/B.i00");
    touch(d + "/c.i02");
    // The refresh keeps the folder and relists it, dropping B.i00 and adding c.i02.
    picker->refresh();
    EXPECT_EQ(picker->dirPath(), d);
    EXPECT_EQ(listed(picker->files), (QStringList{"a.I01", "c.i02"}));

    EXPECT_FALSE(picker->setDirPath(d + "/none"));
    EXPECT_EQ(picker->dirPath(), d) << "a folder that cannot be listed changes nothing";
}

TEST(FolderPicker, ClickAfterADoubleClickWhoseReleaseWentToABox)
{
    QTemporaryDir dir;
    touch(dir.filePath("A.i00"));
    touch(dir.filePath("B.i00"));
    QWidget window;
    auto *picker = new FolderPicker(&window, {"drv", "dir", "fil"});
    // A fixed size gives the items a real geometry, so visualItemRect yields points inside them.
    picker->files->setGeometry(0, 0, 200, 200);
    ASSERT_TRUE(picker->setDirPath(dir.path()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList clicked;
    int doubleClicks = 0;
    QObject::connect(picker, &FolderPicker::fileClicked, [&] { clicked << picker->fileName(); });
    QObject::connect(picker, &FolderPicker::fileDoubleClicked, [&] { ++doubleClicks; });
    QWidget *list = picker->files->viewport();
    auto at = [&](int row) { return picker->files->visualItemRect(picker->files->item(row)).center(); };

    // The press and release make the first click; the double-click event then comes with no
    // release after it.
    QTest::mousePress(list, Qt::LeftButton, {}, at(0));
    QTest::mouseRelease(list, Qt::LeftButton, {}, at(0));
    // The double click opens a box, which takes its release: the list never sees it.
    QTest::mouseEvent(QTest::MouseDClick, list, Qt::LeftButton, {}, at(0));
    EXPECT_EQ(doubleClicks, 1);
    QTest::mouseClick(list, Qt::LeftButton, {}, at(1));
    // Waits until the latest click names B.i00; the double-click count must stay at 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(clicked.value(clicked.size() - 1) == QString("B.i00")); }));
    EXPECT_EQ(picker->fileName(), "B.i00");
    EXPECT_EQ(doubleClicks, 1);
}

TEST(FolderPicker, FocusLossOpensTheHighlightedFolderOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(QDir(d).mkdir("sub"));
    for (bool opens : {true, false}) {
        QWidget window;
        FolderPicker::Options options{"drv", "dir", ""};
        options.openOnFocusLoss = opens;
        auto *picker = new FolderPicker(&window, options);
        // An empty file list name gives a picker with folders only.
        EXPECT_EQ(picker->files, nullptr);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(picker->setDirPath(d));
        QTreeWidgetItem *sub = nullptr;
        // Folder items hold their full path in column 0 under Qt::UserRole.
        for (QTreeWidgetItemIterator it(picker->folders); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == d + "/sub")
                sub = *it;
        ASSERT_NE(sub, nullptr);
        picker->folders->setFocus(Qt::OtherFocusReason);
        picker->folders->setCurrentItem(sub);
        // Tab moves focus off the tree while sub is highlighted; only with openOnFocusLoss does
        // sub become the folder.
        QTest::keyClick(picker->folders, Qt::Key_Tab);
        if (opens)
            EXPECT_TRUE(QTest::qWaitFor([&] { return picker->dirPath() == d + "/sub"; }));
        else
            EXPECT_EQ(picker->dirPath(), d);
    }
}

TEST(FolderPicker, StartFolderForStoredTexts)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(QDir(d).mkdir("data"));
    struct Case {
        QString stored, start;
    } cases[] = {
        {d + "/data   ", d + "/data"},
        {d + "/data/gone/deeper", d + "/data"},
        {"c:\\", QDir::homePath()},
        {"C:\\PELK\\DATA", QDir::homePath()},
        {"", QDir::homePath()},
    };
    // Trailing blanks are trimmed, a vanished subfolder falls back to data, and drive-letter paths
    // or an empty text give the home folder.
    for (const auto &c : cases)
        EXPECT_EQ(FolderPicker::startFolder(c.stored), c.start) << qPrintable(c.stored);
}
