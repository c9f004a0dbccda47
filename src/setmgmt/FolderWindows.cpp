/*
 * Two windows share one folder picker: FrmADir makes a single new folder under the folder shown
 * and takes it as the data folder. FrmDir either takes the picked folder as the data folder or,
 * when its hidden mode label reads exactly "Delete", removes a folder's set files and then the
 * folder itself. Each constructor builds its widgets and points both the picker's folderChanged
 * signal and the list highlight at one label, then calls Form_Load. The OK handlers act on that
 * label's text, not on the tree selection. windowClosing tells the picker it is closing.
 */
#include "setmgmt/FolderWindows.h"

#include "common/Access.h"
#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "common/RecordFile.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "sets/FolderPicker.h"
#include "sets/SetFiles.h"
#include "sets/SetRewrite.h"
#include "setmgmt/SetMgmtFiles.h"
#include "setmgmt/WindowParts.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>

namespace setmgmt {

using common::LangMsg;
using common::PelkError;
using sets::FolderPicker;
namespace paths = common::paths;

namespace {

FolderPicker *folderOnlyPicker(QWidget *window, const char *drive, const char *folder)
{
    // Only the drive and folder widget names are given; the third member is left empty.
    return new FolderPicker(window, {QString::fromLatin1(drive), QString::fromLatin1(folder), {}});
}

// A folder path as the shared folders hold it.
QString storedFolder(const QString &path) { return paths::withoutTrailingSep(QDir::cleanPath(path)); }

// Shows the highlighted entry of a folder list at once, before it is opened.
void followHighlight(QTreeWidget *folders, QLabel *label)
{
    // currentItemChanged can pass null, for example while the list is refilled; the label then
    // keeps its last text.
    QObject::connect(folders, &QTreeWidget::currentItemChanged, label, [label](QTreeWidgetItem *item) {
        if (item)
            label->setText(item->data(0, Qt::UserRole).toString());
    });
}

} // namespace

// ---- Create a data folder

FrmADir::FrmADir(common::AppState &state, QWidget *parent)
    : SetMgmtWindow(state, QStringLiteral("FrmADir"), parent), picker(folderOnlyPicker(this, "DrivAdd", "DirAdd")),
      DrivAdd(picker->drives), DirAdd(picker->folders)
{
    lblCurDir = makeLabel(this, "lblCurDir", true);
    LblDir = makeLabel(this, "LblDir");
    lblDrive = makeLabel(this, "lblDrive");
    Label1 = makeLabel(this, "Label1");
    txtDirNme = new QLineEdit(this);
    txtDirNme->setObjectName(QStringLiteral("txtDirNme"));
    txtDirNme->setMaxLength(30);
    cmdOk = makeButton(this, "cmdOk");
    cmdQuit = makeButton(this, "cmdQuit");
    // Quit is the default button, so Enter cancels rather than creating a folder.
    setDefaultButton(cmdQuit);

    auto *grid = new QGridLayout(this);
    grid->addWidget(LblDir, 0, 0, 1, 2);
    grid->addWidget(DirAdd, 1, 0, 1, 2);
    grid->addWidget(lblDrive, 2, 0, 1, 2);
    grid->addWidget(DrivAdd, 3, 0, 1, 2);
    grid->addWidget(lblCurDir, 4, 0, 1, 2);
    grid->addWidget(Label1, 5, 0, 1, 2);
    grid->addWidget(txtDirNme, 6, 0, 1, 2);
    grid->addWidget(cmdOk, 7, 0);
    grid->addWidget(cmdQuit, 7, 1);

    connect(picker, &FolderPicker::folderChanged, lblCurDir, &QLabel::setText);
    followHighlight(DirAdd, lblCurDir);
    connect(cmdOk, &QPushButton::clicked, this, &FrmADir::cmdOk_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &FrmADir::cmdQuit_Click);
    Form_Load();
}

void FrmADir::Form_Load()
{
    setWindowTitle(LangMsg(st, 260));
    LblDir->setText(LangMsg(st, 247));
    lblDrive->setText(LangMsg(st, 308));
    Label1->setText(LangMsg(st, 261));
    cmdOk->setText(LangMsg(st, 262));
    cmdQuit->setText(LangMsg(st, 263));
    // When the start folder cannot be shown, the window is closed through closeSoon, because the
    // constructor is still running at this point.
    if (!picker->setDirPath(FolderPicker::startFolder(st.AppDir))) {
        common::ShowErrorBox(st, PelkError(common::ErrPathNotFound));
        closeSoon();
    }
}

void FrmADir::cmdOk_Click()
{
    // Clicks that arrive after closing has begun are ignored.
    if (closing())
        return;
    common::BusyPointer busy;
    // The name comes back right-trimmed, with backslashes turned into slashes. It is refused when
    // blank, when any part is over 25 characters, when a part is not a plain name, or when it
    // holds a control character.
    const auto name = newFolderName(txtDirNme->text());
    if (!name) {
        st.ui.messageBox(LangMsg(st, 267));
        txtDirNme->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString shown = lblCurDir->text();
    // The join avoids a doubled separator. For example, "/d/" with "x" gives "/d/x", and "/d" with
    // "x" also gives "/d/x".
    const QString target = shown.endsWith(paths::kSep) ? shown + name->trimmed() : shown + paths::kSep + *name;
    const QFileInfo existing(target);
    // A dangling link fails exists() but still occupies the name, so it counts as taken.
    if (existing.exists() || existing.isSymLink()) {
        st.ui.messageBox(LangMsg(st, 268));
        closeWindow();
        return;
    }
    if (st.ui.messageBox(LangMsg(st, 269) + QLatin1Char(' ') + target, common::MsgButtons::YesNo, common::MsgIcon::None,
                         2) != common::vbYes) {
        closeWindow();
        return;
    }
    // One level: the folders above it must be there already.
    if (!QDir().mkdir(target)) {
        // On failure the window stays open and focus goes back to the name field for another try.
        st.ui.messageBox(LangMsg(st, 270));
        txtDirNme->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The stored form is cleaned and has no trailing separator, so "/d/x/" is stored as "/d/x".
    st.CurDataDir = storedFolder(target);
    st.CfgDataDir = st.CurDataDir;
    txtDirNme->clear();
    closeWindow();
}

void FrmADir::windowClosing() { picker->setClosing(true); }

// ---- Change or delete a data folder

FrmDir::FrmDir(common::AppState &state, QWidget *parent)
    : SetMgmtWindow(state, QStringLiteral("FrmDir"), parent), picker(folderOnlyPicker(this, "drivSet", "DirChg")),
      drivSet(picker->drives), DirChg(picker->folders)
{
    lblFile = makeLabel(this, "lblFile", true);
    lblChng = makeLabel(this, "lblChng");
    // The mode word in this hidden label is set from outside this file, and changeMode reads it.
    lblChng->setVisible(false);
    cmdOk = makeButton(this, "cmdOk");
    cmdDel = makeButton(this, "cmdDel");
    setDefaultButton(cmdOk);

    auto *grid = new QGridLayout(this);
    grid->addWidget(DirChg, 0, 0, 1, 2);
    grid->addWidget(drivSet, 1, 0, 1, 2);
    grid->addWidget(lblFile, 2, 0, 1, 2);
    grid->addWidget(cmdOk, 3, 0);
    grid->addWidget(cmdDel, 3, 1);

    connect(picker, &FolderPicker::folderChanged, lblFile, &QLabel::setText);
    followHighlight(DirChg, lblFile);
    connect(cmdOk, &QPushButton::clicked, this, &FrmDir::cmdOk_Click);
    connect(cmdDel, &QPushButton::clicked, this, &FrmDir::cmdDel_Click);
    Form_Load();
}

// Only the exact word deletes; any other word changes, the harmless of the two.
bool FrmDir::changeMode() const { return lblChng->text() != QLatin1String("Delete"); }

void FrmDir::Form_Load()
{
    setWindowTitle(LangMsg(st, 273));
    cmdDel->setText(LangMsg(st, 276));
    // Kept so that cancelling and deleting can restore the data folder the window started with.
    SavedDataDir = st.CurDataDir;
    if (!picker->setDirPath(FolderPicker::startFolder(st.AppDir))) {
        common::ShowErrorBox(st, PelkError(common::ErrPathNotFound));
        closeSoon();
        return;
    }
    const QString current = common::rtrimmed(st.CurDataDir);
    // With no current data folder, the label keeps the start folder the picker reported.
    if (!current.isEmpty())
        lblFile->setText(storedFolder(current));
}

void FrmDir::Form_Activate()
{
    SetMgmtWindow::Form_Activate();
    // The button caption follows the mode, which can change between activations.
    cmdOk->setText(LangMsg(st, changeMode() ? 274 : 275));
    picker->PrevDrive = drivSet->currentData().toString();
}

void FrmDir::cmdDel_Click()
{
    if (closing())
        return;
    common::BusyPointer busy;
    // This handler also serves as cancel(). Only change mode restores the saved folder, since the
    // picker may have moved CurDataDir.
    if (changeMode())
        st.CurDataDir = SavedDataDir;
    closeWindow();
}

void FrmDir::cmdOk_Click()
{
    if (closing())
        return;
    if (!changeMode()) {
        deleteFolder();
        return;
    }
    // The folder is taken as it stands.
    st.CurDataDir = storedFolder(lblFile->text());
    st.CfgDataDir = st.CurDataDir;
    // The configured folder is shown in the main window's caption as well.
    showInMainCaption(st.CfgDataDir);
    closeWindow();
}

void FrmDir::deleteFolder()
{
    // Deleting needs the TopOnly access level; if the check fails, nothing is done.
    if (!common::CheckAccess(st, common::TopOnly))
        return;
    const QString P = storedFolder(lblFile->text());
    auto refuse = [this](int message, bool focusList) {
        st.ui.messageBox(LangMsg(st, message));
        if (focusList)
            DirChg->setFocus(Qt::OtherFocusReason);
    };
    // Refused in turn: the application folder, its "data" subfolder, and the saved or configured
    // data folder. Each is compared case-insensitively or as the same file.
    if (sameFolder(P, st.AppDir)) {
        refuse(278, false);
        return;
    }
    if (sameFolder(P, paths::join(st.AppDir, QStringLiteral("data")))) {
        refuse(279, true);
        return;
    }
    if (sameFolder(P, SavedDataDir) || sameFolder(P, st.CfgDataDir)) {
        refuse(283, true);
        return;
    }
    // Label entry would go on writing into a set that is gone.
    const QString held = st.SetIdxFile.isOpen() ? st.SetIdxFile.path() : sets::labelEntryHeldIndex(st);
    if (!held.isEmpty() && sameFolder(QFileInfo(held).path(), P)) {
        st.ui.messageBox(kOpenInLabelEntry);
        DirChg->setFocus(Qt::OtherFocusReason);
        return;
    }
    QStringList files;
    try {
        // ordinaryFiles throws when the folder no longer exists.
        files = ordinaryFiles(P);
    } catch (const PelkError &) {
        refuse(277, true);
        return;
    }
    // Swaps cut short are finished, and temporaries go, before the folder is judged.
    try {
        const QStringList notices = finishSwapsInFolder(P);
        for (const QString &notice : notices)
            common::ShowNotice(st, notice);
        // The folder is listed again because recovery may have added or removed files.
        files = ordinaryFiles(P);
        // A temporary standing once ours are finished may be another program's, at work here.
        if (std::any_of(files.begin(), files.end(), sets::isSwapLeftover))
            refuseFolderInUse(P);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        DirChg->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Every file must be a set file ending in .i or .m followed by 00 to 39, in any letter case.
    // For example, "a.M12" passes, while "notes.txt" or "a.i40" refuses the whole folder.
    for (const QString &f : files)
        if (!isDeletableSetFile(f)) {
            refuse(278, true);
            return;
        }
    // Three beeps and a warning come before the yes/no question.
    for (int i = 0; i < 3; ++i)
        st.ui.beep();
    st.ui.messageBox(LangMsg(st, 284), common::MsgButtons::OK, common::MsgIcon::Exclamation);
    if (st.ui.messageBox(LangMsg(st, 280) + QLatin1Char(' ') + P, common::MsgButtons::YesNo, common::MsgIcon::None, 2) !=
        common::vbYes) {
        closeWindow();
        return;
    }
    try {
        common::BusyPointer busy;
        // Listed again: only what is a set file now goes, never a whole pattern.
        removeFolderSetFiles(P);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        DirChg->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The data folder goes back to the one saved at load, whether or not the folder itself can be
    // removed.
    st.CurDataDir = SavedDataDir;
    // rmdir succeeds only on an empty folder, so any file that was not a set file makes it fail
    // and shows message 277.
    if (!QDir().rmdir(P))
        st.ui.messageBox(LangMsg(st, 277));
    // The picker is reopened at the start folder so that the deleted folder is no longer shown.
    picker->setDirPath(FolderPicker::startFolder(st.AppDir));
}

// Closing does the same in both windows; it only marks the picker.
void FrmDir::windowClosing() { picker->setClosing(true); }

} // namespace setmgmt
