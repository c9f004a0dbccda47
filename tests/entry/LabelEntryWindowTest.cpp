#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/WindowHelpers.h"
#include "defaults/frmDeflt.h"
#include "entry/EntryDialogs.h"
#include "entry/RealLabelEntry.h"
#include "entry/frmCopies.h"
#include "entry/frmLabEnt.h"
#include "entry/frmRngDel.h"
#include "import/frmImp.h"
#include "platform/PrinterFonts.h"
#include "printing/frmLabprt.h"
#include "setmgmt/frmMoveSet.h"
#include "setmgmt/frmRenme.h"
#include "setops/frmGlobal.h"
#include "sets/MarkerStore.h"
#include "sets/SetEntry.h"
#include "sets/SetFiles.h"
#include "sets/frmsethd.h"
#include "support/FakeLabelDesign.h"
#include "support/FakePrinters.h"
#include "support/FileFaultScope.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "support/WindowSteps.h"
#include "tools/ToolWindows.h"
#include "tools/frmSer.h"
#include "tools/frmreplc.h"
#include "tools/frmsrch.h"
#include "tools/movecopy.h"
#include "sets/frmAskSet.h"
#include <QRadioButton>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

using entry::frmLabEnt;
using testing_support::ScriptedUi;

namespace {

// A set as it stands on disk, read apart from the window's own files.
struct StoredMarker {
    common::MarkerIndexRecord idx;
    QStringList lines;
};

class LabelEntryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        f.copyShipped(platform::kResidentFontsFile);
        f.installInto(st);
        st.setPrinterSystem(std::make_unique<testing_support::FakePrinters>());
        st.AccessLevel = 1;
        entry::registerEntryWindows(st);
        // The next windows after closing, as far as these tests look at them.
        st.windows.registerWindow("frmGetSet", [](common::AppState &) {
            auto *w = new QWidget;
            (new QLabel(w))->setObjectName("lblOpen");
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
    }
    void TearDown() override
    {
        for (const char *name : {"frmLabEnt", "frmGetSet", "frmsethd"})
            if (QWidget *w = st.windows.loaded(name); w && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens label entry on a set made here, as the Set Entry screen hands it over.
    frmLabEnt *open(const QString &name, qint16 prod, qint16 lines, bool doubleSided = false,
                    const QString &kind = "S", const QString &font = "Arial", float point = 10)
    {
        common::SetHeader h;
        h.SetNme = QString(25, ' ');
        h.SetDsc = "fixture";
        h.SetProd = prod;
        h.SetPoint = point;
        h.SetJust = "0";
        h.SetLines = lines;
        h.SetDbl = doubleSided ? -1 : 0;
        h.SetFont = font;
        h.SetStamp = common::kCurrentSetStamp;
        st.CurSetName = name;
        st.IdxPath = f.path("data/" + name + ".i01");
        if (!QFile::exists(st.IdxPath))
            sets::writeSetHeader(st.IdxPath, h);
        w = testing_support::openLabelEntry(st, f.databasePath(), kind, font, point);
        return w;
    }

    void type(const QStringList &lines)
    {
        for (int i = 0; i < lines.size(); ++i)
            w->txtLab[i]->setText(lines[i]);
    }
    void accept(const QStringList &lines)
    {
        type(lines);
        w->cmdOk->click();
    }

    std::vector<StoredMarker> readSet()
    {
        common::RecordFile idx(st.IdxPath, common::kMarkerIndexLength, common::RecordFile::Mode::Read);
        common::RecordFile mrk(st.MrkPath, common::kMarkerLineLength, common::RecordFile::Mode::Read);
        std::vector<StoredMarker> out;
        QByteArray rec;
        for (qint64 k = common::kHeaderIndexRecords + 1; k <= idx.recordCount(); ++k) {
            idx.read(k, rec);
            StoredMarker m;
            m.idx = common::MarkerIndexRecord::decode(rec);
            for (int i = 0; i < st.LabLines; ++i) {
                mrk.read(m.idx.MrkFirst + i, rec);
                m.lines.append(common::MarkerLineRecord::decode(rec).Text.trimmed());
            }
            out.push_back(m);
        }
        return out;
    }
    static QStringList texts(const std::vector<StoredMarker> &set, int line = 0)
    {
        QStringList out;
        for (const StoredMarker &m : set)
            out.append(m.lines.value(line));
        return out;
    }
    QStringList grid() const { return testing_support::gridOf(*w); }

    testing_support::TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    QPointer<frmLabEnt> w;
};

TEST_F(LabelEntryWindowTest, OpensOnTheFirstNewMarkerOfTheSet)
{
    ASSERT_TRUE(open("wiring", 68, 3));
    EXPECT_EQ(w->txtLab.size(), 3u);
    EXPECT_EQ(w->objectName(), "frmLabEnt");
    EXPECT_EQ(w->windowTitle(), "Label Entry - " + f.path("data") + "/wiring");
    EXPECT_TRUE(st.CurDataDir.endsWith('/'));
    EXPECT_EQ(w->lblPrdPts->text(), " Prod: 68 - WMK-T1507-1  Points: 10 ");
    EXPECT_EQ(w->lblDspl->text(), ""); // Set Entry leaves the header's name blank
    EXPECT_EQ(w->lblNxtLab->text(), "1");
    EXPECT_EQ(w->lblNxtCop->text(), "1 Copies");
    EXPECT_EQ(w->lblTotLab->text(), "0 Markers");
    EXPECT_EQ(w->VscrLab->maximum(), 1);
    EXPECT_EQ(w->VscrLab->value(), 1);
    EXPECT_EQ(w->EntryMode, 0);
    EXPECT_EQ(w->NotQuickSet, -1);
    EXPECT_EQ(w->LineTwips, 2150);
    EXPECT_EQ(st.CurAcross, 1);
    EXPECT_EQ(w->cmdOk->text(), "&Accept");
    // No settings row: the built-in values, the +1 at end tool alphabetic, no template menu.
    EXPECT_TRUE(w->MnuDrStndr->isChecked());
    EXPECT_TRUE(w->MnuSetalpha->isChecked());
    EXPECT_FALSE(w->MnuSetNum->isChecked());
    EXPECT_EQ(w->cmdAdd1->text(), "+1 at e&nd (Alpha)");
    EXPECT_FALSE(w->MnuGraphics->isVisible());
    EXPECT_FALSE(w->Mnudsh98->isVisible());
    EXPECT_EQ(w->MirrorChar, "/");
    EXPECT_EQ(w->SerNumChar, "$");
    EXPECT_EQ(w->SerAlphaChar, "!");
}

TEST_F(LabelEntryWindowTest, AppendsMarkersAndReadsThemBack)
{
    ASSERT_TRUE(open("wiring", 68, 2));
    accept({"  A-1  ", "left"});

    // Enter moves down, and on the last line accepts.
    type({"B&2", "x"});
    w->txtLab[0]->setFocus();
    QTest::keyClick(w->txtLab[0], Qt::Key_Return);
    EXPECT_TRUE(w->txtLab[1]->hasFocus());
    EXPECT_EQ(st.CurLine, 1);
    EXPECT_EQ(st.MrkCount, 1);
    QTest::keyClick(w->txtLab[1], Qt::Key_Return);
    EXPECT_EQ(st.MrkCount, 2);
    EXPECT_TRUE(w->txtLab[0]->hasFocus());

    const auto set = readSet();
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(texts(set), QStringList({"A-1", "B&2"}));
    EXPECT_EQ(texts(set, 1), QStringList({"left", "x"}));
    EXPECT_EQ(set[0].idx.MrkFirst, 1);
    EXPECT_EQ(set[1].idx.MrkFirst, 3);
    EXPECT_EQ(set[1].idx.MrkCopies, 1);

    // The grid moved on to the new marker 3; the preview shows 2, then 1.
    EXPECT_EQ(grid(), QStringList({"", ""}));
    EXPECT_EQ(w->lblNxtLab->text(), "3");
    EXPECT_EQ(w->lblTotLab->text(), "2 Markers");
    EXPECT_EQ(w->VscrLab->maximum(), 3);
    EXPECT_EQ(w->VscrLab->value(), 2);
    EXPECT_EQ(w->lblLabNo[0]->text(), "2");
    EXPECT_EQ(w->lblLab[0]->text(), "B&&2"); // doubled for the label, shown as B&2
    EXPECT_EQ(w->lblLabNo[1]->text(), "1");
    EXPECT_EQ(w->lblLab[2]->text(), "A-1");
}

TEST_F(LabelEntryWindowTest, SetEntryHandsTheSetOverAndAReopenedSetShowsItsMarkers)
{
    st.SetFileStamp = common::kCurrentSetStamp;
    ASSERT_TRUE(open("wiring", 68, 2));
    accept({"A-1", "x"});
    accept({"B-2", "y"});
    w->close();

    // Open mode of the Set Entry screen, as the Open Set chooser starts it.
    QPointer<sets::frmsethd> setEntry = sets::ShowSetEntryOpen(st, f.path("data"), "wiring.i01");
    ASSERT_TRUE(setEntry);
    ASSERT_TRUE(QTest::qWaitForWindowActive(setEntry));
    setEntry->cmdAccept->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = qobject_cast<frmLabEnt *>(st.windows.loaded("frmLabEnt"));
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_FALSE(setEntry && setEntry->isVisible());
    EXPECT_EQ(w->lblType->text(), "S");
    EXPECT_EQ(w->lblTotLab->text(), "2 Markers");
    EXPECT_EQ(w->lblNxtLab->text(), "3");
    EXPECT_EQ(w->lblLab[0]->text(), "B-2");
    EXPECT_EQ(w->lblLab[2]->text(), "A-1");
    EXPECT_EQ(w->VscrLab->maximum(), 3);
    EXPECT_TRUE(w->MnuSetSave->isVisible());
    w->AlterLab(1);
    EXPECT_EQ(grid(), QStringList({"A-1", "x"}));
}

TEST_F(LabelEntryWindowTest, BlankMarkerNeedsAYesUnlessAltered)
{
    ASSERT_TRUE(open("wiring", 68, 2));
    ui.answer(common::vbNo);
    accept({"   ", ""});
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Add Blank label to set?");
    EXPECT_EQ(ui.boxes[0].buttons, common::MsgButtons::YesNo);
    EXPECT_EQ(ui.boxes[0].defaultButton, 2);
    EXPECT_EQ(st.MrkCount, 0);

    ui.answer(common::vbYes);
    accept({"", ""});
    EXPECT_EQ(st.MrkCount, 1);

    // An altered marker may be emptied without the question.
    accept({"kept", ""});
    w->AlterLab(0); // marker 2
    ASSERT_EQ(w->EntryMode, 1);
    accept({"", ""});
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(texts(readSet()), QStringList({"", ""}));
}

TEST_F(LabelEntryWindowTest, DoubleClickOnAPreviewAltersInPlace)
{
    ASSERT_TRUE(open("wiring", 68, 2));
    accept({"one", "1"});
    accept({"two", "2"});
    accept({"three", "3"});

    // The slot holding marker 2 is slot 1; its second line label is lblLab(3).
    ASSERT_EQ(w->lblLabNo[1]->text(), "2");
    QTest::mouseDClick(w->lblLab[3], Qt::LeftButton);
    EXPECT_EQ(w->EntryMode, 1);
    EXPECT_EQ(w->lblNxtLab->text(), "2");
    EXPECT_EQ(grid(), QStringList({"two", "2"}));

    accept({"TWO", "22"});
    const auto set = readSet();
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(texts(set), QStringList({"one", "TWO", "three"}));
    EXPECT_EQ(set[1].idx.MrkFirst, 3); // over its own line records
    EXPECT_EQ(st.SetMrkFile.recordCount(), 6);
    // The grid goes on to marker 3, for alteration.
    EXPECT_EQ(w->lblNxtLab->text(), "3");
    EXPECT_EQ(w->EntryMode, 1);

    // Browsing back: a double-click on an empty slot, or Alter with slot 0 empty, does nothing.
    w->AlterLab(0);
    ASSERT_EQ(w->lblNxtLab->text(), "2");
    w->lblLab_DblClick(2); // slot 1, empty in front of marker 2
    EXPECT_EQ(w->lblNxtLab->text(), "2");
    w->lblLab_DblClick(1); // slot 0: marker 1
    EXPECT_EQ(w->lblNxtLab->text(), "1");
    w->MnuSetAlt->trigger();
    EXPECT_EQ(w->lblNxtLab->text(), "1");
    EXPECT_EQ(grid(), QStringList({"one", "1"}));
}

TEST_F(LabelEntryWindowTest, InsertBeforeMarkerTwoAndDelete)
{
    ASSERT_TRUE(open("wiring", 68, 1));
    for (const char *t : {"m1", "m2", "m3"})
        accept({t});
    w->AlterLab(1); // marker 2
    ASSERT_EQ(w->lblNxtLab->text(), "2");

    ui.answer(common::vbYes);
    w->MnuSetIns->trigger();
    EXPECT_EQ(ui.boxes.back().text, "Insert Label No. 2");
    EXPECT_EQ(w->EntryMode, 2);
    EXPECT_EQ(grid(), QStringList({""}));
    accept({"new"});
    EXPECT_EQ(texts(readSet()), QStringList({"m1", "new", "m2", "m3"}));
    EXPECT_EQ(st.MrkCount, 4);
    // The grid shows the marker that followed the insert point.
    EXPECT_EQ(w->lblNxtLab->text(), "3");
    EXPECT_EQ(grid(), QStringList({"m2"}));
    // The index was rebuilt beside the set; no copy of it is left in the folder.
    EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files | QDir::Hidden),
              QStringList({".pelk-locks", "wiring.i01", "wiring.m01"}));

    // Delete marker 3 ("m2"): the one after it moves into the grid.
    ui.answer(common::vbYes);
    w->MnuSetDel->trigger();
    EXPECT_EQ(ui.boxes.back().text, "Delete Label No. 3");
    EXPECT_EQ(texts(readSet()), QStringList({"m1", "new", "m3"}));
    EXPECT_EQ(w->lblNxtLab->text(), "3");
    EXPECT_EQ(grid(), QStringList({"m3"}));
    EXPECT_EQ(w->lblTotLab->text(), "3 Markers");

    // Insert while the grid holds a new marker is refused.
    w->showMarker(4);
    ui.answer(common::vbOK);
    w->MnuSetIns->trigger();
    EXPECT_EQ(ui.boxes.back().text, "Illegal Insert");
    EXPECT_EQ(w->EntryMode, 0);
}

// Every descriptor this process holds on a file turned write-only for the life of the object:
// its reads fail, as on a disk that can no longer read it, while its size and writes stay.
class UnreadableFile {
public:
    explicit UnreadableFile(const QString &path)
    {
        const QString target = QFileInfo(path).canonicalFilePath();
        const QDir fds("/proc/self/fd");
        for (const QString &name : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            if (QFileInfo(fds.filePath(name)).symLinkTarget() != target)
                continue;
            const int fd = name.toInt();
            const int writeOnly = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            EXPECT_GE(writeOnly, 0);
            m_saved.append({fd, ::dup(fd)});
            EXPECT_EQ(::dup2(writeOnly, fd), fd);
            ::close(writeOnly);
        }
        EXPECT_FALSE(m_saved.isEmpty()) << path.toStdString();
    }
    ~UnreadableFile()
    {
        for (const auto &[fd, saved] : m_saved) {
            ::dup2(saved, fd);
            ::close(saved);
        }
    }

private:
    QList<std::pair<int, int>> m_saved;
};

// A delete whose blanking fails once the index no longer holds the markers says that they are
// gone, in one box, or a second try deletes the next ones; label entry showing the set again
// straight after says nothing more of a marker file it cannot read.
TEST_F(LabelEntryWindowTest, ADeleteWhoseLinesCannotBeClearedSaysTheMarkersAreGoneInOneBox)
{
    entry::registerEntryDialogs(st.windows);
    testing_support::FileFaultScope faults;
    // Each opens its dialog or shows its marker first, then presses Delete.
    const auto rangeDelete = [&](const std::function<void()> &faultOn) {
        w->MnusetRange->trigger();
        QPointer<entry::frmRngDel> d = qobject_cast<entry::frmRngDel *>(st.windows.loaded("frmRngDel"));
        ASSERT_TRUE(d && testing_support::waitActive(d));
        d->txtDelFrm->setText("2");
        d->txtDelTo->setText("3");
        ui.answer(common::vbYes).answer();
        faultOn();
        d->cmdDel->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d || !d->isVisible(); }));
    };
    const auto deleteTwo = [&](const std::function<void()> &faultOn) {
        w->showMarker(2);
        ui.answer(common::vbYes).answer();
        faultOn();
        w->MnuSetDel->trigger();
    };
    const struct {
        const char *name;
        std::function<void(const std::function<void()> &)> press;
        bool unreadable;
        QStringList boxes, left;
    } rows[] = {
        {"Range Delete, the disk full", rangeDelete, false,
         {"Delete Labels", "Markers 2 to 3 were deleted, but their lines could not be cleared: Error 61 = Disk full"},
         {"m1", "m4"}},
        {"Delete, the disk full", deleteTwo, false,
         {"Delete Label No. 2", "Marker 2 was deleted, but its lines could not be cleared: Error 61 = Disk full"},
         {"m1", "m3", "m4"}},
        {"Range Delete, the marker file unreadable", rangeDelete, true,
         {"Delete Labels",
          "Markers 2 to 3 were deleted, but their lines could not be cleared: Error 57 = Device I/O error"},
         {"m1", "m4"}},
        {"Delete, the marker file unreadable", deleteTwo, true,
         {"Delete Label No. 2",
          "Marker 2 was deleted, but its lines could not be cleared: Error 57 = Device I/O error"},
         {"m1", "m3", "m4"}},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(open(QString("cleared%1").arg(n++), 68, 1));
        for (const char *t : {"m1", "m2", "m3", "m4"})
            accept({t});
        const size_t before = ui.boxes.size();
        {
            std::optional<UnreadableFile> unreadable;
            row.press([&] {
                if (row.unreadable)
                    unreadable.emplace(st.MrkPath);
                else
                    faults.set([mrk = st.MrkPath](common::FileStep step, const QString &path) {
                        if (step == common::FileStep::Write && path == mrk)
                            throw common::PelkError(common::ErrDiskFull);
                    });
            });
            faults.clear();
        }
        QStringList boxes;
        for (size_t i = before; i < ui.boxes.size(); ++i)
            boxes << ui.boxes[i].text;
        EXPECT_EQ(boxes.join(" | ").toStdString(), row.boxes.join(" | ").toStdString());
        EXPECT_EQ(texts(readSet()).join(' ').toStdString(), row.left.join(' ').toStdString());
        EXPECT_EQ(st.MrkCount, row.left.size());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LabelEntryWindowTest, SaveReopensTheFilesAndSaysSo)
{
    ASSERT_TRUE(open("wiring", 68, 1));
    accept({"kept"});
    ui.answer(common::vbOK);
    w->MnuSetSave->trigger();
    EXPECT_EQ(ui.boxes.back().text, "File has been saved....");
    EXPECT_TRUE(st.SetIdxFile.isOpen());
    EXPECT_TRUE(st.SetMrkFile.isOpen());
    accept({"after"});
    EXPECT_EQ(texts(readSet()), QStringList({"kept", "after"}));
}

