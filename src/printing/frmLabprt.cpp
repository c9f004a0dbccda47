/*
 * The label printing window. It builds its controls at fixed twip positions, then reads the
 * product's stock row, the point code's style and the print settings from the main database. From
 * these it makes an option plan that decides which side, odd/even, fill, variable-copies, column,
 * row and alignment controls are shown or enabled. OK starts one run at a time on one of three
 * print paths, chosen from the label-design flag and the operating-system name. The run reads the
 * window through its service methods while the other windows and the options are locked. The state
 * the window works on lives in AppState and outlives the window, and LoadDone, set to -1 only when
 * loading finishes, tells load() whether the window may stay open.
 */
#include "printing/frmLabprt.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Database.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"
#include "common/PrinterTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "platform/PrinterObject.h"
#include "platform/Version.h"
#include "printing/LabelTemplate.h"
#include "printing/PrintComponent.h"
#include "printing/PrintRun.h"
#include "printing/PrintRunBtw.h"
#include "printing/PrintRunNt.h"
#include "printing/PrinterKind.h"
#include "sets/MarkerStore.h"
#include "sets/SerialFields.h"
#include "sets/SetFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace printing {

using common::named;
using common::placeTwips;

// Made on the first call and kept in AppState, so every showing of the window binds `s` to the
// same object and settings such as VarCopies and AlgnSkip carry over from one showing to the next.
LabelPrintState &labelPrintState(common::AppState &st)
{
    if (!st.LabelPrint)
        st.LabelPrint = std::make_shared<LabelPrintState>();
    return *st.LabelPrint;
}

