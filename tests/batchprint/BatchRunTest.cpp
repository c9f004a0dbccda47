#include "BatchPrintFixture.h"
#include "common/RecordFile.h"
#include "support/FileFaultScope.h"

#include <QDir>
#include <QFile>
#include <utility>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::BatchPrintSetup;
using testing_support::FixtureMarker;

// The soft limit of open files lowered for the life of the scope, as a desktop session sets it.
class FileLimit {
public:
    explicit FileLimit(rlim_t files)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &m_before), 0);
        rlimit lowered = m_before;
        lowered.rlim_cur = std::min(files, m_before.rlim_cur);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_before); }

private:
    rlimit m_before{};
};

struct statx statOf(const QString &path)
{
    struct statx sx {};
    EXPECT_EQ(::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_CTIME, &sx), 0)
        << path.toStdString();
    return sx;
}

bool changedLater(const struct statx_timestamp &a, const struct statx_timestamp &b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// Deletes the two files of a set and makes the set again from those of `made` (another folder)
// on the inode numbers the deleted ones freed, as a file system without birth times does for the
// next files made in the folder. Such a file system gives the lowest free number: those below the
// set's, freed by other programs, are held meanwhile, and files made on other numbers go again.
// `reused` tells whether the numbers were given again: other programs making files in the folder's
// part of the disk may take them first. The clock is let pass the old files' change time first, as
// a person's Delete and Copy would.
void remakeOnFreedInodes(const QString &idxPath, const QString &mrkPath, const QString &madeIdx, const QString &madeMrk,
                         bool &reused)
{
    const QString folder = QFileInfo(idxPath).path();
    const struct statx oldIdx = statOf(idxPath), oldMrk = statOf(mrkPath);
    const QString probe = folder + "/clock-probe";
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QFile(probe).open(QIODevice::WriteOnly);
        const struct statx now = statOf(probe);
        QFile::remove(probe);
        return changedLater(now.stx_ctime, oldIdx.stx_ctime) && changedLater(now.stx_ctime, oldMrk.stx_ctime);
    }));
    QStringList others;
    int files = 0;
    const auto makeFile = [&folder, &others, &files](quint64 &ino) {
        const QString path = folder + QString("/held-%1").arg(files++);
        others.append(path);
        ino = QFile(path).open(QIODevice::WriteOnly) ? statOf(path).stx_ino : 0;
        return path;
    };
    const quint64 top = std::max(oldIdx.stx_ino, oldMrk.stx_ino);
    for (quint64 ino = 0; ino <= top && files < 100000;)
        makeFile(ino);
    // Written back first: a file being written back is freed only once that is done.
    for (const QString &path : {idxPath, mrkPath}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_EQ(::fsync(f.handle()), 0);
    }
    ASSERT_TRUE(QFile::remove(idxPath));
    ASSERT_TRUE(QFile::remove(mrkPath));
    std::map<quint64, QString> made;
    reused = QTest::qWaitFor(
        [&] {
            quint64 ino = 0;
            const QString path = makeFile(ino);
            if (ino == oldIdx.stx_ino || ino == oldMrk.stx_ino) {
                made[ino] = path;
                others.removeLast();
            }
            return made.size() == 2;
        },
        1000);
    for (const QString &path : others)
        QFile::remove(path);
    for (const quint64 ino : {oldIdx.stx_ino, oldMrk.stx_ino})
        if (!made.count(ino))
            made[ino] = folder + QString("/remade-%1").arg(ino);
    const auto fill = [](const QString &from, const QString &to, const QString &name) {
        QFile in(from), out(to);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(in.readAll()), in.size());
        out.close();
        ASSERT_EQ(::rename(QFile::encodeName(to).constData(), QFile::encodeName(name).constData()), 0);
    };
    fill(madeIdx, made[oldIdx.stx_ino], idxPath);
    fill(madeMrk, made[oldMrk.stx_ino], mrkPath);
}

qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// A marker of one line with serial groups {From, To, Inc, Lev}.
FixtureMarker serial(const QString &line, QList<std::array<qint16, 4>> groups, qint32 copies = 1)
{
    return {{line}, copies, "      ", 0, std::move(groups)};
}

