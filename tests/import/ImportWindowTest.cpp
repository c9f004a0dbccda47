/*
 * Drives the import windows end to end: the file chooser frmImp and the header dialog frmImport.
 * They run over a temporary program folder holding a database, the shipped resident font file and
 * an import folder "in". ScriptedUi records every message box in ui.boxes and answers it from what
 * ui.answer lined up, so each test lines up answers before the action that raises boxes. The
 * fixture writes input files, opens the chooser after writing fixed default settings, or builds
 * frmImport directly from an ImportRequest. Outcomes are read from the boxes shown, the files left
 * in the data folder, and set headers and marker records read back. Faults and cancels are
 * injected through FileFaultScope and SetWriter::beforeRecord, and cleared before the checks.
 */
#include "common/AppState.h"
#include "common/Database.h"
#include "common/Paths.h"
#include "entry/frmLabEnt.h"
#include "import/ImportRules.h"
#include "import/SetWriter.h"
#include "import/frmImp.h"
#include "import/frmImport.h"
#include "platform/PrinterFonts.h"
#include "platform/TextMeasure.h"
#include "sets/FolderPicker.h"
#include "sets/MarkerSetFixture.h"
#include "sets/StoredMarkers.h"
#include "sets/SetEntryLogic.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"
#include "support/FileFaultScope.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "support/WindowSteps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

using namespace import;
using testing_support::ScriptedUi;

namespace {

// A missing or unreadable file yields "<missing>" rather than empty bytes, so a vanished file
// never compares equal to an empty one.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ImportWindowTest : public ::testing::Test {
protected:
    // The database, the font file and the installation into st come before the windows are
    // registered. "in/other" is the second folder the chooser tests switch to.
    void SetUp() override
    {
        f.makeDatabase(true);
        f.copyShipped(platform::kResidentFontsFile);
        f.installInto(st);
        ASSERT_TRUE(QDir().mkpath(f.path("in/other")));
        // Registration lets st.windows.show and st.windows.loaded find these windows by name.
        registerImportWindows(st.windows);
        entry::registerEntryWindows(st);
    }
    // Closes every shown window and the set files, so that no window or open set carries over into
    // the next test.
    void TearDown() override
    {
        testing_support::closeShownWindows();
        sets::closeSetFiles(st);
    }
    // A failed ASSERT here returns only from this helper; the calling test carries on.
    void inFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(f.path("in/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    frmImp *chooser(int code, const QString &pattern = "*.*")
    {
        // The settings row is written before the window opens, so the window reads these defaults;
        // both folders point at "in".
        f.writeSettings({{"DimpPth", f.path("in")}, {"DexpPth", f.path("in")}, {"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"}, {"DJust", 2}});
        // lblType carries the import type code as text, and the pattern feeds both the file list
        // and the pattern box.
        return static_cast<frmImp *>(st.windows.show(
            st, "frmImp",
            {{"caption", "Import"}, {"filimp", pattern}, {"txtPattern", pattern}, {"lblType", QString::number(code)}}));
    }
    // The dialog for a file of the import folder, as the chooser hands it over.
    frmImport *dialog(const QString &file, int type = kStraight)
    {
        // Builds the request the chooser would hand over, skipping the chooser. The dialog has no
        // parent, and tests that wait for it to go away hold it through QPointer.
        ImportRequest r;
        r.path = f.path("in/" + file);
        r.type = type;
        r.caption = "Import";
        auto *d = new frmImport(st, r);
        d->show();
        return d;
    }
    // Fills the header and presses Import.
    void import(frmImport *d, const QString &name, const QString &lines)
    {
        d->txtsetNme->setText(name);
        d->txtLines->setText(lines);
        // The handler is called directly, so any boxes it raises need answers lined up with
        // ui.answer beforehand.
        d->cmdImp_Click();
    }
    // Expectations use the message table's text, so they follow the installed language.
    QString msg(int n) { return common::LangMsg(st, n); }
    QString dataFile(const QString &name) const { return common::paths::join(st.CfgDataDir, name); }

    testing_support::TestProgramFolder f;
    // ui is declared before st because st's initializer takes it, and members are built in
    // declaration order.
    ScriptedUi ui;
    common::AppState st{ui};
};

} // namespace

// Accept refuses with nothing clicked, and again after a folder change. empty.txt is refused with
// 311 and opens no dialog. Only a clicked non-empty file opens the dialog, showing that path, with
// KeepLoaded -1.
TEST_F(ImportWindowTest, AcceptNeedsAFileClickedSinceTheLastFolderChange)
{
    inFile("list.txt", "a\r\nb\r\n");
    inFile("empty.txt", "");
    frmImp *c = chooser(kStraight);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->lblimpSet->text(), f.path("in"));
    // Each Accept that should raise a box gets an answer first; the successful Accept at the end
    // raises none.
    ui.answer();
    c->cmdAcpt_Click();
    ASSERT_TRUE(c->picker->clickFile("list.txt"));
    EXPECT_EQ(c->lblimpSet->text(), f.path("in/list.txt"));
    // Changing folder drops the clicked file, even though the label still shows a path.
    c->picker->setDirPath(f.path("in/other"));
    ui.answer();
    c->cmdAcpt_Click();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "You must select a file before you can import");
    EXPECT_EQ(ui.boxes[1].text, "You must select a file before you can import") << "the path shown is only a folder";

    c->picker->setDirPath(f.path("in"));
    ASSERT_TRUE(c->picker->clickFile("empty.txt"));
    ui.answer();
    c->cmdAcpt_Click();
    EXPECT_EQ(ui.boxes.back().text, msg(311));
    EXPECT_FALSE(c->dialog());

    ASSERT_TRUE(c->picker->clickFile("list.txt"));
    c->cmdAcpt_Click();
    ASSERT_TRUE(c->dialog());
    EXPECT_TRUE(c->dialog()->isVisible());
    EXPECT_EQ(c->dialog()->lblimpSet->text(), f.path("in/list.txt"));
    EXPECT_EQ(c->KeepLoaded, -1);
}

