/*
 * Exercises the window helpers against real Qt windows. FieldChecks runs a field's check when the
 * focus leaves it within its window and sends the focus back on refusal; DeactivationWatch reports
 * the window losing activation to another window of the program, but not to its own message boxes
 * or to another program; QtUiServices parents each box to the window that raised it and gives that
 * window its focus back. The rest covers designedPlace arithmetic, Escape cancelling a window
 * unless a popup is open, and how work windows sit over the main window. Focus and activation
 * arrive through the window system later, so tests wait for them with activate and answer real
 * boxes with closeNextBox.
 */
#include "common/QtUiServices.h"
#include "common/WindowHelpers.h"

#include "support/WindowSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace common;

namespace {

// Answers the next real message box as soon as it is up.
void closeNextBox()
{
    // Polls every 50 ms until a message box is the active modal widget, then accepts it; it must
    // be queued before the blocking messageBox call, which otherwise would never return.
    QTimer::singleShot(50, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
        else
            closeNextBox();
    });
}

void activate(QWidget &w)
{
    w.activateWindow();
    // Activation arrives later through the window system, so tests wait for it before looking at
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A shown, active window with two line edits owned by it and the focus in a, so moving to b leaves
// a.
struct TwoFieldWindow {
    TwoFieldWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        a = new QLineEdit(&window);
        b = new QLineEdit(&window);
        layout->addWidget(a);
        layout->addWidget(b);
        window.show();
        activate(window);
        a->setFocus();
    }
    QWidget window;
    QLineEdit *a;
    QLineEdit *b;
};

} // namespace

TEST(FieldChecksTest, RefusalKeepsTheFocusAndItsOwnBoxStartsNoSecondCheck)
{
    QtUiServices ui;
    TwoFieldWindow w;
    FieldChecks checks;
    int aChecks = 0, bChecks = 0;
    checks.add(w.a, [&] {
        ++aChecks;
        // The box closer is armed first because ui.messageBox blocks until the box is answered;
        // the check accepts only when a holds exactly "ok".
        closeNextBox();
        ui.messageBox("Value refused");
        return w.a->text() == "ok";
    });
    checks.add(w.b, [&] {
        ++bChecks;
        return true;
    });

    w.a->setText("bad");
    // Tabbing to b leaves a and runs its check, which refuses "bad", so the focus must end back in
    // a.
    w.b->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); })) << "the box is gone";
    // The focus changes that follow the box are delivered once the window is active again.
    activate(w.window);
    // The box taking the activation and giving it back must not count as leaving a again.
    EXPECT_EQ(aChecks, 1);
    EXPECT_EQ(bChecks, 0) << "the focus going back to the refused field is no leaving of the other";
    EXPECT_EQ(QApplication::focusWidget(), w.a);

    w.a->setText("ok");
    w.b->setFocus(Qt::TabFocusReason);
    // With "ok" the check runs a second time, still raising its box, and accepts, so the focus can
    // settle on b.
    EXPECT_TRUE(QTest::qWaitFor([&] { return aChecks == 2 && !QApplication::activeModalWidget(); }));
    activate(w.window);
    EXPECT_EQ(QApplication::focusWidget(), w.b);
}

TEST(FieldChecksTest, TakingTheFocusBackWhileActiveStartsNoCheckOfTheOtherField)
{
    TwoFieldWindow w;
    FieldChecks checks;
    int aChecks = 0, bChecks = 0;
    // Without any box, a refuses on its first check and accepts on its second, while b always
    // accepts.
    checks.add(w.a, [&] { return ++aChecks > 1; });
    checks.add(w.b, [&] { return ++bChecks > 0; });

    w.b->setFocus(Qt::TabFocusReason);
    // With the window active and no box, the focus change and its check happen within setFocus, so
    // counts are read at once.
    EXPECT_EQ(aChecks, 1);
    EXPECT_EQ(bChecks, 0);
    // The refusal pulled the focus back to a, and that return must not run b's check.
    EXPECT_EQ(QApplication::focusWidget(), w.a);

    // A mouse focus change counts as leaving too; a's second check accepts and the focus stays in
    // b.
    w.b->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(aChecks, 2);
    EXPECT_EQ(QApplication::focusWidget(), w.b);
}

