/*
 * Test fixture for the set-management windows. SetUp builds a program folder with its database and
 * installs it into the shared AppState. It registers the set windows and shows a main widget named
 * MdiPelk. TearDown closes any of six named windows still loaded and destroys them, so each test
 * starts with none open. The helpers make sets, write raw files and list folder entries and
 * leftover temporaries. They also open a registered window and wait for activation, drive a
 * FolderPicker's selection, and read back the message-box texts ScriptedUi recorded. ui is
 * declared before st, which is built from it, so it is constructed first.
 */
#pragma once

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "sets/FolderPicker.h"
#include "setmgmt/SetMgmtWindows.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "support/WindowSteps.h"
#include "sets/MarkerSetFixture.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QTreeWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace testing_support {

// A program folder with the shipped catalogue, the set windows registered and a main window
// to lose activation to.
class SetMgmtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        f.installInto(st);
        st.AccessLevel = 1;
        setmgmt::registerSetMgmtWindows(st.windows);
        main.setObjectName("MdiPelk");
        main.show();
    }
    void TearDown() override
    {
        // loaded() gives null for a window never shown, so only windows a test left open are
        // closed.
        for (const char *name : {"frmExport", "frmMoveSet", "frmRenme", "frmSetDel", "FrmADir", "FrmDir"})
            if (QWidget *w = st.windows.loaded(name))
                w->close();
        // Windows scheduled for deletion by close() are destroyed now, before the next test's
        // SetUp runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Text of message number n in the state's language, for comparing against recorded box texts.
    QString msg(int n) { return common::LangMsg(st, n); }
    QString dir(const QString &name)
    {
        // The folder is made with any missing parents; a failure is recorded, but the path is
        // still returned.
        const QString p = f.path(name);
        EXPECT_TRUE(QDir().mkpath(p));
        return p;
    }
    // Joined with a forward slash, which Qt paths accept on every platform.
    static QString at(const QString &folder, const QString &name) { return folder + "/" + name; }

    // A set of the given markers (one line each unless the marker says more).
    static void makeSet(const QString &folder, const QString &idxName, const QList<FixtureMarker> &markers = {{{"A"}}},
                        qint16 lines = 1, bool dbl = false, qint16 prod = 68, float point = 10)
    {
        // The fixture header sets the line count and double-sided flag; product and point size are
        // then overridden, e.g. prod 9999 gives a product missing from the catalogue.
        common::SetHeader h = fixtureHeader(lines, dbl);
        h.SetProd = prod;
        h.SetPoint = point;
        writeFixtureSet(at(folder, idxName), h, markers);
    }
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile out(path);
        // An ASSERT in a void helper only returns from the helper; the calling test carries on
        // with the file unwritten.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    static QStringList entries(const QString &folder)
    {
        // Files, hidden files and folders, sorted by name, without . and .., so a whole folder can
        // be compared before and after a command.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QStringList temporaries(const QString &folder)
    {
        QStringList t = entries(folder);
        // Keeps names containing .pelk- and then drops .pelk-locks, so only temporaries and
        // journals remain, e.g. ABC.I07.pelk-swap.
        t.removeIf([](const QString &n) { return !n.contains(".pelk-"); });
        t.removeAll(".pelk-locks");
        return t;
    }

    template <class W>
    W *open(const char *name, const common::Presets &presets = {})
    {
        // qobject_cast gives null if the name maps to another class; EXPECT only records that, so
        // callers may get null back.
        auto *w = qobject_cast<W *>(st.windows.show(st, name, presets));
        EXPECT_TRUE(w && testing_support::waitActive(w));
        return w;
    }

    // Selects files of a picker's list as Ctrl-clicks would, the first one clicked.
    static void select(sets::FolderPicker *picker, const QStringList &names)
    {
        // Clearing first makes the selection exactly names. Only the first goes through clickFile,
        // so the picker's click handling runs once; the rest are just marked selected.
        picker->files->clearSelection();
        if (!names.isEmpty()) {
            ASSERT_TRUE(picker->clickFile(names.first()));
        }
        for (const QString &n : names) {
            const auto found = picker->files->findItems(n, Qt::MatchExactly);
            // Each name must match exactly one list item; a missing or repeated name stops the
            // helper and prints that name.
            ASSERT_EQ(found.size(), 1) << n.toStdString();
            found.first()->setSelected(true);
        }
    }

    // The window closes (and may be gone already).
    static bool waitClosed(QWidget *w)
    {
        // The QPointer turns null when the window is deleted, so a destroyed window counts as
        // closed, as does one that is only hidden.
        QPointer<QWidget> p(w);
        return QTest::qWaitFor([&] { return !p || !p->isVisible(); });
    }

    QStringList boxTexts() const
    {
        QStringList t;
        for (const auto &b : ui.boxes)
            t << b.text;
        return t;
    }

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    QWidget main;
};

} // namespace testing_support
