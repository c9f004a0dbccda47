#include "setops/SetWindow.h"

#include "common/AppState.h"

#include <QCloseEvent>
#include <QEvent>

namespace setops {

SetWindow::SetWindow(common::AppState &state, QWidget *parent) : QWidget(parent, Qt::Window), st(state)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void SetWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated && !m_closing) {
        m_activated = true;
        Form_Activate();
    }
}

void SetWindow::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    st.ExistingSet = 0;
    QWidget::closeEvent(event);
}

} // namespace setops
