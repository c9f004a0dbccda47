// Every step of every set operation failed in turn, killed in turn, and run on a full file
// system: afterwards the set opens whole, as it was before the operation or as it is after it,
// and the next markers stored land where they should.
#include "common/AppState.h"
#include "common/Database.h"
#include "common/FileLock.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "batchprint/BatchRun.h"
#include "entry/frmRngDel.h"
#include "import/ImportRun.h"
#include "import/SetWriter.h"
#include "sets/Conversion.h"
#include "sets/GetSetRules.h"
#include "sets/SetEntryLogic.h"
#include "sets/MarkerFile.h"
#include "sets/MarkerSetFixture.h"
#include "sets/StoredMarkers.h"
#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"
#include "sets/SetSnapshot.h"
#include "sets/SetRepair.h"
#include "sets/SetRewrite.h"
#include "setmgmt/SetMgmtFiles.h"
#include "setops/SortSet.h"
#include "support/ErrorOf.h"
#include "support/FileFaultScope.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <csignal>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

using namespace testing_support;
using common::FileStep;

namespace {

// A file's identity as a removal note or swap journal names it.
QByteArray fileIdentityOf(const QString &path)
{
    struct stat sb;
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &sb), 0) << path.toStdString();
    return QByteArray::number(quint64(sb.st_ino)) + ':' + QByteArray::number(qint64(sb.st_size)) + ':' +
           QByteArray::number(qint64(sb.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(sb.st_mtim.tv_nsec));
}

struct SetShape {
    const char *name;
    int markers;
    qint16 setLines;
    bool doubleSided;
};

const SetShape kShapes[] = {{"3 markers, double-sided", 3, 2, true}, {"1000 markers", 1000, 3, false}};

class SetFaultTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::signal(SIGXFSZ, SIG_IGN);
        f.makeDatabase(true);
        f.installInto(st);
        st.AccessLevel = 1;
        st.SetFileStamp = common::kCurrentSetStamp;
        idx = f.path("data/PANEL.i00");
        mrk = f.path("data/PANEL.m00");
        db.Open(f.databasePath());
        rsProd = db.OpenRecordset("tblProd");
        rsStyle = db.OpenRecordset("tblStyle");
        makeProduct68TwoByOneInches(*rsProd);
    }
    void TearDown() override
    {
        store.reset();
        sets::closeSetFiles(st);
    }

    QList<FixtureMarker> fixtureMarkers(const SetShape &shape) const
    {
        const int lines = shape.setLines * (shape.doubleSided ? 2 : 1);
        QList<FixtureMarker> ms;
        for (int k = 1; k <= shape.markers; ++k) {
            FixtureMarker m;
            for (int i = 1; i <= lines; ++i)
                m.lines.append(QStringLiteral("W%1-%2").arg(k).arg(i));
            m.copies = k % 5 + 1;
            ms.append(m);
        }
        return ms;
    }

    // What either layout of the fixture holds, as the current layout reads it.
    Markers fixtureContent(const SetShape &shape) const
    {
        Markers out;
        for (const FixtureMarker &m : fixtureMarkers(shape))
            out.append({m.lines, m.copies, QStringLiteral("      ")});
        return out;
    }

    void writeSet(const SetShape &shape)
    {
        common::SetHeader h = fixtureHeader(shape.setLines, shape.doubleSided);
        const QList<FixtureMarker> ms = fixtureMarkers(shape);
        writeFixtureSet(idx, h, ms);
        damage(h, common::kMarkerIndexLength);
    }

    // The same markers in the older layout: a 192-byte header, 32-byte index records and
    // 26-byte line records.
    void writeOldSet(const SetShape &shape)
    {
        QFile::remove(idx);
        QFile::remove(mrk);
        const QList<FixtureMarker> ms = fixtureMarkers(shape);
        const int lines = shape.setLines * (shape.doubleSided ? 2 : 1);
        common::SetHeader h = fixtureHeader(shape.setLines, shape.doubleSided);
        common::RecordFile i(idx, 32, common::RecordFile::Mode::ReadWrite);
        common::RecordAppender ia(i);
        const QByteArray head = h.encode().left(188) + QByteArray(4, '\x7f');
        for (int k = 0; k < 6; ++k)
            ia.append(head.mid(k * 32, 32));
        common::RecordFile m(mrk, 26, common::RecordFile::Mode::ReadWrite);
        common::RecordAppender ma(m);
        for (const FixtureMarker &fm : ms) {
            common::MarkerIndexRecord r;
            r.MrkFirst = static_cast<qint32>(ma.nextRecord());
            r.MrkCopies = fm.copies;
            ia.append(r.encode().left(32));
            for (int j = 0; j < lines; ++j)
                ma.append(common::MarkerLineRecord{fm.lines.value(j)}.encode(26));
        }
        ia.flush();
        ma.flush();
        i.close();
        damage(h, 32);
    }

    // What a damaged-set test does to the set just written: the header as it is stored, and
    // marker 2's first line.
    std::function<void(common::SetHeader &)> damageHeader;
    std::optional<qint32> damagedMrkFirst;

    void damage(common::SetHeader h, int indexRecordLength)
    {
        QFile f(idx);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        if (damageHeader) {
            damageHeader(h);
            const QByteArray encoded = h.encode();
            // SetLines and SetDbl lie in the part both layouts share.
            f.seek(0);
            f.write(encoded.left(188));
        }
        if (damagedMrkFirst) {
            const int headerRecords = indexRecordLength == 32 ? 6 : common::kHeaderIndexRecords;
            f.seek(qint64(headerRecords + 1) * indexRecordLength);
            char le[4];
            qToLittleEndian(*damagedMrkFirst, le);
            f.write(le, 4);
        }
    }

    // Opens the set as label entry holds it, with a store over it; false when it cannot be
    // opened, as Set Entry reports.
    bool tryOpenForEntry()
    {
        try {
            openForEntry();
            return true;
        } catch (const common::PelkError &) {
            closeEntry();
            return false;
        }
    }
    void openForEntry()
    {
        const common::SetHeader h = sets::readSetHeader(idx);
        st.IdxPath = idx;
        st.MrkPath = mrk;
        st.LabLines = sets::labLinesFor(h);
        st.LineWdth = common::kLineWidth;
        sets::openSetFiles(st);
        st.MrkCount = sets::markersInOpenIndex(st);
        store = std::make_unique<sets::MarkerStore>(st, 1, 1);
        show(st.MrkCount + 1);
    }
    void show(qint32 n) { store->ShowMarker(n, mode, st.LabLines); }
    void type(const QString &word)
    {
        QStringList lines;
        for (int i = 1; i <= st.LabLines; ++i)
            lines.append(QStringLiteral("%1-%2").arg(word).arg(i));
        store->display().txtLab = lines;
    }
    void closeEntry()
    {
        store.reset();
        sets::closeSetFiles(st);
    }
    // Set Entry's Accept on the name: the header goes in as the set opens, the set made anew
    // when there is none.
    void acceptAsSetEntry(const SetShape &shape)
    {
        const common::SetHeader h = fixtureHeader(shape.setLines, shape.doubleSided);
        st.IdxPath = idx;
        st.MrkPath = mrk;
        st.LabLines = sets::labLinesFor(h);
        st.LineWdth = common::kLineWidth;
        sets::openSetFilesWritingHeader(st, {idx, mrk}, h);
        st.MrkCount = sets::markersInOpenIndex(st);
    }

    struct Operation {
        const char *name;
        bool oldLayout; // runs on a set of the older layout
        std::function<void()> run;
    };

    std::vector<Operation> operations()
    {
        return {
            {"append", false,
             [this] {
                 if (!tryOpenForEntry())
                     return;
                 type("NEW");
                 store->StoreMarker(mode);
                 closeEntry();
             }},
            {"alter", false,
             [this] {
                 if (!tryOpenForEntry())
                     return;
                 show(2);
                 type("ALT");
                 store->display().lblNcopies = QStringLiteral("9"); // lines and record both change
                 store->StoreMarker(mode);
                 closeEntry();
             }},
            {"insert", false,
             [this] {
                 if (!tryOpenForEntry())
                     return;
                 show(2);
                 if (store->Insert(mode) == sets::InsertOutcome::Ready) {
                     type("INS");
                     store->StoreMarker(mode);
                 }
                 closeEntry();
             }},
            {"delete", false,
             [this] {
                 if (!tryOpenForEntry())
                     return;
                 show(2);
                 store->Delete(mode);
                 closeEntry();
             }},
            {"save", false,
             [this] {
                 if (!tryOpenForEntry())
                     return;
                 store->Save();
                 closeEntry();
             }},
            {"range delete", false,
             [this] {
                 if (!tryOpenForEntry())
                     return;
                 entry::deleteMarkerRange(st, 1, 2);
                 closeEntry();
             }},
            {"conversion", true, [this] { sets::ConvertRecords(st, idx, *rsProd, *rsStyle); }},
            {"repair", false, [this] { sets::RepairSetFiles(st, idx, mrk); }},
        };
    }

    // Writing a large fixture record by record is slow; each is made once and copied after.
    void makeSetFor(const Operation &op, const SetShape &shape)
    {
        const QString key = QString::fromLatin1(shape.name) + QLatin1Char('/') + QString::fromLatin1(op.name);
        auto cached = fixtureCache.find(key);
        if (cached == fixtureCache.end()) {
            writeFreshSetFor(op, shape);
            cached = fixtureCache.insert(key, {fileBytes(idx), fileBytes(mrk)});
        }
        for (const auto &[path, bytes] : {std::pair{idx, cached->first}, std::pair{mrk, cached->second}}) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(bytes), bytes.size());
        }
    }
    void writeFreshSetFor(const Operation &op, const SetShape &shape)
    {
        if (op.oldLayout) {
            writeOldSet(shape);
            return;
        }
        writeSet(shape);
        // Dead line records at the end, as deletes leave them, give a repair something to do.
        if (QByteArray(op.name) == "repair") {
            QFile m(mrk);
            ASSERT_TRUE(m.open(QIODevice::Append));
            m.write(QByteArray(2 * common::kMarkerLineLength, '\0'));
        }
    }

    // Runs an operation answering every box Yes, as an operator pressing on would.
    void runAnswering(const Operation &op)
    {
        for (int i = 0; i < 12; ++i)
            ui.answer(common::vbYes);
        op.run();
        ui.boxAnswers.clear();
    }

    // Whole set after an interrupted operation: the bytes from before it, or the markers
    // after it. Then an append and an alter land where they should.
    void expectWholeThenUsable(const Operation &op, const QByteArray &idxBefore, const QByteArray &mrkBefore,
                               const Markers &before, const Markers &after, const std::string &where)
    {
        SCOPED_TRACE(where);
        ASSERT_NO_THROW(sets::recoverSetIfFree(idx));
        EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files), QStringList({"PANEL.i00", "PANEL.m00"}))
            << "no temporary left";
        const bool unchanged = fileBytes(idx) == idxBefore && fileBytes(mrk) == mrkBefore;
        Markers now;
        if (unchanged && op.oldLayout) {
            runAnswering(op); // converted now, for the rest
            now = before;
        } else {
            now = readMarkers(idx);
            if (!unchanged)
                EXPECT_EQ(now, after) << "neither the set before nor after";
            else
                EXPECT_EQ(now, before);
        }

        openForEntry();
        const qint64 mrkRecords = st.SetMrkFile.recordCount();
        type("NEXT");
        ASSERT_TRUE(store->StoreMarker(mode).stored);
        show(1);
        type("FIRST");
        ASSERT_TRUE(store->StoreMarker(mode).stored);
        closeEntry();

        Marker next{{}, 1, QStringLiteral("      ")};
        for (int i = 1; i <= st.LabLines; ++i) {
            next.lines.append(QStringLiteral("NEXT-%1").arg(i));
            now[0].lines[i - 1] = QStringLiteral("FIRST-%1").arg(i);
        }
        now.append(next);
        EXPECT_EQ(readMarkers(idx), now);
        // Byte for byte: the new marker's lines are the last records, its index record the last.
        const QByteArray mrkBytes = fileBytes(mrk), idxBytes = fileBytes(idx);
        EXPECT_EQ(mrkBytes.size(), (mrkRecords + st.LabLines) * common::kMarkerLineLength);
        EXPECT_EQ(idxBytes.size(), (now.size() + common::kHeaderIndexRecords) * common::kMarkerIndexLength);
        common::MarkerIndexRecord last = common::MarkerIndexRecord::decode(idxBytes.right(common::kMarkerIndexLength));
        EXPECT_EQ(last.MrkFirst, mrkRecords + 1);
        for (int i = 0; i < st.LabLines; ++i)
            EXPECT_EQ(mrkBytes.mid((mrkRecords + i) * common::kMarkerLineLength, common::kMarkerLineLength),
                      common::MarkerLineRecord{QStringLiteral("NEXT-%1").arg(i + 1).leftJustified(common::kLineWidth)}
                          .encode());
    }

    // Runs work in a child process killed before its file step killAt; the child's wait status.
    int runKilledAt(int killAt, const std::function<void()> &work)
    {
        const pid_t child = ::fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            int step = 0;
            common::setFileFaultHook([&](FileStep s, const QString &) {
                if (s != FileStep::Read && ++step == killAt)
                    ::raise(SIGKILL);
            });
            work();
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return status;
    }

    FileFaultScope faults;
    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    common::db::Database db;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle;
    std::unique_ptr<sets::MarkerStore> store;
    QString idx, mrk;
    int mode = -1;
    QHash<QString, std::pair<QByteArray, QByteArray>> fixtureCache;
};