namespace {

// A text box 855 by 315 twips; a maxLength of 0 or less leaves the control's own length limit in
// place.
QLineEdit *box(QWidget *parent, const char *name, int left, int top, int maxLength = 0)
{
    auto *b = named<QLineEdit>(parent, name);
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    placeTwips(b, left, top, 855, 315);
    return b;
}

// A right-aligned, vertically centred caption 315 twips high, 1200 twips wide unless a width is
// given.
QLabel *label(QWidget *parent, const char *name, int left, int top, int width = 1200)
{
    auto *l = named<QLabel>(parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(l, left, top, width, 315);
    return l;
}

// The printer the window prints on; when that is not installed, the product's printer (or the
// window's, with none named for the product) named as such.
QString printerShown(common::AppState &st, const QString &printer)
{
    if (st.printers().indexOf(printer) >= 0)
        return printer;
    // The product's printer name; when it is empty, the window's own printer name is marked as not
    // installed instead.
    const QString wanted = common::PrinterNameFor(st, st.SetHdr.SetProd);
    return common::NotInstalledName(wanted.isEmpty() ? printer : wanted);
}

} // namespace

// Form_Load runs inside the constructor, so load() can test LoadDone as soon as the object exists.
frmLabprt::frmLabprt(common::AppState &st)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), st(st), s(labelPrintState(st)),
      m_printers(st)
{
    setObjectName(QStringLiteral("frmLabprt"));
    // Deleted on close, so the close() in load() frees a window that failed to load; load() then
    // returns nullptr, not the pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(common::twipsToPx(7200), common::twipsToPx(5160));
    setFont(common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    buildControls();
    Form_Load();
}

frmLabprt::~frmLabprt() = default;

// Form_Load leaves LoadDone at 0 after any failed read, having already shown the message.
frmLabprt *frmLabprt::load(common::AppState &st)
{
    auto *w = new frmLabprt(st);
    if (w->s.LoadDone)
        return w;
    w->close();
    return nullptr;
}

// Every position and size is in twips inside a 7200 by 5160 twip window; the frames own their
// boxes, so the box offsets are relative to the frame.
void frmLabprt::buildControls()
{
    framLab = named<QGroupBox>(this, "framLab");
    placeTwips(framLab, 120, 60, 3360, 2400);
    lblFrm = label(framLab, "lblFrm", 60, 300);
    txtFrm = box(framLab, "txtFrm", 1320, 300);
    lblTo = label(framLab, "lblTo", 60, 660);
    txtTo = box(framLab, "txtTo", 1320, 660);
    lblCopy = label(framLab, "lblCopy", 60, 1020);
    txtCopy = box(framLab, "txtCopy", 1320, 1020, 4);
    lblCols = label(framLab, "lblCols", 60, 1380);
    txtCols = box(framLab, "txtCols", 1320, 1380);
    lblRows = label(framLab, "lblRows", 60, 1740);
    txtRows = box(framLab, "txtRows", 1320, 1740);
    // Columns and rows start disabled; Form_Load enables them from the plan's colsEnabled and
    // rowsEnabled.
    for (QWidget *w : {static_cast<QWidget *>(lblCols), static_cast<QWidget *>(txtCols),
                       static_cast<QWidget *>(lblRows), static_cast<QWidget *>(txtRows)})
        w->setEnabled(false);
    chkBold = named<QCheckBox>(framLab, "chkBold");
    placeTwips(chkBold, 2280, 300, 1000, 315);

    lblVar = label(this, "lblVar", 120, 2520, 1800);
    // Four characters as typed; leaving the box may still write "10000" into it.
    txtVar = box(this, "txtVar", 2040, 2520);
    for (QWidget *w : {static_cast<QWidget *>(lblVar), static_cast<QWidget *>(txtVar)}) {
        w->setVisible(false);
        w->setEnabled(false);
    }

    FramSide = named<QGroupBox>(this, "FramSide");
    placeTwips(FramSide, 120, 2940, 1600, 900);
    // Two side options stacked 300 twips apart; they are enabled only when the plan asks for the
    // side frame.
    for (int i = 0; i < 2; ++i) {
        OptSide[i] = named<QRadioButton>(FramSide, i == 0 ? "OptSide(0)" : "OptSide(1)");
        placeTwips(OptSide[i], 120, 240 + i * 300, 1400, 285);
        OptSide[i]->setEnabled(false);
    }
    FramSide->setVisible(false);
    FramSide->setEnabled(false);

    chkFill = named<QCheckBox>(this, "chkFill", QStringLiteral("Fill While Printing"));
    placeTwips(chkFill, 1800, 2940, 1680, 315);
    chkFill->setVisible(false);
    chkFill->setEnabled(false);
    chkBckwrd = named<QCheckBox>(this, "chkBckwrd");
    placeTwips(chkBckwrd, 1800, 3300, 1680, 315);

    framAdjust = named<QGroupBox>(this, "framAdjust");
    placeTwips(framAdjust, 3600, 60, 3480, 1140);
    lbltop = label(framAdjust, "lbltop", 60, 300, 1800);
    txtTop = box(framAdjust, "txtTop", 2040, 300, 4);
    lblleft = label(framAdjust, "lblleft", 60, 660, 1800);
    txtLeft = box(framAdjust, "txtLeft", 2040, 660, 4);

    framVert = named<QGroupBox>(this, "framVert");
    placeTwips(framVert, 3600, 1260, 3480, 600);
    // Three options side by side, 1100 twips apart, that keep their indexed object names; the
    // odd/even options below are laid out the same way.
    static const char *vertNames[] = {"OptVert(0)", "OptVert(1)", "OptVert(2)"};
    for (int i = 0; i < 3; ++i) {
        OptVert[i] = named<QRadioButton>(framVert, vertNames[i]);
        placeTwips(OptVert[i], 120 + i * 1100, 240, 1050, 285);
    }

    framOdd = named<QGroupBox>(this, "framOdd");
    placeTwips(framOdd, 3600, 1920, 3480, 600);
    static const char *oddNames[] = {"optodd(0)", "optodd(1)", "optodd(2)"};
    for (int i = 0; i < 3; ++i) {
        optodd[i] = named<QRadioButton>(framOdd, oddNames[i]);
        placeTwips(optodd[i], 120 + i * 1100, 240, 1050, 285);
        optodd[i]->setEnabled(false);
    }
    framOdd->setVisible(false);
    framOdd->setEnabled(false);

    cmdOk = named<QPushButton>(this, "cmdOk");
    placeTwips(cmdOk, 3600, 2640, 1100, 405);
    cmdCan = named<QPushButton>(this, "cmdCan");
    placeTwips(cmdCan, 4800, 2640, 1100, 405);
    cmdAlgn = named<QPushButton>(this, "cmdAlgn");
    placeTwips(cmdAlgn, 3600, 3120, 2300, 405);

    PicProgress = named<QWidget>(this, "PicProgress");
    placeTwips(PicProgress, 120, 3960, 5800, 300);
    txtCount = named<QLabel>(this, "txtCount", QStringLiteral("0 %"));
    // The display draws its bar into PicProgress and writes the percentage into txtCount.
    m_progress = std::make_unique<common::ProgressDisplay>(PicProgress, txtCount);
    placeTwips(txtCount, 6000, 3960, 1080, 300);
    lblFont = named<QLabel>(this, "lblFont");
    placeTwips(lblFont, 120, 4380, 6960, 315);
    lblWait = named<QLabel>(this, "lblWait");
    placeTwips(lblWait, 120, 4740, 6960, 315);
    lblWait->setVisible(false);

    // Hidden helpers of the window.
    lblFromSetup = named<QLabel>(this, "lblFromSetup");
    lblFromSetup->setVisible(false);
    ListTherm1 = named<QListWidget>(this, "ListTherm1");
    ListTherm2 = named<QListWidget>(this, "ListTherm2");
    ListTherm1->setVisible(false);
    ListTherm2->setVisible(false);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCan, &QPushButton::clicked, this, [this] { cmdCan_Click(); });
    connect(cmdAlgn, &QPushButton::clicked, this, [this] { cmdAlgn_Click(); });
    connect(chkFill, &QCheckBox::clicked, this, [this] { chkFill_Click(); });
    connect(txtVar, &QLineEdit::textChanged, this, [this] { txtVar_Change(); });
    // Escape goes through the Cancel button, so it is ignored and cancels or closes under the same
    // rules as cmdCan_Click.
    common::cancelOnEscape(this, [this] { cmdCan->click(); });

    // Each box gets a check that runs when it is left; a check that returns false refuses the
    // entry.
    m_checks = new common::FieldChecks(this);
    m_checks->setDefaultButton(cmdOk);
    addCheck(txtCols, LabprtField::Cols);
    addCheck(txtRows, LabprtField::Rows);
    addCheck(txtCopy, LabprtField::Copy);
    addCheck(txtFrm, LabprtField::Frm);
    addCheck(txtTo, LabprtField::To);
    addCheck(txtLeft, LabprtField::Left);
    addCheck(txtTop, LabprtField::Top);
    // This check never refuses: it may rewrite the text and always stores the VarCopies it settles
    // on.
    m_checks->add(txtVar, [this] {
        const VarCopiesLeave leave = varCopiesOnLeave(txtVar->text());
        if (!leave.newText.isEmpty())
            txtVar->setText(leave.newText);
        s.VarCopies = leave.VarCopies;
        return true;
    });
    // The filter limits keys in txtVar and selects a box's text when it takes focus.
    for (QLineEdit *b : {txtFrm, txtTo, txtCopy, txtCols, txtRows, txtLeft, txtTop, txtVar})
        b->installEventFilter(this);
}

