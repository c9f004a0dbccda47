/*
 * Tests the whole-set fill and mirror operations, both directly and through the frmGlobal window.
 * It also checks how every whole-set command handles read-only set files and failing file steps.
 * GlobalOpsTest opens the catalogue's product and style recordsets and points the state at ABC.i00
 * and ABC.m00. It then calls ExpandFill or GlobMirror with the set as seen and a header.
 * FileFaultScope first records the file steps of a successful run, then fails each step in turn. A
 * failure up to the journal rename must leave the old files; any later failure must leave the
 * finished set. GlobalWindowTest opens frmGlobal with presets and waits for it to close.
 */
#include "SetOpsFixture.h"

#include "common/Database.h"
#include "common/Errors.h"
#include "common/FileFaults.h"
#include "setops/ChangeSetRules.h"
#include "setops/GlobalOps.h"
#include "setops/SortSet.h"
#include "setops/frmGlobal.h"
#include "setops/frmSetChg.h"
#include "sets/Conversion.h"
#include "sets/SetRepair.h"
#include "sets/SetRewrite.h"
#include "support/FileFaultScope.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace setops;
using namespace testing_support;

namespace {

class GlobalOpsTest : public SetOpsTest {
protected:
    void SetUp() override
    {
        SetOpsTest::SetUp();
        // The recordsets stay open for the whole test, because fill and conversion look rows up in
        // them.
        db.Open(f.databasePath());
        rsProd = db.OpenRecordset("tblProd");
        rsStyle = db.OpenRecordset("tblStyle");
        idx = data("ABC.i00");
        st.IdxPath = idx;
        st.MrkPath = data("ABC.m00");
    }
    void setLabelHeight(int twips)
    {
        // Seeks product 68 and writes its label height in twips, which decides how many lines the
        // fill gives, or that none fit.
        rsProd->setIndex("ProdIdx");
        rsProd->Seek("=", 68);
        rsProd->Edit();
        rsProd->setValue("LabHt", twips);
        rsProd->Update();
    }
    sets::SetPaths files() const { return {idx, st.MrkPath}; }
    // The set as a window sees it as it reads the header.
    sets::SetAsSeen seen() const { return sets::seeSet(files()); }
    bool fill()
    {
        const sets::SetAsSeen s = seen();
        return ExpandFill(st, s, *rsProd, *rsStyle, sets::readSetHeader(idx));
    }
    bool mirror(const MirrorSettings &m = {})
    {
        const sets::SetAsSeen s = seen();
        return GlobMirror(st, s, m, sets::readSetHeader(idx));
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &b : ui.boxes)
            out << b.text;
        return out;
    }

    common::db::Database db;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle;
    QString idx;
};

// n copies of s, e.g. times(4, "W12") gives four W12 lines.
QStringList times(int n, const QString &s) { return QStringList(n, s); }

} // namespace