class EachFailedStep : public SetFaultTable, public ::testing::WithParamInterface<const char *> {};

TEST_P(EachFailedStep, LeavesTheSetWholeAndUsable)
{
    for (const SetShape &shape : kShapes) {
        for (const Operation &op : operations()) {
            if (QByteArray(op.name) != GetParam())
                continue;
            // A clean run: its steps and the markers after it.
            makeSetFor(op, shape);
            const Markers before = fixtureContent(shape);
            int steps = 0;
            faults.set([&](FileStep s, const QString &) { steps += s != FileStep::Read; });
            runAnswering(op);
            faults.clear();
            const Markers after = readMarkers(idx);
            ASSERT_GT(steps, 0) << op.name;

            for (int failAt = 1; failAt <= steps; ++failAt) {
                makeSetFor(op, shape);
                const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
                int step = 0;
                faults.set([&](FileStep s, const QString &) {
                    if (s != FileStep::Read && ++step == failAt)
                        throw common::PelkError(common::ErrDiskFull);
                });
                runAnswering(op);
                faults.clear();
                expectWholeThenUsable(op, idxBefore, mrkBefore, before, after,
                                      std::string(shape.name) + ", " + op.name + ", step " + std::to_string(failAt) +
                                          " of " + std::to_string(steps) + " fails");
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SetOperations, EachFailedStep,
                         ::testing::Values("append", "alter", "insert", "delete", "save", "range delete", "conversion",
                                           "repair"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return QString::fromLatin1(info.param).remove(QLatin1Char(' ')).toStdString();
                         });

TEST_F(SetFaultTable, FullFileSystemLeavesTheSetAsItWas)
{
    const SetShape shape = kShapes[1];
    for (const Operation &op : operations()) {
        if (!QByteArray("append alter insert conversion").contains(op.name))
            continue; // the operations that need more room than the set has, and an alter
        makeSetFor(op, shape);
        const Markers before = fixtureContent(shape);
        const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
        // No file may grow much past the largest there is: a file-size limit acts out a full disk.
        rlimit old;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit tight = old;
        tight.rlim_cur = static_cast<rlim_t>(qMax(idxBefore.size(), mrkBefore.size())) + 100;
        // An alter writes in place: the disk fills 60 bytes into marker 2's first line, as a
        // copy-on-write or network disk can while a file is overwritten.
        if (QByteArray(op.name) == "alter")
            tight.rlim_cur = static_cast<rlim_t>(
                (qFromLittleEndian<qint32>(idxBefore.constData() + (common::kHeaderIndexRecords + 1) *
                                                                       common::kMarkerIndexLength) -
                 1) * common::kMarkerLineLength + 60);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        const size_t boxes = ui.boxes.size();
        runAnswering(op);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
        ASSERT_GT(ui.boxes.size(), boxes) << op.name;
        EXPECT_TRUE(ui.boxes.back().text.startsWith("Error 61")) << op.name << ": " << ui.boxes.back().text.toStdString();
        EXPECT_EQ(fileBytes(idx), idxBefore) << op.name;
        EXPECT_EQ(fileBytes(mrk), mrkBefore) << op.name;
        expectWholeThenUsable(op, idxBefore, mrkBefore, before, before, std::string("full disk, ") + op.name);
    }
}

// The swaps, and an alter of lines and copies at once, run in a child process that is killed at
// each step in turn; this process then opens the set.
TEST_F(SetFaultTable, KilledSwapsLeaveTheOldSetOrTheNewOne)
{
    struct Swap {
        const char *name;
        bool oldLayout;
        std::function<void()> run;
        // Writes in place: judged by the markers read back, since dead line records may stay.
        bool inPlace = false;
    };
    const Swap swaps[] = {
        {"index rebuild", false,
         [this] {
             common::RecordFile index(idx, common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite);
             sets::rebuildIndexFile(index, {7, 1, std::nullopt, {}});
         }},
        {"repair", false, [this] { sets::RepairSetFiles(st, idx, mrk); }},
        {"conversion", true, [this] { sets::ConvertRecords(st, idx, *rsProd, *rsStyle); }},
        {"alter", false, operations()[1].run, true},
    };
    const SetShape shape = kShapes[0];
    for (const Swap &swap : swaps) {
        auto make = [&] { makeSetFor({swap.name, swap.oldLayout, {}}, shape); };
        make();
        const QByteArray idxOld = fileBytes(idx), mrkOld = fileBytes(mrk);
        int steps = 0;
        faults.set([&](FileStep s, const QString &) { steps += s != FileStep::Read; });
        swap.run();
        faults.clear();
        const QByteArray idxNew = fileBytes(idx), mrkNew = fileBytes(mrk);
        ASSERT_TRUE(idxNew != idxOld || mrkNew != mrkOld) << swap.name;
        const Markers markersOld = fixtureContent(shape);
        const Markers markersNew = swap.inPlace ? readMarkers(idx) : Markers();

        bool sawOld = false, sawNew = false;
        for (int killAt = 1; killAt <= steps + 1; ++killAt) {
            make();
            const int status = runKilledAt(killAt, swap.run);
            const std::string where = std::string(swap.name) + ", killed at step " + std::to_string(killAt);
            if (killAt <= steps) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;
            }

            ASSERT_NO_THROW(sets::recoverSetIfFree(idx)) << where;
            bool isOld, isNew;
            if (swap.inPlace) {
                const Markers now = readMarkers(idx);
                isOld = now == markersOld;
                isNew = now == markersNew;
                EXPECT_TRUE(isOld || isNew) << where << ": " << ::testing::PrintToString(now);
            } else {
                const QByteArray idxNow = fileBytes(idx), mrkNow = fileBytes(mrk);
                isOld = idxNow == idxOld && mrkNow == mrkOld;
                isNew = idxNow == idxNew && mrkNow == mrkNew;
                EXPECT_TRUE(isOld || isNew) << where;
            }
            sawOld = sawOld || isOld;
            sawNew = sawNew || isNew;
            EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files), QStringList({"PANEL.i00", "PANEL.m00"})) << where;
        }
        EXPECT_TRUE(sawOld && sawNew) << swap.name;
    }
}

// A swap killed at each step, then the set deleted and a set of the same name made afresh:
// nothing of the killed swap lands on the new set. Deleted by Delete Set, the swap is finished
// or its temporaries go first; deleted behind the program's back, its journal no longer fits
// the files under the name and is left alone, with a message, and so are they.
TEST_F(SetFaultTable, ASwapCutShortNeverLandsOnALaterSetOfItsName)
{
    const SetShape shape = kShapes[0];
    const Operation repair = operations()[7];
    const QList<FixtureMarker> fresh{{{QStringLiteral("FRESH")}}};
    auto makeFresh = [&] { writeFixtureSet(idx, fixtureHeader(1), fresh); };
    const Markers freshContent{{{QStringLiteral("FRESH")}, 1, QStringLiteral("      ")}};

    makeSetFor(repair, shape);
    int steps = 0;
    faults.set([&](FileStep s, const QString &) { steps += s != FileStep::Read; });
    runAnswering(repair);
    faults.clear();

    bool journalSeen = false;
    for (int killAt = 1; killAt <= steps; ++killAt) {
        for (const bool byDeleteSet : {true, false}) {
            const std::string where = std::string(byDeleteSet ? "Delete Set" : "deleted outside") +
                                      ", killed at step " + std::to_string(killAt);
            makeSetFor(repair, shape);
            runKilledAt(killAt, repair.run);
            const bool journalLeft = QFile::exists(idx + ".pelk-swap");
            journalSeen = journalSeen || journalLeft;
            if (byDeleteSet) {
                EXPECT_EQ(setmgmt::deleteSetPair(idx), QString()) << where;
                EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files), QStringList()) << where;
            } else {
                if (!journalLeft)
                    continue;
                QFile::remove(idx);
                QFile::remove(mrk);
            }
            const QStringList leftovers = QDir(f.path("data")).entryList(QDir::Files);
            makeFresh();
            const QByteArray idxFresh = fileBytes(idx), mrkFresh = fileBytes(mrk);
            if (!byDeleteSet)
                ui.answer();
            openForEntry();
            closeEntry();
            if (!byDeleteSet) {
                ASSERT_FALSE(ui.boxes.empty());
                EXPECT_TRUE(ui.boxes.back().text.contains("PANEL.i00.pelk-swap")) << where;
            }
            EXPECT_EQ(fileBytes(idx), idxFresh) << where;
            EXPECT_EQ(fileBytes(mrk), mrkFresh) << where;
            EXPECT_EQ(readMarkers(idx), freshContent) << where;
            QStringList now = QDir(f.path("data")).entryList(QDir::Files);
            now.removeAll("PANEL.i00");
            now.removeAll("PANEL.m00");
            EXPECT_EQ(now, leftovers) << where << ": the leftovers stay as they were";
            for (const QString &name : leftovers)
                QFile::remove(f.path("data/" + name));
        }
    }
    EXPECT_TRUE(journalSeen) << "no kill fell between the journal and the end of the swap";
}