void frmLabprt::addCheck(QLineEdit *field, LabprtField which)
{
    // An empty refusal means the entry is accepted. The limits come from the product's labels
    // across, its labels per page and the marker total, so they hold only after Form_Load has read
    // `prod` and MrkTotal.
    m_checks->add(field, [this, field, which] {
        const QString refused =
            refusal(st, which, field->text(), FieldLimits{prod.LabAcross, prod.LabsPage, st.MrkTotal});
        if (refused.isEmpty())
            return true;
        st.ui.messageBox(refused);
        return false;
    });
}

void frmLabprt::Form_Load()
{
    // Cleared first, so any early return below leaves the window marked as not loaded and load()
    // closes it.
    s.LoadDone = 0;
    common::BusyPointer busy;
    for (const QString &row : printing::ListTherm1())
        ListTherm1->addItem(row);
    for (const QString &row : printing::ListTherm2())
        ListTherm2->addItem(row);
    selectProductPrinter();

    PrintSettings settings;
    try {
        MainDb = std::make_unique<common::db::Database>();
        MainDb->Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        rsProd = MainDb->OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = MainDb->OpenRecordset(QStringLiteral("tblStyle"));
        rsProd->setIndex(QStringLiteral("ProdIdx"));
        // The product row is found by the set's product code on ProdIdx, and the style row below
        // by the set's point code on StyleIdx.
        rsProd->Seek(QStringLiteral("="), st.SetHdr.SetProd);
        // A product or point code deleted from the catalogue since the set was opened: a
        // default row in its place would print off the label.
        if (rsProd->NoMatch()) {
            st.ui.messageBox(common::LangMsg(st, 89));
            return;
        }
        prod = readStockRow(*rsProd);
        rsStyle->setIndex(QStringLiteral("StyleIdx"));
        rsStyle->Seek(QStringLiteral("="), st.SetHdr.SetPoint);
        if (rsStyle->NoMatch()) {
            st.ui.messageBox(common::LangMsg(st, 93));
            return;
        }
        PointSiz = rsStyle->value(QStringLiteral("PointSiz")).toFloat();
        LinPinch = static_cast<qint16>(rsStyle->value(QStringLiteral("LinPinch")).toInt());
        settings = readPrintSettings(*MainDb);
    } catch (const common::PelkError &e) {
        // Without its stock row, point size and settings it would print on defaults: the
        // window does not open (load() closes it).
        common::ShowErrorBox(st, e);
        return;
    }
    // "yes" marks a completed read; Form_Activate chooses the printer again only after it.
    lblFromSetup->setText(QStringLiteral("yes"));
    getOperatingSys();
    // The shared state is reset on each opening, so no run or alignment flags from an earlier
    // showing remain.
    s.SecondPass = s.LabInfoReady = s.AlgnSkip = s.AlgnRun = 0;
    st.BtwStarted = 0;

    s.BoldDflt = settings.BoldDflt;
    s.VarCopOn = settings.VarCopOn;
    s.OddEvnOn = settings.OddEvnOn;
    s.UnderOn = settings.UnderOn;
    s.TopDflt = settings.TopDflt;
    s.LeftDflt = settings.LeftDflt;
    s.ZeroSlash = settings.ZeroSlash;
    s.DblSdDflt = settings.DblSdDflt;
    s.SerNumChr = settings.SerNumChr;
    s.SerAlphaChr = settings.SerAlphaChr;
    s.BackDflt = settings.BackDflt;

    // Padded or cut to exactly 20 characters: for example, "Arial" becomes "Arial" followed by 15
    // blanks.
    s.PrtFont = st.SetHdr.SetFont.leftJustified(20, QLatin1Char(' '), true);
    s.TwoSided = st.SetHdr.SetDbl;
    s.Sideways = st.SetHdr.SetLand;

    // The plan is told whether a label template exists for the set's product.
    const OptionPlan plan =
        planOptions(settings, prod, s.PrtKind, !findTemplate(st.AppDir, st.SetHdr.SetProd).isEmpty());
    // With the side frame shown, the first side is checked and the column box is disabled.
    if (plan.sideFrame) {
        FramSide->setVisible(true);
        FramSide->setEnabled(true);
        for (QRadioButton *o : OptSide) {
            o->setEnabled(true);
            o->setVisible(true);
        }
        OptSide[0]->setChecked(true);
        txtCols->setEnabled(false);
    }
    if (!plan.txtCols.isEmpty())
        txtCols->setText(plan.txtCols);
    chkBckwrd->setChecked(plan.backwards);
    if (plan.oddEvenFrame) {
        framOdd->setVisible(true);
        framOdd->setEnabled(true);
        for (QRadioButton *o : optodd)
            o->setEnabled(true);
        optodd[0]->setChecked(true);
    }
    if (plan.fill) {
        chkFill->setVisible(true);
        chkFill->setEnabled(true);
    }
    s.FillOn = 0;
    SetCaptions();

    // MrkTotal is 0 when no index is open. To then reads "0", and focusing From shows message 236
    // and cancels the window.
    st.MrkTotal = sets::markersInOpenIndexOr(st, 0);
    txtFrm->setText(QStringLiteral("1"));
    txtTo->setText(QString::number(st.MrkTotal));
    txtCopy->setText(QStringLiteral("1"));
    chkBold->setChecked(plan.bold);
    if (plan.varCopies) {
        lblVar->setVisible(true);
        txtVar->setVisible(true);
        txtVar->setEnabled(true);
        txtVar->setText(QStringLiteral("1"));
    }
    s.CancelReq = 0;
    s.VarCopies = 1;
    s.RunEnded = 0;
    s.RunActive = 0;

    // Flags in the shared state use -1 for on and 0 for off, as UseBtw and LoadDone do below.
    s.CpiPitch = cpiPitchOf(PointSiz);
    st.CurAcross = plan.CurAcross;
    lblCols->setEnabled(plan.colsEnabled);
    txtCols->setEnabled(plan.colsEnabled);
    lblRows->setEnabled(plan.rowsEnabled);
    txtRows->setEnabled(plan.rowsEnabled);
    if (!plan.txtRows.isEmpty())
        txtRows->setText(plan.txtRows);
    s.ColSkip = 0;
    txtLeft->setText(plan.txtLeft);
    txtTop->setText(plan.txtTop);
    txtTop->setEnabled(plan.topEnabled);
    for (QRadioButton *o : OptVert)
        o->setEnabled(plan.vertEnabled);
    // A negative vertChoice leaves every vertical option unchecked and VertJust as it was.
    if (plan.vertChoice >= 0) {
        OptVert[static_cast<size_t>(plan.vertChoice)]->setChecked(true);
        s.VertJust = plan.vertChoice;
    }
    cmdAlgn->setEnabled(plan.alignEnabled);
    lblFont->setText(printerShown(st, printer().deviceName) + QStringLiteral(" - ") + s.PrtFont);
    s.UseBtw = plan.UseBtw ? -1 : 0;
    if (plan.UseBtw)
        lblFont->setText(lblFont->text() + QStringLiteral(" (Spc)"));
    s.SideLines = st.LabLines;
    // Set last: only a load that reached this line may show the window or react to activation.
    s.LoadDone = -1;
}

