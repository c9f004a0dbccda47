/*
 * Shows errors and notices through the application's UiServices, and provides a monotonic
 * millisecond clock with a wait that keeps window events running.
 */
#include "common/SharedRoutines.h"

#include "common/AppState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace common {

QString errorBoxText(const PelkError &err)
{
    return err.isPlain() ? err.description() : QStringLiteral("Error %1 = %2").arg(err.number()).arg(err.description());
}

void ShowErrorBox(AppState &st, const PelkError &err)
{
    st.ui.messageBox(errorBoxText(err), MsgButtons::OK, MsgIcon::None);
}

void ShowNotice(AppState &st, const QString &notice)
{
    if (!notice.isEmpty())
        st.ui.messageBox(notice, MsgButtons::OK, MsgIcon::Exclamation);
}

qint64 monotonicMs()
{
    // Started on first use, so monotonicMs counts from the first call.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void WaitSeconds(qint16 n, const MonotonicClock &clock)
{
    // Compared in whole seconds: a start at 2.9 s gives 2, so a wait of 1 returns at 3.0 s, after
    // only 0.1 s.
    const qint64 start = clock() / 1000;
    QCoreApplication::processEvents();
    while (clock() / 1000 - start < n) {
        // Runs up to 20 ms of events, then sleeps 10 ms so the loop does not spin.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

} // namespace common