// The double click must raise exactly one box, for the empty text file or the damaged workbook.
// The single click that follows on another file must still change the label. The list must be
// exposed before visualItemRect gives real positions.
TEST_F(ImportWindowTest, AClickAfterADoubleClickAndItsBoxNamesTheClickedFile)
{
    inFile("a-empty.txt", "");
    inFile("b-list.txt", "a\r\n");
    inFile("c-damaged.xlsx", "PK\x03\x04 not a workbook");
    inFile("d-other.xlsx", "PK\x03\x04 not one either");
    struct Case {
        int code;
        QString boxed, next;
    } cases[] = {{kStraight, "a-empty.txt", "b-list.txt"}, {kWorkbook, "c-damaged.xlsx", "d-other.xlsx"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        frmImp *w = chooser(c.code);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QWidget *list = w->filimp->viewport();
        // Returns a null point when the name is not listed; the ASSERT below catches that before
        // any click.
        auto at = [&](const QString &name) {
            const auto found = w->filimp->findItems(name, Qt::MatchExactly);
            return found.isEmpty() ? QPoint() : w->filimp->visualItemRect(found.first()).center();
        };
        ASSERT_FALSE(at(c.boxed).isNull());
        const size_t boxes = ui.boxes.size();
        ui.answer();
        QTest::mousePress(list, Qt::LeftButton, {}, at(c.boxed));
        QTest::mouseRelease(list, Qt::LeftButton, {}, at(c.boxed));
        // The box takes the double click's release.
        QTest::mouseEvent(QTest::MouseDClick, list, Qt::LeftButton, {}, at(c.boxed));
        ASSERT_EQ(ui.boxes.size(), boxes + 1);
        QTest::mouseClick(list, Qt::LeftButton, {}, at(c.next));
        // Polled until the label shows the next file.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->lblimpSet->text() == f.path("in/" + c.next)); }));
        w->close();
    }
}

// Both patterns must list .xls, .XLSX and .xlsm in any letter case and leave out the .csv.
TEST_F(ImportWindowTest, BothExcelPatternsListBothKindsOfWorkbook)
{
    for (const char *name : {"a.xls", "b.XLSX", "c.csv", "d.xlsm"})
        inFile(name, "x");
    // The menu's pattern and the import button's.
    for (const char *pattern : {"*.xls", "*.xls?"}) {
        frmImp *c = chooser(kWorkbook, pattern);
        QStringList listed;
        for (int i = 0; i < c->filimp->count(); ++i)
            listed << c->filimp->item(i)->text();
        EXPECT_EQ(listed, (QStringList{"a.xls", "b.XLSX", "d.xlsm"})) << pattern;
        c->close();
    }
}

// The zero-delay timer fires during cmdAcpt_Click only if the scan handles events, and the
// expectations require that. It then sees a percentage on the label and Accept disabled. Cancel
// must end the scan with no box and no dialog, leave the chooser open and enable Accept again.
TEST_F(ImportWindowTest, ALongPreScanShowsItsProgressAndCancelStopsIt)
{
    // 1 GiB without a line end, as a sparse file.
    {
        QFile file(f.path("in/huge.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a,b");
        // Only "a,b" is written and the resize pads the rest, so the scan meets no line end
        // anywhere in the gigabyte.
        ASSERT_TRUE(file.resize(qint64(1) << 30));
    }
    frmImp *c = chooser(kDelimited);
    ASSERT_TRUE(c->picker->clickFile("huge.csv"));
    QString shown;
    bool acceptLocked = false;
    QTimer::singleShot(0, c, [&] {
        shown = c->lblScan->isVisible() ? c->lblScan->text() : QString();
        acceptLocked = !c->cmdAcpt->isEnabled();
        c->cmdCan->click();
    });
    c->cmdAcpt_Click();
    EXPECT_TRUE(shown.endsWith(" %")) << qPrintable(shown);
    EXPECT_TRUE(acceptLocked);
    EXPECT_FALSE(c->dialog()) << "no dialog after Cancel";
    EXPECT_TRUE(c->isVisible()) << "Cancel stops the scan, not the chooser";
    EXPECT_FALSE(c->lblScan->isVisible());
    EXPECT_TRUE(c->cmdAcpt->isEnabled());
    EXPECT_TRUE(ui.boxes.empty());
}

// The pattern box is hidden for this type. Even with "*.*" forced, "file.txt2" is refused with 311
// while "FILE.TXT" passes: the extension must be exactly txt, in any case.
TEST_F(ImportWindowTest, OtherCommaTextMustEndInTxt)
{
    inFile("FILE.TXT", "a,b\r\n");
    inFile("file.txt2", "a,b\r\n");
    frmImp *c = chooser(kOtherComma);
    EXPECT_FALSE(c->txtPattern->isVisible());
    c->setFilePattern("*.*");
    ASSERT_TRUE(c->picker->clickFile("file.txt2"));
    ui.answer();
    c->cmdAcpt_Click();
    EXPECT_EQ(ui.boxes.back().text, msg(311));
    ASSERT_TRUE(c->picker->clickFile("FILE.TXT"));
    c->cmdAcpt_Click();
    EXPECT_TRUE(c->dialog());
}

TEST_F(ImportWindowTest, DelimitedOptionsComeFromTheSettingsRow)
{
    inFile("d.csv", "a,b,c\r\nlong field,x\r\n");
    {
        // Without DelimitsLine the marker option (OptLine[1]) is chosen and copies are off; the
        // settings row below turns on OptLine[0] and the copies column.
        frmImp *c = chooser(kDelimited);
        EXPECT_TRUE(c->framCom->isVisible());
        EXPECT_TRUE(c->OptLine[1]->isChecked()) << "Marker without DelimitsLine";
        EXPECT_FALSE(c->chkCopies->isChecked());
        c->close();
    }
    f.writeSettings({{"DelimitsLine", 1}, {"UseLstColmn", 1}});
    frmImp *c = chooser(kDelimited);
    EXPECT_TRUE(c->OptLine[0]->isChecked());
    EXPECT_TRUE(c->chkCopies->isChecked());
    // A blank scores box reaches the dialog as "0".
    c->txtScores->setText(" ");
    ASSERT_TRUE(c->picker->clickFile("d.csv"));
    c->cmdAcpt_Click();
    ASSERT_TRUE(c->dialog());
    EXPECT_EQ(st.LabLines, 0) << "the chooser leaves label entry's line count alone";
    EXPECT_EQ(c->dialog()->lblScores->text(), "0");
    // With the last column taken as copies, "a,b,c" gives 2 lines and "long field,x" gives 1, so
    // the most is 2. The longest field, "long field", gives length 10.
    EXPECT_EQ(c->dialog()->lblOLines->text(), msg(398) + " 2") << "the copies column is not a line";
    EXPECT_EQ(c->dialog()->lblLen->text(), msg(402) + " 10");
}

// With no settings written, the dialog takes 68, 10, Arial and the third justification, and sorts
// products by the text before " - ". The second settings row switches to numeric code order and
// metric sizes. Its product 60 is sideways, so landscape is checked, with the width and character
// count expected below.
TEST_F(ImportWindowTest, HeaderDefaultsWithoutASettingsRow)
{
    inFile("a.txt", "x\r\n");
    frmImport *d = dialog("a.txt");
    EXPECT_EQ(d->txtProd->text(), "68");
    EXPECT_EQ(d->txtStyle->text(), "10");
    EXPECT_EQ(d->txtFont->text(), "Arial");
    EXPECT_TRUE(d->OptJust[2]->isChecked());
    EXPECT_FALSE(d->FrameMisc->isVisible());
    EXPECT_EQ(d->ListsReady, -1);
    ASSERT_GT(d->comProd->count(), 2);
    // Adjacent pairs are compared with LE, so equal codes may sit side by side.
    for (int i = 1; i < d->comProd->count(); ++i)
        EXPECT_LE(d->comProd->itemText(i - 1).section(" - ", 0, 0), d->comProd->itemText(i).section(" - ", 0, 0));
    EXPECT_NE(d->comProd->findText("WMK-T1507-1 - 1.50 x 0.75 in", Qt::MatchStartsWith), -1);
    EXPECT_EQ(d->comFont->currentText(), "Arial");
    // The combo leaves out "Courier New PS", as the helper's font lists do.
    EXPECT_EQ(d->comFont->findText("Courier New PS"), -1);
    d->close();

    f.writeSettings({{"DftSort", 1}, {"DftMetric", 1}, {"DProd", 60}, {"DPoint", 10}, {"DFont", "Arial"}, {"DJust", 0}});
    d = dialog("a.txt");
    for (int i = 1; i < d->comProd->count(); ++i)
        EXPECT_LT(sets::productCodeOfRow(d->comProd->itemText(i - 1)).toInt(),
                  sets::productCodeOfRow(d->comProd->itemText(i)).toInt());
    EXPECT_TRUE(d->comProd->currentText().contains(" cm ")) << d->comProd->currentText().toStdString();
    EXPECT_TRUE(d->OptJust[0]->isChecked());
    EXPECT_TRUE(d->chkLand->isChecked()) << "a sideways product";
    EXPECT_EQ(d->ImpLabWdth, 5040);
    EXPECT_EQ(d->lblNochr->text(), " 25 ");
}

TEST_F(ImportWindowTest, FontAndPointChecks)
{
    inFile("a.txt", "x\r\n");
    frmImport *d = dialog("a.txt");
    // The dialog is made active first, so that the focus changes below deliver their leave events
    // to its boxes.
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(d->isActiveWindow()); }));
    d->txtFont->setText("Courier 10cpi");
    d->txtStyle->setText("10");
    d->txtStyle->setFocus();
    ui.answer();
    d->txtSetDsc->setFocus();
    // Polled because the check runs when the point box loses focus. Point 10 with Courier 10cpi is
    // the same pair cpiFontRefusal refuses with 97.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(ui.boxes.size() == 1u); }));
    EXPECT_EQ(ui.boxes[0].text, msg(97));

    d->txtFont->setText("arial");
    d->txtFont->setFocus();
    ui.answer();
    d->txtSetDsc->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(ui.boxes.size() == 2u); }));
    // After refusing "arial" with 98, the box ends up holding "Arial".
    EXPECT_EQ(ui.boxes[1].text, msg(98)) << "font names keep their letter case";
    EXPECT_EQ(d->txtFont->text(), "Arial");
}

