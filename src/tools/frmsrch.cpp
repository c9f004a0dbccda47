/*
 * Builds and drives the Search dialog on top of SearchDialog: the constructor lays out the
 * controls in twips, routes their keys through eventFilter and loads the captions. Each Search
 * press reads the typed text into SrchText, asks searchNext for the next matching marker, and
 * turns the outcome into a zero-based marker position handed back to label entry, while the dialog
 * stays open.
 */
#include "tools/frmsrch.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/Twips.h"
#include "entry/EntryDialogs.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tools {

using common::placeTwips;

frmsrch::frmsrch(common::AppState &st) : SearchDialog(st, QStringLiteral("frmsrch"), 56)
{
    setFixedSize(common::twipsToPx(5415), common::twipsToPx(1860));
    lblSrchfor = new QLabel(this);
    lblSrchfor->setObjectName(QStringLiteral("lblSrchfor"));
    placeTwips(lblSrchfor, 120, 240, 1215, 255);
    txtSrchFor = new QLineEdit(this);
    txtSrchFor->setObjectName(QStringLiteral("txtSrchFor"));
    placeTwips(txtSrchFor, 1440, 180, 3735, 375);
    chkCase = new QCheckBox(this);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    placeTwips(chkCase, 1440, 660, 2535, 255);
    cmdSrch = new QPushButton(this);
    cmdSrch->setObjectName(QStringLiteral("cmdSrch"));
    placeTwips(cmdSrch, 1440, 1080, 1575, 405);
    cmdCan = new QPushButton(this);
    cmdCan->setObjectName(QStringLiteral("cmdCan"));
    placeTwips(cmdCan, 3120, 1080, 1575, 405);
    setTabOrder(txtSrchFor, chkCase);
    setTabOrder(chkCase, cmdSrch);
    setTabOrder(cmdSrch, cmdCan);
    // Auto-default is off on both buttons, so Enter is left to eventFilter, which picks the button
    // itself.
    for (QPushButton *b : {cmdSrch, cmdCan})
        b->setAutoDefault(false);

    connect(cmdSrch, &QPushButton::clicked, this, [this] { cmdSrch_Click(); });
    connect(cmdCan, &QPushButton::clicked, this, [this] { cmdCan_Click(); });
    watch({txtSrchFor, chkCase, cmdSrch, cmdCan}, cmdCan, txtSrchFor);

    LoadCaptions();
    txtSrchFor->setFocus(Qt::OtherFocusReason);
}

void frmsrch::LoadCaptions()
{
    setWindowTitle(common::LangMsg(st, 175));
    lblSrchfor->setText(common::LangMsg(st, 176));
    cmdSrch->setText(common::LangMsg(st, 177));
    cmdCan->setText(common::LangMsg(st, 178));
    chkCase->setText(common::LangMsg(st, 179));
}

bool frmsrch::eventFilter(QObject *watched, QEvent *event)
{
    // Search is the default button: Enter presses it wherever the focus is but on Cancel.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (watched == cmdCan ? cmdCan : cmdSrch)->click();
            return true;
        }
    }
    return SearchDialog::eventFilter(watched, event);
}

void frmsrch::cmdSrch_Click()
{
    // The text is read again on every press, so an edit between searches takes effect on the next
    // one.
    SrchText = blanksTrimmed(txtSrchFor->text());
    qint32 found = 0, count = 0, show = 0;
    switch (searchNext(chkCase->isChecked(), found, count)) {
    // NoText and Failed hand nothing back, leaving label entry where it was.
    case Outcome::NoText:
    case Outcome::Failed:
        return;
    case Outcome::PastEnd:
        // Past the end the count itself is handed back: with 20 markers that is position 20, one
        // beyond the last zero-based position 19.
        show = count;
        break;
    case Outcome::NotFound:
        // Label entry goes back to marker 1, and the next search starts there, so that
        // marker 1 can be found again.
        show = 0;
        FirstSrch = true;
        break;
    case Outcome::Found:
        // searchNext numbers markers from 1 and label entry counts from 0, so marker 5 is handed
        // back as 4.
        show = found - 1;
        break;
    }
    entry::handBackToLabelEntry(st, QStringLiteral("Search"), show);
}

void frmsrch::cmdCan_Click() { close(); }

} // namespace tools