// Delete Set, a rename and a move killed at each step, then the name used again: a set left
// whole keeps every marker, however its index was changed meanwhile, and a set made afresh
// under its name, as Set Entry's Accept makes one, starts with no line of the old one.
TEST_F(SetFaultTable, ARemovalCutShortIsFinishedWhenTheNameIsNextUsed)
{
    const SetShape shape = kShapes[0];
    const QString renamed = f.path("data/OTHER.i00");
    ASSERT_TRUE(QDir().mkpath(f.path("elsewhere")));
    const QString moved = f.path("elsewhere/PANEL.i00");
    const struct {
        const char *name;
        QString target;
        std::function<void()> run;
    } removals[] = {
        {"Delete Set", {}, [this] { setmgmt::deleteSetPair(idx); }},
        {"rename", renamed, [&] { setmgmt::placeSetPair(idx, renamed, setmgmt::Placing::Move); }},
        {"move", moved, [&] { setmgmt::placeSetPair(idx, moved, setmgmt::Placing::Move); }},
    };
    const struct {
        const char *name;
        std::function<void()> run;
    } uses[] = {
        {"opened",
         [this] {
             if (QFile::exists(idx)) {
                 openForEntry();
                 closeEntry();
             }
         }},
        {"index changed from outside, then opened",
         [this] {
             if (!QFile::exists(idx))
                 return;
             QFile index(idx);
             ASSERT_TRUE(index.open(QIODevice::ReadWrite));
             ASSERT_TRUE(index.setFileTime(QDateTime::currentDateTime().addSecs(90), QFileDevice::FileModificationTime));
             index.close();
             openForEntry();
             closeEntry();
         }},
        {"nothing else first", [] {}},
    };
    for (const auto &removal : removals) {
        auto make = [&] {
            for (const QString &folder : {f.path("data"), f.path("elsewhere")})
                for (const QString &name : QDir(folder).entryList(QDir::Files))
                    QFile::remove(folder + "/" + name);
            makeSetFor(operations()[0], shape);
        };
        make();
        const QByteArray mrkOld = fileBytes(mrk);
        int steps = 0;
        faults.set([&](FileStep s, const QString &) { steps += s != FileStep::Read; });
        removal.run();
        faults.clear();
        ASSERT_FALSE(QFile::exists(idx)) << removal.name;

        bool sawWhole = false, sawGone = false;
        for (int killAt = 1; killAt <= steps; ++killAt) {
            for (const auto &use : uses) {
                const std::string where = std::string(removal.name) + ", killed at step " + std::to_string(killAt) +
                                          ", " + use.name;
                make();
                runKilledAt(killAt, removal.run);
                if (!removal.target.isEmpty() && QFile::exists(removal.target)) {
                    ASSERT_NO_THROW(sets::recoverSetIfFree(removal.target)) << where;
                    EXPECT_EQ(readMarkers(removal.target), fixtureContent(shape)) << where;
                }
                const bool whole = QFile::exists(idx);
                ASSERT_NO_THROW(use.run()) << where;
                // Then Set Entry's Accept: on the old set ("Display Existing File") or making a
                // new one.
                acceptAsSetEntry(shape);
                if (whole) {
                    sawWhole = true;
                    EXPECT_EQ(st.MrkCount, shape.markers) << where;
                    closeEntry();
                    EXPECT_EQ(fileBytes(mrk), mrkOld) << where;
                    EXPECT_EQ(readMarkers(idx), fixtureContent(shape)) << where;
                } else {
                    sawGone = true;
                    EXPECT_EQ(st.SetMrkFile.recordCount(), 0) << where << ": the new set took over old lines";
                    EXPECT_EQ(st.MrkCount, 0) << where;
                    closeEntry();
                }
                EXPECT_EQ(QDir(f.path("data")).entryList({"PANEL.*.pelk-*"}, QDir::Files), QStringList()) << where;
            }
        }
        EXPECT_TRUE(sawWhole && sawGone) << removal.name;
    }
}

// A note or journal beside a set that is not one of ours as written: one naming another
// spelling's files, a pipe, a folder, or a removal note not ours beside a swap of the set cut
// short. Whatever uses the name, no live file is removed, nothing waits for good, the thing
// stays where it is and the operator is told of it, and the set's own swap is finished.
TEST_F(SetFaultTable, ANoteOrJournalNotOursIsLeftAloneAndRemovesNothing)
{
    const SetShape shape = kShapes[0];
    const QString other = f.path("data/panel.i00"), otherMrk = f.path("data/panel.m00");
    const QString note = idx + ".pelk-gone", journal = idx + ".pelk-swap";
    const QList<FixtureMarker> afterMarkers{{{"AFTER-1", "AFTER-2", "AFTER-3", "AFTER-4"}, 7}};
    const Markers afterContent{{{"AFTER-1", "AFTER-2", "AFTER-3", "AFTER-4"}, 7, QStringLiteral("      ")}};

    auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    };
    // A two-file swap cut short between its renames: the new index is in, the new marker file
    // waits beside the old one, and the journal names both.
    auto cutSwapShort = [&] {
        const QString scratch = f.path("scratch/AFTER.i00");
        ASSERT_TRUE(QDir().mkpath(f.path("scratch")));
        writeFixtureSet(scratch, fixtureHeader(shape.setLines, shape.doubleSided), afterMarkers);
        sets::NewFile newIdx(idx), newMrk(mrk);
        newIdx.records(1).writeMany(1, fileBytes(scratch));
        newMrk.records(1).writeMany(1, fileBytes(sets::markerPathFor(scratch)));
        faults.set([](FileStep step, const QString &path) {
            if (step == FileStep::Rename && path.endsWith("/PANEL.m00"))
                throw common::PelkError(common::ErrDeviceIO);
        });
        EXPECT_THROW(sets::swapIn(idx, {&newIdx, &newMrk}), sets::SwapNotConfirmed);
        faults.clear();
        ASSERT_TRUE(QFile::exists(journal));
    };

    const struct {
        const char *name;
        QString left; // what is left alone
        std::function<void()> make;
        Markers expected; // the set once its own swap is finished
    } kinds[] = {
        {"a note naming another set's index as the marker file", note,
         [&] { writeFile(note, "PELKGONE 1\nPANEL.i00\t1:2:3.4\npanel.i00\t" + fileIdentityOf(other) + "\n"); },
         fixtureContent(shape)},
        {"a pipe as the removal note", note,
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(note).constData(), 0644), 0); }, fixtureContent(shape)},
        {"a folder as the removal note", note, [&] { ASSERT_TRUE(QDir().mkdir(note)); }, fixtureContent(shape)},
        {"a pipe as the swap journal", journal,
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0644), 0); }, fixtureContent(shape)},
        {"a note not ours beside a swap cut short", note,
         [&] {
             cutSwapShort();
             writeFile(note, "copied from the old machine\n");
         },
         afterContent},
    };
    const struct {
        const char *name;
        std::function<QString()> run; // what the operator is told
    } uses[] = {
        {"opened",
         [&] {
             ui.answer();
             openForEntry();
             closeEntry();
             return ui.boxes.empty() ? QString() : ui.boxes.back().text;
         }},
        {"Set Entry's Accept",
         [&] {
             ui.answer();
             acceptAsSetEntry(shape);
             closeEntry();
             return ui.boxes.empty() ? QString() : ui.boxes.back().text;
         }},
        {"Delete Set",
         [&] {
             try {
                 return setmgmt::deleteSetPair(idx);
             } catch (const common::PelkError &e) {
                 return e.description();
             }
         }},
        {"its folder deleted", [&] { return setmgmt::finishSwapsInFolder(f.path("data")).join("\n"); }},
    };

    for (const auto &kind : kinds) {
        for (const auto &use : uses) {
            const std::string where = std::string(kind.name) + ", " + use.name;
            for (const QString &name : QDir(f.path("data")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                QDir(f.path("data/" + name)).removeRecursively();
                QFile::remove(f.path("data/" + name));
            }
            makeSetFor(operations()[0], shape);
            ASSERT_TRUE(QFile::copy(idx, other) && QFile::copy(mrk, otherMrk));
            kind.make();
            const QByteArray otherIdxBytes = fileBytes(other), otherMrkBytes = fileBytes(otherMrk);
            struct stat leftBefore;
            ASSERT_EQ(::lstat(QFile::encodeName(kind.left).constData(), &leftBefore), 0);

            // A use that waits on a pipe would wait for good: past a deadline, a watchdog opens
            // the pipe's other end until the use lets go, and the use fails.
            std::mutex m;
            std::condition_variable cv;
            bool done = false;
            std::atomic<bool> waited = false;
            std::thread watchdog([&] {
                std::unique_lock lock(m);
                if (cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; }))
                    return;
                waited = true;
                while (!cv.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; }))
                    if (const int fd = ::open(QFile::encodeName(kind.left).constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                        ::close(fd);
            });
            QString told;
            EXPECT_NO_THROW(told = use.run()) << where;
            {
                std::lock_guard lock(m);
                done = true;
            }
            cv.notify_all();
            watchdog.join();
            EXPECT_FALSE(waited) << where << ": waited on the pipe";
            ui.boxAnswers.clear();
            ui.boxes.clear();

            EXPECT_EQ(fileBytes(other), otherIdxBytes) << where;
            EXPECT_EQ(fileBytes(otherMrk), otherMrkBytes) << where;
            struct stat leftAfter;
            EXPECT_EQ(::lstat(QFile::encodeName(kind.left).constData(), &leftAfter), 0) << where;
            EXPECT_EQ(leftAfter.st_ino, leftBefore.st_ino) << where;
            if (QByteArray(use.name) != "its folder deleted") {
                EXPECT_TRUE(told.contains(QFileInfo(kind.left).fileName())) << where << ": " << told.toStdString();
            }
            if (QFile::exists(idx)) {
                EXPECT_EQ(readMarkers(idx), kind.expected) << where;
            } else {
                EXPECT_EQ(QByteArray(use.name), "Delete Set") << where;
                EXPECT_TRUE(told.contains("The set PANEL.i00 was deleted.") && !told.contains("nothing was removed"))
                    << where << ": " << told.toStdString();
            }
        }
    }
}

