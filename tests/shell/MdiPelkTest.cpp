/*
 * Starts the main window in a temporary program folder and checks what start-up reads and writes:
 * the data folder, the tblDeflt settings row, the caption, the menu panel, the start action, the
 * layout and the help topics. The fixture copies the English language file, builds the database,
 * makes the folder current and installs one fake printer as the default. writeSettings adds the
 * settings row and stored reads it back by its index, so a test can arrange a start and then check
 * what shutdown saved. Message boxes and help requests go to the scripted UI, and its replies are
 * queued with answer().
 */
#include "common/AppState.h"
#include "common/Database.h"
#include "shell/MdiPelk.h"
#include "shell/ShellWindows.h"
#include "shell/frmAbout.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "support/WindowSteps.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include "common/Shape.h"
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

using namespace common;
using namespace shell;
using testing_support::TestProgramFolder;

namespace {

// A program folder as the build lays it out, made the current folder for the test.
class MdiPelkTest : public ::testing::Test {
protected:
    // The current folder is captured before the body changes it, and the destructor restores it so
    // later tests are unaffected.
    MdiPelkTest() : previous(QDir::currentPath())
    {
        folder.copyShipped("Language.eng");
        folder.makeDatabase(true);
        QDir::setCurrent(folder.dir());
        st.setPrinterSystem(std::make_unique<testing_support::FakePrinters>(
            QList<platform::PrinterInfo>{{"Office", "CUPS:"}}, "Office"));
    }
    ~MdiPelkTest() override { QDir::setCurrent(previous); }

    // Adds the settings row with record number 1, the one stored() seeks; dauto is 0 unless given.
    void writeSettings(const QVariant &dataDir, const QVariant &display, const QVariant &dauto = 0)
    {
        db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblDeflt");
        rs->AddNew();
        rs->setValue("DRecNo", 1);
        rs->setValue("DataDir", dataDir);
        rs->setValue("DLang", "eng");
        rs->setValue("Display", display);
        rs->setValue("DAuto", dauto);
        rs->Update();
    }

    QVariant stored(const char *column)
    {
        db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblDeflt");
        rs->setIndex("IdxRec");
        rs->Seek("=", 1);
        // An invalid QVariant means no row numbered 1 exists. The first test uses this to show
        // that shutdown wrote no row.
        return rs->NoMatch() ? QVariant() : rs->value(column);
    }

    // The expected caption is the fixed title followed by the folder in brackets; callers pass the
    // folder without a trailing separator.
    QString caption(const QString &folderShown) { return "Brivon Label Printing Software 3.2- (" + folderShown + ")"; }

    QString previous;
    TestProgramFolder folder;
    // ui is declared before st, so it is built before st is constructed from it and is destroyed
    // after st.
    testing_support::ScriptedUi ui;
    AppState st{ui};
};

} // namespace

TEST_F(MdiPelkTest, FreshInstallationStartsAtTopLevelWithThePanelShown)
{
    MdiPelk w(st);
    ASSERT_TRUE(w.Form_Load());
    // No settings row exists, so the data folder under the program folder is used and created.
    EXPECT_TRUE(QDir(folder.dir() + "data").exists()) << "the default data folder is created";
    EXPECT_EQ(st.AppDir, folder.dir());
    EXPECT_EQ(st.CfgDataDir, folder.dir() + "data");
    EXPECT_EQ(w.windowTitle(), caption(folder.dir() + "data"));
    // No passwords are stored, so login completes at level 1 without showing the prompt.
    EXPECT_EQ(st.AccessLevel, 1);
    EXPECT_TRUE(w.LoggedIn);
    EXPECT_FALSE(w.txtPass->isVisible());
    EXPECT_EQ(st.SetFileStamp, 32149);
    EXPECT_EQ(st.UserPaperSize, 256);
    EXPECT_EQ(st.WinPrinterName, QStringLiteral("Office"));

    EXPECT_TRUE(w.cmdmenu[0]->isVisible());
    EXPECT_EQ(w.cmdmenu[0]->text(), QStringLiteral("Create a New Marker File"));
    EXPECT_EQ(w.cmdmenu[9]->text(), QStringLiteral("Exit System"));
    EXPECT_EQ(w.MnuDMenu->text(), QStringLiteral("Re&move Menu"));
    EXPECT_EQ(w.MnuRepair->text(), QStringLiteral("Repair File"));
    EXPECT_EQ(w.lblSysName->text(), QStringLiteral("Brivon Quenzar"));
    EXPECT_EQ(w.cmdExit->toolTip(), QStringLiteral("Exit Brivon Label Printing Software"));
    EXPECT_EQ(st.CapFrm, QStringLiteral("Frm:"));
    EXPECT_EQ(st.CapLev, QStringLiteral("Lev:"));

    w.close();
    EXPECT_FALSE(stored("DataDir").isValid()) << "shutdown creates no settings row";
}

