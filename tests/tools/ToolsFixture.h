#pragma once

#include "common/AppState.h"
#include "entry/RealLabelEntry.h"
#include "entry/frmLabEnt.h"
#include "platform/PrinterFonts.h"
#include "sets/MarkerSetFixture.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "tools/ToolWindows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace testing_support {

// The real label entry window on a set made here, with the tool dialogs registered.
class ToolsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        f.copyShipped(platform::kResidentFontsFile);
        f.installInto(st);
        st.setPrinterSystem(std::make_unique<FakePrinters>());
        st.AccessLevel = 1;
        entry::registerEntryWindows(st);
        tools::registerToolWindows(st.windows);
        // Closing label entry shows the Open Set chooser.
        st.windows.registerWindow("frmGetSet", [](common::AppState &) {
            auto *w = new QWidget;
            (new QLabel(w))->setObjectName("lblOpen");
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
    }
    void TearDown() override
    {
        for (const char *name : {"frmsrch", "frmreplc", "movecopy", "frmLabEnt", "frmGetSet"})
            if (QWidget *w = st.windows.loaded(name); w && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sets::closeSetFiles(st);
    }

    // Label entry on a set of these markers, each given by its lines.
    entry::frmLabEnt *openSet(const QList<QStringList> &markers, qint16 setLines = 1, bool doubleSided = false)
    {
        st.IdxPath = f.path("data/PANEL.i00");
        QList<FixtureMarker> list;
        for (const QStringList &m : markers)
            list.append({m});
        writeFixtureSet(st.IdxPath, fixtureHeader(setLines, doubleSided), list);
        labEnt = openLabelEntry(st, f.databasePath());
        return labEnt;
    }

    // Opens a dialog from label entry's menu item and waits until it is the active window.
    template <typename T>
    T *openFrom(QAction *item, const char *name)
    {
        item->trigger();
        auto *w = qobject_cast<T *>(st.windows.loaded(name));
        EXPECT_TRUE(w && QTest::qWaitForWindowActive(w)) << name;
        return w;
    }

    QStringList grid() const { return gridOf(*labEnt); }
    // Each marker's first line, as stored now.
    QStringList storedFirstLines() const
    {
        QStringList out;
        for (qint64 k = 1; k <= markerCountOf(st.IdxPath); ++k)
            out.append(lineAt(st.MrkPath, indexRecordAt(st.IdxPath, k).MrkFirst));
        return out;
    }
    QString shown() const { return labEnt->lblNxtLab->text(); }
    QString returnWord() const { return labEnt->lblReturn->text(); }
    QStringList boxTexts() const
    {
        QStringList out;
        for (const ScriptedUi::Box &b : ui.boxes)
            out.append(b.text);
        return out;
    }

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    QPointer<entry::frmLabEnt> labEnt;
};

} // namespace testing_support