TEST_F(ImportWindowTest, TheRunRefusesBadNamesAndLines)
{
    // The source has two lines.
    inFile("a.txt", "x\r\ny\r\n");
    frmImport *d = dialog("a.txt");
    struct Case {
        const char *name, *lines;
        int message;
    } cases[] = {{"../x", "1", 326}, {"a/b", "1", 326}, {"a*", "1", 326}, {"", "1", 326}, {"s", "0", 87},
                 {"s", "-2", 87},    {"s", "0.4", 87},  {"s", "18", 88},  {"s", "5", 88}};
    // Path parts, a wildcard and an empty name give 326. Zero, negative and below-one line counts
    // give 87, and 18 and 5 give 88.
    for (const auto &c : cases) {
        ui.answer();
        import(d, c.name, c.lines);
        EXPECT_EQ(ui.boxes.back().text, msg(c.message)) << c.name << " " << c.lines;
    }
    // No refusal leaves any file in the data folder.
    EXPECT_EQ(QDir(st.CfgDataDir).entryList(QDir::Files), QStringList());
    ui.answer();
    import(d, "s", "1.5");
    EXPECT_EQ(ui.boxes.back().text, msg(328));
    // "1.5" is accepted and stored as 2 lines.
    EXPECT_EQ(sets::readSetHeader(dataFile("s.I00")).SetLines, 2);
    EXPECT_FALSE(st.SetIdxFile.isOpen()) << "OpenImport 0 leaves the set closed";
    EXPECT_FALSE(st.windows.loaded("frmLabEnt"));
}