TEST(FieldChecksTest, SwitchingWindowsIsNotLeavingTheField)
{
    QtUiServices ui;
    TwoFieldWindow w;
    FieldChecks checks;
    int aChecks = 0;
    checks.add(w.a, [&] {
        ++aChecks;
        return true;
    });
    QWidget other;
    other.show();
    activate(other);
    // Another window taking the activation moves no focus inside this window, so a's check does
    // not run.
    EXPECT_EQ(aChecks, 0);
}

TEST(DeactivationWatchTest, OwnBoxesDoNotCountOtherWindowsDo)
{
    QtUiServices ui;
    TwoFieldWindow w;
    int deactivations = 0;
    DeactivationWatch watch(&w.window, ui, [&] { ++deactivations; });

    closeNextBox();
    // A box raised through the same QtUiServices handed to the watch must not count as a
    // deactivation.
    ui.messageBox("Our own box");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); })) << "the box is gone";
    activate(w.window);
    EXPECT_EQ(deactivations, 0);

    QWidget other;
    other.show();
    activate(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return deactivations > 0; }));
    // Exactly one report for the switch to another window of ours.
    EXPECT_EQ(deactivations, 1);
}

TEST(DeactivationWatchTest, AnotherProgramTakingTheActivationDecidesNothingTheWindowOfOursThatGetsItBackDoes)
{
    QtUiServices ui;
    TwoFieldWindow w;
    int deactivations = 0;
    DeactivationWatch watch(&w.window, ui, [&] { ++deactivations; });
    // A window that is no widget stands for another program's: while it is active, no widget
    // window of ours is.
    QWindow otherProgram;
    otherProgram.setGeometry(0, 0, 100, 100);
    otherProgram.show();
    // What the activation change set going has run once a call queued after it has.
    auto settle = [] {
        QObject marker;
        bool reached = false;
        QTimer::singleShot(0, &marker, [&] { reached = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return reached; }));
    };
    auto away = [&] {
        otherProgram.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&otherProgram));
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        // settle lets any queued reaction to the activation change run before counts are read.
        settle();
    };

    away();
    EXPECT_EQ(deactivations, 0) << "the window stays while another program is active";
    activate(w.window);
    settle();
    EXPECT_EQ(deactivations, 0) << "coming back to the window itself keeps it";

    away();
    EXPECT_EQ(deactivations, 0);
    QWidget ours;
    ours.show();
    // Activation coming back to a different widget window of ours is what decides, even though it
    // came from outside the program.
    activate(ours);
    EXPECT_TRUE(QTest::qWaitFor([&] { return deactivations > 0; })) << "coming back to another window of ours";
    settle();
    EXPECT_EQ(deactivations, 1);
}

TEST(QtUiServicesTest, ABoxBelongsToTheWindowThatRaisedItAndGivesItTheActivationBack)
{
    QtUiServices ui;
    QWidget main;
    main.setWindowTitle("main");
    main.show();
    activate(main);
    QWidget child;
    auto *edit = new QLineEdit(&child);
    new QLineEdit(&child);
    child.show();
    activate(child);
    edit->setFocus();

    // Raised while the window is active, and raised just after a dialog of its own closed,
    // before any window is active again (a search that found nothing).
    for (const bool afterDialog : {false, true}) {
        SCOPED_TRACE(afterDialog ? "after a dialog" : "from the active window");
        if (afterDialog) {
            // Showing and hiding a dialog of child leaves no window active for a moment, and the
            // box raised then must still take child as its owner.
            QDialog dialog(&child);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            dialog.hide();
        }
        QWidget *owner = nullptr;
        // Queued before the blocking messageBox: once the box is modal it records the box's parent
        // and answers with Return.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
            QWidget *box = QApplication::activeModalWidget();
            owner = box->parentWidget();
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(ui.messageBox("Not found"), vbOK);
        EXPECT_EQ(owner, &child) << "the box stays in front of its own window";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &child; }));
        // The focus goes back to the edit that had it before the box.
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
}