// A set's files are found whatever their letter case, but on Linux another spelling is another
// file: a removal note naming the index in another case, or a second index of the name whose
// marker file is missing, never takes the marker file of the set that stands.
TEST_F(SetFaultTable, OnlyTheFilesOfTheSetsOwnSpellingAreEverRemoved)
{
    const SetShape shape = kShapes[0];
    auto flipped = [](QString name, qsizetype at) {
        const QChar c = name.at(at);
        name[at] = c.isUpper() ? c.toLower() : c.toUpper();
        return name;
    };
    const std::pair<const char *, const char *> spellings[] = {{"S.i00", "S.m00"}, {"S.I00", "S.M00"}, {"S.I00", "S.m00"}};
    enum Variant { Note, SecondSet };
    const struct {
        const char *name;
        Variant variant;
        std::function<void(const QString &)> run; // given the path of the note's index or the second set
    } uses[] = {
        {"opened", Note,
         [this](const QString &) {
             openForEntry();
             closeEntry();
         }},
        {"Set Entry's Accept", Note,
         [this](const QString &) {
             acceptAsSetEntry(kShapes[0]);
             closeEntry();
         }},
        {"its folder finished", Note, [this](const QString &) { setmgmt::finishSwapsInFolder(f.path("data")); }},
        {"Delete Set", SecondSet, [](const QString &second) { setmgmt::deleteSetPair(second); }},
        {"renamed", SecondSet,
         [this](const QString &second) {
             try {
                 setmgmt::placeSetPair(second, f.path("data/OTHER.i00"), setmgmt::Placing::Move);
             } catch (const common::PelkError &) {
                 // Refused for want of its own marker file.
             }
         }},
    };
    for (const auto &[idxName, mrkName] : spellings) {
        for (const auto &use : uses) {
            const std::string where = std::string(idxName) + "/" + mrkName + ", " + use.name;
            for (const QString &name : QDir(f.path("data")).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(f.path("data/" + name));
            idx = f.path(QStringLiteral("data/") + idxName);
            mrk = f.path(QStringLiteral("data/") + mrkName);
            writeFixtureSet(idx, fixtureHeader(shape.setLines, shape.doubleSided), fixtureMarkers(shape), mrk);
            const QByteArray idxBytes = fileBytes(idx), mrkBytes = fileBytes(mrk);
            QStringList standing = {idxName, mrkName};

            QString other;
            if (use.variant == Note) {
                // What a removal of the other spelling's set writes: its index gone, our marker file named.
                other = f.path("data/" + flipped(idxName, 2));
                QFile note(other + ".pelk-gone");
                ASSERT_TRUE(note.open(QIODevice::WriteOnly));
                note.write("PELKGONE 1\n" + QFile::encodeName(QFileInfo(other).fileName()) + "\t-\n" +
                           QByteArray(mrkName) + '\t' + fileIdentityOf(mrk) + '\n');
            } else {
                // The name in other letters and the other case of the index letter, no marker file.
                other = f.path("data/" + flipped(QString(idxName).replace('S', 's'), 2));
                sets::writeSetHeader(other, fixtureHeader(shape.setLines, shape.doubleSided));
                if (QByteArray(use.name) != "Delete Set")
                    standing.append(QFileInfo(other).fileName());
            }
            ASSERT_NO_THROW(use.run(other)) << where;

            EXPECT_EQ(fileBytes(idx), idxBytes) << where;
            EXPECT_EQ(fileBytes(mrk), mrkBytes) << where;
            standing.sort();
            EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files, QDir::Name), standing) << where;
        }
    }
}

