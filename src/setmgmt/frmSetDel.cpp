/*
 * Deletes one or more sets, index and marker file together, from the folder the picker shows.
 * Clicking a set reads its header into a preview and keeps a snapshot of the set as found. Delete
 * snapshots every other selected set, asks once, and passes each snapshot to deleteSetPair. Sets
 * open in label entry are skipped, and the first set found changed meanwhile is previewed again.
 * The product database is opened on load for the preview's product line and closed when the window
 * closes.
 */
#include "setmgmt/frmSetDel.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "sets/FolderPicker.h"
#include "sets/GetSetRules.h"
#include "sets/MarkerFile.h"
#include "sets/SetFiles.h"
#include "setmgmt/SetMgmtFiles.h"
#include "setmgmt/WindowParts.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QListWidget>
#include <QTreeWidget>

namespace setmgmt {

using common::LangMsg;
using common::PelkError;
using sets::FolderPicker;

namespace {

// The set of an index file as its deletion takes it.
sets::SetAsSeen seeSetToDelete(const QString &indexPath)
{
    // The snapshot pairs the index path with its marker file, or with a new one at the marker path
    // derived from the index when none is found.
    return sets::seeSet({indexPath, sets::markerFileOf(indexPath).orNew(sets::markerPathFor(indexPath))});
}

} // namespace

frmSetDel::frmSetDel(common::AppState &state, QWidget *parent)
    : SetMgmtWindow(state, QStringLiteral("frmSetDel"), parent), picker([this] {
          FolderPicker::Options o{QStringLiteral("drivDel"), QStringLiteral("dirGetSet"), QStringLiteral("filGetSet")};
          // Several sets can be chosen and deleted in one go.
          o.extendedSelection = true;
          o.listFiles = listManagedSetFiles;
          return new FolderPicker(this, o);
      }()),
      drivDel(picker->drives), dirGetSet(picker->folders), filGetSet(picker->files)
{
    lblFile = makeLabel(this, "lblFile");
    lblDir = makeLabel(this, "lblDir");
    lblDrive = makeLabel(this, "lblDrive");
    lblSetNme = makeLabel(this, "lblSetNme");
    lblDesc = makeLabel(this, "lblDesc");
    lblsetprod = makeLabel(this, "lblsetprod");
    cmdDel = makeButton(this, "cmdDel");
    cmdQuit = makeButton(this, "cmdQuit");

    auto *preview = new QFrame(this);
    preview->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *previewLines = new QVBoxLayout(preview);
    previewLines->addWidget(lblSetNme);
    previewLines->addWidget(lblDesc);
    previewLines->addWidget(lblsetprod);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblFile, 0, 0);
    grid->addWidget(lblDir, 0, 1);
    grid->addWidget(filGetSet, 1, 0, 3, 1);
    grid->addWidget(dirGetSet, 1, 1);
    grid->addWidget(lblDrive, 2, 1);
    grid->addWidget(drivDel, 3, 1);
    grid->addWidget(preview, 4, 0, 1, 2);
    grid->addWidget(cmdDel, 5, 0);
    grid->addWidget(cmdQuit, 5, 1);

    connect(picker, &FolderPicker::folderChanged, this, [this] {
        // A snapshot from the previous folder must not be reused by Delete, so it is dropped along
        // with the preview.
        m_shown.reset();
        lblSetNme->clear();
        lblDesc->clear();
    });
    connect(picker, &FolderPicker::fileClicked, this, &frmSetDel::filGetSet_Click);
    // Double-click and the picker's deletePressed signal run the same path as the Delete button.
    connect(picker, &FolderPicker::fileDoubleClicked, this, &frmSetDel::cmdDel_Click);
    connect(picker, &FolderPicker::deletePressed, this, &frmSetDel::cmdDel_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmSetDel::cmdDel_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmSetDel::cmdQuit_Click);
    Form_Load();
}

void frmSetDel::Form_Load()
{
    picker->setDirPath(FolderPicker::startFolder(st.CurDataDir));
    setWindowTitle(LangMsg(st, 376));
    lblFile->setText(LangMsg(st, 246));
    lblDir->setText(LangMsg(st, 247));
    lblDrive->setText(LangMsg(st, 308));
    cmdDel->setText(LangMsg(st, 377));
    cmdQuit->setText(LangMsg(st, 378));
    NameWord = LangMsg(st, 62);
    DescWord = LangMsg(st, 63);
    CodeWord = LangMsg(st, 64);
    PointWord = LangMsg(st, 65);
    LinesWord = LangMsg(st, 66);
    try {
        // If the database fails to open, rsProd stays empty, so clicks give no preview, and the
        // window closes soon.
        MainDb.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        closeSoon();
    }
}