// A Save whose reopening fails leaves the set closed: a store then says so and keeps what was
// typed, and once the files are back the next command opens them again and stores.
TEST_F(LabelEntryWindowTest, ASaveThatCannotReopenTheSetLeavesItClosedUntilItsFilesAreBack)
{
    testing_support::FileFaultScope faults;
    const QString aside = f.path("aside.m01");
    const struct {
        const char *name;
        std::function<void()> takeAway, bringBack;
        QString error;
    } rows[] = {
        {"the marker file taken away", [&] { ASSERT_TRUE(QFile::rename(st.MrkPath, aside)); },
         [&] { ASSERT_TRUE(QFile::rename(aside, st.MrkPath)); }, "Error 53 = File not found"},
        {"an I/O error at the reopening",
         [&] {
             faults.set([mrk = st.MrkPath](common::FileStep step, const QString &path) {
                 if (step == common::FileStep::Open && path == mrk)
                     throw common::PelkError(common::ErrDeviceIO);
             });
         },
         [&] { faults.clear(); }, "Error 57 = Device I/O error"},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString("save%1").arg(n++);
        ASSERT_TRUE(open(name, 68, 1));
        accept({"kept"});
        row.takeAway();
        ui.answer();
        w->MnuSetSave->trigger();
        EXPECT_EQ(ui.boxes.back().text, row.error);

        ui.answer();
        accept({"typed"});
        EXPECT_TRUE(ui.boxes.back().text.startsWith("The set " + name + ".i01 is closed")) << ui.boxes.back().text.toStdString();
        EXPECT_EQ(grid(), QStringList({"typed"}));
        EXPECT_EQ(st.MrkCount, 1);

        row.bringBack();
        w->cmdOk->click();
        EXPECT_EQ(texts(readSet()), QStringList({"kept", "typed"}));
        ui.answer();
        w->MnuSetSave->trigger();
        EXPECT_EQ(ui.boxes.back().text, "File has been saved....");
    }
}