TEST_F(GlobalOpsTest, FillTable)
{
    struct Case {
        const char *name;
        common::SetHeader header;
        QList<FixtureMarker> markers;
        int labelHeight; // 0 keeps the seed's 1070 twips: four lines at point 10
        qint16 lines;
        QList<QStringList> after;
    };
    common::SetHeader sideways = fixtureHeader(1);
    sideways.SetLand = -1;
    // With the default height a one-line set becomes four lines repeating its text. Sideways gives
    // eight lines and 7200 twips gives seventeen. A set already at four lines is unchanged, and a
    // double-sided set fills each side.
    const Case cases[] = {
        {"one line", fixtureHeader(1), {{{"W12"}, 3, "S     ", 2}, {{""}}}, 0, 4, {times(4, "W12"), times(4, "")}},
        {"leading blanks", fixtureHeader(1), {{{"   W12 "}}}, 0, 4, {times(4, "W12")}},
        {"sideways", sideways, {{{"A"}}}, 0, 8, {times(8, "A")}},
        {"serial run", fixtureHeader(1), {{{"X$$"}, 1, "      ", 0, {{1, 9, 1, 1}}}}, 0, 4, {times(4, "X$$")}},
        {"same count", fixtureHeader(4), {{{"a", "b", "c", "d"}}}, 0, 4, {QStringList{"a", "b", "c", "d"}}},
        {"double sided", fixtureHeader(1, true), {{{"one", "two"}}}, 0, 4,
         {times(4, "one") + times(4, "two")}},
        {"capped", fixtureHeader(1), {{{"Z"}}}, 7200, 17, {times(17, "Z")}},
        {"empty", fixtureHeader(1), {}, 0, 4, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setLabelHeight(c.labelHeight ? c.labelHeight : 1070);
        writeFixtureSet(idx, c.header, c.markers);
        // Index record 1 before the fill, so that every field except MrkFirst can be checked
        // afterwards.
        const common::MarkerIndexRecord first = c.markers.isEmpty() ? common::MarkerIndexRecord{} : indexRecordAt(idx, 1);
        ui.boxes.clear();
        ui.answer();
        ASSERT_TRUE(fill());
        EXPECT_EQ(texts(), QStringList({"Change has completed successfully"}));
        EXPECT_EQ(sets::readSetHeader(idx).SetLines, c.lines);
        ASSERT_EQ(markerCountOf(idx), c.after.size());
        for (qsizetype k = 0; k < c.after.size(); ++k)
            EXPECT_EQ(markerLines(idx, k + 1), c.after[k]);
        const int labLines = c.lines * (c.header.SetDbl == -1 ? 2 : 1);
        // One 124-byte record per line per side, e.g. double sided: 1 marker × 4 lines × 2 sides ×
        // 124 = 992 bytes.
        EXPECT_EQ(QFile(st.MrkPath).size(), c.after.size() * labLines * 124);
        if (!c.markers.isEmpty()) {
            common::MarkerIndexRecord now = indexRecordAt(idx, 1);
            // MrkFirst may move as the lines are rewritten; every other field must match byte for
            // byte.
            now.MrkFirst = first.MrkFirst;
            EXPECT_EQ(now.encode(), first.encode());
        }
    }
}

TEST_F(GlobalOpsTest, FillRefusalsTouchNothing)
{
    struct Case {
        const char *name;
        qint16 product;
        float point;
        int labelHeight;
        const char *message;
    };
    // A missing product row, no style for point 3.3, or a label too short for one line: each
    // refuses with its message before anything is written.
    const Case cases[] = {{"no product", 9999, 10, 1070, "Product code not found"},
                          {"no point code", 68, 3.3f, 1070, "Style not found"},
                          {"no line fits", 68, 10, 100, "Too many lines for the Product and Point Size selected"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setLabelHeight(c.labelHeight);
        common::SetHeader h = fixtureHeader(1);
        h.SetProd = c.product;
        h.SetPoint = c.point;
        writeFixtureSet(idx, h, {{{"W12"}}});
        const QByteArray i = fileBytes(idx), m = fileBytes(st.MrkPath);
        ui.boxes.clear();
        ui.answer();
        EXPECT_FALSE(fill());
        EXPECT_EQ(texts(), QStringList({c.message}));
        EXPECT_EQ(fileBytes(idx), i);
        EXPECT_EQ(fileBytes(st.MrkPath), m);
    }
}

TEST_F(GlobalOpsTest, MirrorKeepsEachMarkerAndAddsItsTwin)
{
    common::SetHeader h = fixtureHeader(1, true);
    // With justification code 1 the twin's line is right-aligned in 122 characters, 117 blanks
    // then !!/$$, as checked below.
    h.SetJust = "1";
    writeFixtureSet(idx, h,
                    {{{"$$/!!", "A/B"}, 3, "S     ", 0, {{1, 5, 1, 1}, {1, 3, 1, 2}}},
                     {{"  plain  ", "X/"}, 2}});
    const common::MarkerIndexRecord one = indexRecordAt(idx, 1), two = indexRecordAt(idx, 2);
    // The first 190 bytes of the index, taken as its header, must come through unchanged.
    const QByteArray header = fileBytes(idx).left(190);
    ui.answer();
    ASSERT_TRUE(mirror());
    EXPECT_EQ(texts(), QStringList({"Change has completed successfully"}));
    EXPECT_EQ(fileBytes(idx).left(190), header);
    ASSERT_EQ(markerCountOf(idx), 4);
    EXPECT_EQ(markerLines(idx, 1), QStringList({"$$/!!", "A/B"}));
    // The twin of $$/!! reads !!/$$ and of A/B reads B/A, while the plain marker's twin keeps
    // plain and X/.
    EXPECT_EQ(markerLines(idx, 2), QStringList({"!!/$$", "B/A"}));
    EXPECT_EQ(markerLines(idx, 3), QStringList({"plain", "X/"}));
    EXPECT_EQ(markerLines(idx, 4), QStringList({"plain", "X/"}));
    // The twin is justified by the set's code; the old line is copied as stored.
    EXPECT_EQ(lineAt(st.MrkPath, indexRecordAt(idx, 4).MrkFirst), "plain");
    {
        common::RecordFile m(st.MrkPath, 124, common::RecordFile::Mode::Read);
        QByteArray b;
        m.read(indexRecordAt(idx, 2).MrkFirst, b);
        EXPECT_EQ(common::MarkerLineRecord::decode(b).Text, QString(117, ' ') + "!!/$$");
        m.read(indexRecordAt(idx, 3).MrkFirst, b);
        EXPECT_EQ(common::MarkerLineRecord::decode(b).Text, QString("  plain  ").leftJustified(122));
    }
    common::MarkerIndexRecord r1 = indexRecordAt(idx, 1);
    r1.MrkFirst = one.MrkFirst;
    EXPECT_EQ(r1.encode(), one.encode());
    const common::MarkerIndexRecord twin = indexRecordAt(idx, 2);
    EXPECT_EQ(twin.MrkCopies, 3);
    EXPECT_EQ(twin.MrkFlags, "S     ");
    // The twin's serial runs are swapped: runs (1–5, level 1) and (1–3, level 2) become (3, 2) and
    // (5, 1).
    EXPECT_EQ(std::tuple(twin.Ser1To, twin.Ser1Lev, twin.Ser2To, twin.Ser2Lev), std::tuple(3, 2, 5, 1));
    EXPECT_EQ(indexRecordAt(idx, 4).MrkCopies, two.MrkCopies);
}

TEST_F(GlobalOpsTest, MirrorOfAnEmptySetAndWithTheDoubleSidedSettingOn)
{
    // Mirroring an empty set still reports success and writes nothing.
    writeFixtureSet(idx, fixtureHeader(2), {});
    const QByteArray empty = fileBytes(idx);
    ui.answer();
    ASSERT_TRUE(mirror());
    EXPECT_EQ(texts(), QStringList({"Change has completed successfully"}));
    EXPECT_EQ(fileBytes(idx), empty);
    EXPECT_EQ(QFile(st.MrkPath).size(), 0);

    writeFixtureSet(idx, fixtureHeader(1), {{{"A/B"}}});
    const QByteArray i = fileBytes(idx), m = fileBytes(st.MrkPath);
    ui.boxes.clear();
    MirrorSettings off;
    // With doubleSidedOff the mirror refuses silently: false, no box, files unchanged.
    off.doubleSidedOff = true;
    EXPECT_FALSE(mirror(off));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(fileBytes(idx), i);
    EXPECT_EQ(fileBytes(st.MrkPath), m);
}

// Set files the operator may only read, in a folder where new files can be made: every
// whole-set command refuses the set by name, as opening it does, and changes nothing. As root
// the file seam refuses.
TEST_F(GlobalOpsTest, EveryWholeSetCommandRefusesReadOnlySetFilesByName)
{
    const QString mrk = st.MrkPath;
    // The header as the windows read it, before the files are refused.
    const common::SetHeader shown = fixtureHeader(1);
    // Seven commands, each run once with a read-only index and once with a read-only marker file.
    const struct {
        const char *name;
        std::function<bool()> run;
    } commands[] = {
        {"sort", [&] { return SortMarkerSet(st, idx); }},
        {"Change Set",
         [&] { return RewriteSet(st, idx, mrk, [](common::SetHeader &) { return true; }, changeLinesStep(1, 2, false)); }},
        {"mirror", [&] { return GlobMirror(st, seen(), MirrorSettings{}, shown); }},
        {"fill", [&] { return ExpandFill(st, seen(), *rsProd, *rsStyle, shown); }},
        {"repair", [&] { return sets::RepairSetFiles(st, idx, mrk); }},
        {"conversion", [&] { return sets::ConvertRecords(st, idx, *rsProd, *rsStyle); }},
        {"Set Entry's Accept",
         [&] {
             common::SetHeader changed = shown;
             changed.SetDsc = "changed";
             st.IdxPath = idx;
             st.MrkPath = mrk;
             st.LineWdth = common::kLineWidth;
             return sets::reportingFailures(st, [&] {
                 sets::openSetFilesWritingHeader(st, {idx, mrk}, changed);
                 sets::closeSetFiles(st);
                 return true;
             });
         }},
    };
    const struct {
        QString path;
        const char *said;
    } files[] = {
        {idx, "Error 70 = The set ABC.i00 is read-only: it can be looked at, printed and copied, but not changed."},
        {mrk, "Error 70 = The set ABC.i00 is read-only (its file ABC.m00): it can be looked at, printed and copied, "
              "but not changed."},
    };
    for (const auto &c : commands) {
        for (const auto &file : files) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(c.name, file.path).toStdString());
            writeFixtureSet(idx, shown, {{{"W12"}}, {{"A/B"}, 2}});
            const QByteArray i = fileBytes(idx), m = fileBytes(mrk);
            const QByteArray native = QFile::encodeName(file.path);
            // Only the one file is made read-only; the folder stays writable, so temporaries could
            // still be made beside it.
            ASSERT_EQ(::chmod(native.constData(), 0444), 0);
            FileFaultScope faults;
            // If the file is still writable to this process, the open of that path fails with
            // permission denied instead, so the case behaves the same.
            if (::access(native.constData(), W_OK) == 0)
                faults.set([&](common::FileStep step, const QString &p) {
                    if (step == common::FileStep::Open && p == file.path)
                        throw common::PelkError(common::ErrPermissionDenied);
                });
            ui.boxes.clear();
            ui.answer();
            EXPECT_FALSE(c.run());
            faults.clear();
            // Permissions are restored before the checks, so the next case can rewrite the set.
            ASSERT_EQ(::chmod(native.constData(), 0644), 0);
            // Exactly one box: error 70 with the set's name, plus the marker file's name when that
            // file is the one refused.
            EXPECT_EQ(texts().join('\n').toStdString(), file.said);
            EXPECT_EQ(fileBytes(idx), i);
            EXPECT_EQ(fileBytes(mrk), m);
            EXPECT_EQ(dataFiles(), QStringList({"ABC.i00", "ABC.m00"}));
        }
    }
}