TEST_F(ImportWindowTest, OverwriteReplacesTheSetOnlyOnceTheNewOneIsWhole)
{
    // "AB" must find the stored "ab" set, so the replace question (294) comes first.
    inFile("a.txt", "new 1\r\nnew 2\r\n");
    testing_support::writeFixtureSet(dataFile("ab.I00"), testing_support::fixtureHeader(1), {{{"old"}}});
    const QByteArray oldIdx = bytesOf(dataFile("ab.I00"));
    frmImport *d = dialog("a.txt");
    // Two answers for two boxes: Yes to the question, then the 87 refusal for 0 lines, which stops
    // the run before anything is deleted.
    ui.answer(common::vbYes).answer();
    import(d, "AB", "0");
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, msg(294));
    EXPECT_EQ(ui.boxes[1].text, msg(87));
    EXPECT_EQ(bytesOf(dataFile("ab.I00")), oldIdx) << "answering Yes deletes nothing";

    ui.answer();
    import(d, "AB", "1");
    EXPECT_EQ(ui.boxes.back().text, msg(328));
    // The replacement keeps the lower-case file names and stores 2 markers.
    EXPECT_EQ(QDir(st.CfgDataDir).entryList(QDir::Files), QStringList({"ab.I00", "ab.m00"})) << "the old spelling stays";
    EXPECT_EQ(sets::markerCountForLength(QFile(dataFile("ab.I00")).size()), 2);
}