TEST_F(MdiPelkTest, PanelModeIsSavedAtShutdown)
{
    QDir(folder.dir()).mkdir("sets");
    // A Display value of 1 starts with the panel hidden and its buttons disabled, and the menu
    // command then offers to display it.
    writeSettings(folder.dir() + "sets", 1);
    {
        MdiPelk w(st);
        ASSERT_TRUE(w.Form_Load());
        EXPECT_FALSE(w.cmdmenu[0]->isVisible());
        EXPECT_FALSE(w.cmdmenu[0]->isEnabled());
        EXPECT_EQ(w.MnuDMenu->text(), QStringLiteral("&Display Menu"));
        w.HideMenuPanel();
        EXPECT_EQ(w.lblSysName->pos(), QPoint(0, 875 / 15)) << "just under the band";
        w.Recenter();
        EXPECT_NE(w.lblSysName->x(), 0) << "a resize puts it back to its centred place";
        w.close();
    }
    // Closing saves the panel mode as it was, still 1.
    EXPECT_EQ(stored("Display").toInt(), 1);

    MdiPelk again(st);
    ASSERT_TRUE(again.Form_Load());
    // The panel is shown and the menu command given its remove text, the state that shutdown then
    // saves as Display 2.
    again.ShowMenuPanel();
    again.MnuDMenu->setText("Re&move Menu");
    QDir::setCurrent("/"); // a changed current folder must not lose the settings
    again.close();
    EXPECT_EQ(stored("Display").toInt(), 2);
    EXPECT_EQ(stored("DataDir").toString(), folder.dir() + "sets");
}

TEST_F(MdiPelkTest, MissingDataFolderFallsBackAndTrailingSeparatorGoesOnActivation)
{
    // The row names a folder that does not exist, so start-up falls back to the data folder under
    // the program folder.
    writeSettings("/no/such/folder", 2);
    {
        MdiPelk w(st);
        ASSERT_TRUE(w.Form_Load());
        EXPECT_EQ(st.CfgDataDir, folder.dir() + "data");
        EXPECT_FALSE(QDir(folder.dir() + "data").exists()) << "not created for a row that names a folder";
        w.close();
    }
    EXPECT_EQ(stored("DataDir").toString(), folder.dir() + "data") << "the folder used is saved";

    QDir(folder.dir()).mkdir("sets");
    {
        db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblDeflt");
        // Edit rewrites the only row; the data folder it stores now ends with a separator.
        rs->Edit();
        rs->setValue("DataDir", folder.dir() + "sets/");
        rs->Update();
    }
    MdiPelk w(st);
    ASSERT_TRUE(w.Form_Load());
    // CfgDataDir is set to the stored value, trailing slash included, so the first Form_Activate
    // has it to strip, as the caption check shows.
    st.CfgDataDir = folder.dir() + "sets/"; // as read, before the first activation
    w.Form_Activate();
    EXPECT_EQ(w.windowTitle(), caption(folder.dir() + "sets"));
    // Form_Activate puts CurDataDir back to the data folder, here without the trailing slash.
    st.CurDataDir = "/elsewhere";
    w.Form_Activate();
    EXPECT_EQ(st.CurDataDir, folder.dir() + "sets") << "returning to the main window resets the working folder";
    w.close();
}

