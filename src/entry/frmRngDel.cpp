/*
 * Runs the Range Delete window, plus two helpers it calls: one checks the two typed numbers, the
 * other deletes that run of markers from the open set. Pressing Delete reopens the set files and
 * rereads the marker total from the index. It then runs checkDeleteRange, asks for confirmation
 * and calls deleteMarkerRange. On success the window closes and hands back to label entry at
 * CurMrk. Cancel, Escape and the deactivation watch all go through cmdCan_Click. m_done makes
 * every action after the first one do nothing.
 */
#include "entry/frmRngDel.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "entry/EntryDialogs.h"
#include "sets/MarkerStore.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace entry {

using common::placeTwips;

// Each check assumes the ones before it passed. Example: From "5", To "3" passes the first two and
// stops at To below From. From "0", To "4" puts the focus on From. From "2", To "0" puts it on To.
// When both are below 1, the focus goes to From.
std::optional<RangeRefusal> checkDeleteRange(const QString &from, const QString &to, qint32 mrkTotal)
{
    if (common::rtrimmed(from).isEmpty() || common::rtrimmed(to).isEmpty())
        return RangeRefusal{216, RangeRefusal::From};
    const double f = sets::numberOfText(from), t = sets::numberOfText(to);
    if (f < 1 || t < 1)
        return RangeRefusal{216, f >= 1 ? RangeRefusal::To : RangeRefusal::From};
    if (t < f)
        return RangeRefusal{214, RangeRefusal::From};
    if (t > mrkTotal)
        return RangeRefusal{162, RangeRefusal::To};
    return std::nullopt;
}

// Once the index swap succeeds the function returns true, even if blanking the lines fails
// afterwards.
bool deleteMarkerRange(common::AppState &st, qint32 from, qint32 to, int *notCleared)
{
    sets::MarkerStore store(st, 1, 0);
    // The index goes first: should it fail, every marker keeps its index record and its lines.
    sets::IndexEdit edit;
    // Marker index records sit after the header records, so the first one removed is shifted by
    // kHeaderIndexRecords.
    edit.at = from + common::kHeaderIndexRecords;
    // The count is worked out in 64 bits, so to - from + 1 cannot overflow. Example: from 3, to 7
    // removes 5 records.
    edit.remove = static_cast<qint64>(to) - from + 1;
    QList<common::MarkerIndexRecord> removed;
    // Each record cut out of the index is decoded and kept, so its MrkFirst is still known once
    // the old index is gone.
    edit.removed = [&](const QByteArray &record) { removed.append(common::MarkerIndexRecord::decode(record)); };
    if (store.rebuildIndex(edit) == sets::MarkerStore::RebuildOutcome::Unchanged)
        return false;
    // The deleted markers' lines stay as blank records; nothing points at them any more.
    const QByteArray blank = common::MarkerLineRecord{QString(st.LineWdth, QLatin1Char(' '))}.encode(st.LineWdth + 2);
    // One marker's worth of blank lines, LabLines records long, so each removed marker needs only
    // a single writeMany.
    QByteArray blanks;
    for (int i = 0; i < st.LabLines; ++i)
        blanks += blank;
    // The first write that fails ends the blanking; the markers left after it keep their old
    // lines.
    try {
        for (const common::MarkerIndexRecord &rec : removed) {
            // A dead or damaged entry has no lines of its own to blank.
            if (sets::linesInSet(st, rec))
                st.SetMrkFile.writeMany(rec.MrkFirst, blanks);
        }
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, sets::linesNotCleared(from, to, e));
        if (notCleared)
            *notCleared = e.number();
    }
    // The fallback passed in is the old count less the records removed. Example: 10 markers,
    // delete 3 to 7, gives 5, and CurMrk becomes 4.
    st.MrkCount = sets::markersInOpenIndexOr(st, st.MrkCount - static_cast<qint32>(removed.size()));
    st.CurMrk = st.MrkCount - 1;
    return true;
}

