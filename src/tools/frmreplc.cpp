/*
 * Drives the search-and-replace dialog over the markers of the open set, on top of the shared
 * search dialog behaviour. Search asks searchNext for the next match and, on a find, hands the
 * marker back to label entry while leaving the dialog open. Replace then changes that one marker,
 * but only if label entry still shows the "Srch/Replc" word from that search. With Global ticked,
 * Search and Replace give way to Continue, which replaces in every marker, reports the outcome and
 * closes. The search text is taken from its box only when that box loses focus, and both replace
 * paths reopen the set files first.
 */
#include "tools/frmreplc.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "entry/EntryDialogs.h"
#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <new>

namespace tools {

using common::placeTwips;

frmreplc::frmreplc(common::AppState &st) : SearchDialog(st, QStringLiteral("frmreplc"), 57)
{
    setFixedSize(common::twipsToPx(5415), common::twipsToPx(2580));
    auto label = [this](const char *name, int top) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        placeTwips(l, 120, top, 1215, 255);
        return l;
    };
    auto box = [this](const char *name, int top) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        placeTwips(b, 1440, top, 3735, 375);
        return b;
    };
    auto button = [this](const char *name, int left, int width) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        placeTwips(b, left, 1680, width, 405);
        return b;
    };
    lblSrchfor = label("lblSrchfor", 240);
    txtSrchFor = box("txtSrchFor", 180);
    lblReplace = label("lblReplace", 720);
    txtReplace = box("txtReplace", 660);
    chkGlobal = new QCheckBox(this);
    chkGlobal->setObjectName(QStringLiteral("chkGlobal"));
    placeTwips(chkGlobal, 1440, 1200, 1935, 255);
    cmdSrch = button("cmdSrch", 240, 1575);
    cmdReplace = button("cmdReplace", 1920, 1575);
    cmdCon = button("cmdCon", 240, 3255);
    cmdCan = button("cmdCan", 3600, 1575);
    // Continue stays hidden and disabled until Global is ticked.
    cmdCon->hide();
    cmdCon->setEnabled(false);
    setTabOrder(txtSrchFor, txtReplace);
    setTabOrder(txtReplace, chkGlobal);
    setTabOrder(chkGlobal, cmdSrch);
    setTabOrder(cmdSrch, cmdReplace);
    setTabOrder(cmdReplace, cmdCon);
    setTabOrder(cmdCon, cmdCan);

    connect(cmdSrch, &QPushButton::clicked, this, [this] { cmdSrch_Click(); });
    connect(cmdReplace, &QPushButton::clicked, this, [this] { cmdReplace_Click(); });
    connect(cmdCon, &QPushButton::clicked, this, [this] { cmdCon_Click(); });
    connect(cmdCan, &QPushButton::clicked, this, [this] { cmdCan_Click(); });
    connect(chkGlobal, &QCheckBox::clicked, this, [this] { chkGlobal_Click(); });
    watch({txtSrchFor, txtReplace, chkGlobal, cmdSrch, cmdReplace, cmdCon, cmdCan}, cmdCan, txtSrchFor);

    LoadCaptions();
    txtSrchFor->setFocus(Qt::OtherFocusReason);
}

void frmreplc::LoadCaptions()
{
    setWindowTitle(common::LangMsg(st, 185));
    lblSrchfor->setText(common::LangMsg(st, 186));
    lblReplace->setText(common::LangMsg(st, 187));
    chkGlobal->setText(common::LangMsg(st, 188));
    cmdCon->setText(common::LangMsg(st, 189));
    cmdSrch->setText(common::LangMsg(st, 190));
    cmdReplace->setText(common::LangMsg(st, 191));
    cmdCan->setText(common::LangMsg(st, 192));
}

bool frmreplc::eventFilter(QObject *watched, QEvent *event)
{
    // SrchText follows the box only on focus-out, so the buttons use the text as it stood when the
    // box was left.
    if (watched == txtSrchFor && event->type() == QEvent::FocusOut)
        SrchText = txtSrchFor->text();
    return SearchDialog::eventFilter(watched, event);
}

