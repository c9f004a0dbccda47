/*
 * Renames a set, or copies it under a new name, inside the folder the picker shows. The picker
 * lists the managed set files; a click puts the chosen name, less its extension, in lblCurset, and
 * a folder change is written to st.CurDataDir. Accept checks both names and asks the operator,
 * then loops: it checks the target with targetOfPlacing, asks before replacing, refuses sets open
 * in label entry and calls placeSetPair to move or copy both files. A set that changed meanwhile
 * sends the loop round again.
 */
#include "setmgmt/frmRenme.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "sets/FolderPicker.h"
#include "sets/GetSetRules.h"
#include "sets/SetFiles.h"
#include "setmgmt/SetMgmtFiles.h"
#include "setmgmt/WindowParts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

namespace setmgmt {

using common::LangMsg;
using common::PelkError;
using sets::FolderPicker;
namespace paths = common::paths;

frmRenme::frmRenme(common::AppState &state, QWidget *parent)
    : SetMgmtWindow(state, QStringLiteral("frmRenme"), parent), picker([this] {
          FolderPicker::Options o{QStringLiteral("drivGetSet"), QStringLiteral("DirlstSet"), QStringLiteral("filLstSet")};
          o.listFiles = listManagedSetFiles;
          return new FolderPicker(this, o);
      }()),
      drivGetSet(picker->drives), DirlstSet(picker->folders), filLstSet(picker->files)
{
    lblFile = makeLabel(this, "lblFile");
    lblDir = makeLabel(this, "lblDir");
    lblDrive = makeLabel(this, "lblDrive");
    lblOldSet = makeLabel(this, "lblOldSet");
    lblCurset = makeLabel(this, "lblCurset", true);
    lblNewNme = makeLabel(this, "lblNewNme");
    txtNme = new QLineEdit(this);
    txtNme->setObjectName(QStringLiteral("txtNme"));
    // Length is capped at the set name limit; typed characters are filtered in eventFilter.
    txtNme->setMaxLength(sets::kMaxSetNameLength);
    txtNme->installEventFilter(this);
    FramReCopy = new QGroupBox(this);
    FramReCopy->setObjectName(QStringLiteral("FramReCopy"));
    auto *options = new QHBoxLayout(FramReCopy);
    // Button 0 is the rename choice and button 1 the copy choice, as Form_Load labels them and
    // accept reads them; rename starts checked.
    for (int i = 0; i < 2; ++i) {
        OptreCopy[i] = new QRadioButton(FramReCopy);
        OptreCopy[i]->setObjectName(QStringLiteral("OptreCopy(%1)").arg(i));
        options->addWidget(OptreCopy[i]);
    }
    OptreCopy[0]->setChecked(true);
    cmdAccpt = makeButton(this, "cmdAccpt");
    cmdQuit = makeButton(this, "cmdQuit");

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblFile, 0, 0);
    grid->addWidget(lblDir, 0, 1);
    grid->addWidget(filLstSet, 1, 0, 3, 1);
    grid->addWidget(DirlstSet, 1, 1);
    grid->addWidget(lblDrive, 2, 1);
    grid->addWidget(drivGetSet, 3, 1);
    grid->addWidget(lblOldSet, 4, 0);
    grid->addWidget(lblCurset, 4, 1);
    grid->addWidget(lblNewNme, 5, 0);
    grid->addWidget(txtNme, 5, 1);
    grid->addWidget(FramReCopy, 6, 0, 1, 2);
    grid->addWidget(cmdAccpt, 7, 0);
    grid->addWidget(cmdQuit, 7, 1);

    // Form_Load opens at startFolder(st.CurDataDir), so the next window opened starts where this
    // one was left.
    connect(picker, &FolderPicker::folderChanged, this, [this](const QString &folder) { st.CurDataDir = folder; });
    connect(picker, &FolderPicker::fileClicked, this, [this] {
        // The label holds the name without extension; accept later matches list items against this
        // exact text.
        if (!closing() && filLstSet->currentItem())
            lblCurset->setText(sets::nameLessExtension(filLstSet->currentItem()->text()));
    });
    connect(picker, &FolderPicker::fileDoubleClicked, this, [this] { txtNme->setFocus(Qt::OtherFocusReason); });
    connect(cmdAccpt, &QPushButton::clicked, this, &frmRenme::cmdAccpt_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmRenme::cmdQuit_Click);
    Form_Load();
}

void frmRenme::Form_Load()
{
    picker->setDirPath(FolderPicker::startFolder(st.CurDataDir));
    setWindowTitle(LangMsg(st, 355));
    lblFile->setText(LangMsg(st, 246));
    lblDir->setText(LangMsg(st, 247));
    lblDrive->setText(LangMsg(st, 308));
    lblOldSet->setText(LangMsg(st, 356));
    lblNewNme->setText(LangMsg(st, 357));
    FramReCopy->setTitle(LangMsg(st, 358));
    RenameWord = LangMsg(st, 359);
    CopyWord = LangMsg(st, 360);
    OptreCopy[0]->setText(RenameWord);
    OptreCopy[1]->setText(CopyWord);
    cmdAccpt->setText(LangMsg(st, 361));
    cmdQuit->setText(LangMsg(st, 362));
}

