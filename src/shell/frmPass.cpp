/*
 * Maintains the three level passwords in row 1 of `tblspec`. On open, it reads the stored values
 * and fills each box that has one with a mask rather than the value. `txtLevel_Edited` keeps
 * `m_levels` in step with what is typed, and a field check refuses 1 or 2 characters when the
 * focus leaves a box. Accept runs `checkPasswords`, then writes each level: the stored value if
 * its box is untouched, spaces if it is blank, or `hashPassword` of the typed text. Each open of
 * `PasswordTable` opens the database anew.
 */
#include "shell/frmPass.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "shell/Passwords.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

using namespace common;

namespace {

// What a box holds while it stands for a stored password; never the password itself.
const QString kMask(8, QLatin1Char('#'));

// The password table, standing on row 1 (NoMatch when there is none).
struct PasswordTable {
    // Opens the main database and seeks key 1 on `specidx`. When there is no row, `NoMatch` is
    // left true for the caller to check.
    explicit PasswordTable(AppState &st)
    {
        mainDb.Open(st.AppDir + QString::fromLatin1(db::Database::FileName));
        rsSpec = mainDb.OpenRecordset(QStringLiteral("tblspec"));
        rsSpec->setIndex(QStringLiteral("specidx"));
        rsSpec->Seek(QStringLiteral("="), 1);
    }
    db::Database mainDb;
    std::unique_ptr<db::Recordset> rsSpec;
};

} // namespace

bool passwordLengthOk(const LevelEntry &e)
{
    // An untouched stored password counts as length 0 and passes. After trimming, "ab " is 2 and
    // is refused, while "" and "abc" pass.
    const int n = e.keepsStored ? 0 : e.typed.trimmed().size();
    return n != 1 && n != 2;
}

std::optional<PasswordRefusal> checkPasswords(const std::array<LevelEntry, 3> &levels)
{
    // The length of every box is checked before the order rules, and the refusal gives focus to
    // the first failing box.
    for (int i = 0; i < 3; ++i)
        if (!passwordLengthOk(levels[i]))
            return PasswordRefusal{537, i};
    // A password at a level needs one at the level before it: level 2 without level 1 gives 535
    // with focus on box 0, and level 3 without level 2 gives 536 with focus on box 1.
    if (!levels[0].hasPassword() && levels[1].hasPassword())
        return PasswordRefusal{535, 0};
    if (!levels[1].hasPassword() && levels[2].hasPassword())
        return PasswordRefusal{536, 1};
    return std::nullopt;
}

frmPass *frmPass::load(AppState &st)
{
    try {
        // A read failure in the constructor is reported here, and the caller gets nullptr.
        return new frmPass(st);
    } catch (const PelkError &e) {
        ShowErrorBox(st, e);
        return nullptr;
    }
}