void frmSetDel::filGetSet_Click()
{
    QListWidgetItem *current = filGetSet->currentItem();
    if (closing() || !current || !rsProd)
        return;
    const QString name = current->text();
    const QString path = sets::chosenFilePath(picker->dirPath(), name);
    // Dropped first so a failed read leaves no stale snapshot for Delete to reuse.
    m_shown.reset();
    common::SetHeader h;
    // Seen before it is read: Delete removes only the set shown.
    sets::SetAsSeen seen;
    try {
        seen = seeSetToDelete(path);
        h = sets::readSetHeader(path);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }
    // Stored only once both the snapshot and the header read succeed.
    m_shown = seen;
    lblSetNme->setText(NameWord + QLatin1Char(' ') + sets::nameLessExtension(name));
    lblDesc->setText(DescWord + QLatin1Char(' ') + h.SetDsc);
    try {
        rsProd->setIndex(QStringLiteral("ProdIdx"));
        rsProd->Seek(QStringLiteral("="), h.SetProd);
        // An unknown product gives message 89 and leaves the product line as it was.
        if (rsProd->NoMatch()) {
            st.ui.messageBox(LangMsg(st, 89));
            return;
        }
        lblsetprod->setText(sets::previewLine({CodeWord, PointWord, LinesWord}, h.SetProd,
                                              common::rtrimmed(rsProd->value(QStringLiteral("Desc_1")).toString()),
                                              h.SetPoint, h.SetLines, 3));
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
    }
}

void frmSetDel::cmdDel_Click()
{
    if (closing())
        return;
    const QStringList chosen = picker->selectedFiles();
    // Both a current item and a selection are needed; otherwise message 254.
    if (!filGetSet->currentItem() || chosen.isEmpty()) {
        st.ui.messageBox(LangMsg(st, 254));
        filGetSet->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString folder = picker->dirPath();
    // Each set as the question finds it, the one previewed as it was read: only those go.
    QList<sets::SetAsSeen> seen;
    try {
        for (const QString &name : chosen) {
            const QString indexPath = common::paths::join(folder, name);
            // The previewed snapshot is reused only for the same index path; if any snapshot
            // fails, the method returns before the question, so nothing is deleted.
            seen.append(m_shown && m_shown->files.IdxPath == indexPath ? *m_shown : seeSetToDelete(indexPath));
        }
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        filGetSet->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString names = namesInQuestion(chosen);
    if (st.ui.messageBox(LangMsg(st, 379) + names, common::MsgButtons::YesNo, common::MsgIcon::None, 2) ==
        common::vbYes) {
        common::BusyPointer busy;
        QStringList changed;
        // seen[i] belongs to chosen[i]. A set that fails is reported and the rest still go.
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            const QString indexPath = seen[i].files.IdxPath;
            // Label entry would go on writing into a set that is gone.
            if (sets::isOpenInLabelEntry(st, indexPath)) {
                st.ui.messageBox(kOpenInLabelEntry + QLatin1Char(' ') + chosen[i]);
                continue;
            }
            try {
                common::ShowNotice(st, deleteSetPair(indexPath, &seen[i]));
            } catch (const sets::SetChangedMeanwhile &e) {
                st.ui.messageBox(sets::changedMeanwhileText(e));
                changed.append(chosen[i]);
            } catch (const PelkError &e) {
                common::ShowErrorBox(st, e);
            }
        }
        // After the run the preview labels keep only their words, and the list is reread.
        m_shown.reset();
        picker->refresh();
        lblSetNme->setText(NameWord + QLatin1Char(' '));
        lblDesc->setText(DescWord + QLatin1Char(' '));
        // A set changed since it was shown is shown as it now stands, for the operator to decide again.
        if (!changed.isEmpty())
            previewAgain(changed.first());
    }
    filGetSet->setFocus(Qt::OtherFocusReason);
}

void frmSetDel::previewAgain(const QString &name)
{
    // MatchFixedString compares whole names ignoring letter case, so Parts finds PARTS.
    const QList<QListWidgetItem *> listed = filGetSet->findItems(name, Qt::MatchFixedString);
    if (!listed.isEmpty())
        picker->clickFile(listed.first()->text());
}

void frmSetDel::windowClosing()
{
    // The recordset is released before the database it came from is closed.
    picker->setClosing(true);
    rsProd.reset();
    MainDb.Close();
}

} // namespace setmgmt