TEST_F(MdiPelkTest, CaptionsReloadOnceAfterALanguageChange)
{
    MdiPelk w(st);
    ASSERT_TRUE(w.Form_Load());
    // The panel is hidden and the menu command set to its display text before the language
    // changes, so the test can see both restored.
    w.HideMenuPanel();
    w.MnuDMenu->setText("&Display Menu");

    // The test language file maps a few text numbers to new captions, and OpenLanguageFile loads
    // it into st.
    folder.writeLanguage("Language.tst", {{1, "Etiquetas ("}, {7, "&Nuevo"}, {442, "Crear"}, {52, "&Quitar"}});
    OpenLanguageFile(st, "tst");
    // -1 asks the next activation to reload the captions; the check that it is 0 afterwards means
    // a later activation will not reload again.
    st.ReloadCaptions = -1;
    w.Form_Activate();
    EXPECT_EQ(st.ReloadCaptions, 0);
    EXPECT_EQ(w.MnuNew->text(), QStringLiteral("&Nuevo"));
    EXPECT_EQ(w.cmdmenu[0]->text(), QStringLiteral("Crear"));
    EXPECT_TRUE(w.cmdmenu[0]->isVisible()) << "the panel is back as it was at start-up";
    EXPECT_EQ(w.MnuIndx->text(), QStringLiteral("&Pelk Help")) << "fixed captions stay";
    EXPECT_EQ(w.windowTitle(), "Etiquetas (" + folder.dir() + "data)");
    w.close();
}

TEST_F(MdiPelkTest, StartActionRunsAtTheEndOfStartUpWithoutPasswords)
{
    // With the panel hidden its buttons are disabled; the start action runs all the same.
    QDir(folder.dir()).mkdir("sets");
    // Both panel modes are run with both start actions. Each pass builds its own AppState and
    // empties tblDeflt, so nothing carries over between passes.
    for (const int display : {2, 1}) {
        for (const auto &[dauto, entry, window] : {std::tuple{1, "cmdmenu(1)", "frmGetSet"},
                                                   std::tuple{2, "cmdmenu(2)", "frmsethd"}}) {
            SCOPED_TRACE(std::string("Display ") + std::to_string(display) + ", DAuto " + std::to_string(dauto));
            {
                db::Database d;
                d.Open(folder.databasePath());
                auto rs = d.OpenRecordset("tblDeflt");
                // After a Delete the recordset is left off any row, so MoveFirst is called again
                // after each one until the table is empty.
                for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveFirst())
                    rs->Delete();
            }
            writeSettings(folder.dir() + "sets", display, dauto);
            AppState state{ui};
            state.setPrinterSystem(std::make_unique<testing_support::FakePrinters>(
                QList<platform::PrinterInfo>{{"Office", "CUPS:"}}, "Office"));
            QStringList opened;
            // The two window names the start actions open are registered with factories that
            // record the name and return a bare widget that is deleted on close.
            for (const char *name : {"frmGetSet", "frmsethd"})
                state.windows.registerWindow(name, [&opened, name](AppState &) {
                    opened << name;
                    auto *target = new QWidget;
                    target->setAttribute(Qt::WA_DeleteOnClose);
                    return target;
                });
            MdiPelk w(state);
            QSignalSpy commands(&w, &MdiPelk::commandRequested);
            ASSERT_TRUE(w.Form_Load());
            // The panel shows only for Display 2, yet the command is emitted and the window opened
            // in both modes.
            EXPECT_EQ(w.panelShown(), display == 2);
            ASSERT_EQ(commands.size(), 1);
            EXPECT_EQ(commands[0][0].toString(), QString(entry));
            EXPECT_EQ(opened, QStringList({window}));
            // loaded returns the open window of that name, or null; closing it deletes it through
            // WA_DeleteOnClose.
            if (QWidget *target = state.windows.loaded(window))
                target->close();
            w.close();
        }
    }
}

