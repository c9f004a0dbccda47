/*
 * Copies or moves chosen sets from one folder to another. Both pickers list only managed index
 * files, and many can be chosen. Accept checks the choice, asks once for all, and then places each
 * set through placeOne. For each set, placeOne looks up what the target would replace and asks
 * about it. It refuses a set that is open in label entry, and then places the set against the
 * target as it was seen, asking again when the target has changed in the meantime. Both pickers
 * are refreshed after every Accept.
 */
#include "setmgmt/frmMoveSet.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "sets/FolderPicker.h"
#include "sets/SetFiles.h"
#include "setmgmt/SetMgmtFiles.h"
#include "setmgmt/WindowParts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

namespace setmgmt {

using common::LangMsg;
using common::PelkError;
using sets::FolderPicker;

namespace {

// Options for both pickers: many files can be chosen, and files are listed through
// listManagedSetFiles, versions 00 to 29 only.
FolderPicker::Options pickerOptions(const char *drive, const char *folder, const char *files)
{
    FolderPicker::Options o{QString::fromLatin1(drive), QString::fromLatin1(folder), QString::fromLatin1(files)};
    o.extendedSelection = true;
    // Only the open folder counts here, never one merely highlighted.
    o.openOnFocusLoss = false;
    o.listFiles = listManagedSetFiles;
    return o;
}

} // namespace

frmMoveSet::frmMoveSet(common::AppState &state, QWidget *parent)
    : SetMgmtWindow(state, QStringLiteral("frmMoveSet"), parent),
      source(new FolderPicker(this, pickerOptions("drivSrc", "dirFromSet", "filMoveSet"))),
      dest(new FolderPicker(this, pickerOptions("drivdest", "DirtoSet", ""))), drivSrc(source->drives),
      drivdest(dest->drives), dirFromSet(source->folders), DirtoSet(dest->folders), filMoveSet(source->files)
{
    lblCurSet = makeLabel(this, "lblCurSet", true);
    lblToPth = makeLabel(this, "lblToPth", true);
    lblfiles = makeLabel(this, "lblfiles");
    lblWait = makeLabel(this, "lblWait");
    lblWait->setVisible(false);
    lblFrmSet = makeLabel(this, "lblFrmSet");
    lblFilNm = makeLabel(this, "lblFilNm");
    lblToset = makeLabel(this, "lblToset");
    lblfrmlbl = makeLabel(this, "lblfrmlbl");
    lbltolbl = makeLabel(this, "lbltolbl");
    cmdAccept = makeButton(this, "cmdAccept");
    cmdCan = makeButton(this, "cmdCan");
    frmMvcp = new QGroupBox(this);
    frmMvcp->setObjectName(QStringLiteral("frmMvcp"));
    OptCopy = new QRadioButton(frmMvcp);
    OptCopy->setObjectName(QStringLiteral("OptCopy"));
    OptMove = new QRadioButton(frmMvcp);
    OptMove->setObjectName(QStringLiteral("OptMove"));
    // Copy is the choice the window opens with.
    OptCopy->setChecked(true);
    auto *options = new QHBoxLayout(frmMvcp);
    options->addWidget(OptCopy);
    options->addWidget(OptMove);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblFrmSet, 0, 0);
    grid->addWidget(lblFilNm, 0, 1);
    grid->addWidget(lblToset, 0, 2);
    grid->addWidget(dirFromSet, 1, 0);
    grid->addWidget(filMoveSet, 1, 1, 2, 1);
    grid->addWidget(DirtoSet, 1, 2);
    grid->addWidget(drivSrc, 2, 0);
    grid->addWidget(drivdest, 2, 2);
    grid->addWidget(lblfrmlbl, 3, 0);
    grid->addWidget(lblCurSet, 3, 1, 1, 2);
    grid->addWidget(lbltolbl, 4, 0);
    grid->addWidget(lblToPth, 4, 1, 1, 2);
    grid->addWidget(lblfiles, 5, 0, 1, 3);
    grid->addWidget(frmMvcp, 6, 0, 1, 3);
    grid->addWidget(lblWait, 7, 0);
    grid->addWidget(cmdAccept, 7, 1);
    grid->addWidget(cmdCan, 7, 2);

    connect(source, &FolderPicker::folderChanged, this, [this](const QString &folder) { lblCurSet->setText(folder); });
    // lblfiles shows the file last clicked, and accept refuses to run while it is empty.
    connect(source, &FolderPicker::fileClicked, this, [this] {
        if (!closing() && filMoveSet->currentItem())
            lblfiles->setText(filMoveSet->currentItem()->text());
    });
    connect(dest, &FolderPicker::folderChanged, this, [this](const QString &folder) { lblToPth->setText(folder); });
    connect(cmdAccept, &QPushButton::clicked, this, &frmMoveSet::cmdAccept_Click);
    connect(cmdCan, &QPushButton::clicked, this, &frmMoveSet::cmdCan_Click);
    Form_Load();
}