// Which marker file belongs to an index, asked by every command in folders whose names differ
// in letter case: each command pairs the index with the same file, and none changes or removes
// a file that is not the index's or the marker file it takes. A link is never a set's file, and
// nothing is made or written through one. A removal of the name cut short is finished by every
// command that writes, which holds the set's lock; a read pairs as the finished removal would,
// and removes nothing, even while another program holds the set.
TEST_F(SetFaultTable, EveryCommandPairsAnIndexWithTheSameMarkerFile)
{
    struct Pair {
        const char *index; // a set, or a link of the shape's links standing as an index
        const char *marker; // the marker file it takes; "" for none
    };
    const struct {
        const char *name;
        std::vector<Pair> sets;
        std::vector<const char *> loose = {}; // marker files no index takes
        std::vector<std::pair<const char *, const char *>> links = {}; // symbolic links: name, target
        // Removal notes of deleted sets, cut short once the index went: index, marker file. Every
        // command that writes finishes them, so the note and that marker file are gone after it.
        std::vector<std::pair<const char *, const char *>> notes = {};
    } shapes[] = {
        {"one case, lower", {{"S.i00", "S.m00"}}},
        {"one case, upper", {{"S.I00", "S.M00"}}},
        {"upper index, lower letter", {{"S.I00", "S.m00"}}},
        {"lower index, upper letter", {{"S.i00", "S.M00"}}},
        {"the name spelled two ways", {{"Wires.I00", "WIRES.M00"}}},
        {"two sets of one name in two cases", {{"S.I00", "S.M00"}, {"s.i00", "s.m00"}}},
        {"each index of the other case of i with its own file", {{"S.I00", "S.M00"}, {"S.i00", "S.m00"}}},
        {"an index without its marker file beside a set of the other case", {{"s.i00", ""}, {"S.i00", "S.m00"}}},
        {"a second index spelled as the marker file", {{"Wires.I00", ""}, {"WIRES.I00", "WIRES.M00"}}},
        {"both cases of the letter beside the index", {{"S.I00", "S.M00"}}, {"S.m00"}},
        {"two marker files of other spellings", {{"Wires.I00", ""}}, {"WIRES.M00", "wires.M00"}},
        {"one marker file two indexes could take", {{"wires.I00", ""}, {"WIRES.I00", ""}}, {"Wires.M00"}},
        // Each index reaches the one file by its own spelling.
        {"an index of the other case of i beside a set", {{"S.I00", ""}, {"S.i00", ""}}, {"S.M00"}},
        {"an index of the other case of i beside that case's file", {{"S.I00", ""}, {"S.i00", ""}}, {"S.m00"}},
        {"a later version in two spellings",
         {{"A.I00", "A.M00"}, {"A.I01", "A.M01"}, {"a.i01", "a.m01"}, {"a.i02", "a.m02"}}},
        // Neither spelling of the version is the one of a lower-case index letter.
        {"a later version in two spellings of upper-case letters", {{"B.I01", "B.M01"}, {"b.I01", "b.M01"}}},
        {"a link named as the marker file in the other case", {{"S.I00", "S.m00"}}, {}, {{"S.M00", "../outside/S.M00"}}},
        {"a link to another set's marker file as the only one",
         {{"S.I00", ""}, {"T.I00", "T.m00"}},
         {},
         {{"S.m00", "T.m00"}}},
        {"a link to the set as an index of the other case of i", {{"S.I00", "S.M00"}, {"S.i00", ""}}, {}, {{"S.i00", "S.I00"}}},
        {"a dangling link as an index of the other case of i",
         {{"S.I00", "S.M00"}, {"S.i00", ""}},
         {},
         {{"S.i00", "nowhere"}}},
        // The deleted set's file is the only one its twin could take.
        {"a removal cut short beside an index of the other case without a file",
         {{"s.i00", ""}},
         {"S.M00"},
         {},
         {{"S.I00", "S.M00"}}},
        {"a removal cut short beside a set of another spelling",
         {{"ab.I00", "aB.M00"}},
         {"Ab.M00"},
         {},
         {{"Ab.I00", "Ab.M00"}}},
    };
    const QString data = f.path("data"), copies = f.path("copies"), source = f.path("source"),
                  scratch = f.path("scratch"), out = f.path("out"), outside = f.path("outside");
    for (const QString &d : {copies, source, scratch, out, outside})
        ASSERT_TRUE(QDir().mkpath(d));
    const common::SetHeader header = fixtureHeader(1);
    auto markersOf = [](const QString &name) {
        return QList<FixtureMarker>{{{name + "-1"}}, {{name + "-2"}}};
    };
    auto linesOf = [](const QString &name) {
        return Markers{{{name + "-1"}, 1, QStringLiteral("      ")}, {{name + "-2"}, 1, QStringLiteral("      ")}};
    };
    writeFixtureSet(source + "/NEW.i00", header, markersOf("NEW"));
    const QByteArray newIdx = fileBytes(source + "/NEW.i00"), newMrk = fileBytes(source + "/NEW.m00");
    auto clear = [](const QString &folder) {
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(folder + "/" + name);
    };
    // Every file of the folder, by name, with its bytes and what tells it apart from a file
    // put in its place; a link with where it leads. Then the files the links lead to outside.
    auto snapshot = [&] {
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(data).entryList(QDir::Files | QDir::System)) {
            const QString path = data + "/" + name;
            const QFileInfo info(path);
            files[name] = fileIdentityOf(path) + ' ' +
                          (info.isSymLink() ? "-> " + QFile::encodeName(info.symLinkTarget()) : fileBytes(path));
        }
        for (const QString &name : QDir(outside).entryList(QDir::Files))
            files["outside/" + name] = fileIdentityOf(outside + "/" + name) + ' ' + fileBytes(outside + "/" + name);
        return files;
    };
    auto answering = [&](const std::function<void()> &work) {
        for (int i = 0; i < 4; ++i)
            ui.answer(common::vbYes);
        work();
        ui.boxAnswers.clear();
    };
    auto nameIn = [](const QString &path) { return QFileInfo::exists(path) ? QFileInfo(path).fileName() : QString(); };

    // Markers written by an import, and the import of them into imp.
    const Markers imported{{{"IMP-1"}, 1, QStringLiteral("      ")}};
    sets::SetPaths imp;
    auto importOne = [&](const common::SetHeader &h, bool append) {
        import::ImportSource from;
        from.setMarkers = [](import::MarkerWriter &w, const import::Progress &) {
            w.writeMarker({"IMP-1"}, 1);
            return true;
        };
        EXPECT_TRUE(import::writeImportedSet(sets::seeSet(imp), h, append, from, {}, [](qint64) { return true; }));
    };

    // Each command, run on the index at idx (typed: its name as an operator types it), gives the
    // name of the marker file it paired with it ("" for none) and checks what it did with it.
    // Files of the folder it may change besides the index and its marker file: `made`. A command
    // that cannot reach the index (a name typed opens the first version spelled as typed, then
    // in name order) does not apply.
    struct Run {
        QString paired;
        QStringList made;
        bool applies = true;
        // It took the set, and so finished a removal of the name cut short; a command refused
        // before that leaves the folder as it was.
        bool held = true;
    };
    const Run notApplying{{}, {}, false};
    auto reachedAs = [&](const QString &typed, std::optional<QString> version = std::nullopt) {
        for (const QString &file : sets::findSetIndexFiles(data, typed))
            if (!version || file.right(2) == *version)
                return file == QFileInfo(idx).fileName();
        return false;
    };
    const struct {
        const char *name;
        // A read takes no lock of the set, and so removes nothing of it.
        bool reads;
        std::function<Run(const QString &typed, const QString &markerBefore)> run;
    } commands[] = {
        {"opened by typed name", true,
         [&](const QString &typed, const QString &) {
             if (!reachedAs(typed))
                 return notApplying;
             const sets::SetLookup l = sets::lookupSet(data, typed);
             EXPECT_EQ(l.idxPath.toStdString(), idx.toStdString());
             if (l.outcome != sets::SetLookup::Outcome::Found)
                 return Run{};
             // Display Existing File finds the set again by the name shown.
             const sets::ExistingSetFiles shown = sets::locateExistingSet(data, l.fileLabel);
             EXPECT_EQ(shown.idxPath.toStdString(), idx.toStdString());
             EXPECT_EQ(shown.mrkPath.toStdString(), l.mrkPath.toStdString());
             return Run{nameIn(l.mrkPath), {}};
         }},
        {"opened by the chooser", true,
         [&](const QString &, const QString &) {
             return Run{nameIn(sets::locateExistingSet(data, QFileInfo(idx).fileName()).mrkPath), {}};
         }},
        {"sorted", false,
         [&](const QString &, const QString &markerBefore) {
             bool sorted = false;
             answering([&] { sorted = setops::SortMarkerSet(st, idx, {}); });
             if (!sorted)
                 return Run{};
             EXPECT_EQ(readMarkers(idx, data + "/" + markerBefore), linesOf(markerBefore));
             return Run{markerBefore, {}};
         }},
        {"repaired", false,
         [&](const QString &, const QString &markerBefore) {
             ui.fileAnswers = {idx, QString()};
             answering([&] { sets::RepairFileDialog(st); });
             if (ui.boxes.empty() || ui.boxes.back().text != "File repair is complete.")
                 return Run{};
             EXPECT_EQ(readMarkers(idx, data + "/" + markerBefore), linesOf(markerBefore));
             return Run{markerBefore, {}};
         }},
        {"deleted", false,
         [&](const QString &, const QString &markerBefore) {
             // A link at the marker file's name goes, never what it leads to.
             const QString link = sets::markerPathFor(idx);
             const QStringList linkGoes = common::paths::isSymLink(link) ? QStringList{nameIn(link)} : QStringList();
             setmgmt::deleteSetPair(idx);
             EXPECT_FALSE(QFile::exists(idx));
             if (markerBefore.isEmpty() || QFile::exists(data + "/" + markerBefore))
                 return Run{{}, linkGoes};
             return Run{markerBefore, {}};
         }},
        {"renamed", false,
         [&](const QString &, const QString &markerBefore) {
             const QString before = markerBefore.isEmpty() ? QString() : fileBytes(data + "/" + markerBefore);
             try {
                 setmgmt::placeSetPair(idx, data + "/R.i00", setmgmt::Placing::Move);
             } catch (const common::PelkError &) {
                 return Run{};
             }
             EXPECT_FALSE(QFile::exists(idx));
             EXPECT_FALSE(QFile::exists(data + "/" + markerBefore));
             return Run{fileBytes(data + "/R.m00") == before ? markerBefore : QStringLiteral("?"), {"R.i00", "R.m00"}};
         }},
        {"copied to another folder", false,
         [&](const QString &, const QString &markerBefore) {
             clear(copies);
             const QString copy = copies + "/" + QFileInfo(idx).fileName();
             try {
                 setmgmt::placeSetPair(idx, copy, setmgmt::Placing::Copy);
             } catch (const common::PelkError &) {
                 return Run{};
             }
             const QStringList made = QDir(copies).entryList(QDir::Files);
             EXPECT_EQ(made.size(), 2) << made.join(' ').toStdString();
             const QByteArray copied = fileBytes(sets::markerPathFor(copy));
             return Run{copied == fileBytes(data + "/" + markerBefore) ? markerBefore : QStringLiteral("?"), {}};
         }},
        {"replaced by a copy", false,
         [&](const QString &, const QString &markerBefore) {
             const QString target = markerBefore.isEmpty() ? sets::markerPathFor(idx) : data + "/" + markerBefore;
             // A set whose marker file is in question is refused as a target as everywhere.
             if (common::paths::isSymLink(target) || common::paths::isSymLink(idx) ||
                 !sets::markerFileOf(idx).inQuestion.isEmpty()) {
                 EXPECT_THROW(setmgmt::placeSetPair(source + "/NEW.i00", idx, setmgmt::Placing::Copy), common::PelkError);
                 return Run{};
             }
             EXPECT_NO_THROW(setmgmt::placeSetPair(source + "/NEW.i00", idx, setmgmt::Placing::Copy));
             EXPECT_EQ(fileBytes(idx), newIdx);
             EXPECT_EQ(fileBytes(target), newMrk);
             return Run{markerBefore, {QFileInfo(target).fileName()}};
         }},
        {"exported", true,
         [&](const QString &, const QString &markerBefore) {
             clear(out);
             try {
                 setmgmt::exportSetText(idx, 1, out + "/T.TXT");
             } catch (const common::PelkError &) {
                 EXPECT_FALSE(QFile::exists(out + "/T.TXT"));
                 return Run{};
             }
             const QByteArray text = fileBytes(out + "/T.TXT");
             return Run{text == (markerBefore + "-1\r\n" + markerBefore + "-2\r\n").toLatin1() ? markerBefore
                                                                                             : QString(text),
                        {}};
         }},
        {"imported into", false,
         [&](const QString &typed, const QString &markerBefore) {
             if (!reachedAs(typed, QStringLiteral("00")))
                 return notApplying;
             import::ExistingSetChoice choice;
             answering([&] { choice = import::chooseExistingSet(st, typed, false, *rsProd, *rsStyle); });
             // Markers go after a set's own only: without a marker file it can tell, it is refused.
             const bool appends = choice.outcome == import::ExistingSetChoice::Outcome::Append;
             EXPECT_EQ(appends, !markerBefore.isEmpty());
             if (!appends)
                 return Run{{}, {}, true, false};
             imp = import::firstSetPaths(st, typed, choice.idxPath);
             EXPECT_EQ(imp.IdxPath.toStdString(), idx.toStdString());
             importOne(choice.stored, true);
             EXPECT_EQ(readMarkers(idx, data + "/" + markerBefore), linesOf(markerBefore) + imported);
             return Run{nameIn(imp.MrkPath), {}};
         }},
        {"imported as a later set", false,
         [&](const QString &typed, const QString &markerBefore) {
             if (!reachedAs(typed, idx.right(2)))
                 return notApplying;
             bool replaces = false;
             sets::SetAsSeen seen;
             answering([&] { replaces = import::laterSetPaths(st, seen, typed, idx.right(2)); });
             imp = seen.files;
             EXPECT_EQ(imp.IdxPath.toStdString(), idx.toStdString());
             if (!replaces) {
                 // Only a set whose marker file is in question, or a link, is refused, having said so.
                 EXPECT_TRUE(markerBefore.isEmpty() && !ui.boxes.empty());
                 return Run{};
             }
             // The question names the file replaced.
             EXPECT_TRUE(!ui.boxes.empty() && ui.boxes.back().text.endsWith(" " + QFileInfo(idx).fileName()));
             if (common::paths::isSymLink(imp.MrkPath)) {
                 EXPECT_THROW(importOne(header, false), common::PelkError);
                 return Run{};
             }
             const QString made = QFile::exists(imp.MrkPath) ? QString() : QFileInfo(imp.MrkPath).fileName();
             importOne(header, false);
             EXPECT_EQ(readMarkers(idx), imported);
             return made.isEmpty() ? Run{nameIn(imp.MrkPath), {}} : Run{{}, {made}};
         }},
        {"read for batch printing", true,
         [&](const QString &, const QString &) {
             QString missing;
             const auto set = batchprint::openSetToRead(st, idx, QLatin1Char('m'), 91, missing);
             return Run{set ? nameIn(set->markerPath()) : QString(), {}};
         }},
    };

    for (const auto &shape : shapes) {
        for (const Pair &set : shape.sets) {
            // The name of the set as the operator types it: spelled as its index.
            const QString typed = QString(set.index).chopped(4);
            auto isLink = [&](const char *name) {
                return std::any_of(shape.links.begin(), shape.links.end(),
                                   [&](const auto &l) { return QByteArray(l.first) == name; });
            };
            QStringList gone;
            for (const auto &[index, marker] : shape.notes)
                gone << QString(index) + ".pelk-gone" << marker;
            auto make = [&] {
                clear(data);
                clear(scratch);
                clear(outside);
                for (const Pair &p : shape.sets) {
                    if (isLink(p.index))
                        continue;
                    const QString mrk = *p.marker ? data + "/" + p.marker : scratch + "/none.m00";
                    writeFixtureSet(data + "/" + p.index, header, markersOf(*p.marker ? p.marker : p.index), mrk);
                }
                for (const char *m : shape.loose)
                    writeFixtureSet(scratch + "/loose.i00", header, markersOf(m), data + "/" + m);
                for (const auto &[name, target] : shape.links) {
                    if (QString(target).startsWith("../outside/"))
                        writeFixtureSet(scratch + "/outside.i00", header, markersOf("OUT"), data + "/" + target);
                    ASSERT_EQ(::symlink(target, QFile::encodeName(data + "/" + name).constData()), 0);
                }
                for (const auto &[index, marker] : shape.notes) {
                    QFile note(data + "/" + index + ".pelk-gone");
                    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
                    note.write("PELKGONE 1\n" + QByteArray(index) + "\t1:4:5.6\n" + marker + '\t' +
                               fileIdentityOf(data + "/" + marker) + '\n');
                }
                idx = data + "/" + set.index;
                st.IdxPath.clear();
                st.MrkPath.clear();
                imp = {};
            };
            for (const auto &command : commands) {
                const std::string where = std::string(shape.name) + ", " + set.index + " " + command.name;
                SCOPED_TRACE(where);
                make();
                const QMap<QString, QByteArray> before = snapshot();
                // A read runs while another holds the set (a Delete Set under way, an import
                // of the name): it answers as the finished removal would, and removes nothing.
                common::FileLock held;
                if (command.reads) {
                    ASSERT_TRUE(sets::tryLockSet(held, idx)) << where;
                }
                Run r;
                EXPECT_NO_THROW(r = command.run(typed, set.marker)) << where;
                held.release();
                ui.boxes.clear();
                if (r.applies) {
                    EXPECT_EQ(r.paired.toStdString(), set.marker) << where;
                }
                if (command.reads || !r.held) {
                    EXPECT_EQ(snapshot(), before) << where;
                    continue;
                }

                // Nothing but the index and the marker file it takes is touched, and what a
                // removal cut short left goes.
                const QMap<QString, QByteArray> after = snapshot();
                for (auto it = before.begin(); it != before.end(); ++it) {
                    if (it.key() == set.index || it.key() == set.marker || r.made.contains(it.key()))
                        continue;
                    if (gone.contains(it.key())) {
                        EXPECT_TRUE(!r.applies || !after.contains(it.key())) << where << ": " << it.key().toStdString();
                    } else {
                        EXPECT_EQ(after.value(it.key()), it.value()) << where << ": " << it.key().toStdString();
                    }
                }
                for (const QString &name : after.keys())
                    EXPECT_TRUE(before.contains(name) || r.made.contains(name)) << where << ": made " << name.toStdString();
            }

            // A removal note of the set while its index stands, naming any file spelled as its
            // marker file (a Delete Set killed before the index went): the next use of the name,
            // or of its folder, lets the note go and nothing else.
            make();
            const QString mrkName = QFileInfo(sets::markerPathFor(idx)).fileName();
            for (const QString &candidate : QDir(data).entryList({mrkName}, QDir::Files)) {
                for (const bool wholeFolder : {false, true}) {
                    const std::string where = std::string(shape.name) + ", " + set.index + " a note naming " +
                                              candidate.toStdString() + (wholeFolder ? ", its folder" : ", its name") +
                                              " used";
                    make();
                    QMap<QString, QByteArray> before = snapshot();
                    for (const QString &g : gone)
                        before.remove(g);
                    const QString note = idx + ".pelk-gone";
                    QFile noteFile(note);
                    ASSERT_TRUE(noteFile.open(QIODevice::WriteOnly));
                    noteFile.write("PELKGONE 1\n" + QByteArray(set.index) + '\t' + fileIdentityOf(idx) + '\n' +
                                   QFile::encodeName(candidate) + '\t' + fileIdentityOf(data + "/" + candidate) + '\n');
                    noteFile.close();
                    // The Delete Set that wrote the note may still be under way, holding the set:
                    // reads leave the note, and pair the set as it stands.
                    const QMap<QString, QByteArray> noted = snapshot();
                    {
                        common::FileLock held;
                        ASSERT_TRUE(sets::tryLockSet(held, idx)) << where;
                        for (const auto &command : commands) {
                            if (!command.reads)
                                continue;
                            Run r;
                            EXPECT_NO_THROW(r = command.run(typed, set.marker)) << where << ", " << command.name;
                            EXPECT_TRUE(!r.applies || r.paired.toStdString() == set.marker)
                                << where << ", " << command.name << ": " << r.paired.toStdString();
                            EXPECT_EQ(snapshot(), noted) << where << ", " << command.name;
                        }
                        ui.boxes.clear();
                    }
                    if (wholeFolder) {
                        EXPECT_NO_THROW(setmgmt::finishSwapsInFolder(data)) << where;
                    } else {
                        common::FileLock lock;
                        EXPECT_NO_THROW({
                            sets::lockSet(lock, idx);
                            sets::recoverSet(idx);
                        }) << where;
                    }
                    EXPECT_FALSE(QFile::exists(note)) << where;
                    EXPECT_EQ(snapshot(), before) << where;
                }
            }

            // Delete Set cut short once the index has gone: the next use of the name removes the
            // marker file it left, as the whole Delete Set would have.
            if (!*set.marker)
                continue;
            const std::string where = std::string(shape.name) + ", " + set.index + " a removal cut short";
            make();
            QMap<QString, QByteArray> before = snapshot();
            for (const QString &g : gone)
                before.remove(g);
            const QString mrk = data + "/" + set.marker;
            faults.set([&](FileStep step, const QString &path) {
                if (step == FileStep::Delete && path == mrk)
                    throw common::PelkError(common::ErrDeviceIO);
            });
            EXPECT_NO_THROW(setmgmt::deleteSetPair(idx)) << where;
            faults.clear();
            ASSERT_TRUE(QFile::exists(mrk) && !QFile::exists(idx)) << where;
            EXPECT_NO_THROW(sets::recoverSet(idx)) << where;
            QMap<QString, QByteArray> expected = before;
            expected.remove(set.index);
            expected.remove(set.marker);
            EXPECT_EQ(snapshot(), expected) << where;
        }
    }

    // The files in question, or the link, are named where a set's marker file cannot be told, in
    // the same words whichever command tells it, and the files in question stay when the set is
    // deleted. A new set that would take one that stays asks first.
    const struct {
        const char *name;
        const char *index;
        std::vector<const char *> others; // an index, or a loose marker file
        const char *link;                 // a dangling link at the marker file's name, if any
        const char *named;                // how every refusal names the files
        const char *kept;                 // how Delete Set names what stays; none for a link, which goes unsaid
        const char *newSetTakes;          // the file a new set of its name would replace, if any
    } inQuestion[] = {
        {"two marker files", "Wires.I00", {"WIRES.M00", "wires.M00"}, nullptr, ": WIRES.M00 or wires.M00.",
         "which file held its markers, WIRES.M00 or wires.M00, so both stay", "WIRES.M00"},
        {"one marker file two indexes could take", "WIRES.I00", {"Wires.M00", "wires.I00"}, nullptr,
         "whether Wires.M00 holds the markers of WIRES.I00 or of wires.I00.",
         "whether Wires.M00 held its markers or those of wires.I00, so it stays", nullptr},
        {"one marker file an index shares with its twin", "S.I00", {"S.M00", "S.i00"}, nullptr,
         "whether S.M00 holds the markers of S.I00 or of S.i00.",
         "whether S.M00 held its markers or those of S.i00, so it stays", nullptr},
        {"a link at the marker file's name", "T.I00", {}, "T.m00", "T.m00 is a link to another file.", nullptr,
         nullptr},
    };
    for (const auto &shape : inQuestion) {
        SCOPED_TRACE(shape.name);
        clear(data);
        clear(copies);
        idx = data + "/" + shape.index;
        const QString typed = QString(shape.index).chopped(4);
        writeFixtureSet(idx, header, markersOf("X"), scratch + "/none.m00");
        for (const QString other : shape.others) {
            const bool index = other.at(other.size() - 3).toLower() == QLatin1Char('i');
            writeFixtureSet(index ? data + "/" + other : scratch + "/loose.i00", header, markersOf(other),
                            index ? scratch + "/none.m00" : data + "/" + other);
        }
        if (shape.link) {
            ASSERT_EQ(::symlink("../outside/gone", QFile::encodeName(data + "/" + shape.link).constData()), 0);
        }
        writeFixtureSet(data + "/R.i00", header, markersOf("R"), data + "/R.m00");
        const QStringList files = QDir(data).entryList(QDir::Files | QDir::System);

        std::vector<QString> told;
        const std::pair<QString, QString> placings[] = {
            {idx, data + "/Q.i00"}, {idx, copies + "/Q.i00"}, {data + "/R.i00", idx}};
        for (const auto &[from, to] : placings) {
            for (const setmgmt::Placing how : {setmgmt::Placing::Copy, setmgmt::Placing::Move}) {
                try {
                    setmgmt::placeSetPair(from, to, how);
                    ADD_FAILURE() << "placed " << from.toStdString() << " on " << to.toStdString();
                } catch (const common::PelkError &e) {
                    EXPECT_TRUE(e.isPlain());
                    told.push_back(e.description());
                }
            }
        }
        try {
            setmgmt::exportSetText(idx, 1, out + "/T.TXT");
        } catch (const common::PelkError &e) {
            EXPECT_TRUE(e.isPlain());
            told.push_back(e.description());
        }
        ui.answer();
        EXPECT_FALSE(setops::SortMarkerSet(st, idx, {}));
        ui.answer();
        sets::SetAsSeen seen;
        EXPECT_FALSE(import::laterSetPaths(st, seen, typed, "00"));
        ui.answer();
        EXPECT_EQ(import::chooseExistingSet(st, typed, false, *rsProd, *rsStyle).outcome,
                  import::ExistingSetChoice::Outcome::Failed);
        for (const auto &box : ui.boxes)
            told.push_back(box.text);
        ui.boxes.clear();
        told.push_back(sets::locateExistingSet(data, shape.index).marker.missingText("?"));
        told.push_back(sets::lookupSet(data, typed).marker.missingText("?"));
        QString missing;
        EXPECT_EQ(batchprint::openSetToRead(st, idx, QLatin1Char('m'), 91, missing), nullptr);
        told.push_back(missing);
        EXPECT_EQ(told.size(), 13u);
        for (const QString &text : told) {
            EXPECT_EQ(text, told.front());
            EXPECT_TRUE(text.contains(shape.named)) << text.toStdString();
        }
        EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::System), files) << "nothing written";
        EXPECT_EQ(QDir(copies).entryList(QDir::Files), QStringList()) << "nothing written";

        const QString deleted = setmgmt::deleteSetPair(idx);
        QStringList left = files;
        left.removeOne(shape.index);
        if (shape.kept) {
            EXPECT_TRUE(deleted.contains(QStringLiteral("The set %1 was deleted.").arg(shape.index)) &&
                        deleted.contains(shape.kept))
                << deleted.toStdString();
        } else {
            EXPECT_EQ(deleted, QString());
            left.removeOne(shape.link);
        }
        EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::System), left);

        if (!shape.newSetTakes)
            continue;
        // A new set of that name takes a file that stays only when the operator says so.
        const QString takes = data + "/" + shape.newSetTakes, newName = QString(shape.newSetTakes).chopped(4);
        const QByteArray kept = fileBytes(takes);
        // Set Entry's new set of the name asks of the same file (its answers: the window's tests).
        const sets::SetLookup typedNew = sets::lookupSet(data, newName);
        EXPECT_EQ(typedNew.outcome, sets::SetLookup::Outcome::NewSet);
        EXPECT_EQ(typedNew.mrkPath.toStdString(), takes.toStdString());
        ui.answer(common::vbNo);
        EXPECT_EQ(import::chooseExistingSet(st, newName, true, *rsProd, *rsStyle).outcome,
                  import::ExistingSetChoice::Outcome::Declined);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes.back().text, common::LangMsg(st, 294) + " " + shape.newSetTakes);
        ui.boxes.clear();
        EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::System), left);
        EXPECT_EQ(fileBytes(takes), kept);
        ui.answer(common::vbYes);
        const import::ExistingSetChoice yes = import::chooseExistingSet(st, newName, true, *rsProd, *rsStyle);
        EXPECT_EQ(yes.outcome, import::ExistingSetChoice::Outcome::NewSet);
        ui.boxes.clear();
        imp = import::firstSetPaths(st, newName, yes.idxPath);
        EXPECT_EQ(imp.MrkPath.toStdString(), takes.toStdString());
        importOne(header, false);
        EXPECT_EQ(readMarkers(imp.IdxPath), imported);
    }

    // A link standing at the name of a set to be made is never followed: making the set refuses,
    // names it and leaves it, and nothing appears where it leads.
    const struct {
        const char *name;
        const char *linked[2]; // the names of the new set's index and marker file
        std::function<void()> make;
    } makers[] = {
        {"Set Entry's Accept", {"N.i00", "N.m00"},
         [&] {
             const sets::SetLookup l = sets::lookupSet(data, "N");
             EXPECT_EQ(l.outcome, sets::SetLookup::Outcome::NewSet);
             st.IdxPath = l.idxPath;
             st.MrkPath = l.mrkPath;
             st.LabLines = 1;
             st.LineWdth = common::kLineWidth;
             sets::openSetFilesWritingHeader(st, {l.idxPath, l.mrkPath}, header);
         }},
        {"an import", {"N.I00", "N.M00"},
         [&] {
             imp = import::firstSetPaths(st, "N", std::nullopt);
             importOne(header, false);
         }},
    };
    for (const auto &maker : makers) {
        for (const char *linked : maker.linked) {
            const std::string where = std::string(maker.name) + ", a link as " + linked;
            clear(data);
            clear(outside);
            const QString link = data + "/" + linked;
            ASSERT_EQ(::symlink("../outside/gone", QFile::encodeName(link).constData()), 0);
            QString refused;
            try {
                maker.make();
            } catch (const common::PelkError &e) {
                refused = e.description();
            }
            sets::closeSetFiles(st);
            EXPECT_TRUE(refused.startsWith(QString(linked) + " is a link")) << where << ": " << refused.toStdString();
            EXPECT_TRUE(common::paths::isSymLink(link)) << where;
            EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::System), QStringList{linked}) << where;
            EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList()) << where;
        }
    }
}