TEST_F(MdiPelkTest, MissingDatabaseIsReportedAndEndsStartUp)
{
    // The database is removed so Form_Load fails; the queued reply is for the single error box it
    // raises.
    QFile::remove(folder.databasePath());
    ui.answer();
    MdiPelk w(st);
    EXPECT_FALSE(w.Form_Load());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 3024 = ")) << ui.boxes[0].text.toStdString();
}

TEST_F(MdiPelkTest, LayoutFollowsTheWindowSize)
{
    MdiPelk w(st);
    ASSERT_TRUE(w.Form_Load());
    w.showNormal();
    w.resize(900, 700);
    // The resize reaches the layout through the event loop, so the test waits until the central
    // widget reports the new width.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.centralWidget()->width() == 900; }));
    const int centre = w.centralWidget()->width() / 2;
    EXPECT_NEAR(w.cmdmenu[0]->geometry().center().x(), centre, 2);
    EXPECT_NEAR(w.shpMenu->geometry().center().x(), centre, 2);
    // The expected height is a layout value divided by 15 with integer division: 400 / 15 gives
    // 26.
    EXPECT_EQ(w.cmdmenu[0]->height(), 400 / 15);
    EXPECT_EQ(w.Shape1->width(), w.centralWidget()->width());
    EXPECT_GT(w.cmdmenu[1]->y(), w.cmdmenu[0]->y());
    w.close();
}

TEST_F(MdiPelkTest, AboutBoxShowsItsTextsAndClosesOnEscape)
{
    // Registering the shell windows makes the about command open a real frmAbout.
    registerShellWindows(st.windows);
    MdiPelk w(st);
    ASSERT_TRUE(w.Form_Load());
    w.MnuAbout->trigger();
    // The about box is looked for first among the application object's children, then among the
    // top-level widgets.
    auto *about = qApp->findChild<frmAbout *>();
    if (!about)
        for (QWidget *top : QApplication::topLevelWidgets())
            if ((about = qobject_cast<frmAbout *>(top)))
                break;
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About - Brivon Label Printing Software"));
    EXPECT_EQ(about->lblcmpy->text(), QStringLiteral(" Brivon Label Printing Software "));
    EXPECT_EQ(about->lblalong->text(), QStringLiteral("Version 3.02.149"));
    EXPECT_EQ(about->Cmd_OK->text(), QStringLiteral("&Ok"));
    EXPECT_FALSE(about->lblwarn1->text().isEmpty());
    // The guard turns null if the box is deleted, so the wait accepts either deletion or hiding.
    QPointer<frmAbout> guard(about);
    about->activateWindow();
    EXPECT_TRUE(testing_support::waitActive(about));
    QTest::keyClick(about->Cmd_OK, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }));
    w.close();
}

TEST_F(MdiPelkTest, F1OpensTheTopicOfTheActiveWindow)
{
    registerShellWindows(st.windows);
    MdiPelk w(st);
    ASSERT_TRUE(w.Form_Load());
    w.show();
    w.activateWindow();
    // Key events reach only the active window, so activation is awaited before F1.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(ui.helpContexts, std::vector<int>({1}));
    // The help command leaves the main window on its own topic until it is activated again.
    w.MnuIndx->trigger();
    QTest::keyClick(&w, Qt::Key_F1);
    // The help command adds 1 to the list, and the F1 that follows adds 43.
    EXPECT_EQ(ui.helpContexts, std::vector<int>({1, 1, 43}));

    w.MnuAbout->trigger();
    frmAbout *about = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if ((about = qobject_cast<frmAbout *>(top)) && about->isVisible())
            break;
    ASSERT_NE(about, nullptr);
    about->activateWindow();
    ASSERT_TRUE(testing_support::waitActive(about));
    QTest::keyClick(about->Cmd_OK, Qt::Key_F1);
    // F1 in the about box gives its own topic, 41.
    EXPECT_EQ(ui.helpContexts.back(), 41);
    about->close();
    w.close();
}