TEST(BatchRunCount, CountsCopiesSetCopiesAndSerialLevels)
{
    const struct {
        const char *name;
        QList<FixtureMarker> markers;
        const char *copies, *varCopies;
        const char *prompt;
    } cases[] = {
        {"no copies of its own: variable copies", {{{"a"}, 1}}, "2", "3", "Labels to print - Default = 6"},
        {"copies of its own", {{{"a"}, 4}}, "2", "3", "Labels to print - Default = 8"},
        {"capital A to small d by 1 to 5", {serial("!-$", {{65, 100, 1, 1}, {1, 5, 1, 2}})}, "1", "1",
         "Labels to print - Default = 150"},
        {"1 to 10 by 3", {serial("$$", {{1, 10, 3, 1}})}, "1", "1", "Labels to print - Default = 4"},
        {"10 down to 1 by -3", {serial("$$", {{10, 1, -3, 1}})}, "1", "1", "Labels to print - Default = 4"},
        {"a level 0 group prints as text", {serial("$$", {{1, 10, 1, 0}})}, "1", "1", "Labels to print - Default = 1"},
        {"a dead entry counts nothing", {{{"a"}, 2}, {{"b"}, 5}}, "1", "1", "Labels to print - Default = 2"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        BatchPrintSetup c;
        const QString path = c.writeSet("S.I01", 68, k.markers);
        if (QString(k.name).startsWith("a dead")) {
            common::MarkerIndexRecord r = testing_support::indexRecordAt(path, 2);
            r.MrkFirst = 0;
            common::RecordFile(path, common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite).write(7, r.encode());
        }
        ASSERT_TRUE(c.open());
        ASSERT_EQ(c.add("S.I01"), "");
        c.dlg->txtCopy->setText(k.copies);
        c.dlg->txtVar->setText(k.varCopies);
        EXPECT_EQ(c.print(common::vbCancel), k.prompt);
        EXPECT_TRUE(c.recorders.empty()) << "nothing printed";
    }
}

TEST(BatchRunCount, ThePromptShowsEverySlotThatPrints)
{
    BatchPrintSetup c;
    c.assign(1, 30, "Therm");
    c.assign(3, 31, "Therm");
    const QString d = c.writeSet("D.I01", 68, {serial("$", {{1, 120, 1, 1}})});
    const QString s1 = c.writeSet("S1.I01", 30, {serial("$", {{1, 48, 1, 1}})});
    const QString s3 = c.writeSet("S3.I01", 31, {{{"x"}, 6}});
    ASSERT_TRUE(c.open());
    // Slot 2 is empty, so the screen takes product 31 for one without a slot: the list is
    // made here as Add would make it with slot 2 in use.
    for (const QString &e : {"068 - " + d, "030 - " + s1, "031 - " + s3})
        c.dlg->lstPrint->addItem(e);
    EXPECT_EQ(c.print(common::vbCancel), "Labels to print - Default = 120 - Printer #1 = 48 - Printer #3 = 6");
    EXPECT_EQ(c.ui.boxes.back().buttons, common::MsgButtons::OKCancel);
    EXPECT_EQ(c.dlg->run()->s.RunTotal, 174);
}

// The run counted and printed again and again with one more of the sets' reads failing, until
// a run fails none: each prints as the run without a fault does, or prints nothing and shows one
// box, leaving the list as it was.
TEST(BatchRunFailedReads, EachReadFailedInTurnPrintsAsWithoutFaultOrNothingWithOneBox)
{
    QStringList cleanBoxes, cleanTrace;
    for (int failAt = 0;; ++failAt) {
        BatchPrintSetup c;
        c.assign(1, 30, "Therm");
        c.writeSet("S1.I01", 68, {{{"S1"}}, serial("S1-$", {{1, 2, 1, 1}}, 2)});
        c.writeSet("S2.I01", 30, {{{"S2"}, 3}});
        ASSERT_TRUE(c.open());
        ASSERT_EQ(c.add("S1.I01"), "");
        ASSERT_EQ(c.add("S2.I01"), "");
        const QStringList list = c.entries();
        const size_t from = c.ui.boxes.size();
        int reads = 0;
        QString failing;
        testing_support::FileFaultScope faults([&](common::FileStep step, const QString &path) {
            if (step != common::FileStep::Read || path == c.st.Lang.path())
                return;
            // A file whose read failed fails again, as a bad sector does.
            if (++reads == failAt || path == failing) {
                failing = path;
                throw common::PelkError(common::ErrDeviceIO);
            }
        });
        for (int i = 0; i < 4; ++i)
            c.ui.answer();
        c.dlg->cmdprint->click();
        faults.clear();
        c.ui.boxAnswers.clear();
        QStringList boxes;
        for (size_t i = from; i < c.ui.boxes.size(); ++i)
            boxes << c.ui.boxes[i].text;
        c.trace.removeIf([](const QString &t) { return t.startsWith("choose "); });
        if (failAt == 0) {
            cleanBoxes = boxes;
            cleanTrace = c.trace;
            ASSERT_GT(reads, 0);
            ASSERT_TRUE(cleanTrace.join(' ').contains("S1-2")) << cleanTrace.join(' ').toStdString();
            continue;
        }
        if (reads < failAt) {
            EXPECT_EQ(c.trace, cleanTrace);
            break;
        }
        const std::string where = "read " + std::to_string(failAt) + " fails";
        if (boxes == cleanBoxes && c.trace == cleanTrace)
            continue;
        QStringList errors;
        for (const QString &text : boxes)
            if (!cleanBoxes.contains(text))
                errors << text;
        EXPECT_EQ(errors.size(), 1) << where << ": " << boxes.join(" / ").toStdString();
        // A printer's document handed over before the read failed is the one the run without a
        // fault hands over; the one the failed read was for is killed, never handed over.
        for (const QString &queue : {QStringLiteral("Office"), QStringLiteral("Therm")}) {
            const auto of = [&](const QStringList &trace) {
                return trace.filter(QRegularExpression('^' + queue + ':'));
            };
            const QStringList now = of(c.trace);
            if (now.join(' ').contains(":endDoc"))
                EXPECT_EQ(now, of(cleanTrace)) << where;
            else
                EXPECT_TRUE(now.isEmpty() || now.back().startsWith(queue + ":killDoc"))
                    << where << ": " << now.join(' ').toStdString();
        }
        EXPECT_EQ(c.entries(), list) << where;
    }
}

class BatchRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        c.assign(1, 30, "Therm");
        ASSERT_TRUE(c.open());
    }
    QString data(const QString &name) { return c.f.path("data/" + name); }

    BatchPrintSetup c;
};

