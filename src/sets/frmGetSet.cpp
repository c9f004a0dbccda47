/*
 * Runs the "Open Set" chooser. A folder picker lists sets; clicking one reads its header, after
 * finishing an interrupted change and converting an older layout if needed, into PreviewHdr, and
 * shows its description and product line from tblProd. Accept checks the mode word held in the
 * hidden lblOpen, then either sorts the set through st.SortSet or closes and hands the set to Set
 * Entry, frmSetChg or frmGlobal. m_closing is set on every way out, so the picker, click and
 * deactivation handlers do nothing on a window that is closing. The database opened in Form_Load
 * is released in closeEvent.
 */
#include "sets/frmGetSet.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Errors.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "sets/Conversion.h"
#include "sets/MarkerFile.h"
#include "sets/SetEntry.h"
#include "sets/SetFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <optional>
#include <utility>

namespace sets {

using common::LangMsg;
using common::PelkError;
using common::placeTwips;

namespace {

// Shown before a conversion: the first when the header fails with a bad record length, the second
// when its stamp is of the older layout.
const QString kOldFormatNotice = QStringLiteral("Old file format - Will Convert");
const QString kOlderVersionNotice =
    QStringLiteral("This is an older version of the data file, the system will now convert it to a newer format.");

constexpr int kHelpTopic = 5;

} // namespace

// drivSet, dirGetSet, filGetSet and PrevDrive are references to the picker's own widgets and
// state.
frmGetSet::frmGetSet(common::AppState &state, QWidget *parent)
    : QWidget(parent, Qt::Window),
      picker(new FolderPicker(this, {QStringLiteral("drivSet"), QStringLiteral("dirGetSet"), QStringLiteral("filGetSet")})),
      drivSet(picker->drives), dirGetSet(picker->folders), filGetSet(picker->files), PrevDrive(picker->PrevDrive),
      st(state)
{
    setObjectName(QStringLiteral("frmGetSet"));
    setAttribute(Qt::WA_DeleteOnClose);
    common::enableContextHelp(st, this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Open Set"));
    layOut();
    // Form_Load follows layOut because it writes into lblCurSet and the labels that layOut
    // creates.
    Form_Load();
}

frmGetSet::~frmGetSet() = default;

void frmGetSet::layOut()
{
    setFixedSize(common::twipsToPx(6660), common::twipsToPx(5010));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    const QFont bold = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    auto label = [&](const char *name, int left, int top, int width, int height) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(bold);
        placeTwips(l, left, top, width, height);
        return l;
    };

    lblFile = label("lblFile", 120, 120, 2895, 255);
    filGetSet->setFont(bold);
    placeTwips(filGetSet, 120, 405, 2895, 2475);

    lblDir = label("lblDir", 3240, 120, 3300, 255);
    dirGetSet->setFont(bold);
    placeTwips(dirGetSet, 3240, 405, 3300, 2040);
    drivSet->setFont(bold);
    placeTwips(drivSet, 3240, 2550, 3300, 330);

    lblCurSet = label("lblCurSet", 120, 3000, 6420, 285);
    lblCurSet->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Plain text, so a path, description or product with markup characters is shown as it stands.
    lblCurSet->setTextFormat(Qt::PlainText);
    lblSetdsc = label("lblSetdsc", 120, 3360, 6420, 255);
    lblSetdsc->setTextFormat(Qt::PlainText);
    lblSetProd = label("lblSetProd", 120, 3660, 6420, 255);
    lblSetProd->setTextFormat(Qt::PlainText);

    auto button = [&](const char *name, int left) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(bold);
        b->setAutoDefault(false);
        placeTwips(b, left, 4020, 1575, 405);
        return b;
    };
    cmdAccept = button("cmdAccept", 1440);
    cmdCan = button("cmdCan", 3660);

    lblWait = label("lblWait", 120, 4560, 3000, 285);
    lblWait->setStyleSheet(QStringLiteral("color: #800000"));
    lblWait->setVisible(false);
    lblView = label("lblView", 3240, 4560, 3300, 285);