// Every file step of a fill and of a mirror fails in turn: before the swap's journal the set
// stays byte for byte with the error box and no completion message; after it the new set is
// complete and the completion follows.
TEST_F(GlobalOpsTest, EachFailingFileStepLeavesTheOldSetOrACompleteNewOne)
{
    const QList<FixtureMarker> markers = {{{"A/B"}, 2, "S     ", 1}, {{"C"}}};
    for (const bool isFill : {true, false}) {
        SCOPED_TRACE(isFill ? "fill" : "mirror");
        // The header as the window read it, outside the faults.
        const common::SetHeader shown = fixtureHeader(1);
        auto run = [&] {
            return isFill ? ExpandFill(st, seen(), *rsProd, *rsStyle, shown)
                          : GlobMirror(st, seen(), MirrorSettings{}, shown);
        };
        writeFixtureSet(idx, fixtureHeader(1), markers);
        const QByteArray iBefore = fileBytes(idx), mBefore = fileBytes(st.MrkPath);
        QList<common::FileStep> steps;
        QStringList paths;
        ui.boxes.clear();
        ui.answer();
        {
            // The recording pass keeps every non-read step and its path from a run that succeeds.
            FileFaultScope record([&](common::FileStep s, const QString &p) {
                if (s == common::FileStep::Read)
                    return;
                steps.append(s);
                paths.append(p);
            });
            ASSERT_TRUE(run());
        }
        const QByteArray iAfter = fileBytes(idx), mAfter = fileBytes(st.MrkPath);
        qsizetype journal = -1;
        // journal is the last rename to a .pelk-swap name; the steps up to and including it count
        // as before the swap.
        for (qsizetype i = 0; i < steps.size(); ++i)
            if (steps[i] == common::FileStep::Rename && paths[i].endsWith(".pelk-swap"))
                journal = i;
        ASSERT_GE(journal, 0);
        for (qsizetype fail = 0; fail < steps.size(); ++fail) {
            SCOPED_TRACE(fail);
            writeFixtureSet(idx, fixtureHeader(1), markers);
            ui.boxes.clear();
            ui.answer();
            // E.g. with journal at 5, failing steps 0–5 expect false, Error 57 and the old bytes,
            // and steps from 6 on expect true, the completion box and the new bytes.
            const bool beforeSwap = fail <= journal;
            qsizetype at = 0;
            bool result;
            {
                FileFaultScope faults([&](common::FileStep s, const QString &) {
                    // at counts only non-read steps, as the recording did, so fail names the same
                    // step.
                    if (s != common::FileStep::Read && at++ == fail)
                        throw common::PelkError(common::ErrDeviceIO);
                });
                result = run();
            }
            EXPECT_EQ(result, !beforeSwap);
            // One box either way: the error, or the completion message.
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].text.startsWith("Error 57"), beforeSwap);
            EXPECT_EQ(fileBytes(idx), beforeSwap ? iBefore : iAfter);
            EXPECT_EQ(fileBytes(st.MrkPath), beforeSwap ? mBefore : mAfter);
            EXPECT_EQ(dataFiles(), QStringList({"ABC.i00", "ABC.m00"}));
        }
    }
}

