#pragma once

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <functional>

namespace testing_support {

// The top-level windows as they stand now, each watched: closing or deleting one can delete
// others in the list (a window's list popups, its own dialogs), which a plain walk would touch.
inline QList<QPointer<QWidget>> topLevelWindows()
{
    QList<QPointer<QWidget>> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        out.append(w);
    return out;
}

// Closes every shown top-level window, then runs the deletions that closing posted.
inline void closeShownWindows()
{
    for (const QPointer<QWidget> &w : topLevelWindows())
        if (w && w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Deletes the top-level windows the test asks for, whatever they delete along with them.
inline void deleteWindows(const std::function<bool(QWidget *)> &which)
{
    for (const QPointer<QWidget> &w : topLevelWindows())
        if (w && which(w))
            delete w.data();
}

// Waits until the widget's window is the active window. QTest::qWaitForWindowActive counts a
// window above the main window (its transient child) as active as soon as the main window is.
inline bool waitActive(QWidget *widget)
{
    return QTest::qWaitFor([widget] { return widget && widget->isActiveWindow(); });
}

// Shows a stand-in for the main window, found by its name as the real one is; its inside on the
// screen, or an empty rectangle when it was not shown.
inline QRect showMainWindow(QMainWindow &main, const QRect &geometry)
{
    main.setObjectName("MdiPelk");
    main.setCentralWidget(new QWidget);
    main.setGeometry(geometry);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return {};
    return {main.centralWidget()->mapToGlobal(QPoint(0, 0)), main.centralWidget()->size()};
}

// Closes every window shown and deletes the work windows kept loaded: a window kept loaded but
// hidden would outlive the program state it watches.
inline void closeEveryWindow()
{
    closeShownWindows();
    deleteWindows([](QWidget *w) { return w->objectName().startsWith("frm"); });
}

// Opens a drop-down list with a click on its arrow, as the operator does; true once it is open.
inline bool openListByItsArrow(QComboBox *list)
{
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() - 4, list->height() / 2));
    return QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
}

// A key pressed while a list or menu is open goes to that popup's window, as the window system
// sends it; true once the popup has closed.
inline bool pressOnOpenPopup(Qt::Key key)
{
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup || !popup->windowHandle())
        return false;
    QTest::keyClick(popup->windowHandle(), key);
    return QTest::qWaitFor([] { return !QApplication::activePopupWidget(); });
}

// Opens the list with its arrow and presses Escape on it: true when the list has closed and
// its window is still open.
inline bool escapeClosesTheListOnly(QComboBox *list)
{
    const QPointer<QWidget> window = list->window();
    return openListByItsArrow(list) && pressOnOpenPopup(Qt::Key_Escape) && window && window->isVisible();
}

} // namespace testing_support
