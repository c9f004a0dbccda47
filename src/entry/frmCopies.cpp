/*
 * Copies Entry window: it starts with the count read from label entry's lblNxtCop, lets the
 * operator type a new one, and on OK writes it into label entry's lblNxtCop (followed by message
 * 142's word) and lblNcopies. One event filter on the box and both buttons sends Escape to Cancel
 * and Return to the focused Cancel button or else to OK. The same filter screens typed keys
 * through txtCopies_KeyPress and runs the box's focus handling. m_done lets OK and Cancel act
 * once, and the window deletes itself when it closes.
 */
#include "entry/frmCopies.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "entry/EntryDialogs.h"
#include "sets/PointRules.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace entry {

using common::placeTwips;

// A count of zero or below gives "1". QString::number drops a zero fraction, so 3.0 shows as "3".
QString copiesAtLoad(const QString &lblNxtCop)
{
    const double n = sets::numberOfText(lblNxtCop);
    return n > 0 ? QString::number(n) : QStringLiteral("1");
}

QString copiesToWrite(const QString &box) { return common::atLeastOne(box); }

frmCopies::frmCopies(common::AppState &st)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), st(st)
{
    setObjectName(QStringLiteral("frmCopies"));
    setAttribute(Qt::WA_DeleteOnClose);
    common::enableContextHelp(st, this, [this] { return HelpContextID; });
    setFixedSize(common::twipsToPx(3840), common::twipsToPx(1560));
    const QFont bold = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    setFont(bold);
    setWindowTitle(common::LangMsg(st, 158));

    lblCopies = new QLabel(common::LangMsg(st, 159), this);
    lblCopies->setObjectName(QStringLiteral("lblCopies"));
    lblCopies->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(lblCopies, 120, 240, 2055, 315);
    txtCopies = new QLineEdit(this);
    txtCopies->setObjectName(QStringLiteral("txtCopies"));
    // Four characters bound the count, so 9999 is the largest that can be typed.
    txtCopies->setMaxLength(4);
    placeTwips(txtCopies, 2280, 210, 1215, 375);
    cmdOk = new QPushButton(common::LangMsg(st, 160), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    placeTwips(cmdOk, 240, 840, 1575, 405);
    cmdCan = new QPushButton(common::LangMsg(st, 161), this);
    cmdCan->setObjectName(QStringLiteral("cmdCan"));
    placeTwips(cmdCan, 1920, 840, 1575, 405);
    setTabOrder(txtCopies, cmdOk);
    setTabOrder(cmdOk, cmdCan);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCan, &QPushButton::clicked, this, [this] { cmdCan_Click(); });
    // The filter sits on all three controls so that Escape and Return act from whichever one has
    // the focus.
    for (QWidget *w : {static_cast<QWidget *>(txtCopies), static_cast<QWidget *>(cmdOk), static_cast<QWidget *>(cmdCan)})
        w->installEventFilter(this);
    new common::DeactivationWatch(this, st.ui, [this] { cmdCan_Click(); });

    // Load: the copies label entry shows now.
    const auto *nxtCop = labelEntryControl<QLabel>(st, QStringLiteral("lblNxtCop"));
    // When label entry has no lblNxtCop, copiesAtLoad gets empty text.
    txtCopies->setText(copiesAtLoad(nxtCop ? nxtCop->text() : QString()));
    txtCopies->setFocus(Qt::OtherFocusReason);
}

// Set on each activation; the context help reads it through the lambda given at construction.
void frmCopies::Form_Activate() { HelpContextID = 50; }

void frmCopies::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
    QWidget::changeEvent(event);
}

void frmCopies::txtCopies_GotFocus()
{
    // Resetting FirstKey makes the next typed key replace the whole content.
    common::selectTrimmedText(txtCopies);
    FirstKey = 0;
}

bool frmCopies::txtCopies_KeyPress(int keyAscii)
{
    // The first key after the box got the focus replaces the whole content.
    if (FirstKey == 0) {
        txtCopies->clear();
        FirstKey = -1;
    }
    // The key is cancelled when takesCountKey rejects it.
    return common::takesCountKey(keyAscii);
}

void frmCopies::cmdOk_Click()
{
    // OK and Cancel act at most once; a later call, for example from the deactivation watch while
    // closing, returns at once.
    if (m_done)
        return;
    const QString word = common::LangMsg(st, 142);
    const QString copies = copiesToWrite(txtCopies->text());
    // Each label entry label is written only when it is found. With copies "3", lblNxtCop reads "3
    // " followed by the word.
    if (auto *nxtCop = labelEntryControl<QLabel>(st, QStringLiteral("lblNxtCop")))
        nxtCop->setText(copies + QLatin1Char(' ') + word);
    if (auto *ncopies = labelEntryControl<QLabel>(st, QStringLiteral("lblNcopies")))
        ncopies->setText(copies);
    m_done = true;
    close();
}

void frmCopies::cmdCan_Click()
{
    if (m_done)
        return;
    m_done = true;
    close();
}

bool frmCopies::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            cmdCan->click();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            (watched == cmdCan ? cmdCan : cmdOk)->click();
            return true;
        }
        if (watched == txtCopies) {
            const int code = common::keyAscii(key);
            // A negative code means the key types no character and passes on. A rejected character
            // is swallowed here.
            if (code >= 0 && !txtCopies_KeyPress(code))
                return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == txtCopies) {
        // The box's own focus handling first, then the selection of its trimmed text.
        static_cast<QObject *>(txtCopies)->event(event);
        // Returning true keeps the box from handling the same FocusIn a second time.
        txtCopies_GotFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace entry
