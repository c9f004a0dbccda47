/*
 * Base for the windows that act on the set the chooser handed over. It places the stored-header
 * labels in twips, runs Form_Activate on the first activation, closes on losing activation and
 * hands the set back on close. writeShownSet wraps a write of the shown set with a busy pointer
 * and the wait label. It turns sets::SetChangedMeanwhile into a message and a fresh showing of the
 * set.
 */
#include "setops/SetWindow.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace setops {

SetWindow::SetWindow(common::AppState &state, QWidget *parent) : QWidget(parent, Qt::Window), st(state)
{
    // Each close also deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The close on losing activation is skipped when a close is already under way.
    new common::DeactivationWatch(this, st.ui, [this] {
        if (!m_closing)
            close();
    });
}

QLabel *SetWindow::placeLabel(const char *name, const QFont &font, int left, int top, int width, bool frame)
{
    auto *l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    if (frame)
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Positions and sizes are in twips, and every label is 285 high.
    common::placeTwips(l, left, top, width, 285);
    return l;
}

QPushButton *SetWindow::placeButton(const char *name, const QFont &font, int left, int top)
{
    auto *b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(font);
    // A focused button never becomes the default, so Enter does not press it.
    b->setAutoDefault(false);
    common::placeTwips(b, left, top, 1695, 375);
    return b;
}

void SetWindow::layOutStoredHeader(const QFont &font)
{
    // Rows are 360 twips apart; each caption sits at left 120 and its value from 1380, the values
    // framed.
    auto label = [&](const char *name, int left, int top, int width, bool frame = false) {
        return placeLabel(name, font, left, top, width, frame);
    };
    lblNme = label("lblNme", 120, 120, 1200);
    lblDNme = label("lblDNme", 1380, 120, 2900, true);
    lblfilName = label("lblfilName", 4400, 120, 2000, true);
    lblDesc = label("lblDesc", 120, 480, 1200);
    lblDDesc = label("lblDDesc", 1380, 480, 7900, true);
    lblProd1 = label("lblProd1", 120, 840, 1200);
    lblDProd = label("lblDProd", 1380, 840, 600, true);
    lblProdNme = label("lblProdNme", 2100, 840, 7200, true);
    lblFont1 = label("lblFont1", 120, 1200, 1200);
    lblDFont = label("lblDFont", 1380, 1200, 2900, true);
    lblPstyle = label("lblPstyle", 4400, 1200, 1200);
    lblDStyle = label("lblDStyle", 5700, 1200, 900, true);
    lblStylDesc = label("lblStylDesc", 6700, 1200, 2600, true);
    lblLns = label("lblLns", 120, 1560, 1200);
    lblDLine = label("lblDLine", 1380, 1560, 600, true);
    lblJst = label("lblJst", 2100, 1560, 1200);
    lblDjust = label("lblDjust", 3400, 1560, 1500, true);
}

void SetWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated && !m_closing) {
        // Set before Form_Activate runs, so an activation change raised inside it cannot run it a
        // second time.
        m_activated = true;
        Form_Activate();
    }
}

std::optional<bool> SetWindow::writeShownSet(QLabel *wait, const std::function<bool()> &write)
{
    std::optional<sets::SetChangedMeanwhile> changed;
    bool done = false;
    {
        common::BusyPointer busy;
        wait->setVisible(true);
        // Repainted at once, since no events are handled while the write runs.
        wait->repaint();
        // Hides the wait label when the block ends, whether by return or by throw.
        const common::StepEnd waitOver(this, [wait] {
            wait->setVisible(false);
            wait->repaint();
        });
        try {
            done = write();
        } catch (const sets::SetChangedMeanwhile &e) {
            changed = e;
        }
    }
    // The message and the new showing come after the block, with the wait label hidden and the
    // pointer restored.
    if (!changed)
        return done;
    st.ui.messageBox(sets::changedMeanwhileText(*changed));
    showStoredSet();
    return std::nullopt;
}

void SetWindow::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    // The set is handed back however the window closes.
    st.ExistingSet = 0;
    QWidget::closeEvent(event);
}

} // namespace setops
