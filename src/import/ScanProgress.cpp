/*
 * Throttles a long import's progress: each call reports whether Cancel is still unset, but only
 * once kEventsEveryMs has passed does it build the label text, let window events run and restart
 * the timer.
 */
#include "import/ScanProgress.h"

#include <QCoreApplication>
#include <QLabel>

namespace import {

bool ScanProgress::operator()(qint64 done, qint64 total)
{
    // A zero or negative total shows 0 % instead of dividing.
    return step([=] { return QStringLiteral("%1 %").arg(total > 0 ? done * 100 / total : 0); });
}

bool ScanProgress::counted(qint64 shown)
{
    return step([=] { return QString::number(shown); });
}

bool ScanProgress::step(const std::function<QString()> &shown)
{
    if (m_since.elapsed() >= kEventsEveryMs) {
        if (m_label) {
            m_label->setText(shown());
            m_label->setVisible(true);
        }
        QCoreApplication::processEvents();
        m_since.restart();
    }
    return !m_cancelled;
}

} // namespace import