// Label entry's dialogs work on the set's files too: while a failed Save has them closed, a
// dialog's command says so and opens nothing; once they are back, it opens them first.
TEST_F(LabelEntryWindowTest, ItsDialogsOpenAClosedSetAgainFirst)
{
    entry::registerEntryDialogs(st.windows);
    printing::registerWindows(st);
    const QString aside = f.path("aside.m01");
    ASSERT_TRUE(open("dialogs", 68, 1));
    for (const char *t : {"m1", "m2", "m3"})
        accept({t});
    ASSERT_TRUE(QFile::rename(st.MrkPath, aside));
    ui.answer();
    w->MnuSetSave->trigger();
    ASSERT_EQ(ui.boxes.back().text, "Error 53 = File not found");

    const struct {
        const char *name;
        std::function<void()> press;
        const char *window;
    } closed[] = {{"Range Delete", [&] { w->MnusetRange->trigger(); }, "frmRngDel"},
                  {"Copies", [&] { w->cmdCopy->click(); }, "frmCopies"},
                  {"Print", [&] { w->MnusetPrt->trigger(); }, "frmLabprt"}};
    for (const auto &c : closed) {
        SCOPED_TRACE(c.name);
        ui.answer();
        c.press();
        EXPECT_TRUE(ui.boxes.back().text.startsWith("The set dialogs.i01 is closed")) << ui.boxes.back().text.toStdString();
        EXPECT_EQ(st.windows.loaded(c.window), nullptr);
    }

    ASSERT_TRUE(QFile::rename(aside, st.MrkPath));
    const qsizetype boxes = ui.boxes.size();
    w->MnusetRange->trigger();
    QPointer<entry::frmRngDel> d = qobject_cast<entry::frmRngDel *>(st.windows.loaded("frmRngDel"));
    ASSERT_TRUE(d && testing_support::waitActive(d));
    d->txtDelFrm->setText("2");
    d->txtDelTo->setText("2");
    ui.answer(common::vbYes);
    d->cmdDel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d || !d->isVisible(); }));
    EXPECT_EQ(ui.boxes.size(), boxes + 1) << ui.boxes.back().text.toStdString();
    EXPECT_EQ(texts(readSet()), QStringList({"m1", "m3"}));

    w->activateWindow();
    ASSERT_TRUE(testing_support::waitActive(w));
    w->MnusetPrt->trigger();
    EXPECT_NE(st.windows.loaded("frmLabprt"), nullptr);
}