    // Hidden holders: lblOpen carries the mode word that cmdAccept_Click and handOver read;
    // nothing in this window sets it.
    lblOpen = label("lblOpen", 0, 0, 0, 0);
    lblOpen->setVisible(false);
    lstsort = new QListWidget(this);
    lstsort->setObjectName(QStringLiteral("lstsort"));
    lstsort->setVisible(false);
    chkSpcSort = new QCheckBox(this);
    chkSpcSort->setObjectName(QStringLiteral("chkSpcSort"));
    chkSpcSort->setVisible(false);

    setTabOrder(filGetSet, dirGetSet);
    setTabOrder(dirGetSet, drivSet);
    setTabOrder(drivSet, cmdAccept);
    setTabOrder(cmdAccept, cmdCan);

    connect(picker, &FolderPicker::folderChanged, this, &frmGetSet::filGetSet_PathChange);
    connect(picker, &FolderPicker::fileClicked, this, &frmGetSet::filGetSet_Click);
    // A double-click or Return on a file accepts it as the Accept button does.
    connect(picker, &FolderPicker::fileDoubleClicked, this, &frmGetSet::cmdAccept_Click);
    connect(picker, &FolderPicker::fileReturnPressed, this, &frmGetSet::cmdAccept_Click);
    connect(cmdAccept, &QPushButton::clicked, this, &frmGetSet::cmdAccept_Click);
    connect(cmdCan, &QPushButton::clicked, this, &frmGetSet::cmdCan_Click);
    common::cancelOnEscape(this, [this] { cmdCan_Click(); });
    // Without the m_closing check, the deactivation caused by handOver's own close would run
    // cmdCan_Click.
    new common::DeactivationWatch(this, st.ui, [this] {
        if (!m_closing)
            cmdCan_Click();
    });
}

void frmGetSet::LoadCaptions()
{
    lblFile->setText(LangMsg(st, 246));
    lblDir->setText(LangMsg(st, 247));
    cmdAccept->setText(LangMsg(st, 248));
    cmdCan->setText(LangMsg(st, 249));
    lblWait->setText(LangMsg(st, 250));
    PreviewCodeWord = LangMsg(st, 64);
    PreviewPointWord = LangMsg(st, 65);
    PreviewLinesWord = LangMsg(st, 66);
}