void frmLabprt::SetCaptions()
{
    // Every caption comes from the message table by number, so the window follows the language
    // chosen in AppState.
    const auto msg = [this](int n) { return common::LangMsg(st, n); };
    setWindowTitle(msg(220));
    framLab->setTitle(msg(221));
    lblFrm->setText(msg(222));
    lblTo->setText(msg(223));
    lblCopy->setText(msg(224));
    chkBold->setText(msg(225));
    lblVar->setText(msg(389));
    cmdOk->setText(msg(226));
    cmdCan->setText(msg(227));
    cmdAlgn->setText(msg(230));
    lblWait->setText(msg(229));
    framAdjust->setTitle(msg(231));
    lbltop->setText(msg(232));
    lblleft->setText(msg(233));
    lblCols->setText(msg(252));
    lblRows->setText(msg(218));
    chkBckwrd->setText(msg(441));
    FramSide->setTitle(msg(466));
    OptSide[0]->setText(msg(467));
    OptSide[1]->setText(msg(468));
    framVert->setTitle(msg(165));
    OptVert[2]->setText(msg(166));
    OptVert[0]->setText(msg(167));
    OptVert[1]->setText(msg(168));
    framOdd->setTitle(msg(472));
    optodd[0]->setText(msg(473));
    optodd[1]->setText(msg(474));
    optodd[2]->setText(msg(475));
}

