/*
 * Checks the shared routines through a scripted UI that records every message box. Error boxes
 * must show the error's number and text with only an OK button. An exception escaping an event
 * handler must become one box once the application is told which state to show errors in. The
 * scripted UI itself must fail a test on a box nobody scripted or an answer nobody used.
 * WaitSeconds is driven by an injected clock to pin down exactly when a wait ends, and once by the
 * real clock.
 */
#include "common/AppState.h"
#include "common/Application.h"
#include "common/SharedRoutines.h"
#include "platform/PrinterObject.h"
#include "support/ScriptedUi.h"

#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace common;
using testing_support::ScriptedUi;

TEST(ShowErrorBox, ShowsNumberAndDescriptionWithOkOnly)
{
    ScriptedUi ui;
    AppState st(ui);
    // Two answers are scripted because each ShowErrorBox call raises one box.
    ui.answer(vbOK).answer(vbOK);
    ShowErrorBox(st, PelkError(ErrFileNotFound));
    ShowErrorBox(st, PelkError(ErrDuplicateKey, "Duplicate part number"));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Error 53 = File not found"));
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::OK);
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(ui.boxes[1].text, QStringLiteral("Error 3022 = Duplicate part number"));
}

TEST(ShowErrorBox, KnowsTheNumberedErrorsTheSystemReports)
{
    // Each number the system reports must map to a text of its own, different from the one error 1
    // gets.
    for (int n : {53, 59, 63, 75, 76, 3022})
        EXPECT_NE(errorDescription(n), errorDescription(1)) << n;
    EXPECT_EQ(errorDescription(76), QStringLiteral("Path not found"));
}

TEST(ShowErrorBox, APrinterRefusalInAHandlerIsOneBoxAndTheProgramGoesOn)
{
    struct Refusing : QObject {
        bool event(QEvent *) override { throw platform::PrinterError("The printer Office refused the document"); }
    } receiver;
    ScriptedUi ui;
    AppState st(ui);
    // Points the application's error handling at this state for the test's length only; the
    // destructor clears it so no later test shows boxes through a state that is gone.
    struct ErrorBoxes {
        explicit ErrorBoxes(AppState *st) { app()->showErrorsIn(st); }
        ~ErrorBoxes() { app()->showErrorsIn(nullptr); }
        static Application *app() { return static_cast<Application *>(QCoreApplication::instance()); }
    } boxes(&st);
    ui.answer();
    QEvent event(QEvent::User);
    // sendEvent returning true shows the thrown PrinterError was caught and turned into one box
    // instead of ending the program; the box gives it number 482.
    EXPECT_TRUE(QCoreApplication::sendEvent(&receiver, &event));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Error 482 = The printer Office refused the document"));
}

TEST(ScriptedUiTest, AnUnscriptedBoxFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUi ui;
            ui.messageBox("Nobody expected this");
        },
        "unscripted message box: \"Nobody expected this\"");
    // An answer that no box consumes is also a failure, reported by the end of the scope that
    // scripted it.
    EXPECT_NONFATAL_FAILURE({ ScriptedUi ui; ui.answer(vbYes); }, "never used");
}

TEST(WaitSecondsTest, EndsWhenTheWholeSecondsHaveAdvanced)
{
    // Clock readings in milliseconds; the wait must end at the last one and not before.
    // Started late in a second, a wait of 2 ends after just over one second.
    struct Case {
        qint16 n;
        std::vector<qint64> readings;
    } cases[] = {
        {2, {999, 1500, 1999, 2000}},
        {2, {0, 1999, 2000}},
        {1, {5500, 5999, 6000}},
        {2, {86399000, 86400999, 86401000}},
    };
    // The fake clock hands out the readings in order, and the wait must use all of them and no
    // more. In the first case the wait starts at 999 ms, in second 0, and ends at 2000 ms, in
    // second 2, after only 1001 ms; the last case shows the second count keeps rising past 86400
    // with no wrap.
    for (const auto &c : cases) {
        size_t next = 0;
        WaitSeconds(c.n, [&] {
            EXPECT_LT(next, c.readings.size()) << "waited past " << c.readings.back();
            // std::min keeps an extra read inside the vector, so an overlong wait fails the check
            // above instead of reading out of bounds.
            return c.readings[std::min(next++, c.readings.size() - 1)];
        });
        EXPECT_EQ(next, c.readings.size()) << c.readings.front();
    }
}

TEST(WaitSecondsTest, ZeroLetsPendingEventsRunOnce)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    int reads = 0;
    WaitSeconds(0, [&] {
        ++reads;
        return qint64(1000);
    });
    EXPECT_TRUE(ran);
    // A wait of zero still processes pending events, so the zero-delay timer fires, and it reads
    // the clock exactly twice.
    EXPECT_EQ(reads, 2);
}

TEST(WaitSecondsTest, RealClockWaitsAboutTheTime)
{
    const qint64 start = monotonicMs();
    WaitSeconds(1);
    const qint64 took = monotonicMs() - start;
    EXPECT_GE(took, 0);
    // A wait ends when the whole-second count advances, so a one-second wait started late in a
    // second can end almost at once; only the upper bound is tight, with 200 ms left for
    // scheduling.
    EXPECT_LE(took, 1200);
}