void frmreplc::cmdSrch_Click()
{
    qint32 found = 0, count = 0;
    switch (searchNext(true, found, count)) {
    // These keep the dialog open and leave SrchMrk unchanged.
    case Outcome::NoText:
    case Outcome::Failed:
        return;
    // Both ways of finding nothing keep the count as the search marker and close below.
    case Outcome::PastEnd:
        SrchMrk = count;
        break;
    case Outcome::NotFound:
        SrchMrk = count;
        break;
    case Outcome::Found:
        // Label entry gets found - 1, and the dialog stays open so Replace can act on this find.
        SrchMrk = found;
        entry::handBackToLabelEntry(st, QStringLiteral("Srch/Replc"), found - 1);
        return;
    }
    // Nothing found: label entry keeps the marker it shows.
    close();
    entry::handBackToLabelEntry(st, QString(), st.CurMrk);
}

void frmreplc::cmdReplace_Click()
{
    const QString replacement = txtReplace->text();
    const auto *word = entry::labelEntryControl<QLabel>(st, QStringLiteral("lblReturn"));
    // Only straight after a search that found a marker.
    if (!word || common::rtrimmed(word->text()) != QLatin1String("Srch/Replc") || SrchText.isEmpty()) {
        // In any other state the dialog closes without replacing.
        close();
        return;
    }
    // When the files cannot be reopened, the dialog stays open and nothing is changed.
    if (!sets::setFilesOpenAgain(st))
        return;
    int notFit = 0;
    try {
        // foundRecord and SrchMrk are the ones the last successful search left, and notFit counts
        // the replacements that did not fit.
        const OpenSet set = openSet();
        notFit = replaceInMarker(set, foundRecord.MrkFirst, readMarkerLines(set, foundRecord, SrchMrk), SrchText,
                                 replacement);
    } catch (const common::PelkError &e) {
        fail(e, false);
        return;
    } catch (const std::bad_alloc &) {
        // Running out of memory is reported through the same error path as a store error.
        fail(common::PelkError(common::ErrOutOfMemory), false);
        return;
    }
    // A partial replacement never looks complete.
    if (notFit > 0)
        st.ui.messageBox(common::LangMsg(st, 197));
    // SrchMrk - 1 names the same marker the search handed back.
    entry::handBackToLabelEntry(st, QStringLiteral("Replc/Srch"), SrchMrk - 1);
}

void frmreplc::chkGlobal_Click()
{
    // Ticking Global shows Continue in place of Search and Replace, and unticking swaps them back.
    const bool global = chkGlobal->isChecked();
    for (QPushButton *b : {cmdSrch, cmdReplace}) {
        b->setVisible(!global);
        b->setEnabled(!global);
    }
    cmdCon->setVisible(global);
    cmdCon->setEnabled(global);
}

void frmreplc::cmdCon_Click()
{
    const QString replacement = txtReplace->text();
    // Unlike Replace, an empty search text here gets message 180 and the focus instead of a close.
    if (SrchText.isEmpty()) {
        st.ui.messageBox(common::LangMsg(st, 180));
        txtSrchFor->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!sets::setFilesOpenAgain(st))
        return;
    qint32 count = 0;
    try {
        // Counted before replacing; the same count is handed to label entry at the end.
        count = sets::markersInOpenIndex(st);
    } catch (const common::PelkError &e) {
        fail(e, false);
        return;
    }
    // On failure, out.replaced tells how many markers were written before the replacement stopped.
    const ReplaceAllOutcome out = replaceInAllMarkers(openSet(), SrchText, replacement, count);
    if (out.failure) {
        // Markers already written keep the replacement: the operator must know it went part-way.
        if (out.replaced > 0)
            fail(common::PelkError::plain(out.failure->number(),
                                          QStringLiteral("The text was replaced in %1 %2; the replacement stopped there "
                                                         "and the rest were not changed: %3")
                                              .arg(out.replaced)
                                              .arg(out.replaced == 1 ? QStringLiteral("marker") : QStringLiteral("markers"),
                                                   common::errorBoxText(*out.failure))),
                 true);
        else
            fail(*out.failure, true);
        return;
    }
    // Message 197 tells that some replacements did not fit, and message 196 follows on every
    // completed run.
    if (out.notFit > 0)
        st.ui.messageBox(common::LangMsg(st, 197));
    st.ui.messageBox(common::LangMsg(st, 196));
    // Closes before the hand-back, as a Search that finds nothing does.
    close();
    entry::handBackToLabelEntry(st, QStringLiteral("Global"), count);
}

void frmreplc::cmdCan_Click() { close(); }

} // namespace tools
