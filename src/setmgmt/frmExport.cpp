/*
 * Exports one set as text. The source picker lists a folder's files, and clicking one reads its
 * header to show its name and description. Accept checks the choice, asks, and opens the set once.
 * It checks the set's product and style against the database, then writes the set's name with .TXT
 * into the destination folder. The export reads its header from that opened snapshot, not from the
 * header of the click, so the file holds one state of the set. Closing the window marks both
 * pickers closing.
 */
#include "setmgmt/frmExport.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "sets/FolderPicker.h"
#include "sets/GetSetRules.h"
#include "sets/SetFiles.h"
#include "sets/SetSnapshot.h"
#include "setmgmt/SetMgmtFiles.h"
#include "setmgmt/WindowParts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace setmgmt {

using common::LangMsg;
using common::PelkError;
using sets::FolderPicker;


frmExport::frmExport(common::AppState &state, QWidget *parent)
    : SetMgmtWindow(state, QStringLiteral("frmExport"), parent),
      source(new FolderPicker(this, {QStringLiteral("drivSource"), QStringLiteral("dirFromSet"), QStringLiteral("filMoveSet")})),
      dest(new FolderPicker(this, {QStringLiteral("DrivDest"), QStringLiteral("DirtoSet"), {}})),
      drivSource(source->drives), DrivDest(dest->drives), dirFromSet(source->folders), DirtoSet(dest->folders),
      filMoveSet(source->files)
{
    lblCurSet = makeLabel(this, "lblCurSet", true);
    lblToPth = makeLabel(this, "lblToPth", true);
    lblSetNme = makeLabel(this, "lblSetNme");
    lblDesc = makeLabel(this, "lblDesc");
    lblWait = makeLabel(this, "lblWait");
    lblWait->setVisible(false);
    lblFrmSet = makeLabel(this, "lblFrmSet");
    lblFilNm = makeLabel(this, "lblFilNm");
    lblToset = makeLabel(this, "lblToset");
    lblDrvSource = makeLabel(this, "lblDrvSource");
    lblDrive = makeLabel(this, "lblDrive");
    lblfrmlbl = makeLabel(this, "lblfrmlbl");
    lbltolbl = makeLabel(this, "lbltolbl");
    cmdAccept = makeButton(this, "cmdAccept");
    cmdCan = makeButton(this, "cmdCan");

    // Three columns: source folders, the file list over rows 1 to 3, and destination folders;
    // below them the drive boxes, the chosen paths, the clicked set's name and description, and
    // the buttons.
    auto *grid = new QGridLayout(this);
    grid->addWidget(lblFrmSet, 0, 0);
    grid->addWidget(lblFilNm, 0, 1);
    grid->addWidget(lblToset, 0, 2);
    grid->addWidget(dirFromSet, 1, 0);
    grid->addWidget(filMoveSet, 1, 1, 3, 1);
    grid->addWidget(DirtoSet, 1, 2);
    grid->addWidget(lblDrvSource, 2, 0);
    grid->addWidget(lblDrive, 2, 2);
    grid->addWidget(drivSource, 3, 0);
    grid->addWidget(DrivDest, 3, 2);
    grid->addWidget(lblfrmlbl, 4, 0);
    grid->addWidget(lblCurSet, 4, 1, 1, 2);
    grid->addWidget(lbltolbl, 5, 0);
    grid->addWidget(lblToPth, 5, 1, 1, 2);
    grid->addWidget(lblSetNme, 6, 0, 1, 3);
    grid->addWidget(lblDesc, 7, 0, 1, 3);
    grid->addWidget(lblWait, 8, 0);
    grid->addWidget(cmdAccept, 8, 1);
    grid->addWidget(cmdCan, 8, 2);

    // The path labels follow each picker's open folder; a file click then replaces lblCurSet with
    // the full file path.
    connect(source, &FolderPicker::folderChanged, this, [this](const QString &folder) { lblCurSet->setText(folder); });
    connect(source, &FolderPicker::fileClicked, this, &frmExport::filMoveSet_Click);
    connect(dest, &FolderPicker::folderChanged, this, [this](const QString &folder) { lblToPth->setText(folder); });
    connect(cmdAccept, &QPushButton::clicked, this, &frmExport::cmdAccept_Click);
    connect(cmdCan, &QPushButton::clicked, this, &frmExport::cmdCan_Click);
    // Form_Load runs inside the constructor, so the pickers and captions are filled before the
    // constructor returns.
    Form_Load();
}