TEST_F(BatchRunTest, EachSetPrintsSetCopiesTimesInListOrder)
{
    c.writeSet("S1.I01", 68, {{{"S1"}}});
    c.writeSet("S2.I01", 68, {{{"S2a"}}, serial("S2-$", {{1, 2, 1, 1}}, 2)});
    ASSERT_EQ(c.add("S2.I01"), "");
    ASSERT_EQ(c.add("S1.I01"), "");
    c.dlg->txtCopy->setText("2");
    EXPECT_EQ(c.print(), "Labels to print - Default = 12");
    EXPECT_EQ(c.pieces("Office"), "S1|S1|S2a|S2-1|S2-1|S2-2|S2-2|S2a|S2-1|S2-1|S2-2|S2-2");
    EXPECT_EQ(c.trace.count("Office:newPage"), 11) << "one label a page";
    EXPECT_EQ(c.trace.last(), "Office:endDoc");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c.dlg) << "a finished run closes the screen";
}

TEST_F(BatchRunTest, AProductChangeEndsTheGroupBeforeTheNextPrinterIsChosen)
{
    c.writeSet("P.I01", 68, {{{"P"}}});
    c.writeSet("Q.I01", 30, {{{"Q"}}});
    ASSERT_EQ(c.add("P.I01"), "");
    ASSERT_EQ(c.add("Q.I01"), "");
    EXPECT_EQ(c.print(), "Labels to print - Default = 1 - Printer #1 = 1");
    // Each group on its own printer; the program's current printer stays Office throughout.
    EXPECT_EQ(c.trace, (QStringList{"choose Therm", "Therm:print Q (current Office)", "Therm:endDoc (current Office)",
                                    "choose Office", "Office:print P", "Office:endDoc"}));
}

TEST_F(BatchRunTest, ASlotPrinterThatIsNotInstalledStopsWithPrinterError)
{
    c.assign(1, 30, "Ghost");
    c.writeSet("Q.I01", 30, {{{"Q"}}});
    c.writeSet("P.I01", 68, {{{"P"}}});
    ASSERT_EQ(c.add("Q.I01"), "");
    ASSERT_EQ(c.add("P.I01"), "");
    c.ui.answer(); // the printer error
    EXPECT_EQ(c.print(), "Labels to print - Default = 1 - Printer #1 = 1");
    EXPECT_EQ(c.ui.boxes.back().text, "Printer error, check printer setup\n\nProduct 30 prints on Ghost (not installed).");
    EXPECT_EQ(c.ui.boxes.back().icon, common::MsgIcon::Critical);
    EXPECT_TRUE(c.trace.isEmpty()) << "nothing of the group printed";
    ASSERT_TRUE(c.dlg);
    EXPECT_EQ(c.dlg->focusWidget(), c.dlg->cmdCancel);
    EXPECT_EQ(c.dlg->txtCount->text(), "0%");
    EXPECT_TRUE(c.dlg->cmdprint->isEnabled());

    c.dlg->cmdCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c.dlg) << "the next Cancel closes the screen";
}