namespace {

class GlobalWindowTest : public SetOpsTest {
protected:
    void SetUp() override
    {
        SetOpsTest::SetUp();
        registerSetOpsWindows(st.windows);
        st.CfgDataDir = f.path("data");
        main.setWindowTitle("main");
        main.show();
    }
    void TearDown() override
    {
        if (w)
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetOpsTest::TearDown();
    }
    frmGlobal *open(const QString &file, const QString &mode)
    {
        // Drops the four-character extension, e.g. ABC.i03 gives ABC for lblDNme.
        const QString name = file.left(file.size() - 4);
        w = qobject_cast<frmGlobal *>(st.windows.show(
            st, "frmGlobal", {{"lblDNme", name}, {"lblfilName", file}, {"lblGlobal", mode}}));
        EXPECT_TRUE(w && QTest::qWaitForWindowActive(w));
        return w;
    }
    bool closed()
    {
        // Deferred deletes are flushed on each poll, since the QPointer only turns null once the
        // window is deleted.
        return QTest::qWaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return w.isNull();
        });
    }
    QWidget main;
    QPointer<frmGlobal> w;
};

} // namespace

TEST_F(GlobalWindowTest, CaptionsAcceptAndMissingFiles)
{
    common::SetHeader h = fixtureHeader(1);
    h.SetJust = "2";
    writeFixtureSet(data("abc.I03"), h, {{{"A/B"}}});
    // The index is abc.I03 and the markers are ABC.M03; opened as ABC.i03, the window must find
    // both despite the case.
    ASSERT_TRUE(QFile::rename(sets::markerPathFor(data("abc.I03")), data("ABC.M03")));
    open("ABC.i03", "Global");
    EXPECT_EQ(w->windowTitle(), "Global expand and fill");
    EXPECT_EQ(w->files().IdxPath, data("abc.I03"));
    EXPECT_EQ(w->files().MrkPath, data("ABC.M03"));
    EXPECT_EQ(w->lblDjust->text(), "Center");
    EXPECT_EQ(w->lblStylDesc->text(), "10 - 10 Point");
    // ExistingSet reads -1 while the window has the set and 0 again after it closes.
    EXPECT_EQ(st.ExistingSet, -1);
    ui.answer();
    w->cmdAccept_Click();
    ASSERT_TRUE(closed());
    // The fill made the one-line set four lines, and the mirror below adds a twin to its one
    // marker.
    EXPECT_EQ(sets::readSetHeader(data("abc.I03")).SetLines, 4);
    EXPECT_EQ(st.ExistingSet, 0);

    open("ABC.i03", "Mirror");
    EXPECT_EQ(w->windowTitle(), "Global Mirror");
    ui.answer();
    w->cmdAccept_Click();
    ASSERT_TRUE(closed());
    EXPECT_EQ(markerCountOf(data("abc.I03")), 2);

    ui.boxes.clear();
    // With the marker file gone, and then with no set at all, the window shows one box each and
    // closes on its own.
    QFile::remove(data("ABC.M03"));
    ui.answer();
    open("ABC.i03", "Mirror");
    ASSERT_TRUE(closed());
    ui.answer();
    open("XYZ.i03", "Mirror");
    ASSERT_TRUE(closed());
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "Could not find file -ABC.m03");
    EXPECT_EQ(ui.boxes[1].text, "Error in index file open - Please check files");
}

TEST_F(GlobalWindowTest, ExitEscapeAndDeactivationWriteNothing)
{
    writeFixtureSet(data("ABC.i00"), fixtureHeader(1), {{{"A/B"}}});
    const QByteArray i = fileBytes(data("ABC.i00")), m = fileBytes(data("ABC.m00"));
    open("ABC.i00", "Global");
    // Cancel, Escape and activating the main window each close it with no box and no write.
    w->CmdCancel_Click();
    ASSERT_TRUE(closed());
    open("ABC.i00", "Mirror");
    QTest::keyClick(w, Qt::Key_Escape);
    ASSERT_TRUE(closed());
    open("ABC.i00", "Global");
    main.activateWindow();
    ASSERT_TRUE(closed());
    EXPECT_EQ(st.ExistingSet, 0);
    EXPECT_EQ(fileBytes(data("ABC.i00")), i);
    EXPECT_EQ(fileBytes(data("ABC.m00")), m);
    EXPECT_TRUE(ui.boxes.empty());
}