void frmExport::SetCaptions()
{
    setWindowTitle(LangMsg(st, 285));
    lblFrmSet->setText(LangMsg(st, 286));
    lblFilNm->setText(LangMsg(st, 287));
    lblToset->setText(LangMsg(st, 288));
    lblDrvSource->setText(LangMsg(st, 308));
    lblDrive->setText(LangMsg(st, 308));
    cmdAccept->setText(LangMsg(st, 289));
    cmdCan->setText(LangMsg(st, 290));
    lblWait->setText(LangMsg(st, 291));
    lblfrmlbl->setText(LangMsg(st, 292));
    lbltolbl->setText(LangMsg(st, 293));
    // These words are kept for the labels and the question built later, not shown here.
    ExportWord = LangMsg(st, 301);
    ToWord = LangMsg(st, 209);
    NameWord = LangMsg(st, 62);
    DescWord = LangMsg(st, 63);
}

void frmExport::Form_Load()
{
    // The default export folder; none stored, or a null, means "c:\".
    QString exportDir = QStringLiteral("c:\\");
    try {
        common::db::Database db;
        db.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        auto rsDeflt = common::db::OpenSettingsRow(db);
        if (!rsDeflt->NoMatch()) {
            const QVariant v = rsDeflt->value(QStringLiteral("DexpPth"));
            if (!v.isNull())
                exportDir = v.toString();
        }
    } catch (const PelkError &) {
        // The settings could not be read: the default stands.
    }
    source->setDirPath(FolderPicker::startFolder(st.CurDataDir));
    SetCaptions();
    dest->setDirPath(FolderPicker::startFolder(exportDir));
}

void frmExport::filMoveSet_Click()
{
    // A click arriving while the window closes is ignored.
    if (closing())
        return;
    const QString name = source->fileName();
    if (name.isEmpty())
        return;
    const QString path = sets::chosenFilePath(source->dirPath(), name);
    lblCurSet->setText(path);
    // st.CurSetName is set before the header is read, so it names the clicked file even when the
    // read fails.
    st.CurSetName = name;
    try {
        ClickedHdr = sets::readSetHeader(path);
    } catch (const PelkError &e) {
        // After a failed read the name, description and kept header values stay those of the
        // previous click, while lblCurSet already shows the new path.
        common::ShowErrorBox(st, e);
        return;
    }
    lblSetNme->setText(NameWord + QStringLiteral("  ") + sets::nameLessExtension(name));
    lblDesc->setText(DescWord + QStringLiteral("  ") + ClickedHdr.SetDsc);
    ClickedLines = sets::labLinesFor(ClickedHdr);
    ClickedProd = ClickedHdr.SetProd;
}

void frmExport::cmdAccept_Click()
{
    if (closing())
        return;
    // accept runs within the busy pointer's scope; the focus moves only after that scope ends, and
    // only while the window is still open.
    QWidget *focus = nullptr;
    {
        common::BusyPointer busy;
        accept(focus);
        // lblWait is hidden on every way out of accept, refused or done.
        lblWait->setVisible(false);
        lblWait->repaint();
    }
    if (focus && !closing())
        focus->setFocus(Qt::OtherFocusReason);
}

