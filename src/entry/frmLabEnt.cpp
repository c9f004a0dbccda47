#include "entry/frmLabEnt.h"

#include "common/AppState.h"
#include "common/Cp1252.h"
#include "common/MessageTable.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "common/WindowHelpers.h"
#include "entry/EntryDialogs.h"
#include "entry/LabEntLogic.h"
#include "sets/MarkerStore.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"

#include <QAction>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <optional>

namespace entry {

namespace {

constexpr int kDesignedLeft = 120;
constexpr int kDesignedTop = 750;
constexpr int kScrollMaximum = 32767;

const QString kWindowName = QStringLiteral("frmLabEnt");
qint32 numberIn(const QLabel *label) { return static_cast<qint32>(sets::numberOfText(label->text())); }

} // namespace

frmLabEnt::frmLabEnt(common::AppState &state, const common::LabelEntryHandOver &handOver, QWidget *parent)
    : QWidget(parent), st(state)
{
    setObjectName(kWindowName);
    setAttribute(Qt::WA_DeleteOnClose);
    common::enableContextHelp(st, this, [this] { return HelpContextID; });
    buildMenus();
    buildControls();
    connectTools();

    // The window at its designed size; the layout follows from its inner size.
    ResizeHeader(kInnerHeight, kInnerWidth);

    // The settings row, the menus that depend on it, the captions.
    MnuGraphics->setEnabled(false);
    MnuGraphics->setVisible(false);
    Mnudsh98->setVisible(false);
    readSettings(st);
    MnuDrStndr->setChecked(true);
    LoadCaptions();

    // Caption; CurDataDir keeps the separator it gains.
    setWindowTitle(labelEntryCaption(common::LangMsg(st, 105), st.CurDataDir, st.CurSetName));

    // The product label, the sides and the stock across.
    const LabEntOpening opening = openingOf(st.SetHdr, handOver.rsProd, kInnerWidth, kInnerHeight);
    lblPrdPts->setText(opening.productText);
    lblPrdPts->adjustSize();
    ResizeHeader(kInnerHeight, kInnerWidth);
    DblSided = st.SetHdr.SetDbl;
    Landscape = st.SetHdr.SetLand;
    LinesPerSide = st.SetHdr.SetLines;
    LabLines = st.LabLines = opening.labLines;
    st.CurAcross = opening.across;
    st.CurHorzRep = opening.horzRep;

    // Geometry, the set name, the grid and the preview.
    Layout = layOutLabelEntry(opening.layout);
    LineTwips = Layout.lineTwips;
    SlotCount = static_cast<qint16>(Layout.slotCount);

    const QString setName = common::rtrimmed(st.SetHdr.SetNme);
    lblDspl->setText(setName.isEmpty() ? QString() : CapName + QLatin1Char(' ') + setName);
    lblReturn->clear();
    VscrLab->setPageStep(SlotCount);
    layOutGrid(opening.gridFont, opening.layout.fontPoints, static_cast<int>(opening.alignment));
    m_measure = std::make_unique<platform::PrinterTextMeasure>(st.AppDir, printerFontOf(handOver));

    // The counts, the scroll bar and the first new marker.
    m_store = std::make_unique<sets::MarkerStore>(st, st.CurAcross, SlotCount, m_placeholders);
    st.MrkCount = sets::markersInOpenIndex(st);
    st.CurMrk = st.MrkCount;
    EntryMode = sets::NewMarker;
    {
        const QSignalBlocker quiet(VscrLab);
        VscrLab->setMinimum(0);
        VscrLab->setMaximum(std::min(st.MrkCount + 1, kScrollMaximum));
        VscrLab->setValue(std::min(st.MrkCount + 1, kScrollMaximum));
    }
    st.CurLine = 0;
    ScrollShows = -1;
    ScrollFocused = 0;
    showMarker(st.CurMrk + 1);

    // The designed place is measured from the main window's inside, not from the screen.
    adjustSize();
    common::placeInMainWindow(this, kDesignedLeft, kDesignedTop);

    txtLab[0]->setFocus();
    SerDetailShown = 0;
}

frmLabEnt::~frmLabEnt() = default;

void frmLabEnt::readSettings(common::AppState &state)
{
    LabEntSettings s;
    try {
        s = readLabEntSettings(state);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(state, e);
        settingsUnread = true;
    }
    MirrorChar = s.MirrorChar;
    MirrorBlank = s.MirrorBlank;
    MirrorDbl = s.MirrorDbl;
    SerNumChar = s.SerNumChar;
    SerAlphaChar = s.SerAlphaChar;
    if (s.useGraphics) {
        MnuGraphics->setEnabled(true);
        MnuGraphics->setVisible(true);
        Mnudsh98->setVisible(true);
    }
    m_placeholders = placeholdersOf(SerNumChar, SerAlphaChar);
    MnuSetalpha->setChecked(s.alphaMode);
    MnuSetNum->setChecked(!s.alphaMode);
}

// ---- showing what the store produces ----

QStringList frmLabEnt::gridLines() const
{
    QStringList out;
    for (const QLineEdit *box : txtLab)
        out.append(box->text());
    return out;
}

void frmLabEnt::render()
{
    const sets::MarkerDisplay &d = m_store->display();
    for (size_t i = 0; i < txtLab.size(); ++i)
        txtLab[i]->setText(d.txtLab.value(static_cast<int>(i)));
    const size_t L = txtLab.size();
    for (size_t j = 0; j < d.previews.size() && j < lblLabNo.size(); ++j) {
        const sets::PreviewSlot &s = d.previews[j];
        for (size_t k = 0; k < L; ++k)
            lblLab[j * L + k]->setText(s.lblLab.value(static_cast<int>(k)));
        lblLabNo[j]->setText(s.lblLabNo);
        lblLabCop[j]->setText(s.lblLabCop);
        lblLabSer[j]->setText(s.lblLabSer);
    }
    lblNxtLab->setText(d.lblNxtLab);
    lblNxtCop->setText(d.lblNxtCop);
    lblNcopies->setText(d.lblNcopies);
    lblTotLab->setText(d.lblTotLab);
    lblDisplaySer->setVisible(d.lblDisplaySerVisible);
}

// The store works on the display as the operator left it: typed lines, and the copies that
// a dialog may have written into the window.
void frmLabEnt::pullDisplay()
{
    sets::MarkerDisplay &d = m_store->display();
    d.txtLab = gridLines();
    d.lblNxtLab = lblNxtLab->text();
    d.lblNxtCop = lblNxtCop->text();
    d.lblNcopies = lblNcopies->text();
}

bool frmLabEnt::showMarker(qint32 n, bool renumbered)
{
    pullDisplay();
    const bool shown = m_store->ShowMarker(
        n, EntryMode, LabLines, renumbered ? sets::MarkerStore::IfUnread::ShowNewMarker : sets::MarkerStore::IfUnread::StayPut);
    SerDetailShown = m_store->display().lblDisplaySerVisible ? SerDetailShown : 0;
    render();
    return shown;
}

// ---- activation, access, Accept ----

void frmLabEnt::Form_Activate()
{
    NotQuickSet = lblType->text() == QLatin1String("Q") ? 0 : -1;
    m_store->NotQuickSet = NotQuickSet;
    HelpContextID = 8;
}

void frmLabEnt::cmdOk_Click()
{
    switch (acceptChecks(st, gridLines(), EntryMode, NotQuickSet, m_placeholders, SerTypes)) {
    case AcceptNext::Stop:
        break;
    case AcceptNext::FirstLine:
        focusLine(0);
        break;
    case AcceptNext::Store:
        storeNow();
        break;
    }
}

QStringList frmLabEnt::previousCaptions() const { return entry::previousCaptions(m_store->display(), LabLines); }

void frmLabEnt::runTool(ToolNext next)
{
    // The tools changed the grid's texts; the grid shows them before anything else happens.
    switch (next) {
    case ToolNext::Nothing:
        break;
    case ToolNext::FocusCurrent:
    case ToolNext::FocusNext:
        focusLine(st.CurLine);
        break;
    case ToolNext::FocusCurrentAtEnd:
        focusLine(st.CurLine);
        txtLab[static_cast<size_t>(st.CurLine)]->end(false);
        break;
    case ToolNext::FocusFirst:
        focusLine(0);
        break;
    case ToolNext::Accept:
        cmdOk->click();
        break;
    }
}

void frmLabEnt::applyTool(const std::function<ToolNext(QStringList &grid)> &tool)
{
    QStringList grid = gridLines();
    const ToolNext next = tool(grid);
    for (int i = 0; i < grid.size() && i < static_cast<int>(txtLab.size()); ++i)
        txtLab[static_cast<size_t>(i)]->setText(grid[i].left(kGridLineMax));
    runTool(next);
}

void frmLabEnt::cmdDupLn_Click() { applyTool([&](QStringList &grid) { return DupLine(grid, st.CurLine, previousCaptions()); }); }
void frmLabEnt::cmdDupLab_Click() { applyTool([&](QStringList &grid) { return DupLab(grid, st.CurLine, previousCaptions()); }); }
void frmLabEnt::cmdDupRev_Click()
{
    applyTool([&](QStringList &grid) { return DupRev(grid, st.CurLine, previousCaptions(), MnuDrStndr->isChecked()); });
}
void frmLabEnt::cmdAdd1_Click()
{
    applyTool([&](QStringList &grid) { return AddOneAtEnd(grid, st.CurLine, previousCaptions(), MnuSetalpha->isChecked()); });
}
void frmLabEnt::cmdAddrght_Click()
{
    const auto width = [this](const QString &text) { return m_measure->widthTwips(text); };
    applyTool([&](QStringList &grid) { return AddRight(grid, st.CurLine, LineTwips, width); });
}
void frmLabEnt::cmdFil_Click() { applyTool([&](QStringList &grid) { return Fill(grid, st.CurLine); }); }
void frmLabEnt::cmdRev_Click()
{
    const MirrorSettings m = mirrorSettingsOf(MirrorChar, MirrorBlank, MirrorDbl, DblSided == -1);
    applyTool([&](QStringList &grid) { return MirrorLine(grid, st.CurLine, previousCaptions(), m); });
}
void frmLabEnt::CmdCon_Click(int Index)
{
    applyTool([&](QStringList &grid) { return AppendConstant(grid, st.CurLine, st.SetHdr, Index); });
}

void frmLabEnt::cmdCopy_Click()
{
    if (setOpen())
        openCopies(st, NotQuickSet);
}

void frmLabEnt::CmdPrint_Click()
{
    if (setOpen())
        openLabelPrint(st);
}

void frmLabEnt::MnuSetMode_Click(QAction *clicked, QAction *other)
{
    clicked->setChecked(true);
    other->setChecked(false);
    AlphaNumSet();
    DupRevSet();
}

void frmLabEnt::cmdSerDne_Click()
{
    // The serialisation dialog closing under label entry's own closing writes nothing. Otherwise
    // the store opens a set a failed Save left closed, or says that it is closed.
    if (!m_closing)
        storeNow();
    cmdSerDne->setEnabled(false);
}

void frmLabEnt::storeNow()
{
    if (!setOpen())
        return;
    pullDisplay();
    const sets::StoreOutcome outcome = m_store->StoreMarker(EntryMode);
    SerDetailShown = m_store->display().lblDisplaySerVisible ? SerDetailShown : 0;
    render();
    if (outcome.scroll) {
        VscrLab->setMaximum(outcome.scroll->first);
        VscrLab->setValue(outcome.scroll->second);
    }
    if (outcome.focusFirstLine)
        focusLine(0);
}

// ---- Edit menu ----

void frmLabEnt::MnuSetAlt_Click()
{
    if (guardPasses(st, NotQuickSet))
        AlterLab(0);
}

void frmLabEnt::AlterLab(int Labindex)
{
    if (Labindex < 0 || Labindex >= static_cast<int>(lblLabNo.size()) || !setOpen())
        return;
    const qint32 n = numberIn(lblLabNo[static_cast<size_t>(Labindex)]);
    if (n == 0)
        return;
    if (showMarker(n))
        EntryMode = sets::AlterMarker;
}

void frmLabEnt::MnuSetIns_Click()
{
    if (!setOpen())
        return;
    pullDisplay();
    const sets::InsertOutcome outcome = m_store->Insert(EntryMode);
    render();
    if (outcome == sets::InsertOutcome::Ready || outcome == sets::InsertOutcome::Illegal)
        focusLine(0);
}

void frmLabEnt::MnuSetDel_Click()
{
    if (!setOpen())
        return;
    pullDisplay();
    if (m_store->Delete(EntryMode)) {
        SerDetailShown = 0;
        render();
    }
}

void frmLabEnt::MnuSetSave_Click()
{
    if (setOpen())
        m_store->Save();
}

bool frmLabEnt::setOpen() { return sets::setFilesOpenAgain(st); }

// ---- the grid ----

void frmLabEnt::txtLab_GotFocus(int Index)
{
    ++m_gotFocusRuns;
    st.MrkIdx.MrkCopies = 1;
    st.CurLine = static_cast<qint16>(Index);
    const ReturnWordStep step = returnWordStep(common::rtrimmed(lblReturn->text()));
    // A word whose dialog is gone is stale: it must not replace what is typed in the grid.
    if (!step.owner.isEmpty()) {
        const QWidget *w = st.windows.loaded(step.owner);
        if (!w || !w->isVisible())
            lblReturn->clear();
    }
    if (lblReturn->text().isEmpty()) {
        st.CurMrk = numberIn(lblNxtLab) - 1;
        return;
    }
    // "Global": the dialog renumbered or changed the markers, and the one shown before may be
    // another marker now.
    showMarker(st.CurMrk + 1, step.clearWord);
    if (step.clearWord)
        lblReturn->clear();
    else
        focusDialogButton(step.window, step.button);
}

void frmLabEnt::focusDialogButton(const QString &window, const QString &button)
{
    QWidget *w = st.windows.loaded(window);
    if (!w || !w->isVisible() || !w->isEnabled())
        return;
    if (auto *b = w->findChild<QWidget *>(button)) {
        w->activateWindow();
        b->setFocus();
    }
}

void frmLabEnt::handBack(const QString &returnWord, qint32 curMrk)
{
    lblReturn->setText(returnWord);
    st.CurMrk = curMrk;
    activateWindow();
    // The first grid line's GotFocus acts on the word once, whether or not the focus moves.
    focusLine(0);
}

void frmLabEnt::focusLine(int index)
{
    // No FocusIn arrives while another window is still active or when the line already has the
    // focus; the grid's current line must follow the caret all the same.
    const int before = m_gotFocusRuns;
    txtLab[static_cast<size_t>(index)]->setFocus(Qt::OtherFocusReason);
    if (m_gotFocusRuns == before)
        txtLab_GotFocus(index);
}

void frmLabEnt::clearReturnWord() { lblReturn->clear(); }

bool frmLabEnt::txtLab_KeyPress(int Index, QChar key, bool enter)
{
    if (enter) {
        if (advanceFrom(st.CurLine, LabLines) == ToolNext::Accept)
            cmdOk->click();
        else
            txtLab[static_cast<size_t>(st.CurLine)]->setFocus();
        return true;
    }
    // The set files hold Windows-1252 text only.
    if (!common::isCp1252(key))
        return false;
    const QString text = txtLab[static_cast<size_t>(Index)]->text();
    return keyFits(text, key, LineTwips, [this](const QString &t) { return m_measure->widthTwips(t); });
}

// ---- the scroll bar ----

void frmLabEnt::setScrollRange(int maximum) { VscrLab->setMaximum(std::min(maximum, kScrollMaximum)); }

bool frmLabEnt::countForScrolling()
{
    try {
        if (setOpen()) {
            st.MrkTotal = sets::markersInOpenIndex(st);
            return true;
        }
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
    }
    ScrollFocused = 0;
    return false;
}

void frmLabEnt::VscrLab_GotFocus()
{
    ScrollFocused = -1;
    if (!countForScrolling())
        return;
    setScrollRange(st.MrkTotal + 1);
    VscrLab->setMinimum(0);
    ScrollShows = -1;
    RefreshScrollMax();
}

void frmLabEnt::VscrLab_LostFocus()
{
    // Leaving says nothing of a set that cannot be counted: the click that met it did.
    st.MrkTotal = sets::markersInOpenIndexOr(st, st.MrkTotal);
    // Only the range changes here: a value moved by the new minimum shows nothing, so that
    // the marker the operator goes on to edit stays in the grid.
    const QSignalBlocker quiet(VscrLab);
    setScrollRange(st.MrkTotal + 1);
    VscrLab->setMinimum(1);
    ScrollShows = 0;
    ScrollFocused = 0;
}

void frmLabEnt::VscrLab_Change()
{
    if (ScrollFocused == -1)
        RefreshScrollMax();
}

// While the thumb is dragged the position runs ahead of the value.
void frmLabEnt::VscrLab_Scroll()
{
    // A closed set, or a marker that cannot be read, is said once: the value the drag moves then
    // shows nothing either.
    if (!setOpen() || !showMarker(VscrLab->sliderPosition() + 1))
        ScrollFocused = 0;
}

void frmLabEnt::RefreshScrollMax()
{
    if (!countForScrolling())
        return;
    {
        // A value moved by the new range is shown just below, once.
        const QSignalBlocker quiet(VscrLab);
        setScrollRange(st.MrkTotal);
    }
    if (st.MrkTotal == 0)
        return;
    showMarker(VscrLab->value() + 1);
}

// ---- the preview ----

void frmLabEnt::lblLab_DblClick(int Index)
{
    if (LabLines > 0)
        AlterLab(Index / LabLines);
}

void frmLabEnt::lblLabSer_Click(int Index)
{
    if (SerDetailShown != 0) {
        hideDetail();
        return;
    }
    if (Index <= st.MrkCount && setOpen()) {
        lblDisplaySer->move(lblLabSer[static_cast<size_t>(Index)]->pos());
        if (const auto detail = m_store->ShowSerDetail(Index)) {
            lblDisplaySer->setText(*detail);
            lblDisplaySer->show();
            lblDisplaySer->raise();
        }
    }
    SerDetailShown = -1;
}

void frmLabEnt::lblDisplaySer_Click()
{
    if (SerDetailShown == -1)
        hideDetail();
}

void frmLabEnt::hideDetail()
{
    m_store->display().lblDisplaySerVisible = false;
    lblDisplaySer->hide();
    SerDetailShown = 0;
}

// ---- events ----

void frmLabEnt::lblSleeve_MouseDown(QPoint at)
{
    // A click on the label beside or between the lines puts the caret in the nearest line,
    // rather than leaving the focus where it was (often the scroll bar, which types nothing).
    const QPoint inClient = lblSleeve->mapTo(client, at);
    std::vector<std::optional<int>> centres;
    for (const QLineEdit *box : txtLab)
        centres.push_back(box->isEnabled() && box->isVisible() ? std::optional(box->geometry().center().y())
                                                                : std::nullopt);
    const int line = nearestLine(centres, inClient.y());
    if (line < 0)
        return;
    QLineEdit *nearest = txtLab[static_cast<size_t>(line)];
    nearest->setFocus(Qt::MouseFocusReason);
    nearest->setCursorPosition(nearest->cursorPositionAt(nearest->mapFrom(client, inClient)));
}

bool frmLabEnt::eventFilter(QObject *watched, QEvent *event)
{
    // Closing: the set files are shut, and the focus leaving the controls means nothing.
    if (m_closing)
        return QWidget::eventFilter(watched, event);
    // While one of our boxes is up, focus changes are the box's own doing.
    const bool boxUp = st.ui.modalDepth() > 0;
    if (auto *box = qobject_cast<QLineEdit *>(watched)) {
        const auto it = std::find(txtLab.begin(), txtLab.end(), box);
        if (it == txtLab.end())
            return QWidget::eventFilter(watched, event);
        const int index = static_cast<int>(it - txtLab.begin());
        switch (event->type()) {
        case QEvent::FocusIn:
            if (focusMoveCounts(FocusControl::GridLine, static_cast<QFocusEvent *>(event)->reason(), boxUp))
                txtLab_GotFocus(index);
            break;
        case QEvent::ShortcutOverride: {
            // The window's menu keys win over the box's own (Ctrl+A is Alter, not select all).
            auto *key = static_cast<QKeyEvent *>(event);
            const QKeySequence pressed(key->keyCombination());
            for (QAction *a : findChildren<QAction *>())
                if (!a->shortcut().isEmpty() && a->shortcut() == pressed && a->isEnabled()) {
                    event->ignore();
                    return true;
                }
            break;
        }
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            switch (gridKeyOf(key->key(), key->text(), key->modifiers())) {
            case GridKey::Enter:
                return txtLab_KeyPress(index, QLatin1Char('\r'), true);
            case GridKey::Typed:
                for (const QChar c : key->text())
                    if (!txtLab_KeyPress(index, c, false))
                        return true;
                break;
            case GridKey::PassOn:
                break;
            }
            break;
        }
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == VscrLab) {
        // Switching windows or opening a menu does not move the scroll bar's focus; were it
        // taken so, a box raised by showing a marker would bring itself back on each closing.
        const bool focusEvent = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
        const bool moved = focusEvent && focusMoveCounts(FocusControl::ScrollBar,
                                                         static_cast<QFocusEvent *>(event)->reason(), boxUp);
        if (moved && event->type() == QEvent::FocusIn)
            VscrLab_GotFocus();
        else if (moved)
            VscrLab_LostFocus();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == lblSleeve && event->type() == QEvent::MouseButtonPress) {
        lblSleeve_MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    }
    if (watched == lblDisplaySer && event->type() == QEvent::MouseButtonRelease) {
        lblDisplaySer_Click();
        return true;
    }
    if (auto *label = qobject_cast<QLabel *>(watched)) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const auto it = std::find(lblLab.begin(), lblLab.end(), label);
            if (it != lblLab.end()) {
                lblLab_DblClick(static_cast<int>(it - lblLab.begin()));
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            for (const auto *list : {&lblLabCop, &lblLabSer}) {
                const auto it = std::find(list->begin(), list->end(), label);
                if (it != list->end()) {
                    lblLabSer_Click(static_cast<int>(it - list->begin()));
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmLabEnt::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && st.ui.modalDepth() == 0)
        Form_Activate();
}

// ---- closing ----

void frmLabEnt::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        QWidget::closeEvent(event);
        return;
    }
    // An open serialisation dialog ends as its Cancel does while the set files are still
    // open and the store not yet barred by the closing, so its marker is never lost.
    if (!superseded)
        if (QWidget *ser = st.windows.loaded(QStringLiteral("frmSer")); ser && ser->isVisible())
            if (auto *cancel = ser->findChild<QPushButton *>(QStringLiteral("cmdcan")))
                cancel->click();
    m_closing = true;
    // Nothing here stops the closing.
    closeLabelEntry(st, lblType->text(), settingsUnread ? std::nullopt : std::optional(MnuSetNum->isChecked()),
                    superseded);
    QWidget::closeEvent(event);
}

// ---- registration ----

void registerEntryWindows(common::AppState &st)
{
    // The hand-over of the set being opened, read by the window's load.
    auto pending = std::make_shared<const common::LabelEntryHandOver *>(nullptr);
    st.windows.registerWindow(kWindowName, [pending](common::AppState &s) -> QWidget * {
        return *pending ? new frmLabEnt(s, **pending) : nullptr;
    });
    st.OpenLabelEntry = [&st, pending](const common::LabelEntryHandOver &h) {
        if (auto *old = qobject_cast<frmLabEnt *>(st.windows.loaded(kWindowName)); old && old->isVisible()) {
            old->superseded = true;
            old->close();
        }
        *pending = &h;
        auto *w = qobject_cast<frmLabEnt *>(
            st.windows.show(st, kWindowName, {{QStringLiteral("lblType"), h.Kind}}));
        *pending = nullptr;
        if (w && w->settingsUnread)
            w->close();
        else if (w)
            w->applyHandOver(h);
    };
}

} // namespace entry