// No system default and no default label printer: the slot table's load leaves no printer
// named, so a product without a slot of its own prints on the printer the screen names.
TEST(BatchRunNoDefault, AProductWithoutAPrinterPrintsOnThePrinterTheScreenNames)
{
    BatchPrintSetup c({{"pelk-t1", "usb", {}, "PELK-T1 Label Printer"}, {"Therm", "usb", {}, "PELK-T1 Label Printer"}});
    c.printers->defaultName.clear();
    c.st.WinPrinterName = c.st.printers().currentPrinter();
    c.st.WinPrinterIndex = -1;
    c.st.PrinterNames[0] = c.st.WinPrinterName;
    ASSERT_TRUE(c.st.PrinterNames[0].isEmpty());
    c.assign(1, 30, "Therm");
    c.writeSet("P.I01", 68, {{{"P"}, 2}});
    ASSERT_TRUE(c.open());
    const QString named = c.dlg->lblPrinter->text().trimmed();
    EXPECT_EQ(named, "pelk-t1");
    ASSERT_EQ(c.add("P.I01"), "");

    EXPECT_EQ(c.print(), "Labels to print - Default = 2");
    EXPECT_EQ(c.ui.boxes.size(), 1u) << "no printer error after the prompt";
    EXPECT_EQ(c.trace, (QStringList{"choose " + named, named + ":print P", named + ":newPage", named + ":print P",
                                    named + ":endDoc"}));
}

TEST_F(BatchRunTest, CancelOnThePromptKeepsTheScreen)
{
    c.writeSet("P.I01", 68, {{{"P"}}});
    ASSERT_EQ(c.add("P.I01"), "");
    c.dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.dlg));
    EXPECT_EQ(c.print(common::vbCancel), "Labels to print - Default = 1");
    ASSERT_TRUE(c.dlg);
    EXPECT_TRUE(c.recorders.empty());
    EXPECT_EQ(c.dlg->focusWidget(), c.dlg->picker->files);
    EXPECT_FALSE(c.dlg->run()->printing());
}