frmRngDel::frmRngDel(common::AppState &st)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), st(st)
{
    setObjectName(QStringLiteral("frmRngDel"));
    // Qt defers the deletion, so cmdDel_Click can still use st after close().
    setAttribute(Qt::WA_DeleteOnClose);
    // The lambda reads HelpContextID only when help is asked for, so it picks up the value
    // Form_Activate sets.
    common::enableContextHelp(st, this, [this] { return HelpContextID; });
    setFixedSize(common::twipsToPx(3660), common::twipsToPx(1800));
    setFont(common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true));

    lblDelFrm = new QLabel(this);
    lblDelFrm->setObjectName(QStringLiteral("lblDelFrm"));
    placeTwips(lblDelFrm, 240, 300, 735, 285);
    txtDelFrm = new QLineEdit(this);
    txtDelFrm->setObjectName(QStringLiteral("txtDelFrm"));
    placeTwips(txtDelFrm, 960, 240, 735, 375);
    lblDelTo = new QLabel(this);
    lblDelTo->setObjectName(QStringLiteral("lblDelTo"));
    placeTwips(lblDelTo, 1920, 300, 495, 285);
    txtDelTo = new QLineEdit(this);
    txtDelTo->setObjectName(QStringLiteral("txtDelTo"));
    placeTwips(txtDelTo, 2520, 240, 735, 375);
    cmdDel = new QPushButton(this);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    placeTwips(cmdDel, 240, 960, 1455, 405);
    cmdCan = new QPushButton(this);
    cmdCan->setObjectName(QStringLiteral("cmdCan"));
    placeTwips(cmdCan, 1800, 960, 1455, 405);
    setTabOrder(txtDelFrm, txtDelTo);
    setTabOrder(txtDelTo, cmdDel);
    setTabOrder(cmdDel, cmdCan);
    for (QPushButton *b : {cmdDel, cmdCan})
        b->setAutoDefault(false);

    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdCan, &QPushButton::clicked, this, [this] { cmdCan_Click(); });
    m_checks = new common::FieldChecks(this);
    for (QLineEdit *box : {txtDelFrm, txtDelTo})
        common::addAtLeastOneCheck(*m_checks, box);
    // Filtering all four controls lets Escape cancel from whichever one has the focus.
    for (QWidget *w : {static_cast<QWidget *>(txtDelFrm), static_cast<QWidget *>(txtDelTo),
                       static_cast<QWidget *>(cmdDel), static_cast<QWidget *>(cmdCan)})
        w->installEventFilter(this);
    // Routing through cmdCan_Click means a deactivation after Delete has finished is ignored.
    new common::DeactivationWatch(this, st.ui, [this] { cmdCan_Click(); });

    LoadLabels();
    txtDelFrm->setFocus(Qt::OtherFocusReason);
}

void frmRngDel::LoadLabels()
{
    setWindowTitle(common::LangMsg(st, 412));
    lblDelFrm->setText(common::LangMsg(st, 407));
    lblDelTo->setText(common::LangMsg(st, 408));
    cmdDel->setText(common::LangMsg(st, 409));
    cmdCan->setText(common::LangMsg(st, 410));
}

void frmRngDel::Form_Activate() { HelpContextID = 55; }

void frmRngDel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
    QWidget::changeEvent(event);
}

void frmRngDel::cmdDel_Click()
{
    // Stops a second delete once the window has already closed.
    if (m_done)
        return;
    auto refuse = [this](int message, QLineEdit *focus) {
        st.ui.messageBox(common::LangMsg(st, message));
        focus->setFocus(Qt::OtherFocusReason);
    };
    // If the files cannot be reopened the window stays open and nothing changes.
    if (!sets::setFilesOpenAgain(st))
        return;
    try {
        // The total is reread right before the checks, so To is compared against the index as it
        // now is on disk.
        st.MrkTotal = sets::markersInOpenIndex(st);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }
    if (const auto no = checkDeleteRange(txtDelFrm->text(), txtDelTo->text(), st.MrkTotal)) {
        refuse(no->message, no->focus == RangeRefusal::From ? txtDelFrm : txtDelTo);
        return;
    }
    st.MsgAnswer = static_cast<qint16>(
        st.ui.messageBox(common::LangMsg(st, 154), common::MsgButtons::YesNo, common::MsgIcon::None, 2));
    // Any answer other than Yes leaves the set untouched and moves the focus to Cancel.
    if (st.MsgAnswer != common::vbYes) {
        cmdCan->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Both values lie within 1 to MrkTotal once the checks have passed.
    const auto from = static_cast<qint32>(sets::numberOfText(txtDelFrm->text()));
    const auto to = static_cast<qint32>(sets::numberOfText(txtDelTo->text()));
    int notCleared = 0;
    if (!deleteMarkerRange(st, from, to, &notCleared)) {
        cmdCan->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set before close() so that any cancel triggered by the close does nothing.
    m_done = true;
    close();
    // Label entry shows the set again at once: a failure of its files just said is not said twice.
    const sets::FailureSaid said(st, notCleared);
    handBackToLabelEntry(st, QStringLiteral("Global"), st.CurMrk);
}

void frmRngDel::cmdCan_Click()
{
    if (m_done)
        return;
    m_done = true;
    close();
}

bool frmRngDel::eventFilter(QObject *watched, QEvent *event)
{
    // Escape is consumed here, so no control handles it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        cmdCan->click();
        return true;
    }
    // Only the two number boxes get the count filter; a true result swallows the event.
    if ((watched == txtDelFrm || watched == txtDelTo) && common::filterCountBox(static_cast<QLineEdit *>(watched), event))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace entry