// Every way of leaving the name box is run against a full set and against a marker file with no
// index, answering Yes or No. Yes must carry on to the import without a second press and close the
// dialog. No must return focus to the name box, keep the dialog open and leave the loose marker
// file byte for byte.
TEST_F(ImportWindowTest, YesToReplacingGoesOnWithoutASecondPress)
{
    inFile("a.txt", "new 1\r\nnew 2\r\n");
    QByteArray looseBytes;
    for (const char *line : {"old 1", "old 2", "old 3"})
        looseBytes += common::MarkerLineRecord{line}.encode();
    const auto markerLines = [&](const QString &file) {
        common::RecordFile mrk(dataFile(file), common::kMarkerLineLength, common::RecordFile::Mode::Read);
        QStringList lines;
        QByteArray rec;
        for (qint64 r = 1; r <= mrk.recordCount(); ++r) {
            mrk.read(r, rec);
            lines << common::MarkerLineRecord::decode(rec).Text.trimmed();
        }
        return lines;
    };
    // The dialog, active, with the name typed in its box.
    const auto named = [&](const QString &name) {
        frmImport *d = dialog("a.txt");
        d->txtLines->setText("1");
        d->txtsetNme->setText(name);
        d->txtsetNme->setFocus();
        d->activateWindow();
        return d;
    };
    const auto focusIn = [](QWidget *box) {
        return QTest::qWaitFor([box] { return box->isActiveWindow() && QApplication::focusWidget() == box; });
    };
    const struct {
        const char *way;
        std::function<void(frmImport *)> leave;
    } ways[] = {
        {"leaving the name box", [](frmImport *d) { QTest::keyClick(d->txtsetNme, Qt::Key_Tab); }},
        // The release goes to the box, as the operator's does.
        {"Import pressed", [](frmImport *d) { QTest::mousePress(d->cmdImp, Qt::LeftButton); }},
        {"Alt+I", [](frmImport *d) { QTest::keyClick(d->txtsetNme, Qt::Key_I, Qt::AltModifier); }},
    };
    for (const auto &w : ways)
        for (const bool loose : {false, true})
            for (const int answer : {common::vbYes, common::vbNo}) {
                // No is tried only with the loose file.
                if (!loose && answer == common::vbNo)
                    continue;
                SCOPED_TRACE(std::string(w.way) + (loose ? ", a marker file without an index" : ", a set") +
                             (answer == common::vbYes ? ", Yes" : ", No"));
                // Each pass starts from an empty data folder.
                for (const QString &file : QDir(st.CfgDataDir).entryList(QDir::Files))
                    ASSERT_TRUE(QFile::remove(dataFile(file)));
                if (loose) {
                    QFile m(dataFile("s.m00"));
                    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
                    m.write(looseBytes);
                } else {
                    testing_support::writeFixtureSet(dataFile("s.I00"), testing_support::fixtureHeader(1),
                                                     {{{"old 1"}}});
                }
                ui.boxes.clear();
                frmImport *d = named("s");
                // QPointer turns null if the dialog is deleted, so the waits hold whether it was
                // hidden or destroyed.
                QPointer<frmImport> alive(d);
                ASSERT_TRUE(focusIn(d->txtsetNme));
                // The question takes the activation while it is up and gives it back after, as
                // a real box does.
                ui.onBox = [this, d](const ScriptedUi::Box &box) {
                    // Only the replace question steals the activation; other boxes pass through
                    // untouched.
                    if (!box.text.startsWith(msg(294)))
                        return;
                    QDialog shown(d);
                    shown.setModal(true);
                    shown.show();
                    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isActiveWindow(); }));
                    shown.hide();
                    d->activateWindow();
                };
                // In the loose case the question text is followed by the marker file's name.
                const QString question = msg(294) + (loose ? " s.m00" : "");
                if (answer == common::vbYes) {
                    // Yes answers the question and the second answer takes the completion box.
                    ui.answer(common::vbYes).answer();
                    w.leave(d);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!alive || !alive->isVisible()); }));
                    ui.onBox = nullptr;
                    ASSERT_EQ(ui.boxes.size(), 2u);
                    EXPECT_EQ(ui.boxes[0].text, question);
                    EXPECT_EQ(ui.boxes[1].text, msg(328));
                    EXPECT_EQ(QDir(st.CfgDataDir).entryList(QDir::Files), QStringList({"s.I00", "s.m00"}));
                    EXPECT_EQ(markerLines("s.m00"), QStringList({"new 1", "new 2"}));
                } else {
                    ui.answer(common::vbNo);
                    w.leave(d);
                    ASSERT_TRUE(focusIn(d->txtsetNme));
                    // Pending events are handled so that a late import or box would show up in the
                    // checks below.
                    QCoreApplication::processEvents();
                    ui.onBox = nullptr;
                    ASSERT_EQ(ui.boxes.size(), 1u);
                    EXPECT_EQ(ui.boxes[0].text, question);
                    EXPECT_TRUE(d->isVisible());
                    EXPECT_EQ(QDir(st.CfgDataDir).entryList(QDir::Files), QStringList({"s.m00"}));
                    EXPECT_EQ(bytesOf(dataFile("s.m00")), looseBytes);
                    d->close();
                }
                // Flushes deleteLater requests so that closed dialogs are deleted before the next
                // pass.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }

    // A plain new name asks nothing, and leaving its box imports nothing.
    ui.boxes.clear();
    // A name with no stored files.
    frmImport *d = named("t");
    ASSERT_TRUE(focusIn(d->txtsetNme));
    QTest::keyClick(d->txtsetNme, Qt::Key_Tab);
    ASSERT_TRUE(focusIn(d->txtSetDsc));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(QFile::exists(dataFile("t.I00")));
}

