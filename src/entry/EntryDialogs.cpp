/*
 * Links label entry's commands to their dialogs through the named-window registry, showing each
 * dialog owned by label entry while that window is visible. Commands that change the set pass
 * through guardPasses first. handBackToLabelEntry returns a marker and the focus to label entry,
 * using its own handBack method when it offers one and setting its controls by name otherwise.
 */
#include "entry/EntryDialogs.h"

#include "common/Access.h"
#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "entry/frmCopies.h"
#include "entry/frmRngDel.h"
#include "sets/MarkerStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>

namespace entry {

void registerEntryDialogs(common::WorkWindows &windows)
{
    windows.registerWindow(QStringLiteral("frmCopies"), [](common::AppState &st) { return new frmCopies(st); });
    windows.registerWindow(QStringLiteral("frmRngDel"), [](common::AppState &st) { return new frmRngDel(st); });
}

QWidget *labelEntryWindow(common::AppState &st)
{
    QWidget *w = st.windows.loaded(QStringLiteral("frmLabEnt"));
    // A loaded but hidden label entry counts as absent, so dialogs then get no owner and a
    // hand-back does nothing.
    return w && w->isVisible() ? w : nullptr;
}

namespace {

// Label entry's dialogs stay above label entry, which opened them.
void showOverLabelEntry(common::AppState &st, const QString &name, const common::Presets &presets = {})
{
    // The owner is null when label entry is not visible.
    st.windows.show(st, name, presets, labelEntryWindow(st));
}

} // namespace

void handBackToLabelEntry(common::AppState &st, const QString &returnWord, qint32 curMrk)
{
    QWidget *w = labelEntryWindow(st);
    if (!w)
        return;
    // Label entry's own hand-back, when it offers it by name, also covers a grid line that
    // has the focus already.
    if (w->metaObject()->indexOfMethod("handBack(QString,qint32)") >= 0) {
        QMetaObject::invokeMethod(w, "handBack", Q_ARG(QString, returnWord), Q_ARG(qint32, curMrk));
        return;
    }
    if (auto *word = w->findChild<QLabel *>(QStringLiteral("lblReturn")))
        word->setText(returnWord);
    // CurMrk is set before the focus moves, because the grid line's GotFocus reads it.
    st.CurMrk = curMrk;
    w->activateWindow();
    if (auto *first = w->findChild<QLineEdit *>(QStringLiteral("txtLab(0)")))
        first->setFocus(Qt::OtherFocusReason);
}

bool guardPasses(common::AppState &st, qint16 notQuickSet)
{
    // CheckAccess is only asked when the level is above 2 and notQuickSet is -1; a level-3 user
    // with notQuickSet 0 passes without a check.
    return st.AccessLevel <= 2 || notQuickSet != -1 || common::CheckAccess(st, common::TopOrMiddle);
}

void openRangeDelete(common::AppState &st, qint16 notQuickSet)
{
    if (guardPasses(st, notQuickSet))
        showOverLabelEntry(st, QStringLiteral("frmRngDel"));
}

void openCopies(common::AppState &st, qint16 notQuickSet)
{
    if (guardPasses(st, notQuickSet))
        showOverLabelEntry(st, QStringLiteral("frmCopies"));
}

void openSearch(common::AppState &st) { showOverLabelEntry(st, QStringLiteral("frmsrch")); }

void openReplace(common::AppState &st, qint16 notQuickSet)
{
    if (guardPasses(st, notQuickSet))
        showOverLabelEntry(st, QStringLiteral("frmreplc"));
}

void openMoveCopy(common::AppState &st, qint16 notQuickSet, int option)
{
    if (!guardPasses(st, notQuickSet))
        return;
    const common::BusyPointer busy;
    // The preset ticks one option button: option 1 gives "OptMvcp(1)" set to true.
    showOverLabelEntry(st, QStringLiteral("movecopy"), {{QStringLiteral("OptMvcp(%1)").arg(option), true}});
}

void openLabelPrint(common::AppState &st)
{
    // Printing needs at least one marker in the open index; otherwise only the message is shown.
    if (sets::markersInOpenIndex(st) > 0) {
        showOverLabelEntry(st, QStringLiteral("frmLabprt"));
        return;
    }
    st.ui.messageBox(QStringLiteral("Error - You must have added at least ONE label to your set."));
}

void printerSetup(common::AppState &st)
{
    try {
        // Every exception from the dialog is swallowed, whatever its type.
        st.ui.printerSetupDialog(st.printers().currentPrinter());
    } catch (...) {
        // Whatever goes wrong here leaves the printers as they were.
    }
}

void helpContents(common::AppState &st) { st.ui.showHelp(st.AppDir + QStringLiteral("help"), 1); }

// Search opens the same contents page.
void helpSearch(common::AppState &st) { helpContents(st); }

} // namespace entry