bool frmRenme::eventFilter(QObject *watched, QEvent *event)
{
    // Swallows a single typed character that is a path separator or reserved in file names; pasted
    // text gets past this and is checked in accept.
    if (watched == txtNme && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1 && QStringLiteral("/\\:*?\"<>|").contains(text.at(0)))
            return true;
    }
    return SetMgmtWindow::eventFilter(watched, event);
}

void frmRenme::cmdAccpt_Click()
{
    if (closing())
        return;
    common::BusyPointer busy;
    accept();
}

void frmRenme::accept()
{
    const QString oldName = lblCurset->text().trimmed();
    if (lblCurset->text().isEmpty()) {
        st.ui.messageBox(LangMsg(st, 363));
        filLstSet->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString newName = txtNme->text().trimmed();
    if (newName.isEmpty()) {
        st.ui.messageBox(LangMsg(st, 364));
        txtNme->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A pasted name is checked whole: it must stay a plain name in this folder.
    if (!sets::isValidSetName(newName)) {
        st.ui.messageBox(LangMsg(st, 365));
        txtNme->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A name equal to the old one in any letter case, such as PARTS for Parts, does nothing and
    // returns focus.
    if (newName.compare(oldName, Qt::CaseInsensitive) == 0) {
        txtNme->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool rename = OptreCopy[0]->isChecked();
    // The folder gets a trailing separator, so the question can join F and each name directly.
    st.CurDataDir = paths::withTrailingSep(picker->dirPath());
    const QString F = st.CurDataDir;
    st.MsgAnswer = static_cast<qint16>(st.ui.messageBox((rename ? RenameWord : CopyWord) + QLatin1Char(' ') + F + oldName +
                                                            QLatin1Char(' ') + LangMsg(st, 366) + QLatin1Char(' ') + F +
                                                            txtNme->text() + QLatin1Char('?'),
                                                        common::MsgButtons::YesNo, common::MsgIcon::None, 2));
    // Any answer but Yes ends accept with nothing changed.
    if (st.MsgAnswer != common::vbYes)
        return;

    // The listed file of the set: the old name and its extension as listed.
    QString oldFile;
    // The current item is used while it still matches lblCurset; otherwise the first list item
    // with that name. If none matches, oldFile stays empty and the loop refuses with message 365.
    if (QListWidgetItem *current = filLstSet->currentItem();
        current && sets::nameLessExtension(current->text()) == lblCurset->text())
        oldFile = current->text();
    for (int i = 0; i < filLstSet->count() && oldFile.isEmpty(); ++i)
        if (sets::nameLessExtension(filLstSet->item(i)->text()) == lblCurset->text())
            oldFile = filLstSet->item(i)->text();
    // The new index name keeps the old file's last four characters as its extension; with oldFile
    // empty, both are empty.
    const QString extension = oldFile.right(4);
    const QString newIndex = newName + extension;
    // Both refusals, before the question and after it, say why as they stand.
    auto refused = [&](const PelkError &e) {
        st.ui.messageBox(e.isPlain() ? e.description() : LangMsg(st, 365));
        txtNme->setFocus(Qt::OtherFocusReason);
    };
    const QString source = paths::join(F, oldFile);
    const QString target = paths::join(F, newIndex);
    // Asked again, about what stands then, while the target changes between question and placing.
    for (bool placed = false; !placed;) {
        PlacingTarget replaced;
        try {
            // replaced.replaced names a file the placing would replace, and replaced.seen is what
            // placeSetPair is given to check against.
            replaced = targetOfPlacing(target, &st);
        } catch (const PelkError &e) {
            refused(e);
            return;
        }
        if (!replaced.replaced.isEmpty()) {
            const int answer =
                st.ui.messageBox(LangMsg(st, 294) + QLatin1Char(' ') + QFileInfo(replaced.replaced).fileName(),
                                 common::MsgButtons::YesNoCancel, common::MsgIcon::None, 2);
            // Cancel returns quietly; No returns focus to the name box so another name can be
            // typed.
            if (answer == common::vbCancel)
                return;
            if (answer != common::vbYes) {
                txtNme->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        // The source is checked only on rename because a copy leaves it in place; the target is
        // checked either way.
        if (oldFile.isEmpty() || (rename && sets::isOpenInLabelEntry(st, source)) ||
            sets::isOpenInLabelEntry(st, target)) {
            st.ui.messageBox(oldFile.isEmpty() ? LangMsg(st, 365) : kOpenInLabelEntry);
            txtNme->setFocus(Qt::OtherFocusReason);
            return;
        }
        try {
            // The set is at its new name; a removal that did not go through is told as it stands.
            common::ShowNotice(st, placeSetPair(source, target, rename ? Placing::Move : Placing::Copy, &replaced.seen,
                                                sets::labelEntryHoldsSet(st, source)));
            placed = true;
        } catch (const sets::SetChangedMeanwhile &e) {
            // After the message, the loop checks the target again as it now stands.
            st.ui.messageBox(sets::changedMeanwhileText(e));
        } catch (const PelkError &e) {
            // Both files went, or neither did.
            refused(e);
            return;
        }
    }
    // Reached only once placed; the list is reread and both name fields emptied.
    picker->refresh();
    txtNme->clear();
    lblCurset->clear();
}

void frmRenme::windowClosing() { picker->setClosing(true); }

} // namespace setmgmt