void frmMoveSet::Form_Load()
{
    source->setDirPath(FolderPicker::startFolder(st.CurDataDir));
    // The destination starts at the program folder, the source at the current data folder.
    dest->setDirPath(FolderPicker::startFolder(st.AppDir));
    setWindowTitle(LangMsg(st, 330));
    lblFrmSet->setText(LangMsg(st, 286));
    lblFilNm->setText(LangMsg(st, 287));
    lblToset->setText(LangMsg(st, 288));
    cmdAccept->setText(LangMsg(st, 289));
    cmdCan->setText(LangMsg(st, 290));
    lblWait->setText(LangMsg(st, 291));
    lblfrmlbl->setText(LangMsg(st, 292));
    lbltolbl->setText(LangMsg(st, 293));
    OptCopy->setText(LangMsg(st, 331));
    OptMove->setText(LangMsg(st, 332));
}

void frmMoveSet::cmdAccept_Click()
{
    if (closing())
        return;
    QWidget *focus = nullptr;
    {
        common::BusyPointer busy;
        lblWait->setVisible(true);
        lblWait->repaint();
        focus = accept();
        // The lists are refreshed on every way out of accept, so placed or refused sets show as
        // they now stand.
        source->refresh();
        dest->refresh();
        lblWait->setVisible(false);
        lblWait->repaint();
    }
    // accept returns a widget on every path, so focus is never null here; it moves only while the
    // window stays open.
    if (!closing())
        focus->setFocus(Qt::OtherFocusReason);
}

// The steps of Accept; gives where the focus goes.
QWidget *frmMoveSet::accept()
{
    const QStringList chosen = source->selectedFiles();
    // A clicked file and a selection are both needed, since lblfiles is never cleared and can
    // outlast the selection.
    if (lblfiles->text().isEmpty() || chosen.isEmpty()) {
        st.ui.messageBox(LangMsg(st, 254));
        return filMoveSet;
    }
    const QString names = namesInQuestion(chosen);
    const QString srcFolder = source->dirPath();
    const QString dstFolder = dest->dirPath();
    // The same folder is refused before an empty destination; sameFolder also matches texts that
    // differ only in letter case or a closing separator, or that reach the same device and inode.
    if (sameFolder(srcFolder, dstFolder)) {
        st.ui.messageBox(LangMsg(st, 282));
        return DirtoSet;
    }
    if (dstFolder.isEmpty()) {
        st.ui.messageBox(LangMsg(st, 296));
        return DirtoSet;
    }
    // The question follows the Copy or Move choice; anything but Yes returns to the source folders
    // with nothing placed.
    if (st.ui.messageBox(LangMsg(st, OptCopy->isChecked() ? 183 : 184) + names, common::MsgButtons::YesNo,
                         common::MsgIcon::None, 2) != common::vbYes)
        return dirFromSet;
    // Sets are placed in the order chosen; only Cancel at a replace question stops the rest, while
    // a No or an error skips just that set.
    for (const QString &name : chosen)
        if (!placeOne(srcFolder, dstFolder, name))
            break;
    return dirFromSet;
}

bool frmMoveSet::placeOne(const QString &srcFolder, const QString &dstFolder, const QString &name)
{
    const QString srcIndex = common::paths::join(srcFolder, name);
    const QString dstIndex = common::paths::join(dstFolder, name);
    const bool move = OptMove->isChecked();
    // Asked again, about what stands then, while the target changes between question and placing.
    for (;;) {
        PlacingTarget target;
        try {
            // targetOfPlacing finishes a cut-short change of the target and refuses a target that
            // placing would refuse, so that error skips the set before any question.
            target = targetOfPlacing(dstIndex, &st);
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            return true;
        }
        // An empty replaced means nothing is overwritten and no question is asked; Yes places, No
        // skips this set, Cancel stops every remaining one.
        if (!target.replaced.isEmpty()) {
            const int answer =
                st.ui.messageBox(LangMsg(st, 294) + QLatin1Char(' ') + QFileInfo(target.replaced).fileName(),
                                 common::MsgButtons::YesNoCancel, common::MsgIcon::None, 2);
            if (answer == common::vbCancel)
                return false;
            if (answer != common::vbYes)
                return true;
        }
        // The source is checked in label entry only for a move, since a copy leaves it in place;
        // the target is always checked.
        if ((move && sets::isOpenInLabelEntry(st, srcIndex)) || sets::isOpenInLabelEntry(st, dstIndex)) {
            st.ui.messageBox(kOpenInLabelEntry + QLatin1Char(' ') + name);
            return true;
        }
        try {
            // target.seen makes placeSetPair raise SetChangedMeanwhile when the target's files are
            // no longer those asked about; the last argument tells it label entry's own lock on
            // the source is no other program.
            common::ShowNotice(st, placeSetPair(srcIndex, dstIndex, move ? Placing::Move : Placing::Copy, &target.seen,
                                                sets::labelEntryHoldsSet(st, srcIndex)));
            return true;
        } catch (const sets::SetChangedMeanwhile &e) {
            // A changed target is reported and the loop looks it up and asks again; any other
            // PelkError skips the set.
            st.ui.messageBox(sets::changedMeanwhileText(e));
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            return true;
        }
    }
}

void frmMoveSet::windowClosing()
{
    source->setClosing(true);
    dest->setClosing(true);
}

} // namespace setmgmt