// A dialog left open over label entry while a Save leaves the set closed: its command says that
// the set is closed and does nothing, and label entry keeps the marker it shows, which the next
// Accept, once the files are back, stores as it was.
TEST_F(LabelEntryWindowTest, ItsDialogsOpenBeforeAFailedSaveSayTheSetIsClosed)
{
    entry::registerEntryDialogs(st.windows);
    tools::registerToolWindows(st.windows);
    printing::registerWindows(st);
    // Every box is answered: a question with Yes, as an operator going on would.
    ui.onBox = [this](const ScriptedUi::Box &b) {
        ui.answer(b.buttons == common::MsgButtons::YesNo ? common::vbYes : common::vbOK);
    };
    // Replace's texts, the search typed as an operator types it.
    const auto replaceTexts = [](QWidget *d) {
        auto *r = static_cast<tools::frmreplc *>(d);
        r->txtSrchFor->setFocus();
        QTest::keyClicks(r->txtSrchFor, "A3-1");
        QTest::keyClick(r->txtSrchFor, Qt::Key_Tab);
        r->txtReplace->setText("Q3");
        return r;
    };
    const struct {
        const char *name;
        QAction *frmLabEnt::*item;
        const char *window;
        std::function<void(QWidget *)> before, press; // before the Save, and after it
    } rows[] = {
        {"Search", &frmLabEnt::MnuSetSer, "frmsrch",
         [](QWidget *d) { static_cast<tools::frmsrch *>(d)->txtSrchFor->setText("A3-1"); },
         [](QWidget *d) { static_cast<tools::frmsrch *>(d)->cmdSrch->click(); }},
        {"Search and Replace, Global", &frmLabEnt::MnuSetRep, "frmreplc",
         [&](QWidget *d) { replaceTexts(d)->chkGlobal->click(); },
         [](QWidget *d) { static_cast<tools::frmreplc *>(d)->cmdCon->click(); }},
        {"Search and Replace, Replace after a search", &frmLabEnt::MnuSetRep, "frmreplc",
         [&](QWidget *d) {
             replaceTexts(d)->cmdSrch->click();
             ASSERT_TRUE(QTest::qWaitFor([&] { return w->lblNxtLab->text() == "3"; }));
         },
         [](QWidget *d) { static_cast<tools::frmreplc *>(d)->cmdReplace->click(); }},
        {"Range Delete", &frmLabEnt::MnusetRange, "frmRngDel",
         [](QWidget *d) {
             auto *r = static_cast<entry::frmRngDel *>(d);
             r->txtDelFrm->setText("1");
             r->txtDelTo->setText("1");
         },
         [](QWidget *d) { static_cast<entry::frmRngDel *>(d)->cmdDel->click(); }},
        {"Move Markers", &frmLabEnt::MnuSetMov, "movecopy",
         [](QWidget *d) {
             auto *m = static_cast<tools::movecopy *>(d);
             m->txtFrom->setText("1");
             m->txtTo->setText("1");
             m->txtMovto->setText("4");
         },
         [](QWidget *d) { static_cast<tools::movecopy *>(d)->cmdOk->click(); }},
        {"Label Printing's Ok", &frmLabEnt::MnusetPrt, "frmLabprt", [](QWidget *) {},
         [](QWidget *d) { static_cast<printing::frmLabprt *>(d)->cmdOk->click(); }},
    };
    const auto stored = [this] {
        QStringList out;
        for (const StoredMarker &m : readSet())
            out.append(m.lines.join('|') + " x" + QString::number(m.idx.MrkCopies));
        return out;
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString("open%1").arg(n++);
        ASSERT_TRUE(open(name, 68, 2));
        accept({"A1-1", "A1-2"});
        w->lblNcopies->setText("2");
        accept({"A2-1", "A2-2"});
        accept({"A3-1", "A3-2"});
        const QStringList before = stored();
        ASSERT_EQ(before, QStringList({"A1-1|A1-2 x1", "A2-1|A2-2 x2", "A3-1|A3-2 x1"}));
        w->showMarker(2);

        (w->*row.item)->trigger();
        QPointer<QWidget> d = st.windows.loaded(row.window);
        ASSERT_TRUE(d && testing_support::waitActive(d));
        row.before(d);
        const QStringList shownGrid = grid();
        const QString shown = w->lblNxtLab->text(), copies = w->lblNcopies->text();

        const QString aside = f.path("aside.m01");
        ASSERT_TRUE(QFile::rename(st.MrkPath, aside));
        w->MnuSetSave->trigger();
        ASSERT_EQ(ui.boxes.back().text, "Error 53 = File not found");

        const size_t boxes = ui.boxes.size();
        row.press(d);
        EXPECT_EQ(ui.boxes.size(), boxes + 1) << ui.boxes.back().text.toStdString();
        EXPECT_TRUE(ui.boxes.back().text.startsWith("The set " + name + ".i01 is closed"))
            << ui.boxes.back().text.toStdString();
        EXPECT_EQ(grid(), shownGrid);
        EXPECT_EQ(w->lblNxtLab->text(), shown);
        EXPECT_EQ(w->lblNcopies->text(), copies);
        if (d)
            d->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d || !d->isVisible(); }));

        ASSERT_TRUE(QFile::rename(aside, st.MrkPath));
        w->cmdOk->click();
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(LabelEntryWindowTest, ScrollBarBrowsesWhileItHasTheFocus)
{
    ASSERT_TRUE(open("wiring", 68, 1));
    for (const char *t : {"m1", "m2", "m3"})
        accept({t});

    w->VscrLab->setFocus();
    ASSERT_EQ(w->ScrollFocused, -1);
    // Marker 1 to the blank marker after the last.
    EXPECT_EQ(w->VscrLab->maximum(), 3);
    w->VscrLab->setValue(0);
    EXPECT_EQ(grid(), QStringList({"m1"}));
    EXPECT_EQ(w->EntryMode, 1);
    w->VscrLab->setValue(3);
    EXPECT_EQ(grid(), QStringList({""}));
    EXPECT_EQ(w->EntryMode, 0);
    w->VscrLab->setValue(1);
    EXPECT_EQ(grid(), QStringList({"m2"}));

    // Off the focus the range is 1 .. MrkTotal + 1, and the grid keeps its marker.
    w->txtLab[0]->setFocus();
    EXPECT_EQ(w->ScrollFocused, 0);
    EXPECT_EQ(w->VscrLab->minimum(), 1);
    EXPECT_EQ(w->VscrLab->maximum(), 4);
    EXPECT_EQ(grid(), QStringList({"m2"}));
    w->VscrLab->setValue(3); // no focus: shows nothing
    EXPECT_EQ(grid(), QStringList({"m2"}));
    // Dragging the thumb shows at every step, focus or not.
    w->VscrLab->setSliderDown(true);
    w->VscrLab->setSliderPosition(2);
    w->VscrLab->setSliderDown(false);
    EXPECT_EQ(grid(), QStringList({"m3"}));
}

// An index too long to count its markers: a click on the scroll bar says so once, however the
// focus moves on.
TEST_F(LabelEntryWindowTest, AClickOnTheScrollBarOverAnIndexThatCannotBeCountedShowsOneBox)
{
    ASSERT_TRUE(open("wiring", 68, 1));
    for (const char *t : {"m1", "m2"})
        accept({t});
    w->txtLab[0]->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->txtLab[0]->hasFocus()); }));
    const qint64 tooLong = (qint64(std::numeric_limits<qint32>::max()) + 1) * common::kMarkerIndexLength;
    ASSERT_EQ(::truncate(QFile::encodeName(st.IdxPath).constData(), tooLong), 0);
    w->txtLab[0]->setText("typed");
    ui.boxes.clear();
    ui.answer();
    QTest::mouseClick(w->VscrLab, Qt::LeftButton, {}, QPoint(w->VscrLab->width() / 2, w->VscrLab->height() / 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->VscrLab->hasFocus()); }));
    QTest::mouseClick(w->txtLab[0], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->txtLab[0]->hasFocus()); }));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("wiring.i01 is damaged")) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(grid(), QStringList({"typed"})) << "the grid keeps what it showed";
}