TEST_F(BatchRunTest, CancelWhilePrintingDiscardsTheDocument)
{
    c.writeSet("P.I01", 68, {{{"P1"}, 3}, {{"P2"}, 3}});
    ASSERT_EQ(c.add("P.I01"), "");
    // The operator presses Cancel while the first label prints; the run sees it when it
    // lets window events through, and stops after the marker in hand.
    c.st.PrinterObjectFor("Office");
    c.recorders["Office"]->onPrint = [this] {
        QMetaObject::invokeMethod(c.dlg->cmdCancel, &QPushButton::click, Qt::QueuedConnection);
        EXPECT_FALSE(c.dlg->lstPrint->isEnabled());
        EXPECT_FALSE(c.dlg->cmdAdd->isEnabled());
        EXPECT_FALSE(c.dlg->cmdprint->isEnabled());
        EXPECT_FALSE(c.dlg->cmdAlgn->isEnabled());
    };
    c.trace.clear();
    EXPECT_EQ(c.print(), "Labels to print - Default = 6");
    EXPECT_TRUE(c.trace.contains("Office:killDoc"));
    EXPECT_FALSE(c.trace.contains("Office:endDoc")) << "nothing reaches the printer";
    EXPECT_FALSE(c.trace.contains("Office:print P2"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c.dlg);
}

TEST_F(BatchRunTest, ClosingTheWindowWhilePrintingIsCancel)
{
    c.writeSet("P.I01", 68, {{{"P"}, 3}});
    ASSERT_EQ(c.add("P.I01"), "");
    c.st.PrinterObjectFor("Office");
    c.recorders["Office"]->onPrint = [this] { QMetaObject::invokeMethod(c.dlg, &QWidget::close, Qt::QueuedConnection); };
    EXPECT_EQ(c.print(), "Labels to print - Default = 3");
    EXPECT_TRUE(c.trace.contains("Office:killDoc"));
    EXPECT_FALSE(c.trace.contains("Office:endDoc"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c.dlg) << "deleted only after the run returned";
}

// Ends after printing began throw the document in hand away.
TEST_F(BatchRunTest, ErrorsWhilePrintingDiscardTheDocument)
{
    const struct {
        const char *name;
        std::function<void(BatchPrintSetup &)> fault; // while the first set prints
        QString box;
        bool screenStays;
    } cases[] = {
        {"the printer fails", [](BatchPrintSetup &) { throw platform::PrinterError("jammed"); },
         "Printer error, check printer setup\n\nOffice: jammed", true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        if (!c.dlg) {
            ASSERT_TRUE(c.open());
        }
        c.dlg->cmdClear->click();
        c.writeSet("S1.I01", 68, {{{"S1"}, 2}});
        c.writeSet("S2.I01", 68, {{{"S2"}}});
        ASSERT_EQ(c.add("S1.I01"), "");
        ASSERT_EQ(c.add("S2.I01"), "");
        c.st.PrinterObjectFor("Office");
        bool faulted = false;
        c.recorders["Office"]->onPrint = [&] {
            if (!std::exchange(faulted, true))
                k.fault(c);
        };
        c.trace.clear();
        c.ui.answer();
        EXPECT_EQ(c.print(), "Labels to print - Default = 3");
        EXPECT_EQ(c.ui.boxes.back().text, k.box);
        EXPECT_EQ(c.trace.last(), "Office:killDoc");
        EXPECT_FALSE(c.trace.contains("Office:endDoc"));
        EXPECT_FALSE(c.trace.contains("Office:print S2"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bool(c.dlg), k.screenStays);
        c.recorders["Office"]->onPrint = nullptr;
    }
}

// A run that stops before a set keeps what the sets before it printed: their labels reach their
// printers, whatever group they were in, and the words say which sets printed and which did not.
TEST_F(BatchRunTest, AStopBeforeASetKeepsWhatTheSetsBeforeItPrinted)
{
    const QString changed = "The set B.I01 was changed by another window or program after its labels were counted. "
                            "The run stopped before printing it: print it again to print it as it now stands.";
    const QString markerGone = "Could not find file - " + data("B.m01");
    // Another program writes B anew and renames its files over the set's.
    const auto replaceB = [this] {
        ASSERT_TRUE(QDir().mkpath(data("new")));
        c.writeSet("new/B.I01", 68, {{{"B-NEW"}}});
        ASSERT_EQ(::rename(QFile::encodeName(data("new/B.I01")).constData(), QFile::encodeName(data("B.I01")).constData()), 0);
        ASSERT_EQ(::rename(QFile::encodeName(data("new/B.m01")).constData(), QFile::encodeName(data("B.m01")).constData()), 0);
    };
    const auto removeBsMarkers = [this] { ASSERT_TRUE(QFile::remove(data("B.m01"))); };
    const QString refused = "The printer Office refused the document: Destination \"Office\" is not accepting jobs.";
    // Fifty labels of A on product 21: ten rows of five, a page each, the sheet ended by the offset's feed.
    QStringList sheetOfA;
    for (int row = 1; row <= 10; ++row)
        sheetOfA << QStringList(5, "Office:print A") << (row < 10 ? "Office:newPage" : "Office:endDoc");
    // Another program deletes B, then makes a set of another shape under its name.
    bool reused = true;
    const auto remakeB = [this, &reused] {
        ASSERT_TRUE(QDir().mkpath(data("new")));
        c.writeSet("new/B.I01", 68, QList<FixtureMarker>(5, {{"B-NEW-1", "B-NEW-2", "B-NEW-3"}}), false, 3);
        remakeOnFreedInodes(data("B.I01"), data("B.m01"), data("new/B.I01"), data("new/B.m01"), reused);
    };
    const struct {
        const char *name;
        QStringList sets;
        bool whileAPrints; // else at the prompt
        std::function<void()> change;
        QString box;
        QStringList printed; // by queue: the labels, then the document handed over
        QString refusal = {}; // of the document in hand, by Office
        common::IdentityMarks marks = {}; // what the file system keeps to tell a file made later
        qint16 product = 68; // of the sets but Q
        qint32 copiesOfA = 1;
        int accepted = 0; // documents Office accepts before it refuses
    } cases[] = {
        {"B replaced at the prompt", {"A", "B", "C"}, false, replaceB,
         changed + "\n\nPrinted: A.I01\nNot printed: B.I01, C.I01", {"Office:print A", "Office:endDoc"}},
        {"B's marker file gone at the prompt", {"A", "B", "C"}, false, removeBsMarkers,
         markerGone + "\n\nPrinted: A.I01\nNot printed: B.I01, C.I01", {"Office:print A", "Office:endDoc"}},
        {"B's marker file gone while A prints", {"A", "B", "C"}, true, removeBsMarkers,
         markerGone + "\n\nPrinted: A.I01\nNot printed: B.I01, C.I01", {"Office:print A", "Office:endDoc"}},
        {"a group on another printer before", {"Q", "A", "B", "C"}, false, replaceB,
         changed + "\n\nPrinted: Q.I01, A.I01\nNot printed: B.I01, C.I01",
         {"Therm:print Q (current Office)", "Therm:endDoc (current Office)", "Office:print A", "Office:endDoc"}},
        {"B first", {"B", "C"}, false, replaceB, changed + "\n\nPrinted: none\nNot printed: B.I01, C.I01", {}},
        // The sets of the refused document did not print either, and the printer says why.
        {"the document in hand refused", {"Q", "A", "B", "C"}, false, replaceB,
         "Printer error, check printer setup\n\n" + refused + "\n\n" + changed +
             "\n\nPrinted: Q.I01\nNot printed: A.I01, B.I01, C.I01",
         {"Therm:print Q (current Office)", "Therm:endDoc (current Office)", "Office:print A", "Office:endDoc",
          "Office:killDoc"},
         refused},
        {"a long list, names repeating", {"A", "A", "B", "C", "D", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "E"},
         false, replaceB,
         "Printer error, check printer setup\n\n" + refused + "\n\n" + changed +
             "\n\nPrinted: none\nNot printed: A.I01, B.I01, C.I01, D.I01, E.I01, F.I01, G.I01, H.I01, I.I01, J.I01 "
             "and 2 more",
         {"Office:print A", "Office:newPage", "Office:print A", "Office:endDoc", "Office:killDoc"},
         refused},
        // A set that printed nothing before the group is none of the refused document's.
        {"the document in hand refused, an empty set before it", {"0E", "A", "A2", "B", "C"}, false, replaceB,
         "Printer error, check printer setup\n\n" + refused + "\n\n" + changed +
             "\n\nPrinted: 0E.I01\nNot printed: A.I01, A2.I01, B.I01, C.I01",
         {"Office:print A", "Office:newPage", "Office:print A2", "Office:endDoc", "Office:killDoc"},
         refused},
        // On page-offset stock A's sheet is a document of its own, and the offset's feed another.
        {"the document in hand refused, A's sheet and the feed accepted", {"A", "A2", "B"}, false, replaceB,
         "Printer error, check printer setup\n\n" + refused + "\n\n" + changed +
             "\n\nPrinted: A.I01\nNot printed: A2.I01, B.I01",
         sheetOfA + QStringList{"Office:print ", "Office:endDoc", "Office:print A2", "Office:print ", "Office:print ",
                                "Office:print ", "Office:print ", "Office:endDoc", "Office:killDoc"},
         refused, {}, 21, 50, 2},
        {"B deleted and made again at the prompt, without birth times", {"A", "B", "C"}, false, remakeB,
         changed + "\n\nPrinted: A.I01\nNot printed: B.I01, C.I01", {"Office:print A", "Office:endDoc"},
         {},
         {.birthTime = false}},
        {"B deleted and made again at the prompt, without birth times or generations", {"A", "B", "C"}, false, remakeB,
         changed + "\n\nPrinted: A.I01\nNot printed: B.I01, C.I01", {"Office:print A", "Office:endDoc"},
         {},
         {.birthTime = false, .generation = false}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // Tried again while the freed inode numbers went to another program meanwhile.
        reused = false;
        for (int attempt = 1; !reused && attempt <= 5; ++attempt) {
            reused = true;
            if (!c.dlg) {
                ASSERT_TRUE(c.open());
            }
            c.dlg->cmdClear->click();
            for (const QString &set : k.sets) {
                // 0E is a set without markers.
                c.writeSet(set + ".I01", set == "Q" ? 30 : k.product,
                           set == "0E" ? QList<FixtureMarker>{} : QList<FixtureMarker>{{{set}, set == "A" ? k.copiesOfA : 1}});
                ASSERT_EQ(c.add(set + ".I01"), "");
            }
            c.st.PrinterObjectFor("Office");
            c.recorders["Office"]->onPrint = [&] {
                if (k.whileAPrints)
                    k.change();
            };
            c.recorders["Office"]->refusal = k.refusal;
            c.recorders["Office"]->accepting = k.accepted;
            c.ui.onBox = [&](const testing_support::ScriptedUi::Box &box) {
                if (!k.whileAPrints && box.text.startsWith("Labels to print"))
                    k.change();
            };
            c.trace.clear();
            c.ui.answer();
            common::setIdentityMarks(k.marks);
            EXPECT_TRUE(c.print().startsWith("Labels to print"));
            common::setIdentityMarks({});
            c.ui.onBox = nullptr;
            c.recorders["Office"]->onPrint = nullptr;
            c.recorders["Office"]->refusal.clear();
            EXPECT_EQ(c.ui.boxes.back().text.toStdString(), k.box.toStdString());
            QStringList trace = c.trace;
            trace.removeAll("choose Therm");
            trace.removeAll("choose Office");
            EXPECT_EQ(trace, k.printed);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The screen closes as after a set missing while printing; a printer error keeps it.
            EXPECT_EQ(bool(c.dlg), !k.refusal.isEmpty());
            QDir(data("new")).removeRecursively();
        }
        EXPECT_TRUE(reused) << "the freed inode numbers were never given again";
    }
}

// The run holds a few files open whatever its list's length: a list of 2,000 entries, distinct
// sets and one set added a thousand times, counts and prints under a desktop's limit of 1,024
// open files.
TEST_F(BatchRunTest, AListOfAnyLengthPrintsUnderTheDesktopsLimitOfOpenFiles)
{
    constexpr int kEntries = 2000;
    const FileLimit limit(1024);
    for (int i = 0; i < kEntries; ++i) {
        // A hundred sets a folder, so that looking a set up stays cheap.
        const bool distinct = i % 2 == 0;
        const QString name = distinct ? QString("d%1/S%2.I01").arg(i / 200).arg(i, 4, 10, QLatin1Char('0')) : "ONE.I01";
        if (distinct || i == 1) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(data(name)).path()));
            testing_support::writeFixtureSet(data(name), testing_support::fixtureHeader(1), {{{QFileInfo(name).baseName()}}});
        }
        c.dlg->lstPrint->addItem("068 - " + data(name));
    }
    const qsizetype before = openDescriptors();
    qsizetype atThePrompt = -1;
    c.ui.onBox = [&](const testing_support::ScriptedUi::Box &box) {
        if (box.text.startsWith("Labels to print"))
            atThePrompt = openDescriptors();
    };
    EXPECT_EQ(c.print(), QString("Labels to print - Default = %1").arg(kEntries));
    c.ui.onBox = nullptr;
    EXPECT_EQ(c.ui.boxes.size(), 1u) << c.ui.boxes.back().text.toStdString();
    EXPECT_LE(atThePrompt, before + 2) << "files held at the prompt";
    EXPECT_EQ(c.trace.filter(QRegularExpression("^Office:print ")).size(), kEntries);
    EXPECT_EQ(c.trace.count("Office:print ONE"), kEntries / 2);
    EXPECT_EQ(c.trace.count("Office:endDoc"), 1);
    EXPECT_FALSE(c.trace.contains("Office:killDoc"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c.dlg) << "a finished run closes the screen";
}

TEST_F(BatchRunTest, EndsBeforeThePromptLeaveNothingPrinted)
{
    c.writeSet("P.I01", 68, {{{"P"}}});
    ASSERT_EQ(c.add("P.I01"), "");
    const struct {
        const char *name;
        const char *top, *left;
        const char *box;
        bool screenStays;
    } cases[] = {
        // Product 68 is 1070 twips high and 2150 wide.
        {"top fits", "743", "0", "Labels to print - Default = 1", true},
        {"top beyond the label", "744", "0", "Illegal Top Margin", true},
        {"left beyond the label", "0", "1494", "Illegal Left Margin", true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        c.dlg->txtTop->setText(k.top);
        c.dlg->txtLeft->setText(k.left);
        EXPECT_EQ(c.print(common::vbCancel), k.box);
        ASSERT_TRUE(c.dlg);
    }
    EXPECT_EQ(c.dlg->focusWidget(), c.dlg->txtLeft);
    EXPECT_TRUE(c.recorders.empty());
}

TEST_F(BatchRunTest, TheMarginsAreCheckedAgainstTheLastSetOfTheList)
{
    c.writeSet("Q.I01", 30, {{{"Q"}}}); // 1430 twips high
    c.writeSet("P.I01", 68, {{{"P"}}}); // 1070 twips high, and last in the list
    ASSERT_EQ(c.add("P.I01"), "");
    ASSERT_EQ(c.add("Q.I01"), "");
    c.dlg->txtTop->setText("800"); // 1152 twips
    EXPECT_EQ(c.print(), "Illegal Top Margin");
    EXPECT_EQ(c.dlg->focusWidget(), c.dlg->txtTop);
    EXPECT_TRUE(c.recorders.empty());
}

TEST_F(BatchRunTest, ASetThatCannotBeCountedClosesTheScreenBeforeThePrompt)
{
    // The program has no file left to open when the count opens the set: from its first opening
    // of P until the box.
    testing_support::FileFaultScope faults;
    std::vector<int> taken;
    const auto giveBack = [&] {
        for (const int fd : taken)
            ::close(fd);
        taken.clear();
    };
    std::unique_ptr<FileLimit> limit;
    const struct {
        const char *name;
        std::function<void(const QString &idx)> spoil;
        QString box;
    } cases[] = {
        {"marker file gone", [](const QString &idx) { QFile::remove(sets::markerPathFor(idx)); },
         "Could not find file - " + data("P.M01")},
        {"too many lines",
         [](const QString &idx) {
             common::SetHeader h = sets::readSetHeader(idx);
             h.SetLines = 18;
             sets::writeSetHeader(idx, h);
         },
         "Error in index file open - Please check files " + data("P.I01")},
        {"lines past the marker file",
         [](const QString &idx) {
             common::MarkerIndexRecord r = testing_support::indexRecordAt(idx, 1);
             r.MrkFirst = 9;
             common::RecordFile(idx, common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite).write(6, r.encode());
         },
         "Error in index file open - Please check files " + data("P.I01")},
        {"style missing",
         [](const QString &idx) {
             common::SetHeader h = sets::readSetHeader(idx);
             h.SetPoint = 3.25f;
             sets::writeSetHeader(idx, h);
         },
         "Style not found"},
        {"no file left to open",
         [&](const QString &idx) {
             limit = std::make_unique<FileLimit>(1024);
             faults.set([&, idx](common::FileStep step, const QString &path) {
                 if (step != common::FileStep::Open || path != idx || !taken.empty())
                     return;
                 for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                     taken.push_back(fd);
             });
             c.ui.onBox = [&](const testing_support::ScriptedUi::Box &) { giveBack(); };
         },
         "Error 67 = Too many files: " + data("P.I01")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        if (!c.dlg) {
            ASSERT_TRUE(c.open());
        }
        const QString idx = c.writeSet("P.I01", 68, {{{"P"}}});
        ASSERT_EQ(c.add("P.I01"), "");
        k.spoil(idx);
        EXPECT_EQ(c.print(), k.box);
        faults.clear();
        c.ui.onBox = nullptr;
        giveBack();
        limit.reset();
        EXPECT_TRUE(c.recorders.empty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(c.dlg);
    }
}

TEST_F(BatchRunTest, ANothingToPrintRunSaysSoAndKeepsTheScreen)
{
    c.writeSet("P.I01", 68, {{{"P"}}});
    c.writeSet("E.I01", 68, {});
    ASSERT_EQ(c.add("P.I01"), "");
    for (const char *copies : {"0", "-2"}) {
        c.dlg->txtCopy->setText(copies);
        c.ui.answer();
        const size_t before = c.ui.boxes.size();
        c.dlg->cmdprint->click();
        ASSERT_EQ(c.ui.boxes.size(), before + 1) << copies;
        EXPECT_EQ(c.ui.boxes.back().text, "0 label(s) will be printed") << copies;
        EXPECT_EQ(c.ui.boxes.back().buttons, common::MsgButtons::OK);
        ASSERT_TRUE(c.dlg);
        EXPECT_TRUE(c.recorders.empty());
    }
    // A set without markers prints nothing either.
    c.dlg->txtCopy->setText("1");
    c.dlg->cmdClear->click();
    ASSERT_EQ(c.add("E.I01"), "");
    c.ui.answer();
    const size_t before = c.ui.boxes.size();
    c.dlg->cmdprint->click();
    ASSERT_EQ(c.ui.boxes.size(), before + 1);
    EXPECT_EQ(c.ui.boxes.back().text, "0 label(s) will be printed");
    EXPECT_TRUE(c.recorders.empty());

    c.dlg->cmdClear->click();
    c.ui.answer();
    c.dlg->cmdprint->click();
    EXPECT_EQ(c.ui.boxes.back().text, "No File selected");
}

TEST_F(BatchRunTest, LinesBeyondTheStocksHeightStillPrint)
{
    // Product 10 is 530 twips high: three lines of 135; the set has five.
    c.writeSet("TALL.I01", 10, {{{"1", "2", "3", "4", "5"}}}, false, 5);
    ASSERT_EQ(c.add("TALL.I01"), "");
    EXPECT_EQ(c.print(), "Labels to print - Default = 1");
    EXPECT_EQ(c.pieces("Office"), "1|2|3|4|5");
}

} // namespace