// A Delete Set (or a rename's removal of the old name) cut short leaves the removal's note and
// the set's marker file. The import's own recovery finishes that removal at the press: no change
// by another program, so one press writes the set, asking nothing.
TEST_F(ImportWindowTest, ANameWhoseRemovalWasCutShortIsImportedAtOnePress)
{
    inFile("a.txt", "new 1\r\nnew 2\r\n");
    testing_support::writeFixtureSet(dataFile("S.I00"), testing_support::fixtureHeader(1), {{{"old 1"}}});
    // Renamed to upper case so the fault below can target "S.M00", and the leftover keeps that
    // spelling.
    ASSERT_TRUE(QFile::rename(dataFile("S.m00"), dataFile("S.M00")));
    {
        // Deleting S.M00 throws, so the removal stops part-way, leaving its note file and the
        // marker file.
        testing_support::FileFaultScope faults([](common::FileStep step, const QString &path) {
            if (step == common::FileStep::Delete && path.endsWith("/S.M00"))
                throw common::PelkError(common::ErrPermissionDenied);
        });
        ASSERT_TRUE(sets::removeSetFiles(dataFile("S.I00"), dataFile("S.M00")).has_value());
    }
    ASSERT_EQ(QDir(st.CfgDataDir).entryList(QDir::Files), QStringList({"S.I00.pelk-gone", "S.M00"}));

    frmImport *d = dialog("a.txt");
    QPointer<frmImport> alive(d);
    ui.answer();
    import(d, "S", "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!alive || !alive->isVisible()); }));
    QStringList told;
    for (const auto &box : ui.boxes)
        told << box.text;
    // Only the completion box: no question and no error.
    EXPECT_EQ(told, QStringList{msg(328)});
    // The upper-case marker name survives the rewrite, and the set now holds both new markers.
    EXPECT_EQ(QDir(st.CfgDataDir).entryList(QDir::Files), QStringList({"S.I00", "S.M00"}));
    EXPECT_EQ(sets::markerCountForLength(QFile(dataFile("S.I00")).size()), 2);
}

// Label entry's lock on the set is no other program's, also while a failed Save has its files
// closed: the import over it says where the set is.
TEST_F(ImportWindowTest, TheSetLabelEntryHoldsIsNotTakenForAnotherProgramsSet)
{
    inFile("a.txt", "new 1\r\n");
    testing_support::writeFixtureSet(dataFile("S.I00"), testing_support::fixtureHeader(1), {{{"old 1"}}});
    const QByteArray idxBefore = bytesOf(dataFile("S.I00")), mrkBefore = bytesOf(dataFile("S.m00"));
    st.LineWdth = common::kLineWidth;
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "its files closed" : "its files open");
        // The set is opened as label entry holds it: open on the first pass, closed after a failed
        // Save on the second. Both passes answer Yes to the replace question, must get the
        // label-entry message, and must leave both files byte for byte.
        sets::openSetFiles(st, {dataFile("S.I00"), dataFile("S.m00")});
        if (closed) {
            st.SetIdxFile.close();
            st.SetMrkFile.close();
        }
        ui.boxes.clear();
        frmImport *d = dialog("a.txt");
        ui.answer(common::vbYes).answer();
        import(d, "S", "1");
        QStringList told;
        for (const auto &box : ui.boxes)
            told << box.text;
        EXPECT_EQ(told, QStringList({msg(294), "This set is open in label entry. Close it there, then try again."}))
            << told.join(" | ").toStdString();
        EXPECT_EQ(bytesOf(dataFile("S.I00")), idxBefore);
        EXPECT_EQ(bytesOf(dataFile("S.m00")), mrkBefore);
        // Drops any answer left unused so it cannot answer a box in the next pass.
        ui.boxAnswers.clear();
        sets::closeSetFiles(st);
        d->close();
        // Deletes the closed dialog before the next pass opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ImportWindowTest, OnlyVersion00BringsTheQuestion)
{
    // A temporary QFile opened for writing creates an empty file. None of these three names may
    // count as version 00 of "ab".
    QFile(dataFile("ab1.i00")).open(QIODevice::WriteOnly);
    QFile(dataFile("ab.i00.bak")).open(QIODevice::WriteOnly);
    QFile(dataFile("ab.i03")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(existingVersion(st.CfgDataDir, "ab", "00"));
    QFile(dataFile("ab.I00")).open(QIODevice::WriteOnly);
    // The name is matched in any letter case, and the found file comes back in its own spelling.
    EXPECT_EQ(existingVersion(st.CfgDataDir, "AB", "00"), dataFile("ab.I00"));
    // A wildcard name finds nothing, even though "ab.I00" exists.
    EXPECT_FALSE(existingVersion(st.CfgDataDir, "a*", "00"));
}

TEST_F(ImportWindowTest, AppendKeepsTheStoredSidesAndLines)
{
    // OverwriteFile 0 makes the run append to the stored set; DDblSd asks for two sides.
    f.writeSettings({{"OverwriteFile", 0}, {"DDblSd", 1}, {"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"}});
    {
        common::db::Database db;
        db.Open(f.databasePath());
        testing_support::makeProduct68TwoByOneInches(*db.OpenRecordset("tblProd"));
    }
    inFile("a.txt", "1\r\n2\r\n3\r\n4\r\n");
    // One stored marker of four lines: 2 lines on each of 2 sides.
    const QList<testing_support::FixtureMarker> stored{{{"a", "b", "c", "d"}}};
    // A set of the older layout is converted before the markers go after its own: the import's
    // own conversion is no change by another program, so one question and one write.
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older layout" : "current layout");
        ui.boxes.clear();
        if (older)
            testing_support::writeOldFixtureSet(dataFile("ab.I00"), testing_support::fixtureHeader(2, true), stored);
        else
            testing_support::writeFixtureSet(dataFile("ab.I00"), testing_support::fixtureHeader(2, true), stored);
        frmImport *d = dialog("a.txt");
        EXPECT_TRUE(d->chkDbls->isEnabled());
        ui.answer(common::vbYes).answer();
        import(d, "ab", "1");
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_EQ(ui.boxes[0].text, msg(595));
        EXPECT_EQ(ui.boxes[1].text, msg(328));
        const common::SetHeader h = sets::readSetHeader(dataFile("ab.I00"));
        EXPECT_EQ(h.SetDbl, -1);
        EXPECT_EQ(h.SetLines, 2);
        EXPECT_EQ(testing_support::readMarkers(dataFile("ab.I00")),
                  (testing_support::Markers{{{"a", "b", "c", "d"}}, {{"1", "2", "3", "4"}}}))
            << "one old, one new of 4 lines";
        // Two markers of four lines each give eight line records.
        EXPECT_EQ(QFile(dataFile("ab.m00")).size(), 8 * 124);
    }
}

TEST_F(ImportWindowTest, TooWideLinesAskAndTruncateRightCutsEveryLine)
{
    // The last line has no line end, yet three records are expected.
    inFile("a.txt", QByteArray(40, 'W') + "\r\nshort\r\n" + QByteArray(30, 'M'));
    frmImport *d = dialog("a.txt");
    import(d, "wide", "1");
    // The run stops to ask rather than write: the set frame is shown and no index exists yet.
    EXPECT_TRUE(d->FramSet->isVisible());
    EXPECT_FALSE(d->cmdChngFont->isVisible()) << "no size proposal for text";
    EXPECT_FALSE(QFile::exists(dataFile("wide.I00")));
    ui.answer();
    // Truncating on the right cuts each line to its longest prefix within 2150 twips and leaves
    // "short" whole.
    d->cmdTrunRight_Click();
    EXPECT_EQ(ui.boxes.back().text, msg(328));
    // Measures with Arial at 10, the font and point the dialog defaults to here.
    const platform::PrinterTextMeasure measure(st.AppDir, {"Arial", 10, false, 0});
    common::RecordFile mrk(dataFile("wide.M00"), common::kMarkerLineLength, common::RecordFile::Mode::Read);
    ASSERT_EQ(mrk.recordCount(), 3);
    QByteArray rec;
    const QStringList lines = {QString(40, 'W'), "short", QString(30, 'M')};
    for (qint64 r = 1; r <= 3; ++r) {
        mrk.read(r, rec);
        const QString text = common::MarkerLineRecord::decode(rec).Text.trimmed();
        const QString &line = lines[r - 1];
        ASSERT_TRUE(line.startsWith(text)) << text.toStdString();
        EXPECT_LE(measure.widthTwips(text), 2150) << text.toStdString();
        if (text != line) {
            EXPECT_GT(measure.widthTwips(line.left(text.size() + 1)), 2150) << "cut no more than needed";
        }
    }
}

TEST_F(ImportWindowTest, OpenImportShowsTheSetInLabelEntry)
{
    f.writeSettings({{"OpenImport", 1}, {"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"}});
    inFile("a.txt", "x\r\ny\r\n");
    frmImport *d = dialog("a.txt");
    QPointer<frmImport> alive(d);
    ui.answer();
    import(d, "imp", "1");
    QWidget *entry = st.windows.loaded("frmLabEnt");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->findChild<QLabel *>("lblType")->text(), "I");
    EXPECT_EQ(st.IdxPath, dataFile("imp.I00"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!alive || !alive->isVisible()); }));
    entry->close();
    QCoreApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString() << " opened after label entry";
}

