#pragma once

#include <QString>
#include <QWidget>

namespace common {
struct AppState;
class WorkWindows;
} // namespace common

namespace entry {

// Registers the copies ("frmCopies") and range delete ("frmRngDel") dialogs by name.
void registerEntryDialogs(common::WorkWindows &windows);

// The label entry window while it is loaded, and its controls by name. The dialogs reach
// label entry only through these, so they stand apart from its class.
QWidget *labelEntryWindow(common::AppState &st);
template <typename T>
T *labelEntryControl(common::AppState &st, const QString &name)
{
    QWidget *w = labelEntryWindow(st);
    return w ? w->findChild<T *>(name) : nullptr;
}

// Hands a marker back to label entry: the return word and CurMrk, then the focus to its
// first grid line, whose GotFocus shows marker CurMrk + 1.
void handBackToLabelEntry(common::AppState &st, const QString &returnWord, qint32 curMrk);

// The guard of label entry's commands that change the set through a dialog: a bottom-level
// user is refused (beep and message 538) on any set but the quick set; notQuickSet is label
// entry's NotQuickSet (-1 for any other set).
bool guardPasses(common::AppState &st, qint16 notQuickSet);

// Label entry's commands that open these dialogs (behind the guard), the printer set-up and
// help.
void openRangeDelete(common::AppState &st, qint16 notQuickSet); // MnusetRange, Ctrl+G
void openCopies(common::AppState &st, qint16 notQuickSet);      // cmdCopy
// MnuSetSer opens the search dialog; MnuSetRep the search and replace dialog, behind the guard.
void openSearch(common::AppState &st);
void openReplace(common::AppState &st, qint16 notQuickSet);
// MnuSetMov (option 0, Move) and MnuSetCop (option 1, Copy), behind the guard.
void openMoveCopy(common::AppState &st, qint16 notQuickSet, int option);
// CmdPrint and the Print menu entry: the print dialog, once the set holds a marker.
void openLabelPrint(common::AppState &st);
// MnuSetUp: the printer set-up dialog; nothing is read back, and nothing it raises matters.
void printerSetup(common::AppState &st);
// MnuIndx and MnuSrch: the help pages open at their contents, which is also where their
// search starts.
void helpContents(common::AppState &st);
void helpSearch(common::AppState &st);

} // namespace entry
