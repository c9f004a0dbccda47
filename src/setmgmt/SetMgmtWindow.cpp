/*
 * The shared base of the set management windows: the constructor wires context help, Escape and
 * loss of activation to cancel, and m_closing keeps a window that is going from acting again.
 * closeWindow, closeSoon and closeEvent each set m_closing first, so Escape, deactivation, the
 * Enter shortcuts and activation handling do nothing once a close has begun; closeEvent then runs
 * windowClosing for the subclass.
 */
#include "setmgmt/SetMgmtWindow.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/WindowHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace setmgmt {

SetMgmtWindow::SetMgmtWindow(common::AppState &state, const QString &name, QWidget *parent)
    : QWidget(parent, Qt::Window), st(state)
{
    setObjectName(name);
    // The window is deleted once it closes, so no pointer to it may be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    common::enableContextHelp(st, this, [this] { return helpContext(); });
    common::cancelOnEscape(this, [this] {
        if (!m_closing)
            cancel();
    });
    // Losing activation cancels the window, but not one already closing.
    new common::DeactivationWatch(this, st.ui, [this] {
        if (!m_closing)
            cancel();
    });
}

void SetMgmtWindow::Form_Activate() { setProperty("helpContext", helpContext()); }

void SetMgmtWindow::closeWindow()
{
    m_closing = true;
    close();
}

void SetMgmtWindow::setDefaultButton(QPushButton *button)
{
    button->setDefault(true);
    // Return and the keypad Enter both press the button, only while it is enabled and the window
    // is not closing; WindowShortcut keeps them to this window.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WindowShortcut);
        connect(enter, &QShortcut::activated, button, [this, button] {
            if (!m_closing && button->isEnabled())
                button->click();
        });
    }
}

void SetMgmtWindow::showInMainCaption(const QString &folder)
{
    // Every top-level widget named MdiPelk gets the caption: message 1, then the folder, then a
    // closing parenthesis.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MdiPelk"))
            w->setWindowTitle(common::LangMsg(st, 1) + folder + QLatin1Char(')'));
}

void SetMgmtWindow::closeSoon()
{
    m_closing = true;
    // The zero timer puts off the close until the current event ends, so a load that fails inside
    // the constructor does not close a window still being built.
    QTimer::singleShot(0, this, [this] { close(); });
}

void SetMgmtWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Each activation puts the current help topic back on the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_closing)
        Form_Activate();
}

void SetMgmtWindow::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    windowClosing();
    QWidget::closeEvent(event);
}

} // namespace setmgmt