TEST_F(LabelEntryWindowTest, AnAcceptOverAnIndexThatCannotBeCountedShowsOneBoxAndStoresNothing)
{
    ASSERT_TRUE(open("wiring", 68, 1));
    for (const char *t : {"m1", "m2", "m3"})
        accept({t});
    const qint64 tooLong = (qint64(std::numeric_limits<qint32>::max()) + 1) * common::kMarkerIndexLength;
    ASSERT_EQ(::truncate(QFile::encodeName(st.IdxPath).constData(), tooLong), 0);
    const qint64 markerBytes = QFileInfo(st.MrkPath).size();
    type({"typed"});
    ui.boxes.clear();
    ui.answer();
    QTest::mouseClick(w->cmdOk, Qt::LeftButton);
    QTest::mouseClick(w->txtLab[0], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->txtLab[0]->hasFocus()); }));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("wiring.i01 is damaged")) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(QFileInfo(st.IdxPath).size(), tooLong) << "nothing appended past the index's end";
    EXPECT_EQ(QFileInfo(st.MrkPath).size(), markerBytes);
    EXPECT_EQ(w->lblTotLab->text(), "3 Markers");
    EXPECT_EQ(grid(), QStringList({"typed"})) << "the grid keeps what was typed";

    // Nor is such an index copied to delete a marker from it.
    w->showMarker(2);
    ui.boxes.clear();
    ui.answer(common::vbYes);
    ui.answer();
    w->MnuSetDel->trigger();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(ui.boxes[1].text.contains("wiring.i01 is damaged")) << ui.boxes[1].text.toStdString();
    EXPECT_EQ(QFileInfo(st.IdxPath).size(), tooLong);
    EXPECT_EQ(QFileInfo(st.MrkPath).size(), markerBytes);
    EXPECT_EQ(QDir(QFileInfo(st.IdxPath).path()).entryList({"*.pelk-tmp", "*.pelk-swap"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(LabelEntryWindowTest, EmptySetScrollBarShowsNothing)
{
    ASSERT_TRUE(open("wiring", 68, 1));
    w->txtLab[0]->setText("typed");
    w->VscrLab->setFocus();
    EXPECT_EQ(w->VscrLab->maximum(), 0);
    EXPECT_EQ(grid(), QStringList({"typed"}));
}

TEST_F(LabelEntryWindowTest, PreviewSlotsFollowTheStockOneAndThreeAcross)
{
    // One across: slot j shows the marker j + 1 before the grid's.
    ASSERT_TRUE(open("one", 68, 1));
    for (const char *t : {"a", "b", "c"})
        accept({t});
    ASSERT_GE(w->SlotCount, 3);
    EXPECT_EQ(w->lblLabNo[0]->text(), "3");
    EXPECT_EQ(w->lblLabNo[1]->text(), "2");
    EXPECT_EQ(w->lblLabNo[2]->text(), "1");
    w->close();

    // Three across, grid on marker 5: the top row holds marker 4 in its left-hand slot,
    // the next row 1, 2, 3 from left to right.
    ASSERT_TRUE(open("three", 31, 1, false, "S", "Arial", 8));
    for (const char *t : {"a", "b", "c", "d"})
        accept({t});
    ASSERT_EQ(w->lblNxtLab->text(), "5");
    ASSERT_GE(w->SlotCount, 6);
    QStringList numbers;
    for (int j = 0; j < 6; ++j)
        numbers.append(w->lblLabNo[j]->text());
    EXPECT_EQ(numbers, QStringList({"", "", "4", "3", "2", "1"}));
    EXPECT_LT(w->ShpLab[2]->x(), w->ShpLab[0]->x());
    EXPECT_LT(w->ShpLab[5]->x(), w->ShpLab[4]->x());
    EXPECT_LT(w->ShpLab[4]->x(), w->ShpLab[3]->x());
    EXPECT_GT(w->ShpLab[3]->y(), w->ShpLab[0]->y());
    EXPECT_EQ(w->lblLab[2]->text(), "d");
}

TEST_F(LabelEntryWindowTest, KeyFilterStopsAtThePrintableWidth)
{
    // A 10 cpi printer font: 144 twips a character, 2150 - 101 holds 14.
    ASSERT_TRUE(open("wiring", 68, 2, false, "S", "Courier 10cpi", 612));
    QLineEdit *box = w->txtLab[0];
    box->setFocus();
    QTest::keyClicks(box, QString(20, 'W'));
    EXPECT_EQ(box->text(), QString(14, 'W'));
    // Measured as though typed at the end, wherever the caret is.
    box->setCursorPosition(0);
    QTest::keyClicks(box, "i");
    EXPECT_EQ(box->text(), QString(14, 'W'));
    // Backspace passes, and a character then fits again.
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, "i");
    EXPECT_EQ(box->text(), QString(13, 'W') + "i");
    // A character the set files cannot hold is refused.
    QKeyEvent wide(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x4E2D)));
    QApplication::sendEvent(w->txtLab[1], &wide);
    EXPECT_EQ(w->txtLab[1]->text(), "");
    EXPECT_EQ(ui.beeps, 0);
}

TEST_F(LabelEntryWindowTest, AccessRuleSparesTheQuickSet)
{
    ASSERT_TRUE(open("wiring", 68, 1));
    st.AccessLevel = 3;
    ui.answer(common::vbOK);
    accept({"refused"});
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.boxes.back().text, "Improper level of access - please consult system administrator");
    EXPECT_EQ(ui.boxes.back().icon, common::MsgIcon::Critical);
    EXPECT_EQ(st.MrkCount, 0);
    EXPECT_EQ(grid(), QStringList({"refused"}));
    w->close();

    ASSERT_TRUE(open("quick---", 68, 1, false, "Q"));
    EXPECT_EQ(w->NotQuickSet, 0);
    EXPECT_FALSE(w->MnuSetSave->isVisible());
    accept({"allowed"});
    EXPECT_EQ(st.MrkCount, 1);
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(LabelEntryWindowTest, SerialSummariesAndTheDetailLine)
{
    ASSERT_TRUE(open("serials", 68, 1));
    // Stored with the groups the index buffer holds, as the serialisation dialog leaves them.
    type({"N$$-!"});
    st.MrkIdx.Ser1Frm = 1, st.MrkIdx.Ser1To = 10, st.MrkIdx.Ser1Inc = 1, st.MrkIdx.Ser1Lev = 1;
    st.MrkIdx.Ser2Frm = 'A', st.MrkIdx.Ser2To = 'Z', st.MrkIdx.Ser2Inc = 1, st.MrkIdx.Ser2Lev = 2;
    w->cmdOk->click();
    accept({"plain"});

    // Slot 1 holds the serial marker; one across shows every group.
    ASSERT_EQ(w->lblLabNo[1]->text(), "1");
    EXPECT_EQ(w->lblLabCop[1]->text(), "1 Copies");
    EXPECT_EQ(w->lblLabSer[1]->text(), "(1 - 10 by 1 Lev: 1) / (A - Z by 1 Lev: 2)");
    EXPECT_EQ(w->lblLabSer[0]->text(), "");

    // Altering marker 2, a look at marker 1's detail leaves the grid's record alone.
    w->AlterLab(0);
    ASSERT_EQ(w->lblNxtLab->text(), "2");
    ASSERT_EQ(w->lblLabNo[0]->text(), "1");
    QTest::mouseClick(w->lblLabSer[0], Qt::LeftButton);
    EXPECT_EQ(w->SerDetailShown, -1);
    ASSERT_TRUE(w->lblDisplaySer->isVisible());
    const QString detail = "Ser #1(Frm: 1 To: 10 Inc: 1 Lev: 1) -  Ser #2(Frm: A To: Z Inc: 1 Lev: 2)";
    EXPECT_EQ(w->lblDisplaySer->text(), detail.leftJustified(150, ' '));
    EXPECT_EQ(w->lblDisplaySer->pos(), w->lblLabSer[0]->pos());
    QTest::mouseClick(w->lblLabCop[0], Qt::LeftButton); // the next click only hides it
    EXPECT_FALSE(w->lblDisplaySer->isVisible());
    EXPECT_EQ(w->SerDetailShown, 0);
    w->lblLabSer_Click(0);
    QTest::mouseClick(w->lblDisplaySer, Qt::LeftButton);
    EXPECT_FALSE(w->lblDisplaySer->isVisible());
    // A slot past the marker count shows nothing but arms the flag.
    w->lblLabSer_Click(3);
    EXPECT_FALSE(w->lblDisplaySer->isVisible());
    EXPECT_EQ(w->SerDetailShown, -1);
    w->lblLabSer_Click(0);
    EXPECT_FALSE(w->lblDisplaySer->isVisible());
    EXPECT_EQ(w->SerDetailShown, 0);

    accept({"PLAIN"});
    const auto set = readSet();
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[1].idx.Ser1Lev, 0);
    EXPECT_EQ(set[0].idx.Ser2To, 'Z');

    // The grid's summary of the serial marker.
    w->showMarker(1);
    EXPECT_EQ(w->lblNxtCop->text(), "1 Copies (1 - 10 by 1 Lev: 1) / (A - Z by 1 Lev: 2)");
}