// Set Entry's Yes to a marker file standing without its index, killed before each file step:
// once the next opener has finished what was cut short, the folder holds the loose file as it
// was and no index, or the whole new set with none of the old lines.
TEST_F(SetFaultTable, ANewSetOverALooseMarkerFileKilledAtAnyStepIsNeverHalfMade)
{
    const QString data = f.path("data"), sIdx = data + "/S.i00", sMrk = data + "/S.m00";
    const QByteArray old(10 * common::kMarkerLineLength, 'x');
    const common::SetHeader header = fixtureHeader(2);
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE(killAt);
        for (const QString &name : QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(data + "/" + name);
        QFile loose(sMrk);
        ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
        loose.write(old);
        loose.close();
        const sets::SetMaking making{sets::SetMaking::Kind::New, sets::seeSet({sIdx, sMrk})};
        const int status = runKilledAt(killAt, [&] {
            st.IdxPath = sIdx;
            st.MrkPath = sMrk;
            sets::openSetFilesWritingHeader(st, {sIdx, sMrk}, header, making);
        });
        const bool ranThrough = WIFEXITED(status);
        {
            common::FileLock lock;
            sets::lockSet(lock, sIdx);
            EXPECT_TRUE(sets::recoverSet(sIdx).isEmpty());
        }
        const QStringList files = QDir(data).entryList(QDir::Files);
        if (files == QStringList{"S.m00"}) {
            EXPECT_FALSE(ranThrough);
            EXPECT_EQ(fileBytes(sMrk), old) << "the loose file as it was";
        } else {
            EXPECT_EQ(files, (QStringList{"S.i00", "S.m00"}));
            EXPECT_EQ(fileBytes(sIdx), header.encode());
            EXPECT_EQ(QFileInfo(sMrk).size(), 0) << "none of the old lines stay";
        }
        if (ranThrough)
            break;
    }
}