frmPass::frmPass(AppState &state, QWidget *parent) : QDialog(parent), st(state)
{
    setObjectName(QStringLiteral("frmPass"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPx(5400), twipsToPx(3300));
    BusyPointer busy;

    lblPass = new QLabel(this);
    lblPass->setObjectName(QStringLiteral("lblPass"));
    placeTwips(lblPass, 1800, 240, 2400, 300);
    m_checks = new FieldChecks(this);
    for (int i = 0; i < 3; ++i) {
        lblLevel[i] = new QLabel(this);
        lblLevel[i]->setObjectName(QStringLiteral("lblLevel(%1)").arg(i));
        placeTwips(lblLevel[i], 240, 660 + i * 540, 1500, 300);
        txtLevel[i] = new QLineEdit(this);
        txtLevel[i]->setObjectName(QStringLiteral("txtLevel(%1)").arg(i));
        common::maskWithStars(txtLevel[i]);
        // The 8-character mask fits within the 10-character limit.
        txtLevel[i]->setMaxLength(10);
        placeTwips(txtLevel[i], 1800, 600 + i * 540, 2400, 360);
        connect(txtLevel[i], &QLineEdit::textEdited, this, [this, i](const QString &t) { txtLevel_Edited(i, t); });
        // This check runs on leaving the box and reads `m_levels`, which `textEdited` has already
        // updated.
        m_checks->add(txtLevel[i], [this, i] {
            if (passwordLengthOk(m_levels[i]))
                return true;
            st.ui.messageBox(LangMsg(st, 537));
            return false;
        });
    }
    cmdAccept = new QPushButton(this);
    cmdAccept->setObjectName(QStringLiteral("cmdAccept"));
    placeTwips(cmdAccept, 600, 2460, 1800, 420);
    cmdCan = new QPushButton(this);
    cmdCan->setObjectName(QStringLiteral("cmdCan"));
    placeTwips(cmdCan, 3000, 2460, 1800, 420);
    connect(cmdAccept, &QPushButton::clicked, this, &frmPass::cmdAccept_Click);
    connect(cmdCan, &QPushButton::clicked, this, &frmPass::cmdCan_Click);
    // Escape anywhere is Cancel.
    connect(this, &QDialog::rejected, this, &frmPass::cmdCan_Click);
    LoadCaptions();

    // Unread, the boxes would stand for no passwords, and Accept would write that over them.
    PasswordTable table(st);
    // An empty stored value means that level has no password.
    m_stored = readStoredPasswords(*table.rsSpec);
    for (int i = 0; i < 3; ++i) {
        m_levels[i].keepsStored = !m_stored[i].isEmpty();
        txtLevel[i]->setText(m_levels[i].keepsStored ? kMask : QString());
    }
}

void frmPass::LoadCaptions()
{
    setWindowTitle(LangMsg(st, 528));
    lblPass->setText(LangMsg(st, 529));
    for (int i = 0; i < 3; ++i)
        lblLevel[i]->setText(LangMsg(st, 530 + i));
    cmdAccept->setText(LangMsg(st, 533));
    cmdCan->setText(LangMsg(st, 534));
}

void frmPass::txtLevel_Edited(int i, const QString &text)
{
    LevelEntry &e = m_levels[i];
    if (e.keepsStored) {
        // The first edit leaves the mask: what is typed replaces the stored password, and
        // deleting from the mask removes it.
        e.keepsStored = false;
        // Typing after the mask gives "########x", which becomes "x". A backspace gives "#######",
        // which is a prefix of the mask and becomes empty. Replacing everything with "a" gives
        // "a".
        const QString typed = text.startsWith(kMask) ? text.mid(kMask.size()) : (kMask.startsWith(text) ? QString() : text);
        // `setText` does not emit `textEdited`, so this does not re-enter the handler.
        txtLevel[i]->setText(typed);
        e.typed = typed;
        return;
    }
    e.typed = text;
}

void frmPass::cmdAccept_Click()
{
    if (const auto refusal = checkPasswords(m_levels)) {
        st.ui.messageBox(LangMsg(st, refusal->message));
        txtLevel[refusal->box]->setFocus();
        return;
    }
    try {
        PasswordTable table(st);
        auto &rsSpec = table.rsSpec;
        if (rsSpec->NoMatch()) {
            // A new row gets key 1 in field 0, so the next `Seek` for 1 finds it.
            rsSpec->AddNew();
            rsSpec->setValue(0, 1);
        } else {
            rsSpec->Edit();
        }
        for (int i = 0; i < 3; ++i) {
            const LevelEntry &e = m_levels[i];
            const QString typed = e.typed.trimmed();
            QString value;
            if (e.keepsStored)
                value = m_stored[i];
            else if (typed.isEmpty())
                value = QString(kEmptyPasswordWidth, QLatin1Char(' '));
            else
                value = hashPassword(typed);
            // Field i + 1 holds level i's value.
            rsSpec->setValue(i + 1, value);
        }
        rsSpec->Update();
    } catch (const PelkError &e) {
        ShowErrorBox(st, e);
        // On failure, the dialog stays open with what was typed.
        return;
    }
    close();
}

void frmPass::cmdCan_Click() { close(); }

} // namespace shell
