/*
 * Provides the base window for the search dialogs over label entry's open set. The constructor
 * makes a top-level window that is deleted when closed and reports its help context. watch() wires
 * the given controls for Escape, focus selection and code-page-only typing. searchNext() works out
 * where to start from the marker label entry shows, runs findMarker over the rest of the set and
 * keeps the found marker's index record. Any read failure goes to fail(), which shows the error,
 * closes the dialog and hands control back to label entry.
 */
#include "tools/SearchDialog.h"

#include "common/AppState.h"
#include "common/Cp1252.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "entry/EntryDialogs.h"
#include "sets/MarkerStore.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <new>

namespace tools {

namespace {

// This is the number in one of label entry's labels, or 0 when that label is not there, so a
// caller adding 1 starts at marker 1.
qint64 numberShownIn(common::AppState &st, const QString &label)
{
    const auto *l = entry::labelEntryControl<QLabel>(st, label);
    return l ? static_cast<qint64>(sets::numberOfText(l->text())) : 0;
}

} // namespace

SearchDialog::SearchDialog(common::AppState &st, const QString &name, int helpContext)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      st(st), m_helpContext(helpContext)
{
    setObjectName(name);
    // Closing deletes the window later, through the event loop, so the code after close() in
    // fail() still runs on a live object.
    setAttribute(Qt::WA_DeleteOnClose);
    // Help reads HelpContextID at the moment it is needed, and Form_Activate resets it on each
    // activation.
    common::enableContextHelp(st, this, [this] { return HelpContextID; });
    setFont(common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true));
}

void SearchDialog::watch(std::initializer_list<QWidget *> controls, QPushButton *cancel, QLineEdit *searchBox)
{
    m_cancel = cancel;
    m_searchBox = searchBox;
    for (QWidget *w : controls) {
        w->installEventFilter(this);
        if (auto *box = qobject_cast<QLineEdit *>(w)) {
            // Typed or pasted, only what the set files can hold stays.
            connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
                if (common::isCp1252(text))
                    return;
                QString kept;
                for (const QChar c : text)
                    if (common::isCp1252(c))
                        kept.append(c);
                box->setText(kept);
            });
        }
    }
}

OpenSet SearchDialog::openSet() { return {st.SetIdxFile, st.SetMrkFile, st.LabLines}; }

void SearchDialog::Form_Activate() { HelpContextID = m_helpContext; }

void SearchDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
    QWidget::changeEvent(event);
}

bool SearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Escape in any watched control presses Cancel and is consumed; when there is no Cancel
    // button, the key passes on.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_cancel) {
        m_cancel->click();
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched)) {
            // Returning true keeps this FocusIn from reaching the box itself once
            // focusSelectingText has handled it.
            common::focusSelectingText(box, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchDialog::closeEvent(QCloseEvent *event)
{
    // Label entry must never hand the focus to a dialog that is gone.
    if (auto *word = entry::labelEntryControl<QLabel>(st, QStringLiteral("lblReturn")))
        word->clear();
    QWidget::closeEvent(event);
}

SearchDialog::Outcome SearchDialog::searchNext(bool exact, qint32 &found, qint32 &count)
{
    // A set a Save left closed since the dialog opened is opened again, or said to be closed.
    if (!sets::setFilesOpenAgain(st))
        return Outcome::Failed;
    // Example: if label entry shows 7, the search starts at marker 8; the first search always
    // starts at 1.
    const qint64 start = FirstSrch ? 1 : numberShownIn(st, QStringLiteral("lblNxtLab")) + 1;
    // The flag is cleared before the text check, so a search refused for having no text still uses
    // up the first search.
    FirstSrch = false;
    if (SrchText.isEmpty()) {
        st.ui.messageBox(common::LangMsg(st, 180));
        if (m_searchBox)
            m_searchBox->setFocus(Qt::OtherFocusReason);
        return Outcome::NoText;
    }
    try {
        count = sets::markersInOpenIndex(st);
        // Example: if label entry shows the last marker, start is one past count, so no scan is
        // made.
        if (start > count) {
            st.ui.messageBox(common::LangMsg(st, 181));
            return Outcome::PastEnd;
        }
        const OpenSet set = openSet();
        const std::optional<qint32> hit =
            findMarker(set, LineMatcher(SrchText, exact, st.LineWdth), static_cast<qint32>(start), count);
        if (!hit) {
            st.ui.messageBox(common::LangMsg(st, 182));
            return Outcome::NotFound;
        }
        found = *hit;
        foundRecord = sets::readMarkerRecord(set.index, found);
        return Outcome::Found;
    } catch (const common::PelkError &e) {
        // A search only reads the files, so label entry's marker does not need to be read again.
        fail(e, false);
    } catch (const std::bad_alloc &) {
        fail(common::PelkError(common::ErrOutOfMemory), false);
    }
    return Outcome::Failed;
}

void SearchDialog::fail(const common::PelkError &e, bool markersChanged)
{
    common::ShowErrorBox(st, e);
    // The shown number is taken before the dialog closes and label entry gets control back.
    const qint64 shown = numberShownIn(st, QStringLiteral("lblNxtLab"));
    close();
    // A stored marker in label entry's grid may have changed on file: it is shown again, so
    // that storing the grid cannot put its old lines back.
    if (markersChanged && shown >= 1 && shown <= sets::markersInOpenIndexOr(st, 0))
        entry::handBackToLabelEntry(st, QStringLiteral("Global"), static_cast<qint32>(shown - 1));
    else
        entry::handBackToLabelEntry(st, QString(), st.CurMrk);
}

} // namespace tools