// A new set "s" cut between its two renames leaves its journal and the marker file renamed in,
// and no index. The next writer of the name, in another letter case, finishes that set before
// it works out its files: it writes nothing over the set it chose its files without, and says
// so; Delete Folder, even past its question, leaves nothing behind.
TEST_F(SetFaultTable, ANewSetCutBeforeItsIndexIsFinishedBeforeTheNextWriterChoosesItsFiles)
{
    const QString data = f.path("data"), sIdx = data + "/s.i00", sMrk = data + "/s.m00";
    const QString srcIdx = data + "/T.i00", srcMrk = data + "/T.m00";
    const QString otherFolder = f.path("other");
    ASSERT_TRUE(QDir().mkpath(otherFolder));
    const common::SetHeader sHeader = fixtureHeader(2);
    // What the writer saw of S before the cut: nothing of the name.
    const sets::SetAsSeen nothing = sets::seeSet({data + "/S.I00", data + "/S.M00"});
    const struct Writer {
        const char *name;
        std::function<void()> write; // raises SetChangedMeanwhile when it meets the finished set
        bool movesSource;
    } writers[] = {
        {"import",
         [&] {
             import::ImportSource from;
             from.setMarkers = [](import::MarkerWriter &w, const import::Progress &) {
                 w.writeMarker({"IMP-1"}, 1);
                 return true;
             };
             import::writeImportedSet(nothing, fixtureHeader(1), false, from, {}, [](qint64) { return true; });
         },
         false},
        {"rename", [&] { setmgmt::placeSetPair(srcIdx, data + "/S.I00", setmgmt::Placing::Move, &nothing); }, true},
        {"copy", [&] { setmgmt::placeSetPair(srcIdx, data + "/S.I00", setmgmt::Placing::Copy, &nothing); }, false},
        {"move from another folder",
         [&] {
             setmgmt::placeSetPair(otherFolder + "/T.i00", data + "/S.I00", setmgmt::Placing::Move, &nothing);
         },
         true},
        {"Delete Folder past its question", [&] { setmgmt::removeFolderSetFiles(data); }, false},
    };
    for (const Writer &writer : writers) {
        SCOPED_TRACE(writer.name);
        for (const QString &folder : {data, otherFolder})
            for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                QFile::remove(folder + "/" + name);
        const bool fromOtherFolder = QByteArray(writer.name).startsWith("move");
        const QString src = fromOtherFolder ? otherFolder + "/T.i00" : srcIdx;
        writeFixtureSet(src, fixtureHeader(1), {{{"T-1"}}});
        const QByteArray srcBytes = fileBytes(src) + fileBytes(sets::markerPathFor(src));

        // Killed as the index of s is renamed in, after its journal and its marker file.
        const int status = runKilledAt(0, [&] {
            common::setFileFaultHook([&](FileStep step, const QString &path) {
                if (step == FileStep::Rename && path == sIdx)
                    ::raise(SIGKILL);
            });
            sets::openSetFilesWritingHeader(st, {sIdx, sMrk}, sHeader,
                                            {sets::SetMaking::Kind::New, sets::seeSet({sIdx, sMrk})});
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_FALSE(QFileInfo::exists(sIdx));
        ASSERT_TRUE(QFileInfo::exists(sMrk));

        if (QByteArray(writer.name).startsWith("Delete")) {
            writer.write();
            EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList()) << "nothing keeps the folder";
            continue;
        }
        EXPECT_THROW(writer.write(), sets::SetChangedMeanwhile);
        EXPECT_EQ(QDir(data).entryList({"s.*", "S.*"}, QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{"s.i00", "s.m00"}))
            << "only the finished set stands under the name";
        EXPECT_EQ(fileBytes(sIdx), sHeader.encode());
        EXPECT_EQ(QFileInfo(sMrk).size(), 0);
        EXPECT_EQ(fileBytes(src) + fileBytes(sets::markerPathFor(src)), srcBytes) << "the source set stays";
        if (writer.movesSource) {
            EXPECT_TRUE(QFileInfo::exists(src));
        }
    }
}

// A new set killed once its temporaries are made and before its journal is placed leaves only
// temporaries, of a name no one holds: they go with the folder, even past its question.
TEST_F(SetFaultTable, ANewSetCutBeforeItsJournalKeepsNoFolder)
{
    const QString data = f.path("data"), sIdx = data + "/S.i00", sMrk = data + "/S.m00";
    const struct {
        const char *name;
        std::function<void()> make;
    } makers[] = {
        {"Set Entry's new set",
         [&] {
             sets::openSetFilesWritingHeader(st, {sIdx, sMrk}, fixtureHeader(2),
                                             {sets::SetMaking::Kind::New, sets::seeSet({sIdx, sMrk})});
         }},
        {"import",
         [&] {
             import::ImportSource from;
             from.setMarkers = [](import::MarkerWriter &w, const import::Progress &) {
                 w.writeMarker({"IMP-1"}, 1);
                 return true;
             };
             import::writeImportedSet(sets::seeSet({sIdx, sMrk}), fixtureHeader(1), false, from, {},
                                      [](qint64) { return true; });
         }},
    };
    for (const auto &maker : makers) {
        SCOPED_TRACE(maker.name);
        ASSERT_TRUE(QDir().mkpath(data));
        writeFixtureSet(data + "/T.i00", fixtureHeader(1), {{{"T-1"}}});
        const int status = runKilledAt(0, [&] {
            common::setFileFaultHook([&](FileStep step, const QString &path) {
                if (step == FileStep::Rename && path == sIdx + ".pelk-swap")
                    ::raise(SIGKILL);
            });
            maker.make();
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        const QStringList left = QDir(data).entryList({"S.*"}, QDir::Files);
        ASSERT_FALSE(left.isEmpty());
        EXPECT_TRUE(std::all_of(left.begin(), left.end(), sets::isSwapLeftover)) << left.join(' ').toStdString();

        setmgmt::removeFolderSetFiles(data);
        EXPECT_TRUE(QDir().rmdir(data))
            << QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
    }
}

// An import of S killed between its two renames: its index went in, its marker file is still a
// temporary beside its journal, over nothing or over a loose S.m00 the operator agreed to
// replace. The next lookup of the name, or reader of the set, finishes that change first and
// finds S whole with its two markers, never the new index over the old file. While another
// program holds S, it says so and leaves the files as they are.
TEST_F(SetFaultTable, AnImportCutBetweenItsRenamesIsFinishedByTheNextLookupOrReader)
{
    const QString data = f.path("data"), sIdx = data + "/S.I00";
    const QByteArray old(10 * common::kMarkerLineLength, 'x');
    const Markers imported{{{"IMP-1"}, 1, QStringLiteral("      ")}, {{"IMP-2"}, 1, QStringLiteral("      ")}};
    // What a command on S found: the marker file it pairs with S.I00 ("" for none), and the last
    // box it showed or the refusal it raised.
    struct Found {
        QString marker, said;
    };
    auto lastBox = [&] { return ui.boxes.empty() ? QString() : ui.boxes.back().text; };
    const struct {
        const char *name;
        std::function<Found()> run;
    } commands[] = {
        {"S imported again",
         [&] {
             for (int i = 0; i < 3; ++i)
                 ui.answer(common::vbYes);
             const import::ExistingSetChoice choice = import::chooseExistingSet(st, "S", false, *rsProd, *rsStyle);
             ui.boxAnswers.clear();
             const bool appends = choice.outcome == import::ExistingSetChoice::Outcome::Append;
             return Found{appends ? choice.seen.files.MrkPath : QString(), lastBox()};
         }},
        {"S typed in Set Entry",
         [&] {
             try {
                 const sets::SetLookup l = sets::lookupSet(data, "S");
                 return Found{l.outcome == sets::SetLookup::Outcome::Found ? l.mrkPath : QString(), {}};
             } catch (const common::PelkError &e) {
                 return Found{{}, e.description()};
             }
         }},
        {"S batch-printed",
         [&] {
             QString missing;
             const auto set = batchprint::openSetToRead(st, sIdx, QLatin1Char('M'), 91, missing);
             return Found{set ? set->markerPath() : QString(), missing};
         }},
        // A rewrite works out the marker file it reads before it takes the set's lock.
        {"S sorted",
         [&] {
             ui.answer();
             const bool sorted = setops::SortMarkerSet(st, sIdx, {});
             return Found{sorted ? sets::markerFileOf(sIdx).path : QString(), lastBox()};
         }},
    };
    for (const bool overLoose : {false, true}) {
        for (const bool held : {false, true}) {
            for (const auto &command : commands) {
                SCOPED_TRACE(std::string(command.name) + (overLoose ? ", over a loose S.m00" : ", a new S") +
                             (held ? ", held by another program" : ""));
                for (const QString &name : QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System))
                    QFile::remove(data + "/" + name);
                if (overLoose) {
                    QFile loose(data + "/S.m00");
                    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
                    loose.write(old);
                }
                const sets::SetAsSeen seen = sets::seeSet({sIdx, data + (overLoose ? "/S.m00" : "/S.M00")});
                const int status = runKilledAt(0, [&] {
                    common::setFileFaultHook([&](FileStep step, const QString &path) {
                        if (step == FileStep::Rename && path == seen.files.MrkPath)
                            ::raise(SIGKILL);
                    });
                    import::ImportSource from;
                    from.setMarkers = [](import::MarkerWriter &w, const import::Progress &) {
                        w.writeMarker({"IMP-1"}, 1);
                        w.writeMarker({"IMP-2"}, 1);
                        return true;
                    };
                    import::writeImportedSet(seen, fixtureHeader(1), false, from, {}, [](qint64) { return true; });
                });
                ASSERT_TRUE(WIFSIGNALED(status));
                ASSERT_TRUE(QFile::exists(sIdx + ".pelk-swap"));
                const QStringList cut = QDir(data).entryList(QDir::Files);

                common::FileLock other;
                if (held)
                    sets::lockSet(other, sIdx);
                ui.boxes.clear();
                const Found found = command.run();
                if (held) {
                    EXPECT_EQ(found.marker, QString());
                    EXPECT_TRUE(found.said.contains("in use by another program")) << found.said.toStdString();
                    EXPECT_EQ(QDir(data).entryList(QDir::Files), cut) << "nothing finished under its holder";
                    continue;
                }
                EXPECT_EQ(QDir(data).entryList(QDir::Files), (QStringList{"S.I00", overLoose ? "S.m00" : "S.M00"}))
                    << found.said.toStdString();
                EXPECT_EQ(found.marker, seen.files.MrkPath) << found.said.toStdString();
                // The old lines do not even read as markers.
                Markers now;
                EXPECT_NO_THROW(now = readMarkers(sIdx, seen.files.MrkPath));
                EXPECT_EQ(now, imported) << "never the old lines";
            }
        }
    }
}

TEST_F(SetFaultTable, RebuiltFilesKeepTheModeAndGroupOfTheSet)
{
    const mode_t oldMask = ::umask(022);
    ASSERT_EQ(::chmod(QFile::encodeName(f.path("data")).constData(), 02775), 0);
    const gid_t group = getgid() == 0 ? 100 : getgid(); // a group the files would not get otherwise
    const Operation ops[] = {operations()[2], operations()[3], operations()[5], operations()[6], operations()[7]};
    for (const Operation &op : ops) {
        makeSetFor(op, kShapes[0]);
        for (const QString &p : {idx, mrk}) {
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), static_cast<uid_t>(-1), group), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0664), 0);
        }
        struct stat idxBefore;
        ASSERT_EQ(::stat(QFile::encodeName(idx).constData(), &idxBefore), 0);
        runAnswering(op);
        for (const QString &p : {idx, mrk}) {
            struct stat sb;
            ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &sb), 0);
            if (p == idx) {
                EXPECT_NE(sb.st_ino, idxBefore.st_ino) << op.name << " did not rebuild the index";
            }
            EXPECT_EQ(sb.st_mode & 07777, 0664u) << op.name << " " << p.toStdString();
            EXPECT_EQ(sb.st_gid, group) << op.name << " " << p.toStdString();
        }
    }
    // A file made afresh gets what a plain create gives.
    {
        sets::NewFile fresh(f.path("data/NEW.i00"));
        fresh.finish();
        struct stat sb;
        ASSERT_EQ(::stat(QFile::encodeName(fresh.path()).constData(), &sb), 0);
        EXPECT_EQ(sb.st_mode & 0777, 0644u);
    }
    ::umask(oldMask);
}