void frmLabprt::selectProductPrinter()
{
    // A product printer that is not installed leaves the current printer as it is, rather
    // than printing on whichever printer happens to come first.
    qint16 index = -1;
    common::FindPrinterIndex(st, st.SetHdr.SetProd, index);
    common::SelectPrinterAt(st, index);
    // The window keeps what it chose: another window making its own printer current meanwhile
    // changes neither what this one shows nor where it prints.
    if (const auto chosen = common::InstalledPrinterAt(st, index))
        m_printer = *chosen;
    else if (!m_printer)
        m_printer = st.printers().currentPrinterInfo();
}

platform::PrinterInfo frmLabprt::printer() const
{
    // Before any choice has been made, the current printer stands in.
    return m_printer ? *m_printer : st.printers().currentPrinterInfo();
}

void frmLabprt::getOperatingSys()
{
    const platform::PrinterInfo info = printer();
    quint8 kind = s.PrtKind; // laser sheets keep the kind of the last decision
    // For label types other than 10, the kind and the Brivon flag come from the window's printer.
    // For every type, the operating-system name is then worked out from the platform, the label
    // type and the kind, and that name chooses the print path in cmdOk_Click.
    if (prod.LabType != 10) {
        const PrinterKind k = GetPrinterKind(info);
        kind = k.PrtKind;
        s.BrivonIP = k.BrivonIP ? -1 : 0;
    }
    s.PrtKind = kind;
    s.OsName = operatingSysFor(platform::platformName(), prod.LabType, kind);
}

void frmLabprt::Form_Activate()
{
    HelpContextID = 58;
    // The printer is chosen again on each activation, so a printer installed or changed while the
    // window was inactive takes effect before the next run.
    if (lblFromSetup->text() == QLatin1String("yes")) {
        selectProductPrinter();
        getOperatingSys();
    }
}