TEST_F(ImportWindowTest, CancelDuringWritingLeavesNothing)
{
    QByteArray lines;
    for (int i = 0; i < 20; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    inFile("a.txt", lines);
    testing_support::writeFixtureSet(dataFile("ab.I00"), testing_support::fixtureHeader(1), {{{"old"}}});
    const QByteArray oldIdx = bytesOf(dataFile("ab.I00"));
    frmImport *d = dialog("a.txt");
    QPointer<frmImport> alive(d);
    // beforeRecord runs before each record is written. Pressing Cancel at the fifth stops the
    // write.
    SetWriter::beforeRecord = [d](qint64 n) {
        if (n == 5)
            d->cmdCan_Click();
    };
    // Only the replace question is answered, and it must be the only box. The old set stays byte
    // for byte and no extra file remains.
    ui.answer(common::vbYes);
    import(d, "ab", "1");
    SetWriter::beforeRecord = nullptr;
    EXPECT_EQ(ui.boxes.size(), 1u) << "no Import Completed";
    EXPECT_EQ(bytesOf(dataFile("ab.I00")), oldIdx);
    EXPECT_EQ(QDir(st.CfgDataDir).entryList(QDir::Files), QStringList({"ab.I00", "ab.m00"}));
    EXPECT_TRUE(!alive || !alive->isVisible());
}

// A source whose reads fail part-way (a network share that dropped) is no shorter source: the
// import stops with words that name it, and the set stays as it was.
TEST_F(ImportWindowTest, ASourceWhoseReadFailsLeavesTheSetAsItWas)
{
    // Many reads in each pass.
    QByteArray lines;
    // Thirty thousand lines make the source long enough to need many reads in each pass.
    for (int i = 0; i < 30000; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    inFile("a.txt", lines);
    inFile("a.csv", lines);
    struct Case {
        const char *what;
        // Whether the run replaces the set or appends to it.
        bool overwrite;
        // Whether read n of the source fails (numbered from 1 over both passes), once the writer
        // has or has not written a record.
        std::function<bool(int n, bool writing)> fails;
    } cases[] = {
        {"every read from the third on, over the set", true, [](int n, bool) { return n >= 3; }},
        {"one read while the markers are appended", false,
         [written = 0](int, bool writing) mutable { return writing && ++written == 2; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui.boxes.clear();
        f.writeSettings({{"OverwriteFile", c.overwrite ? 1 : 0}, {"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"}});
        testing_support::writeFixtureSet(dataFile("ab.I00"), testing_support::fixtureHeader(1),
                                         {{{"old 1"}}, {{"old 2"}}, {{"old 3"}}, {{"old 4"}}, {{"old 5"}}});
        const testing_support::Markers stored = testing_support::readMarkers(dataFile("ab.I00"));
        const QByteArray oldIdx = bytesOf(dataFile("ab.I00")), oldMrk = bytesOf(dataFile("ab.m00"));
        frmImport *d = dialog("a.txt");
        QPointer<frmImport> alive(d);
        int reads = 0;
        bool writing = false;
        // The record hook marks that writing has begun, which the append case's fault waits for.
        SetWriter::beforeRecord = [&](qint64) { writing = true; };
        testing_support::FileFaultScope faults([&](common::FileStep step, const QString &path) {
            // Counts every read of a.txt over both passes and throws on the read the row chooses.
            if (step == common::FileStep::Read && path.endsWith("a.txt") && c.fails(++reads, writing))
                throw common::PelkError(common::ErrDeviceIO);
        });
        ui.answer(common::vbYes).answer();
        import(d, "ab", "1");
        // Faults are cleared before the checks, so reading the set back is not faulted.
        faults.clear();
        SetWriter::beforeRecord = nullptr;
        ASSERT_EQ(ui.boxes.size(), 2u);
        // The first box is the replace question; the second must name the source file after the
        // error number.
        EXPECT_TRUE(ui.boxes[1].text.startsWith("Error 57 = a.txt ")) << ui.boxes[1].text.toStdString();
        EXPECT_EQ(testing_support::readMarkers(dataFile("ab.I00")), stored);
        EXPECT_TRUE(bytesOf(dataFile("ab.I00")) == oldIdx && bytesOf(dataFile("ab.m00")) == oldMrk);
        EXPECT_EQ(QDir(st.CfgDataDir).entryList(QDir::Files), QStringList({"ab.I00", "ab.m00"}));
        // The dialog may already be gone, so the QPointer guards the close.
        if (alive)
            alive->close();
    }

    // The delimited pre-scan reads with the same reader.
    ui.boxes.clear();
    // The pre-scan's second read of a.csv fails, which must give one error box naming the file and
    // open no dialog.
    frmImp *c = chooser(kDelimited);
    ASSERT_TRUE(c->picker->clickFile("a.csv"));
    int reads = 0;
    testing_support::FileFaultScope faults([&](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Read && path.endsWith("a.csv") && ++reads == 2)
            throw common::PelkError(common::ErrDeviceIO);
    });
    ui.answer();
    c->cmdAcpt_Click();
    faults.clear();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 57 = a.csv ")) << ui.boxes[0].text.toStdString();
    EXPECT_FALSE(c->dialog());
}

// The same sparse gigabyte goes through the dialog's measuring pass. The timer catches the
// percentage in lblView while the import runs, and Cancel must close the dialog with no box and no
// file written.
TEST_F(ImportWindowTest, CancelDuringALongMeasuringPassWritesNothing)
{
    // 1 GiB without a line end, as a sparse file.
    {
        QFile file(f.path("in/huge.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
        ASSERT_TRUE(file.resize(qint64(1) << 30));
    }
    frmImport *d = dialog("huge.txt");
    QPointer<frmImport> alive(d);
    QString shown;
    QTimer::singleShot(0, d, [&] {
        shown = d->lblView->isVisible() ? d->lblView->text() : QString();
        d->cmdCan_Click();
    });
    import(d, "huge", "1");
    EXPECT_TRUE(shown.endsWith(" %")) << qPrintable(shown);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(QDir(st.CfgDataDir).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(!alive || !alive->isVisible()) << "Cancel closes the dialog";
}

