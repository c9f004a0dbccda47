/*
 * Runs the Move/Copy Markers window: the constructor builds three framed groups of number boxes,
 * the Move/Copy choice and the buttons, then wires keys, field checks and a deactivation watch. OK
 * reopens the set files, recounts the markers into st.MrkCount, checks the three numbers, asks for
 * confirmation, runs DoMoveCopy under a busy pointer and hands back to label entry. m_done is
 * shared by OK and Cancel, so whichever path closes the window first, it closes once and no work
 * runs after that.
 */
#include "tools/movecopy.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "entry/EntryDialogs.h"
#include "sets/MarkerStore.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"
#include "tools/MoveCopy.h"
#include "tools/SearchRules.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tools {

using common::placeTwips;

movecopy::movecopy(common::AppState &st)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), st(st)
{
    setObjectName(QStringLiteral("movecopy"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The lambda reads HelpContextID when help is asked for, so the value Form_Activate sets on
    // activation is the one used.
    common::enableContextHelp(st, this, [this] { return HelpContextID; });
    setFixedSize(common::twipsToPx(5175), common::twipsToPx(3135));
    setFont(common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true));

    // Each frame is 855 twips tall, and the label and box helpers place their widget at fixed tops
    // inside it, so only the left edge and width vary per call.
    auto frame = [this](const char *name, int left, int top, int width) {
        auto *f = new QGroupBox(this);
        f->setObjectName(QString::fromLatin1(name));
        placeTwips(f, left, top, width, 855);
        return f;
    };
    auto label = [](QWidget *in, const char *name, int left, int width) {
        auto *l = new QLabel(in);
        l->setObjectName(QString::fromLatin1(name));
        placeTwips(l, left, 360, width, 255);
        return l;
    };
    auto box = [](QWidget *in, const char *name, int left) {
        auto *b = new QLineEdit(in);
        b->setObjectName(QString::fromLatin1(name));
        placeTwips(b, left, 300, 975, 375);
        return b;
    };
    framLabMove = frame("framLabMove", 120, 120, 4815);
    lblFrom = label(framLabMove, "lblFrom", 120, 615);
    txtFrom = box(framLabMove, "txtFrom", 780);
    lblTo = label(framLabMove, "lblTo", 2040, 495);
    txtTo = box(framLabMove, "txtTo", 2580);
    FramMovto = frame("FramMovto", 120, 1080, 2295);
    lblMovto = label(FramMovto, "lblMovto", 120, 855);
    txtMovto = box(FramMovto, "txtMovto", 1020);
    framMove = frame("framMove", 2520, 1080, 2415);
    for (int i = 0; i < 2; ++i) {
        OptMvcp[i] = new QRadioButton(framMove);
        OptMvcp[i]->setObjectName(QStringLiteral("OptMvcp(%1)").arg(i));
        placeTwips(OptMvcp[i], 120 + i * 1140, 360, 1095, 255);
    }
    // Move starts checked, and cmdOk_Click treats anything but option 0 as Copy.
    OptMvcp[0]->setChecked(true);
    cmdOk = new QPushButton(this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    placeTwips(cmdOk, 480, 2100, 1575, 405);
    cmdCan = new QPushButton(this);
    cmdCan->setObjectName(QStringLiteral("cmdCan"));
    placeTwips(cmdCan, 2280, 2100, 1575, 405);
    lblWait = new QLabel(this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    placeTwips(lblWait, 120, 2640, 4815, 255);
    lblWait->hide();
    setTabOrder(txtFrom, txtTo);
    setTabOrder(txtTo, txtMovto);
    setTabOrder(txtMovto, OptMvcp[0]);
    setTabOrder(OptMvcp[0], cmdOk);
    setTabOrder(cmdOk, cmdCan);
    for (QPushButton *b : {cmdOk, cmdCan})
        b->setAutoDefault(false);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCan, &QPushButton::clicked, this, [this] { cmdCan_Click(); });
    m_checks = new common::FieldChecks(this);
    for (QLineEdit *b : {txtFrom, txtTo, txtMovto})
        common::addAtLeastOneCheck(*m_checks, b);
    for (QWidget *w : std::initializer_list<QWidget *>{txtFrom, txtTo, txtMovto, OptMvcp[0], OptMvcp[1], cmdOk, cmdCan})
        w->installEventFilter(this);
    // Turning to another window counts as Cancel.
    new common::DeactivationWatch(this, st.ui, [this] { cmdCan_Click(); });

    SetCaptions();
    txtFrom->setFocus(Qt::OtherFocusReason);
}

void movecopy::SetCaptions()
{
    auto msg = [this](int n) { return common::LangMsg(st, n); };
    setWindowTitle(msg(413));
    framLabMove->setTitle(msg(414));
    FramMovto->setTitle(msg(415));
    framMove->setTitle(msg(416));
    cmdOk->setText(msg(417));
    cmdCan->setText(msg(418));
    lblWait->setText(msg(419));
    OptMvcp[0]->setText(msg(420));
    OptMvcp[1]->setText(msg(421));
    lblMovto->setText(msg(422));
    lblFrom->setText(msg(292));
    lblTo->setText(msg(293));
}

void movecopy::Form_Activate() { HelpContextID = 54; }

void movecopy::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
    QWidget::changeEvent(event);
}

bool movecopy::isNumberBox(const QObject *o) const { return o == txtFrom || o == txtTo || o == txtMovto; }

bool movecopy::eventFilter(QObject *watched, QEvent *event)
{
    // Escape is consumed and routed through the Cancel button, so it takes the same m_done-guarded
    // path as a click.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        cmdCan->click();
        return true;
    }
    // Only the three number boxes go through filterCountBox; when it reports the event handled,
    // the event stops here.
    if (isNumberBox(watched) && common::filterCountBox(static_cast<QLineEdit *>(watched), event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void movecopy::cmdOk_Click()
{
    // Nothing runs once the window is done, or when the set files cannot be opened again.
    if (m_done || !sets::setFilesOpenAgain(st))
        return;
    qint32 count = 0;
    try {
        count = sets::markersInOpenIndex(st);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }
    st.MrkCount = count;
    if (const auto no = checkMoveCopy(txtFrom->text(), txtTo->text(), txtMovto->text(), count)) {
        st.ui.messageBox(common::LangMsg(st, no->message));
        // The check names the wrong box by index, 0 From, 1 To, 2 Move to, and the focus goes back
        // there.
        QLineEdit *focus[] = {txtFrom, txtTo, txtMovto};
        focus[no->focus]->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool copy = !OptMvcp[0]->isChecked();
    // With From 3, To 5 and Move to 9 on Move, the question is caption 420, the markers word, then
    // 3 - 5, the to word and 9 with a question mark.
    const QString question = common::LangMsg(st, copy ? 421 : 420) + QLatin1Char(' ') + st.CapMarkers +
                             QLatin1Char(' ') + common::rtrimmed(txtFrom->text()) + QStringLiteral(" - ") +
                             common::rtrimmed(txtTo->text()) + QLatin1Char(' ') + st.CapTo + QLatin1Char(' ') +
                             common::rtrimmed(txtMovto->text()) + QLatin1Char('?');
    st.MsgAnswer = static_cast<qint16>(
        st.ui.messageBox(question, common::MsgButtons::YesNo, common::MsgIcon::None, 2));
    // Any answer but Yes leaves everything as it was and the window open.
    if (st.MsgAnswer != common::vbYes)
        return;
    // Each lies within 1 to the marker count (Move to: the count + 1) once the checks pass.
    const auto a = static_cast<qint32>(sets::numberOfText(txtFrom->text()));
    const auto e = static_cast<qint32>(sets::numberOfText(txtTo->text()));
    const auto b = static_cast<qint32>(sets::numberOfText(txtMovto->text()));
    lblWait->show();
    bool done = false;
    {
        // The busy pointer lasts only for this block, so it is gone before the wait label is
        // hidden.
        const common::BusyPointer busy;
        done = DoMoveCopy(st, copy ? MoveCopyKind::Copy : MoveCopyKind::Move, a, e, b);
    }
    lblWait->hide();
    // On failure the window stays open with the focus on Cancel.
    if (!done) {
        cmdCan->setFocus(Qt::OtherFocusReason);
        return;
    }
    // m_done is set before close, so a Cancel that deactivation triggers does nothing; the
    // hand-back then uses only the shared state, since close schedules this widget for deletion.
    m_done = true;
    close();
    entry::handBackToLabelEntry(st, QStringLiteral("Global"), st.CurMrk);
}

void movecopy::cmdCan_Click()
{
    // A second call, after OK or an earlier Cancel, does nothing.
    if (m_done)
        return;
    m_done = true;
    close();
}

} // namespace tools