void frmLabprt::changeEvent(QEvent *event)
{
    // Reacts only when the window has become active, and only after it has loaded, so the
    // activation during construction is not handled.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && s.LoadDone)
        Form_Activate();
    QWidget::changeEvent(event);
}

void frmLabprt::txtFrm_GotFocus()
{
    // With no markers there is nothing to print: the message is shown and the window closes
    // through Cancel.
    if (st.MrkTotal == 0) {
        st.ui.messageBox(common::LangMsg(st, 236));
        cmdCan->click();
    }
}

bool frmLabprt::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == txtVar) {
        const int code = common::keyAscii(static_cast<QKeyEvent *>(event));
        // A printable key (code 32 or above) is swallowed when the text, less any selection,
        // already has 4 characters; for example, "1234" with nothing selected takes no fifth
        // digit, while Backspace still passes.
        if (code >= 32 && txtVar->text().size() - txtVar->selectedText().size() >= 4)
            return true;
    }
    // Once closing has begun, focus events no longer select text or run the From check.
    if (event->type() == QEvent::FocusIn && !m_closing) {
        auto *field = static_cast<QLineEdit *>(watched);
        common::focusSelectingText(field, event);
        // Skipped while a field check is running, so moving focus during a check does not raise
        // the no-markers message again.
        if (field == txtFrm && !m_checks->checking())
            txtFrm_GotFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmLabprt::chkFill_Click() { s.FillOn = chkFill->isChecked() ? -1 : 0; }

// VarCopies follows the text as it is typed; leaving the box may still change it through its
// check.
void frmLabprt::txtVar_Change() { s.VarCopies = varCopiesOf(txtVar->text()); }

void frmLabprt::cmdOk_Click()
{
    // Reset first, so a run that never starts reports 0 drawn labels to the alignment print.
    m_lastDrawn = 0;
    if (m_running) // one run at a time
        return;
    // Label entry's set, which a Save may have left closed since the window opened.
    if (!sets::setFilesOpenAgain(st))
        return;
    // Compares the leading numbers of the boxes: From "5" with To "3" is refused with message 238.
    if (common::leadingNumber(txtTo->text()) < common::leadingNumber(txtFrm->text())) {
        st.ui.messageBox(common::LangMsg(st, 238));
        return;
    }
    switch (printPathFor(s.UseBtw != 0, s.OsName)) {
    case PrintPath::LabelDesign: {
        PrintRunBtw run(*this, st);
        // The label-design run prints only when it could get ready; otherwise nothing happens.
        if (run.ready())
            runPrint(run);
        return;
    }
    case PrintPath::PrintJob: {
        PrintRunNt run(*this, st, printerObject(), printComponent());
        runPrint(run);
        return;
    }
    case PrintPath::PrinterObject: {
        PrintRun98 run(*this, st, printerObject());
        runPrint(run);
        return;
    }
    }
}

void frmLabprt::runPrint(RunOutline &run)
{
    // m_running blocks a second run and makes Cancel and closing only request a stop.
    m_running = true;
    s.CancelReq = 0;
    lockForRun(true);
    bool cancelled = false;
    {
        // The guard unlocks the windows and clears m_running when the block is left, even when the
        // run throws.
        const common::StepEnd runOver(this, [this] {
            lockForRun(false);
            m_running = false;
        });
        // Cancel pressed while the run ended closes the dialog all the same.
        cancelled = run.run() || s.CancelReq;
        m_lastDrawn = run.LabsDrawn;
    }
    // The window closes only after the guard has cleared m_running, because closeEvent ignores a
    // close while a run is active.
    if (cancelled) {
        s.CancelReq = 0;
        close();
    }
}

void frmLabprt::cmdAlgn_Click()
{
    if (m_running)
        return;
    // Label type 10 has no alignment print: message 240 is shown and focus goes back to OK.
    if (prod.LabType == 10) {
        st.ui.messageBox(common::LangMsg(st, 240));
        cmdOk->setFocus();
        return;
    }
    NoRowsperpage(s, prod, printer().deviceName, printerObject());
    // A print job on the inch form in place of the half-inch one holds twice the rows.
    if (printPathFor(s.UseBtw != 0, s.OsName) == PrintPath::PrintJob &&
        halfInchFormRefused(prod.FormName, printer().deviceName))
        s.LabsPerForm = static_cast<quint8>(std::clamp(2 * int(prod.LabsForm), 0, 255));
    cmdAlgn->setEnabled(false);
    const qint32 C = common::wholeNumberOf<qint32>(txtCols->text());
    const qint32 A = prod.LabAcross, F = s.LabsPerForm;
    // The test covers the labels from the start column to the end of the first row, plus every
    // later row. For example, A=3, F=2, C=2 gives (3-2+1)+3*(2-1)=5; C=1 gives 3*2=6; with a
    // single label across it is F.
    if (A > 1)
        s.AlgnCount = C == 1 ? A * F : F <= 1 ? A - C + 1 : (A - C + 1) + A * (F - 1);
    else
        s.AlgnCount = F;
    s.AlgnSkip = 0;
    s.AlgnRun = -1;
    {
        // However the test ends, the alignment flag is cleared and the button is enabled again.
        const common::StepEnd testOver(this, [this] {
            s.AlgnRun = 0;
            cmdAlgn->setEnabled(true);
        });
        // The alignment print runs through OK with AlgnRun set, so it uses the same checks and
        // print path as a normal run.
        cmdOk_Click();
    }
    // From now on, runs skip AlgnCount labels, and the column box is set back to 1.
    s.AlgnSkip = -1;
    // The next run skips what was printed, nothing when the alignment print stopped early.
    s.AlgnCount = static_cast<qint32>(m_lastDrawn);
    if (C != 1)
        txtCols->setText(QStringLiteral("1"));
}

sets::SerialPlaceholders frmLabprt::placeholders() const
{
    // The first character of each placeholder setting, or a null QChar when the setting is empty.
    return {s.SerNumChr.isEmpty() ? QChar() : s.SerNumChr.at(0), s.SerAlphaChr.isEmpty() ? QChar() : s.SerAlphaChr.at(0)};
}

void frmLabprt::showProgress(qint64 done, qint64 total) { m_progress->show(done, total); }

void frmLabprt::clearProgress() { m_progress->clear(); }

platform::PrinterObject &frmLabprt::printerObject() { return m_printers.printerObject(printer().deviceName); }

PrintComponent &frmLabprt::printComponent() { return m_printers.printComponent(); }

void frmLabprt::lockForRun(bool on)
{
    if (!on) {
        // Releases whatever the last lock call took.
        m_locked.unlock();
        return;
    }
    // Label entry and its dialogs, and the options of this one: Cancel alone stays.
    QList<QWidget *> lock;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            lock.append(w);
    // The frames hold the From, To, copies, columns, rows and adjustment boxes, so all of them are
    // locked with their frames.
    lock.append({framLab, framAdjust, FramSide, framVert, framOdd, chkFill, chkBckwrd, txtVar, cmdOk, cmdAlgn});
    m_locked.lock(lock);
}

void frmLabprt::cmdCan_Click()
{
    // Ignored before loading finishes and once closing has begun; during a run it only asks the
    // run to stop.
    if (!s.LoadDone || m_closing)
        return;
    common::BusyPointer busy;
    if (m_running)
        s.CancelReq = -1;
    else
        close();
}

void frmLabprt::closeEvent(QCloseEvent *event)
{
    // The window stays while a run prints on it: closing asks the run to stop, and the run
    // closes the window when its loops have unwound.
    if (m_running) {
        s.CancelReq = -1;
        event->ignore();
        return;
    }
    // Set before anything is torn down, so focus events during closing skip the event filter's
    // work.
    m_closing = true;
    // The recordsets are released before the database they came from is closed.
    rsProd.reset();
    rsStyle.reset();
    if (MainDb) {
        try {
            // A failure to close the database is ignored so that the window still closes.
            MainDb->Close();
        } catch (const common::PelkError &) {
        }
        MainDb.reset();
    }
    // The program's own current printer goes back to the one of the slot table's load; the
    // system default printer is never touched.
    common::SelectPrinterAt(st, st.WinPrinterIndex);
    QWidget::closeEvent(event);
}

void registerWindows(common::AppState &st)
{
    // Registered under the window's object name, with load() as the way to make it, so a failed
    // load yields no window.
    st.windows.registerWindow(QStringLiteral("frmLabprt"), frmLabprt::load);
}

} // namespace printing