TEST_F(LabelEntryWindowTest, ReturnWordsHandTheMarkerBack)
{
    ASSERT_TRUE(open("wiring", 68, 1));
    for (const char *t : {"m1", "m2", "m3"})
        accept({t});
    w->handBack("Global", 1);
    EXPECT_EQ(grid(), QStringList({"m2"}));
    EXPECT_EQ(w->lblReturn->text(), "");
    EXPECT_TRUE(w->txtLab[0]->hasFocus());

    // A word left behind by a dialog that is gone never replaces what is typed.
    w->txtLab[0]->setText("typing");
    w->lblReturn->setText("Search");
    st.CurMrk = 0;
    w->txtLab[0]->clearFocus();
    w->txtLab[0]->setFocus();
    EXPECT_EQ(grid(), QStringList({"typing"}));
    EXPECT_EQ(w->lblReturn->text(), "");
}

TEST_F(LabelEntryWindowTest, ClosingShowsTheNextWindow)
{
    // A standard set: the Open Set chooser in Open mode; the files stay.
    ASSERT_TRUE(open("wiring", 68, 1));
    accept({"m1"});
    st.ExistingSet = -1;
    w->close();
    EXPECT_FALSE(st.SetIdxFile.isOpen());
    EXPECT_EQ(st.ExistingSet, 0);
    EXPECT_TRUE(QFile::exists(f.path("data/wiring.i01")));
    QWidget *chooser = st.windows.loaded("frmGetSet");
    ASSERT_TRUE(chooser && chooser->isVisible());
    EXPECT_EQ(chooser->windowTitle(), "Open File");
    EXPECT_EQ(chooser->findChild<QLabel *>("lblOpen")->text(), "Open");
    chooser->close();

    // The quick set: its files go and the Set Entry screen comes for the next one.
    ASSERT_TRUE(open("quick---", 68, 1, false, "Q"));
    accept({"gone"});
    const QString idx = st.IdxPath, mrk = st.MrkPath;
    w->close();
    EXPECT_FALSE(QFile::exists(idx));
    EXPECT_FALSE(QFile::exists(mrk));
    QWidget *setEntry = st.windows.loaded("frmsethd");
    ASSERT_TRUE(setEntry && setEntry->isVisible());
    auto *name = setEntry->findChild<QLineEdit *>("txtsetNme");
    auto *desc = setEntry->findChild<QLineEdit *>("txtSetDsc");
    EXPECT_EQ(name->text(), "quick---");
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(desc->text(), "File will not be saved at exit");
    EXPECT_FALSE(desc->isEnabled());

    // An imported set: no further window.
    setEntry->close();
    ASSERT_TRUE(open("imported", 68, 1, false, "I"));
    w->close();
    EXPECT_FALSE(st.windows.loaded("frmGetSet") && st.windows.loaded("frmGetSet")->isVisible());
    EXPECT_TRUE(QFile::exists(f.path("data/imported.i01")));
}

TEST_F(LabelEntryWindowTest, ANewerLabelEntryTakesTheOpenSetOver)
{
    ASSERT_TRUE(open("first", 68, 1));
    QPointer<frmLabEnt> older = w;
    // The hand-over opens the newer set's files before the older window closes.
    ASSERT_TRUE(open("second", 68, 1));
    ASSERT_NE(w, older);
    EXPECT_FALSE(older && older->isVisible());
    // The older window shuts neither those files nor shows a window of its own next.
    EXPECT_TRUE(st.SetIdxFile.isOpen());
    EXPECT_TRUE(st.SetMrkFile.isOpen());
    EXPECT_FALSE(st.windows.loaded("frmGetSet") && st.windows.loaded("frmGetSet")->isVisible());
    accept({"kept"});
    EXPECT_EQ(texts(readSet()), QStringList({"kept"}));
}

TEST_F(LabelEntryWindowTest, SettingsRowGivesModesPlaceholdersAndKeepsThePlusOneMode)
{
    {
        common::db::Database db;
        db.Open(f.databasePath());
        auto rs = db.OpenRecordset("tblDeflt");
        rs->AddNew();
        rs->setValue("DRecNo", 1);
        rs->setValue("DLang", "eng");
        rs->setValue("AlphaNum", true); // the numeric mode
        rs->setValue("UseGraphics", 1);
        rs->setValue("DSerNum", "#");
        rs->setValue("DSerAlpha", "!");
        rs->setValue("DMirr", "|");
        rs->Update();
    }
    ASSERT_TRUE(open("wiring", 68, 1));
    EXPECT_TRUE(w->MnuSetNum->isChecked());
    EXPECT_FALSE(w->MnuSetalpha->isChecked());
    EXPECT_EQ(w->cmdAdd1->text(), "+1 at e&nd (No.)");
    EXPECT_TRUE(w->MnuGraphics->isVisible());
    EXPECT_TRUE(w->MnuGraphics->isEnabled());
    EXPECT_TRUE(w->Mnudsh98->isVisible());
    // Edit Advanced Template opens the product's template in the label-design program.
    auto designer = std::make_shared<testing_support::FakeLabelDesign>();
    st.LabelDesign = designer;
    w->MnuGraphics->trigger();
    EXPECT_EQ(designer->editorOpened, QStringList{f.dir() + "68.glabels"});
    EXPECT_EQ(w->MirrorChar, "|");

    // The set's own placeholder makes the run; "$" is plain text now.
    type({"A##"});
    st.MrkIdx.Ser1Frm = 7, st.MrkIdx.Ser1To = 10, st.MrkIdx.Ser1Inc = 1, st.MrkIdx.Ser1Lev = 1;
    w->cmdOk->click();
    accept({"A$$"});
    EXPECT_EQ(w->lblLabSer[1]->text(), "(7 - 10 by 1 Lev: 1)");
    EXPECT_EQ(w->lblLabSer[0]->text(), "");

    // Closing in the alphabetic mode stores AlphaNum false.
    w->MnuSetNum->setChecked(false);
    w->MnuSetalpha->setChecked(true);
    w->close();
    common::db::Database db;
    db.Open(f.databasePath());
    auto rs = db.OpenRecordset("tblDeflt");
    rs->setIndex("IdxRec");
    rs->Seek("=", 1);
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_FALSE(rs->value("AlphaNum").toBool());
}

// A settings row that cannot be read: its placeholders and modes would be guesses, so label
// entry says so once and closes as it closes, storing no +1 mode over the row.
TEST_F(LabelEntryWindowTest, ASettingsRowThatCannotBeReadClosesLabelEntryAndStoresNothing)
{
    f.writeSettings({{"DLang", "eng"}, {"AlphaNum", true}, {"DSerNum", "#"}});
    const QString db = f.databasePath();
    ASSERT_TRUE(QFile::copy(db, db + ".whole"));
    f.damageLastPageOf("tblDeflt");
    ui.answer();
    open("wiring", 68, 1);
    ASSERT_TRUE(QFile::remove(db) && QFile::copy(db + ".whole", db));
    EXPECT_FALSE(w) << "label entry stayed open";
    if (w)
        w->close();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 3051 = ")) << ui.boxes[0].text.toStdString();
    EXPECT_FALSE(st.SetIdxFile.isOpen());
    QWidget *next = st.windows.loaded("frmGetSet");
    EXPECT_TRUE(next && next->isVisible());
    common::db::Database check;
    check.Open(db);
    auto rs = common::db::OpenSettingsRow(check);
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_TRUE(rs->value("AlphaNum").toBool()) << "the numeric mode is kept";
}

} // namespace