// The steps of Accept; focus says where the focus goes once they end.
bool frmExport::accept(QWidget *&focus)
{
    const QString file = source->fileName();
    // The last four characters must begin with .i in either case: SET.I05 gives ".I05", then ".I",
    // and passes; SET.TXT, or a name under four characters, is refused and the focus returns to
    // the file list.
    if (file.size() < 4 || !file.right(4).left(2).toLower().startsWith(QLatin1String(".i"))) {
        st.ui.messageBox(LangMsg(st, 295));
        focus = filMoveSet;
        return false;
    }
    if (dest->dirPath().isEmpty()) {
        st.ui.messageBox(LangMsg(st, 296));
        focus = DirtoSet;
        return false;
    }
    const QString folder = source->dirPath();
    st.CurSetName = file;
    const QString idxPath = sets::chosenFilePath(folder, file);
    const QString setName = sets::nameLessExtension(file);
    // The export file is the set's name without its extension plus .TXT, resolved against the
    // destination folder: SET.I05 gives SET.TXT there.
    const QString exportPath = common::paths::resolve(dest->dirPath(), setName + QStringLiteral(".TXT"));

    st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(
        ExportWord + QLatin1Char(' ') + sets::chosenFilePath(folder, setName) + QLatin1Char(' ') + ToWord +
            QLatin1Char(' ') + exportPath + QLatin1Char('?'),
        common::MsgButtons::YesNo, common::MsgIcon::None, 2));
    // Any answer but Yes stops here, with nothing written and the focus left where it is.
    if (st.MsgAnswer != common::vbYes)
        return false;
    // An existing export file needs a second Yes; on either path that reaches the export,
    // st.MsgAnswer ends as vbYes.
    if (QFileInfo(exportPath).exists()) {
        st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(exportPath + QLatin1Char(' ') + LangMsg(st, 297),
                                                            common::MsgButtons::YesNo, common::MsgIcon::None, 2));
        if (st.MsgAnswer != common::vbYes) {
            focus = filMoveSet;
            return false;
        }
    } else {
        st.MsgAnswer = common::vbYes;
    }
    // The label is painted at once because the work that follows runs without returning to the
    // event loop.
    lblWait->setVisible(true);
    lblWait->repaint();

    // The set exported is the one selected now, whichever was clicked last, read once from the
    // files opened here so that the file holds one state of it.
    std::unique_ptr<sets::SetSnapshot> set;
    common::SetHeader header;
    try {
        // Label entry here holding the set is no other program.
        set = openSetToExport(idxPath, sets::labelEntryHoldsSet(st, idxPath));
        // A notice from opening the set is shown before the header check; checkSetHeader's
        // PelkError is shown like an open failure.
        common::ShowNotice(st, set->notice());
        header = set->header();
        sets::checkSetHeader(header, idxPath);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    // The snapshot stays open through these checks: the set's product must be in tblProd and its
    // point value in tblStyle, sought as a double; a missing one has its own message and sends the
    // focus to the file list.
    try {
        common::db::Database db;
        db.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        auto rsProd = db.OpenRecordset(QStringLiteral("tblProd"));
        auto rsStyle = db.OpenRecordset(QStringLiteral("tblStyle"));
        rsProd->setIndex(QStringLiteral("ProdIdx"));
        rsProd->Seek(QStringLiteral("="), header.SetProd);
        if (rsProd->NoMatch()) {
            st.ui.messageBox(LangMsg(st, 298));
            focus = filMoveSet;
            return false;
        }
        rsStyle->setIndex(QStringLiteral("StyleIdx"));
        rsStyle->Seek(QStringLiteral("="), static_cast<double>(header.SetPoint));
        if (rsStyle->NoMatch()) {
            st.ui.messageBox(LangMsg(st, 299));
            focus = filMoveSet;
            return false;
        }
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    // The shown name and description are cleared once the checks pass, whether or not the write
    // then succeeds.
    lblSetNme->clear();
    lblDesc->clear();
    try {
        // The text comes from the snapshot opened above, and its label line count from that same
        // header.
        exportSetText(*set, sets::labLinesFor(header), exportPath);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    st.ui.messageBox(LangMsg(st, 596));
    return true;
}

void frmExport::windowClosing()
{
    // Both pickers are told the window is going, whatever closed it.
    source->setClosing(true);
    dest->setClosing(true);
}

} // namespace setmgmt