// Sets from other machines and damaged disks: every number taken from the file is checked
// before it is used.
TEST_F(SetFaultTable, DamagedHeadersAreRefusedByName)
{
    const SetShape shape = kShapes[0];
    const std::pair<qint16, qint16> headers[] = {{0, 0}, {-1, 0}, {18, 0}, {255, 0}, {4000, 0}, {2, 5}};
    const std::vector<Operation> ops = operations();
    for (const auto &[lines, dbl] : headers) {
        damageHeader = [lines = lines, dbl = dbl](common::SetHeader &h) {
            h.SetLines = lines;
            h.SetDbl = dbl;
        };
        const std::string where = "SetLines " + std::to_string(lines) + ", SetDbl " + std::to_string(dbl);
        for (const Operation &op : {ops[0], ops[6], ops[7]}) { // open for entry, conversion, repair
            writeFreshSetFor(op, shape);
            const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
            const size_t boxes = ui.boxes.size();
            if (QByteArray(op.name) == "append")
                EXPECT_FALSE(tryOpenForEntry()) << where;
            else
                runAnswering(op);
            if (QByteArray(op.name) != "append") {
                ASSERT_GT(ui.boxes.size(), boxes) << where << " " << op.name;
                EXPECT_TRUE(ui.boxes.back().text.contains("PANEL.i00 is damaged")) << ui.boxes.back().text.toStdString();
            }
            EXPECT_EQ(fileBytes(idx), idxBefore) << where << " " << op.name;
            EXPECT_EQ(fileBytes(mrk), mrkBefore) << where << " " << op.name;
        }
        try {
            openForEntry();
            ADD_FAILURE() << where << " opened";
        } catch (const common::PelkError &e) {
            EXPECT_EQ(e.number(), common::ErrBadRecordLength);
            EXPECT_TRUE(e.description().contains("PANEL.i00")) << e.description().toStdString();
        }
        closeEntry();
    }
}

// A sparse index file whose length gives more markers than a marker number counts (record
// numbers are 32-bit) is refused as a damaged header is; one record less is a set.
TEST_F(SetFaultTable, AnIndexTooLongToCountItsMarkersIsRefusedAsDamaged)
{
    constexpr qint64 most = std::numeric_limits<qint32>::max(); // records, the header's five included
    const struct {
        qint64 bytes;
        bool refused;
    } cases[] = {{most * common::kMarkerIndexLength, false},
                 {(most + 1) * common::kMarkerIndexLength, true},
                 {qint64(1) << 40, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        writeSet(kShapes[0]);
        ASSERT_EQ(::truncate(QFile::encodeName(idx).constData(), c.bytes), 0);
        const QByteArray mrkBefore = fileBytes(mrk);
        st.IdxPath = idx;
        st.MrkPath = mrk;
        st.LineWdth = common::kLineWidth;
        try {
            sets::openSetFiles(st);
            EXPECT_FALSE(c.refused) << "opened";
            EXPECT_EQ(sets::markersInOpenIndex(st), most - common::kHeaderIndexRecords);
        } catch (const common::PelkError &e) {
            EXPECT_TRUE(c.refused) << e.description().toStdString();
            EXPECT_EQ(e.number(), common::ErrBadRecordLength);
            EXPECT_TRUE(e.description().startsWith("The set PANEL.i00 is damaged (")) << e.description().toStdString();
        }
        sets::closeSetFiles(st);
        EXPECT_EQ(QFileInfo(idx).size(), c.bytes);
        EXPECT_EQ(fileBytes(mrk), mrkBefore);
    }
}

TEST_F(SetFaultTable, DamagedMarkerRecordsAreNeverWrittenThrough)
{
    const SetShape shape = kShapes[0]; // 4 line records a marker, 12 in the file
    const qint32 firsts[] = {0, -1, 13, std::numeric_limits<qint32>::max()};
    for (const qint32 first : firsts) {
        damagedMrkFirst = first;
        const std::string where = "MrkFirst " + std::to_string(first);
        writeFreshSetFor(operations()[0], shape);
        const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);

        // Shown: the damage is reported, and an alter of what is shown writes nothing.
        openForEntry();
        const size_t boxes = ui.boxes.size();
        ui.answer();
        show(2);
        ASSERT_EQ(ui.boxes.size(), boxes + 1) << where;
        EXPECT_TRUE(ui.boxes.back().text.startsWith("Error 59")) << ui.boxes.back().text.toStdString();
        type("ALT");
        ui.answer();
        EXPECT_FALSE(store->StoreMarker(mode).stored) << where;
        EXPECT_EQ(fileBytes(idx), idxBefore) << where;
        EXPECT_EQ(fileBytes(mrk), mrkBefore) << where;

        // Deleted: the record goes, and no line is written for it.
        ui.answer();
        show(2);
        ui.answer(common::vbYes);
        EXPECT_TRUE(store->Delete(mode)) << where;
        EXPECT_EQ(fileBytes(mrk), mrkBefore) << where;
        EXPECT_EQ(fileBytes(idx).size(), idxBefore.size() - common::kMarkerIndexLength) << where;
        closeEntry();

        // Repaired: the markers before it stay, it and those after go (a dead entry only goes).
        writeFreshSetFor(operations()[7], shape);
        runAnswering(operations()[7]);
        const Markers expected = first == 0 ? Markers{fixtureContent(shape)[0], fixtureContent(shape)[2]}
                                            : Markers{fixtureContent(shape)[0]};
        EXPECT_EQ(readMarkers(idx), expected) << where;
        EXPECT_EQ(QFile(mrk).size(), expected.size() * 4 * common::kMarkerLineLength) << where << ": compact";

        // Converted: refused whole, unless the entry is dead.
        writeFreshSetFor(operations()[6], shape);
        const QByteArray oldIdx = fileBytes(idx), oldMrk = fileBytes(mrk);
        const size_t before = ui.boxes.size();
        runAnswering(operations()[6]);
        if (first == 0) {
            EXPECT_EQ(readMarkers(idx), (Markers{fixtureContent(shape)[0], fixtureContent(shape)[2]})) << where;
        } else {
            ASSERT_GT(ui.boxes.size(), before) << where;
            EXPECT_TRUE(ui.boxes.back().text.contains("damaged")) << ui.boxes.back().text.toStdString();
            EXPECT_EQ(fileBytes(idx), oldIdx) << where;
            EXPECT_EQ(fileBytes(mrk), oldMrk) << where;
        }
    }
}

TEST_F(SetFaultTable, ASetOpenInOneProgramIsRefusedToAnother)
{
    writeSet(kShapes[0]);
    openForEntry();
    // Another program (a child process of its own) tries to append, repair and convert.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int refused = 0;
        ScriptedUi childUi;
        common::AppState other(childUi);
        other.IdxPath = idx;
        other.MrkPath = mrk;
        other.LineWdth = common::kLineWidth;
        try {
            sets::openSetFiles(other);
        } catch (const common::PelkError &e) {
            refused += e.number() == common::ErrPermissionDenied && e.description().contains("PANEL.i00 is in use");
        }
        childUi.answer().answer();
        refused += !sets::RepairSetFiles(other, idx, mrk);
        refused += !sets::ConvertRecords(other, idx, *rsProd, *rsStyle);
        for (const auto &b : childUi.boxes)
            refused += b.text.contains("in use by another program") ? 10 : 0;
        childUi.boxAnswers.clear();
        ::_exit(refused);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 23) << "open, repair and conversion each refused, the last two with the message";

    // Meanwhile this program's markers all went in.
    for (int k = 0; k < 20; ++k) {
        type(QStringLiteral("MINE%1").arg(k));
        ASSERT_TRUE(store->StoreMarker(mode).stored);
    }
    closeEntry();
    EXPECT_EQ(readMarkers(idx).size(), 3 + 20);
    EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files), QStringList({"PANEL.i00", "PANEL.m00"}))
        << "nothing but the set's files";
}

TEST_F(SetFaultTable, PipesNamedLikeSetsAreNeitherListedNorOpened)
{
    const QString trap = f.path("data/trap.i00");
    ASSERT_EQ(::mkfifo(QFile::encodeName(trap).constData(), 0644), 0);
    writeSet(kShapes[0]);
    EXPECT_EQ(sets::listSetFiles(f.path("data")), QStringList({"PANEL.i00"}));
    EXPECT_TRUE(sets::findSetIndexFiles(f.path("data"), "trap").isEmpty());
    common::RecordFile r;
    EXPECT_EQ(testing_support::errorOf([&] { r.open(trap, 38, common::RecordFile::Mode::Read); }),
              common::ErrPathFileAccess);
    EXPECT_EQ(testing_support::errorOf([&] { r.open(trap, 38, common::RecordFile::Mode::ReadWrite); }),
              common::ErrPathFileAccess);
}

} // namespace
