/*
 * Drives the password login of the main window. LoginStartup clears the login state and loads the
 * three level passwords and the master password; with no level password stored, the operator gets
 * level 1 at once. LoginPrompt then shows the masked field or marks the operator logged in. Keys
 * reach the field through eventFilter, which builds the real entry in m_entry while the field only
 * shows stars. Return or leaving the field runs loginCheck, which grants a level, allows another
 * try or closes after three failures; a success runs the start action once.
 */
#include "shell/Login.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "shell/MdiPelk.h"
#include "shell/Passwords.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

using namespace common;

void LoginStartup(AppState &st, MdiPelk &w, db::Recordset &rsSpec)
{
    w.LoggedIn = false;
    w.LoginTries = 0;
    st.AccessLevel = 0;
    const auto stored = readStoredPasswords(rsSpec);
    w.Password1 = stored[0];
    w.Password2 = stored[1];
    w.Password3 = stored[2];
    w.MasterPassword = readMasterPassword(st.AppDir);
    if (w.Password1.isEmpty() && w.Password2.isEmpty() && w.Password3.isEmpty())
        st.AccessLevel = 1;
}

void LoginPrompt(AppState &st, MdiPelk &w)
{
    // Only access level 0 shows the prompt. Any level already granted by LoginStartup logs the
    // operator in without a password.
    const bool prompt = st.AccessLevel == 0;
    w.txtPass->clear();
    w.lblPass->setVisible(prompt);
    w.txtPass->setVisible(prompt);
    w.lblPass->setEnabled(prompt);
    w.txtPass->setEnabled(prompt);
    if (prompt)
        w.txtPass->setFocus();
    else
        w.LoggedIn = true;
}

void RunStartAction(AppState &, MdiPelk &w)
{
    // The window property makes the start action run at most once per start. Form_Load and
    // loginCheck can both call this, and only the first call gets through.
    if (w.property("startActionDone").toBool())
        return;
    w.setProperty("startActionDone", true);
    if (w.StartAction == 0)
        return;
    // The panel button's command itself, behind its gate: the button may be hidden and
    // disabled with the panel, and a disabled button ignores a click.
    emit w.commandRequested(QStringLiteral("cmdmenu(%1)").arg(w.StartAction == 1 ? 1 : 2));
}

void MdiPelk::testPassword()
{
    const QString trimmed = m_entry.trimmed();
    // A level with no password is met by an empty entry.
    auto matches = [&trimmed](const QString &stored) {
        return stored.isEmpty() ? trimmed.isEmpty() : verifyPassword(trimmed, stored);
    };
    // The master password is checked against the entry as typed, untrimmed, and gives level 1. The
    // three level passwords are tried in order 1, 2, 3 against the trimmed entry, so the first
    // match wins when two levels share a password.
    if (!MasterPassword.isEmpty() && verifyPassword(m_entry, MasterPassword))
        st.AccessLevel = 1;
    else if (matches(Password1))
        st.AccessLevel = 1;
    else if (matches(Password2))
        st.AccessLevel = 2;
    else if (matches(Password3))
        st.AccessLevel = 3;
}

void MdiPelk::clearEntry()
{
    m_entry.clear();
    txtPass->clear();
}

void MdiPelk::loginCheck()
{
    const int n = m_entry.trimmed().size();
    // Entries of one or two characters are rejected before any test. An empty entry still goes
    // through, and it matches a level whose stored password is empty.
    if (n == 1 || n == 2) {
        st.ui.messageBox(LangMsg(st, 3));
        clearEntry();
        txtPass->setFocus();
        return;
    }
    testPassword();
    if (st.AccessLevel > 0) {
        clearEntry();
        lblPass->hide();
        txtPass->hide();
        lblPass->setEnabled(false);
        txtPass->setEnabled(false);
        LoggedIn = true;
        RunStartAction(st, *this);
        return;
    }
    st.ui.messageBox(LangMsg(st, 539));
    // The third failure closes the window. Before that, the entry is cleared and the field takes
    // the focus back.
    if (++LoginTries >= 3) {
        close();
        return;
    }
    clearEntry();
    txtPass->setFocus();
}

void MdiPelk::txtPass_KeyPress(QChar key)
{
    if (key == QLatin1Char('\r')) {
        loginCheck();
        return;
    }
    // Backspace removes the last real character and the last star together, which keeps m_entry
    // and the stars the same length.
    if (key == QLatin1Char('\b')) {
        if (!m_entry.isEmpty())
            m_entry.chop(1);
        txtPass->backspace();
    } else {
        m_entry.append(key);
        txtPass->insert(QStringLiteral("*"));
    }
    txtPass->setFocus();
}

bool MdiPelk::txtPass_LostFocus()
{
    if (st.AccessLevel > 0)
        return true;
    // An empty entry leaves the check undone and returns false. Otherwise the result is true once
    // a level is granted or the window is closing after three tries.
    if (m_entry.trimmed().isEmpty())
        return false;
    loginCheck();
    return st.AccessLevel > 0 || LoginTries >= 3;
}

bool MdiPelk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtPass && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            txtPass_KeyPress(QLatin1Char('\r'));
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            txtPass_KeyPress(QLatin1Char('\b'));
            return true;
        }
        const QString text = key->text();
        // Each printable character is consumed and passed on, so the line edit never inserts real
        // text. Non-printing keys such as arrows or Tab reach the default handling.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            for (QChar c : text)
                txtPass_KeyPress(c);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace shell