TEST_F(LabelEntryWindowTest, ToolButtonsWorkOnThePreviousMarkerAndStore)
{
    ASSERT_TRUE(open("tools", 68, 2));
    accept({"CABLE 007", "A&B/C"});

    // +1 at end, numeric: the first line advances, the focus moves on to the second.
    w->MnuSetNum->trigger();
    EXPECT_TRUE(w->MnuSetNum->isChecked());
    EXPECT_FALSE(w->MnuSetalpha->isChecked());
    EXPECT_EQ(w->cmdAdd1->text(), "+1 at e&nd (No.)");
    w->txtLab[0]->setFocus();
    w->cmdAdd1->click();
    EXPECT_EQ(grid(), QStringList({"CABLE 008", ""}));
    EXPECT_TRUE(w->txtLab[1]->hasFocus());
    // Mirror Line on the last line mirrors the previous marker's line and accepts.
    w->cmdRev->click();
    ASSERT_EQ(st.MrkCount, 2);

    // Dup Lab copies the whole previous marker, "&" single again, and accepts.
    w->cmdDupLab->click();
    ASSERT_EQ(st.MrkCount, 3);
    const auto set = readSet();
    EXPECT_EQ(texts(set), QStringList({"CABLE 007", "CABLE 008", "CABLE 008"}));
    EXPECT_EQ(texts(set, 1), QStringList({"A&B/C", "C/A&B", "C/A&B"}));
}

TEST_F(LabelEntryWindowTest, SerialFieldsGoToTheSerialisationDialogAndPrintNeedsAMarker)
{
    ASSERT_TRUE(open("serial", 68, 2));
    qint16 askedFields = 0;
    std::array<qint16, 3> askedTypes{};
    st.SetSer = [&](qint16 n, const std::array<qint16, 3> &types, int) -> QWidget * {
        askedFields = n;
        askedTypes = types;
        return nullptr; // no dialog: label entry stores the marker itself
    };
    ui.answer();
    w->CmdPrint->click();
    EXPECT_EQ(ui.boxes.back().text, "Error - You must have added at least ONE label to your set.");

    accept({"W$$-!", "plain"});
    EXPECT_EQ(askedFields, 2);
    EXPECT_EQ(askedTypes[0], 1);
    EXPECT_EQ(askedTypes[1], 0);
    EXPECT_EQ(st.MrkCount, 1);
}

TEST_F(LabelEntryWindowTest, TheCaretLineStaysCurrentAfterStoresAndMenuKeys)
{
    ASSERT_TRUE(open("caret", 68, 2));
    accept({"A1", "B1"});

    // Dup Lab by its key while the first line already has the focus: no FocusIn follows the store.
    w->txtLab[0]->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->txtLab[0]->hasFocus()); }));
    QTest::keyClick(w->txtLab[0], Qt::Key_F4);
    ASSERT_EQ(st.MrkCount, 2);
    EXPECT_TRUE(w->txtLab[0]->hasFocus());
    EXPECT_EQ(st.CurLine, 0);
    // Dup Line by its key copies into the line that has the caret and moves on.
    QTest::keyClick(w->txtLab[0], Qt::Key_F3);
    EXPECT_EQ(grid(), QStringList({"A1", ""}));
    EXPECT_EQ(st.CurLine, 1);
    EXPECT_EQ(st.MrkCount, 2);
    w->txtLab[1]->setText("C1");
    QTest::keyClick(w->txtLab[1], Qt::Key_Return);
    ASSERT_EQ(st.MrkCount, 3);

    // A store pressed by a dialog that is still the active window.
    QWidget dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    type({"D1", "E1"});
    w->cmdSerDne->setEnabled(true);
    w->cmdSerDne->click();
    ASSERT_EQ(st.MrkCount, 4);
    EXPECT_EQ(st.CurLine, 0);
    dialog.close();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->txtLab[0]->hasFocus()); }));
    // Enter on the first line moves down instead of accepting a half-typed marker.
    w->txtLab[0]->setText("F1");
    QTest::keyClick(w->txtLab[0], Qt::Key_Return);
    EXPECT_TRUE(w->txtLab[1]->hasFocus());
    EXPECT_EQ(st.CurLine, 1);
    EXPECT_EQ(st.MrkCount, 4);
    EXPECT_EQ(texts(readSet(), 1), QStringList({"B1", "B1", "C1", "E1"}));
}

TEST_F(LabelEntryWindowTest, F1OpensLabelEntrysHelpTopic)
{
    ASSERT_TRUE(open("help", 68, 2));
    QTest::keyClick(w->txtLab[1], Qt::Key_F1);
    EXPECT_EQ(ui.helpContexts, std::vector<int>({8}));
}