TEST(DesignedPlaceTest, FromTheMainWindowsInsideAndKeptOnTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    struct Case {
        const char *what;
        QPoint origin;
        QSize size;
        QPoint expected;
    } cases[] = {
        {"fits: 120, 750 twips from the inside", {10, 60}, {1196, 700}, {18, 110}},
        {"would run off the bottom: moved up", {10, 400}, {1196, 700}, {18, 300}},
        {"would run off the right: moved left", {500, 60}, {1196, 700}, {404, 110}},
        {"larger than the screen: top left on it", {10, 60}, {1700, 1100}, {0, 0}},
    };
    // The offsets are in twips at 15 per pixel here: 120 and 750 add 8 and 50 to origin (10, 60),
    // giving (18, 110). Off the bottom, 450 plus 700 passes 1000, so y becomes 300; off the right,
    // 508 plus 1196 passes 1600, so x becomes 404; a window larger than the screen goes to its top
    // left, and an empty screen rect clamps nothing.
    for (const Case &c : cases)
        EXPECT_EQ(common::designedPlace(c.origin, c.size, screen, 120, 750), c.expected) << c.what;
    EXPECT_EQ(common::designedPlace({10, 60}, {1700, 1100}, QRect(), 120, 750), QPoint(18, 110)) << "no screen known";
}

TEST(CancelOnEscapeTest, AnOpenListOrMenuTakesTheEscapeAndTheNextOneCancels)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *list = new QComboBox(&window);
    list->setEditable(true);
    list->addItems({"one", "two"});
    auto *box = new QLineEdit(&window);
    layout->addWidget(list);
    layout->addWidget(box);
    QMenu menu(&window);
    menu.addAction("entry");
    int cancels = 0;
    // Installed on the whole window, so an Escape from any of its controls reaches it.
    cancelOnEscape(&window, [&] { ++cancels; });
    window.show();
    activate(window);

    const std::pair<const char *, std::function<void()>> popups[] = {
        {"drop-down list", [&] { list->showPopup(); }},
        {"menu", [&] { menu.popup(window.mapToGlobal(QPoint(5, 5))); }},
    };
    for (const auto &[what, open] : popups) {
        open();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) << what;
        // Escape while a drop-down or menu is open must close only that popup and cancel nothing.
        ASSERT_TRUE(testing_support::pressOnOpenPopup(Qt::Key_Escape)) << what;
        EXPECT_EQ(cancels, 0) << what;
    }
    box->setFocus();
    // Sent to the window handle so it reaches the focused control as a real key press would.
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1) << "from any control once nothing is open";
}

TEST(WorkWindowPlaceTest, AboveTheMainWindowAndAtItsPlaceWhicheverWindowWasActiveLast)
{
    QMainWindow main;
    // showMainWindow returns the main window's inside rect, which the centring is checked against.
    const QRect inside = testing_support::showMainWindow(main, {40, 30, 1000, 700});
    ASSERT_FALSE(inside.isEmpty());
    // Another window was active last, far from the main window's middle.
    QWidget other;
    other.setGeometry(900, 650, 200, 100);
    other.show();
    activate(other);

    QWidget dialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setFixedSize(300, 200);
    // A plain window that has placed itself, as label entry does.
    QWidget placed;
    placed.setFixedSize(400, 300);
    // placeInMainWindow puts the window at its designed offset from the main window's inside; the
    // position is kept so settling can be checked to leave it alone.
    placeInMainWindow(&placed, 120, 750);
    const QPoint designed = placed.pos();
    for (QWidget *w : {&dialog, &placed}) {
        // Each window is settled before it is shown: it becomes transient for the main window and
        // of dialog type, even though another window was the last active one.
        settleOverMainWindow(w);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    activate(main);
    for (QWidget *w : {&dialog, &placed}) {
        ASSERT_TRUE(w->windowHandle());
        EXPECT_EQ(w->windowHandle()->transientParent(), main.windowHandle());
        EXPECT_EQ(w->windowType(), Qt::Dialog) << "window managers keep only dialogs above their owner";
    }
    // Centred over the main window's inside and kept on its screen, not placed near the window
    // that was active last at (900, 650).
    EXPECT_EQ(dialog.pos(), centredPlace(inside, dialog.frameGeometry().size(), main.screen()->availableGeometry()));
    EXPECT_LE((dialog.frameGeometry().center() - inside.center()).manhattanLength(), 2) << "centred over the inside";
    EXPECT_EQ(placed.pos(), designed);
    EXPECT_TRUE(placed.windowFlags() & Qt::WindowMinimizeButtonHint) << "a plain window keeps its frame buttons";
}
