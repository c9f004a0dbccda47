/*
 * Shows a small window over Set Entry with three radio choices and an OK button, and turns
 * whichever way it ends into one answer for Set Entry. Pressing OK, leaving the window and closing
 * it from its frame all go through tickedAnswer, which marks the dialog answered before anything
 * else, so the answer is handed over only once. handAnswer writes the code into the owner's
 * cmdsetask button and clicks it on a zero-delay timer.
 */
#include "sets/frmAskSet.h"

#include "common/AppState.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "sets/frmsethd.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace sets {

using common::placeTwips;

frmAskSet::frmAskSet(common::AppState &st, frmsethd *owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_owner(owner)
{
    setObjectName(QStringLiteral("frmAskSet"));
    // The dialog is freed once closed; m_owner is a QPointer, so it reads null if Set Entry has
    // gone first.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(common::twipsToPx(4125), common::twipsToPx(2460));
    setWindowTitle(common::LangMsg(st, 566));
    if (owner)
        move(owner->geometry().center() - rect().center());
    common::keepAboveMainWindow(this);

    const QFont bold = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    FramSet = new QGroupBox(common::LangMsg(st, 102), this);
    FramSet->setObjectName(QStringLiteral("FramSet"));
    FramSet->setFont(bold);
    placeTwips(FramSet, 240, 180, 3615, 1395);
    const int captions[3] = {567, 568, 569};
    for (int i = 0; i < 3; ++i) {
        Optset[i] = new QRadioButton(common::LangMsg(st, captions[i]), FramSet);
        Optset[i]->setObjectName(QStringLiteral("Optset(%1)").arg(i));
        Optset[i]->setFont(bold);
        placeTwips(Optset[i], 240, 360 + 300 * i, 3255, 285);
    }
    // One option is always ticked, so tickedAnswer finds an answer.
    Optset[0]->setChecked(true);
    cmdOk = new QPushButton(common::LangMsg(st, 160), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setFont(bold);
    cmdOk->setDefault(true);
    placeTwips(cmdOk, 1080, 1800, 1935, 435);
    connect(cmdOk, &QPushButton::clicked, this, &frmAskSet::cmdOk_Click);
    // Leaving the window answers it as OK does; m_answered keeps a later deactivation from
    // answering twice.
    new common::DeactivationWatch(this, st.ui, [this] { cmdOk_Click(); });
}

void frmAskSet::cmdOk_Click()
{
    if (m_answered)
        return;
    const QString answer = tickedAnswer();
    // Closing by code is not spontaneous, and m_answered is already set, so closeEvent does not
    // hand the answer again.
    close();
    handAnswer(answer);
}

QString frmAskSet::tickedAnswer()
{
    m_answered = true;
    // Kept in the same order as Optset.
    static const char *const answers[3] = {"2", "7", "6"};
    for (int i = 0; i < 3; ++i)
        if (Optset[i]->isChecked())
            return QString::fromLatin1(answers[i]);
    return {};
}

void frmAskSet::handAnswer(const QString &answer)
{
    if (!m_owner)
        return;
    m_owner->cmdsetask->setText(answer);
    // The answer is taken up once the dialog's own events have run.
    frmsethd *owner = m_owner;
    // With owner as the timer's context, the call is dropped if Set Entry is destroyed before it
    // runs.
    QTimer::singleShot(0, owner, [owner] {
        owner->activateWindow();
        owner->cmdsetask->click();
    });
}

void frmAskSet::closeEvent(QCloseEvent *event)
{
    // Closed from its frame (a window manager may show a close button): answered as OK
    // answers, since Set Entry waits for an answer. Set Entry's own closing closes it unanswered.
    if (!m_answered && event->spontaneous())
        handAnswer(tickedAnswer());
    QWidget::closeEvent(event);
}

} // namespace sets