TEST_F(LabelEntryWindowTest, OpensAtItsDesignedPlaceAndStaysAboveTheMainWindow)
{
    QMainWindow main;
    const QRect inside = testing_support::showMainWindow(main, {40, 30, 1300, 900});
    ASSERT_FALSE(inside.isEmpty());
    const QRect area = main.screen()->availableGeometry();

    ASSERT_TRUE(open("placed", 68, 2));
    // Measured from the main window's inside, as far as the screen lets the window stay whole.
    const QPoint designed = common::designedPlace(inside.topLeft(), w->frameGeometry().size(), area, 120, 750);
    EXPECT_EQ(w->pos(), designed);
    EXPECT_EQ(w->client->size(), QSize(17820 / 15, 8955 / 15)) << "the designed size stays";

    // The operator clicks the main window: the window manager keeps label entry above it.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_TRUE(w->windowHandle());
    EXPECT_EQ(w->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_EQ(w->windowType(), Qt::Dialog);

    // A dialog opened next is over the main window's middle, not where the last window was,
    // and above label entry, which opened it.
    entry::registerEntryDialogs(st.windows);
    w->activateWindow();
    ASSERT_TRUE(testing_support::waitActive(w));
    w->cmdCopy->click();
    QWidget *copies = st.windows.loaded("frmCopies");
    ASSERT_TRUE(copies && copies->isVisible());
    ASSERT_TRUE(copies->windowHandle());
    EXPECT_EQ(copies->windowHandle()->transientParent(), w->windowHandle());
    EXPECT_EQ(copies->pos(), common::centredPlace(inside, copies->frameGeometry().size(), area));
    copies->close();
    main.close();
}

TEST_F(LabelEntryWindowTest, EachWindowHasTheFrameButtonsOfItsDesign)
{
    QMainWindow main;
    ASSERT_FALSE(testing_support::showMainWindow(main, {40, 30, 1300, 900}).isEmpty());
    ASSERT_TRUE(open("frames", 68, 2));
    accept({"A1", "B1"});

    using Make = std::function<QWidget *()>;
    const struct {
        const char *window;
        Make make;
        bool minimiseAndMaximise;
    } cases[] = {
        {"label entry", [&]() -> QWidget * { return w; }, true},
        {"Set Entry", [&] { return new sets::frmsethd(st); }, false},
        {"Label Printing", [&] { return new printing::frmLabprt(st); }, false},
        {"Copies", [&] { return new entry::frmCopies(st); }, false},
        {"Range Delete", [&] { return new entry::frmRngDel(st); }, false},
        {"serialisation", [&] { return new tools::frmSer(st); }, false},
        {"Global", [&] { return new setops::frmGlobal(st); }, false},
        {"import", [&] { return new import::frmImp(st); }, false},
        {"set copy and move", [&] { return new setmgmt::frmMoveSet(st); }, false},
        {"set rename and copy", [&] { return new setmgmt::frmRenme(st); }, false},
        {"system defaults", [&] { return new defaults::frmDeflt(st); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        QPointer<QWidget> window = c.make();
        ASSERT_TRUE(window);
        if (window != w)
            common::settleOverMainWindow(window);
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimiseAndMaximise);
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.minimiseAndMaximise);
        EXPECT_EQ(window->windowType(), Qt::Dialog) << "kept above its owner";
        // Window managers such as openbox draw minimise and maximise on any dialog whatever its
        // hints; the xcb back end names the window a toolbar first when this property says so.
        ASSERT_TRUE(window->windowHandle());
        EXPECT_EQ(window->windowHandle()->property("_q_xcb_wm_window_type").toInt() == 0x8, !c.minimiseAndMaximise);
        if (window != w)
            delete window;
    }
    main.close();
}

// Window managers may draw a close button where a dialog is designed without one. Its close
// comes from outside, as a spontaneous close of the window, and must end as the dialog's own
// way out does: the marker stored, nothing changed, or the question answered.
TEST_F(LabelEntryWindowTest, ADialogClosedFromItsFrameEndsAsItsOwnWayOutDoes)
{
    ASSERT_TRUE(open("frame", 68, 1));
    for (const char *t : {"m1", "m2", "m3", "m4", "m5"})
        accept({t});
    ASSERT_EQ(st.MrkCount, 5);
    entry::registerEntryDialogs(st.windows);
    tools::registerToolWindows(st.windows);
    st.SetSer = [this](qint16 n, const std::array<qint16, 3> &types, int mode) -> QWidget * {
        return tools::SetSer(st, n, types, mode);
    };
    QString copiesShown;
    QStringList markers; // the set as a dialog found it
    auto box = [](QWidget *dialog, const char *name) { return dialog->findChild<QLineEdit *>(name); };

    const struct {
        const char *dialog;
        std::function<QWidget *()> open; // the dialog, open with something typed
        std::function<bool()> ended;     // what its own way out leaves
    } cases[] = {
        {"serialisation",
         [&]() -> QWidget * {
             type({"FC-$$"});
             w->cmdOk->click();
             return st.windows.loaded("frmSer");
         },
         [&] { return st.MrkCount == 6 && texts(readSet()).value(5) == "FC-$$"; }},
        {"Copies",
         [&]() -> QWidget * {
             copiesShown = w->lblNxtCop->text();
             w->cmdCopy->click();
             QWidget *d = st.windows.loaded("frmCopies");
             box(d, "txtCopies")->setText("7");
             return d;
         },
         [&] { return w->lblNxtCop->text() == copiesShown; }},
        {"Range Delete",
         [&]() -> QWidget * {
             markers = texts(readSet());
             entry::openRangeDelete(st, -1);
             QWidget *d = st.windows.loaded("frmRngDel");
             box(d, "txtDelFrm")->setText("1");
             box(d, "txtDelTo")->setText("2");
             return d;
         },
         [&] { return texts(readSet()) == markers; }},
        {"Move/Copy",
         [&]() -> QWidget * {
             markers = texts(readSet());
             entry::openMoveCopy(st, -1, 0);
             auto *d = qobject_cast<tools::movecopy *>(st.windows.loaded("movecopy"));
             d->txtFrom->setText("1");
             d->txtTo->setText("2");
             d->txtMovto->setText("5");
             return d;
         },
         [&] { return texts(readSet()) == markers; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        QPointer<QWidget> dialog = c.open();
        ASSERT_TRUE(dialog && testing_support::waitActive(dialog));
        QCloseEvent fromFrame;
        QCoreApplication::sendEvent(dialog->windowHandle(), &fromFrame);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.ended(); }));
        EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.back().text.toStdString();
        w->activateWindow();
        ASSERT_TRUE(testing_support::waitActive(w));
    }

    // Label entry closed from its frame, unactivated, under an open serialisation dialog:
    // the dialog still ends as Cancel does and the marker reaches the set's files.
    {
        type({"WL-$$"});
        w->cmdOk->click();
        QPointer<QWidget> dialog = st.windows.loaded("frmSer");
        ASSERT_TRUE(dialog && testing_support::waitActive(dialog));
        QCloseEvent fromFrame;
        QCoreApplication::sendEvent(w->windowHandle(), &fromFrame);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }));
        const QStringList stored = texts(readSet());
        EXPECT_EQ(stored.size(), 7);
        EXPECT_EQ(stored.value(6), "WL-$$");
        EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.back().text.toStdString();
    }

    // Set Entry's question about a name that is taken: the ticked answer is taken.
    common::SetHeader h = st.SetHdr;
    h.SetDsc = "stored";
    sets::writeSetHeader(f.path("data/TAKEN.i00"), h);
    QFile(f.path("data/TAKEN.m00")).open(QIODevice::WriteOnly);
    QPointer<sets::frmsethd> entry = sets::ShowSetEntryNew(st);
    ASSERT_TRUE(entry && testing_support::waitActive(entry));
    entry->txtsetNme->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(entry->txtsetNme, "TAKEN");
    QTest::keyClick(entry->txtsetNme, Qt::Key_Tab);
    QPointer<sets::frmAskSet> ask = entry->findChild<sets::frmAskSet *>();
    ASSERT_TRUE(ask && testing_support::waitActive(ask));
    ask->Optset[1]->setChecked(true); // "Display Existing File"
    QCloseEvent fromFrame;
    QCoreApplication::sendEvent(ask->windowHandle(), &fromFrame);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ask || !ask->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry->SetChoice == 7 && entry->txtSetDsc->text() == "stored"; }));
    entry->close();
}

TEST_F(LabelEntryWindowTest, AltAndAMenusLetterOpensTheMenuAtOnceAndOtherLettersStayTheButtons)
{
    ASSERT_TRUE(open("keys", 68, 2));
    accept({"A1", "B1"});
    w->txtLab[0]->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->txtLab[0]->hasFocus()); }));

    // &Fill and D&up Rev. share their letters with &Functions and &Utilities.
    for (const auto &[menu, letter] : {std::pair{w->MnuFunct, Qt::Key_F}, std::pair{w->MnuSetUtil, Qt::Key_U}}) {
        SCOPED_TRACE(menu->title().toStdString());
        QTest::keyClick(w->txtLab[0], letter, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; })) << "at the first press";
        EXPECT_EQ(w->focusWidget(), w->txtLab[0]) << "no button took the focus";
        menu->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!QApplication::activePopupWidget()); }));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->txtLab[0]->hasFocus()); }));
    }

    // &Print is a menu bar entry of its own and a button: the entry runs at once.
    QSignalSpy printEntry(w->MnusetPrt, &QAction::triggered);
    QTest::keyClick(w->txtLab[0], Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(printEntry.size(), 1);
    EXPECT_EQ(w->focusWidget(), w->txtLab[0]);

    // &Copies has no menu of its letter: its button keeps it.
    QSignalSpy copies(w->cmdCopy, &QPushButton::clicked);
    QTest::keyClick(w->txtLab[0], Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return copies.size() == 1; }));
}

TEST_F(LabelEntryWindowTest, AClickOnTheLabelPicturePutsTheCaretInTheNearestLine)
{
    ASSERT_TRUE(open("click", 68, 2));
    w->VscrLab->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->VscrLab->hasFocus()); }));

    struct Case {
        const char *where;
        std::function<QPoint()> at;
        int line;
    } cases[] = {
        {"above the first line", [&] { return QPoint(w->lblSleeve->width() / 2, 1); }, 0},
        {"beside the second line, right of its box",
         [&] {
             const QPoint centre = w->txtLab[1]->geometry().center();
             return QPoint(w->lblSleeve->width() - 2, w->lblSleeve->mapFrom(w->client, centre).y());
         },
         1},
        {"below the last line", [&] { return QPoint(2, w->lblSleeve->height() - 2); }, 1},
    };
    for (const Case &c : cases) {
        w->VscrLab->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(w->VscrLab->hasFocus()); }));
        QTest::mouseClick(w->lblSleeve, Qt::LeftButton, {}, c.at());
        EXPECT_TRUE(w->txtLab[c.line]->hasFocus()) << c.where;
        // What is typed next lands in that line.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), "Z");
        EXPECT_TRUE(w->txtLab[c.line]->text().endsWith("Z")) << c.where;
        w->txtLab[c.line]->clear();
    }
}