void frmGetSet::Form_Load()
{
    // The trailing separator is removed before the folder is shown, so lblCurSet and later paths
    // do not carry it.
    st.CurDataDir = common::paths::withoutTrailingSep(st.CurDataDir);
    setDirPath(FolderPicker::startFolder(st.CurDataDir)); // shows the folder in lblCurSet
    lblCurSet->repaint();
    LoadCaptions();
    try {
        MainDb.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = MainDb.OpenRecordset(QStringLiteral("tblStyle"));
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        m_closing = true;
        // Deferred to the event loop, so the window closes only after its constructor has
        // returned; m_closing meanwhile makes the click and accept handlers return at once.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void frmGetSet::Form_Activate() { setProperty("helpContext", kHelpTopic); }

void frmGetSet::filGetSet_PathChange() { lblCurSet->setText(dirPath()); }

void frmGetSet::filGetSet_Click()
{
    if (m_closing)
        return;
    const QString name = fileName();
    lblCurSet->setText(chosenFilePath(filePath(), name));
    if (name.isEmpty())
        return;
    if (!readPreview())
        return;
    lblSetdsc->setText(PreviewHdr.SetDsc.trimmed());
    try {
        rsProd->setIndex(QStringLiteral("ProdIdx"));
        rsProd->Seek(QStringLiteral("="), PreviewHdr.SetProd);
        // With no product of that code, the message is shown and lblSetProd keeps its previous
        // text.
        if (rsProd->NoMatch()) {
            st.ui.messageBox(LangMsg(st, 89));
            return;
        }
        lblSetProd->setText(previewLine({PreviewCodeWord, PreviewPointWord, PreviewLinesWord}, PreviewHdr.SetProd,
                                        common::rtrimmed(rsProd->value(QStringLiteral("Desc_1")).toString()),
                                        PreviewHdr.SetPoint, PreviewHdr.SetLines));
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
    }
}

// Reads the clicked set's header into PreviewHdr, converting a set of the older layout
// first; the conversion runs at most once per click. False when there is nothing to show,
// and when a conversion was refused: an unconverted old set is never previewed or handed on.
bool frmGetSet::readPreview()
{
    // Cleared first, so a read that fails or is refused leaves no set counted as previewed, and
    // cmdAccept_Click reads it again.
    m_previewedPath.clear();
    bool converted = false;
    // Example: a set failing with a bad record length is converted; on Done the loop reads again
    // with converted true, which skips recovery and the older-stamp check; on ChangedMeanwhile
    // converted goes back to false and the set is read afresh.
    for (;;) {
        if (!isOpenableVersionWord(versionWord(fileName())))
            return false;
        PreviewPath = lblCurSet->text();
        common::SetHeader header;
        // The set as it was when its header was read: converted meanwhile elsewhere, it is not
        // converted again as if it were still of the older layout.
        SetAsSeen seen;
        try {
            // The interrupted-change recovery and its notice run only on a pass that follows no
            // conversion.
            if (!converted)
                common::ShowNotice(st, recoverSetIfFree(PreviewPath, labelEntryHoldsSet(st, PreviewPath)));
            // The set is recorded with its marker file, or the path one would get, so
            // ConvertRecords can tell whether the set changed after this look.
            seen = seeSet({PreviewPath, markerFileOf(PreviewPath).orNew(markerPathFor(PreviewPath))});
            header = readSetHeader(PreviewPath);
        } catch (const PelkError &e) {
            if (e.number() == common::ErrBadRecordLength && !converted) {
                converted = true;
                const Conversion done = convertShownSet(kOldFormatNotice, seen);
                if (done == Conversion::Refused)
                    return false;
                converted = done == Conversion::Done;
                continue;
            }
            common::ShowErrorBox(st, e);
            return false;
        }
        if (!converted && common::isOlderLayout(header.SetStamp)) {
            converted = true;
            const Conversion done = convertShownSet(kOlderVersionNotice, seen);
            if (done == Conversion::ChangedMeanwhile) {
                converted = false;
                continue; // read again as it now stands
            }
            if (done == Conversion::Refused)
                return false;
            try {
                // Read again because the conversion has rewritten the header.
                header = readSetHeader(PreviewPath);
            } catch (const PelkError &e) {
                common::ShowErrorBox(st, e);
                return false;
            }
        }
        try {
            checkSetHeader(header, PreviewPath);
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            return false;
        }
        // The only place PreviewHdr and m_previewedPath are set, always together, after the header
        // has passed checkSetHeader.
        PreviewHdr = header;
        m_previewedPath = PreviewPath;
        return true;
    }
}

// Announces and runs the conversion of the set lblCurSet shows, as seen when its header was read;
// the conversion has shown its own message when it refuses. A set changed meanwhile is left as it
// stands, and the operator is told.
frmGetSet::Conversion frmGetSet::convertShownSet(const QString &notice, SetAsSeen &seen)
{
    st.ui.messageBox(notice);
    std::optional<SetChangedMeanwhile> changed;
    bool converted = false;
    {
        common::BusyPointer busy;
        lblWait->setVisible(true);
        lblWait->repaint();
        try {
            // SetChangedMeanwhile is copied out and reported after the busy pointer's scope ends,
            // so the message is not shown under a busy pointer.
            converted = ConvertRecords(st, lblCurSet->text(), *rsProd, *rsStyle, &seen);
        } catch (const SetChangedMeanwhile &e) {
            changed = e;
        }
        lblWait->setVisible(false);
    }
    if (changed) {
        st.ui.messageBox(changedMeanwhileText(*changed));
        return Conversion::ChangedMeanwhile;
    }
    return converted ? Conversion::Done : Conversion::Refused;
}

void frmGetSet::refuse(int message)
{
    st.ui.messageBox(LangMsg(st, message));
    // The main caption is refreshed after the refusal message.
    refreshMainCaption();
    filGetSet->setFocus(Qt::OtherFocusReason);
}

void frmGetSet::refreshMainCaption()
{
    // The main window is found by its object name; its caption is message 1 followed by CfgDataDir
    // and a closing parenthesis.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MdiPelk"))
            w->setWindowTitle(LangMsg(st, 1) + st.CfgDataDir + QLatin1Char(')'));
}

void frmGetSet::cmdAccept_Click()
{
    if (m_closing)
        return;
    const QString modeWord = lblOpen->text();
    // Only a set whose header was read in the current layout goes on: a set chosen by keys
    // alone is read (and converted) now, and one whose conversion was refused stops here.
    const QString file = fileName();
    // A set chosen by keys alone, or one other than the last previewed, is read (and converted)
    // here; if the read fails, acceptance stops.
    if (!file.isEmpty() && isOpenableVersionWord(versionWord(file))) {
        const QString chosen = chosenFilePath(filePath(), file);
        if (m_previewedPath != chosen) {
            lblCurSet->setText(chosen);
            if (!readPreview()) {
                refreshMainCaption();
                filGetSet->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    if (const auto refusal = acceptRefusal(modeWord, file, PreviewHdr.SetLines)) {
        if (*refusal == 254)
            lblWait->setVisible(false);
        refuse(*refusal);
        return;
    }
    // Only Sort keeps the chooser open; every other mode closes it and hands the set over.
    const ChooserMode mode = chooserModeOf(modeWord);
    if (mode == ChooserMode::Sort)
        sortChosenSet();
    else
        handOver(mode);
}

void frmGetSet::sortChosenSet()
{
    st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(LangMsg(st, 620) + versionWord(fileName()),
                                                        common::MsgButtons::YesNo, common::MsgIcon::None, 2));
    if (st.MsgAnswer != common::vbYes)
        return;
    bool sorted = false;
    {
        common::BusyPointer busy;
        lblWait->setVisible(true);
        lblWait->repaint();
        // With no SortSet routine set, the set counts as not sorted, and no "done" message
        // follows.
        sorted = st.SortSet && st.SortSet(*this);
    }
    // Only a sort that happened is reported as done.
    if (sorted)
        st.ui.messageBox(LangMsg(st, 621));
    lblView->clear();
    lblWait->setVisible(false);
    filGetSet->setFocus(Qt::OtherFocusReason);
}

void frmGetSet::handOver(ChooserMode mode)
{
    const QString file = fileName();
    const QString name = nameLessExtension(file);
    const QString folder = filePath();
    const QString modeWord = lblOpen->text();
    {
        common::BusyPointer busy;
        lblWait->setVisible(true);
        lblWait->repaint();
        // Folder settings are updated before refreshMainCaption, so the caption names the chosen
        // folder.
        st.ExistingSet = -1;
        st.CurDataDir = folder;
        st.CfgDataDir = folder;
        refreshMainCaption();
    }
    // The chooser goes first, then the window that takes the set over is shown.
    m_closing = true;
    close();
    switch (mode) {
    case ChooserMode::Open:
        ShowSetEntryOpen(st, folder, file);
        break;
    case ChooserMode::Change:
        st.windows.show(st, QStringLiteral("frmSetChg"),
                        {{QStringLiteral("txtsetNme"), name},
                         {QStringLiteral("lblDNme"), name},
                         {QStringLiteral("lblfilName"), file}});
        break;
    // Never reached with Sort: cmdAccept_Click sends that mode to sortChosenSet.
    case ChooserMode::Sort:
        break;
    case ChooserMode::Global:
        st.windows.show(st, QStringLiteral("frmGlobal"),
                        {{QStringLiteral("lblDNme"), name},
                         {QStringLiteral("lblfilName"), file},
                         {QStringLiteral("lblGlobal"), modeWord}});
        break;
    }
}

void frmGetSet::cmdCan_Click()
{
    m_closing = true;
    picker->setClosing(true);
    close();
}

void frmGetSet::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmGetSet::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    picker->setClosing(true);
    // The recordsets are released before the database they came from is closed.
    rsProd.reset();
    rsStyle.reset();
    MainDb.Close();
    QWidget::closeEvent(event);
}

} // namespace sets
