/*
 * Runs a screen where marker sets picked from a folder are collected into a sorted print list and
 * printed in one batch through a BatchRun; the screen is the run's host and shows its wait notice,
 * progress, printer and font. Form_Load opens the database, reads the stored print defaults into
 * the boxes and builds the run over the product and style recordsets. If any of that fails, the
 * run stays null, and Add, Print and Align do nothing. cmdAdd_Click keeps the list to one product
 * and landscape value, except for sets whose product has its own printer slot. Both Print and the
 * alignment test go through cmdprint_Click, which locks the list and buttons while the run works;
 * an alignment test then arms a skip, and any later change of the list or start column disarms it.
 */
#include "batchprint/frmprint.h"

#include "batchprint/Alignment.h"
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
#include "platform/Printers.h"
#include "printing/LabprtRules.h"
#include "printing/PrinterKind.h"
#include "sets/FolderPicker.h"
#include "sets/GetSetRules.h"
#include "sets/SetFiles.h"
#include "sets/SetSnapshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>

namespace batchprint {

using common::LangMsg;
using common::named;
using common::placeTwips;

namespace {

// Every box is 735 by 315 twips. A maxLength of 0 or less leaves Qt's own limit in place, as for
// the column and row boxes.
QLineEdit *box(QWidget *parent, const char *name, int left, int top, int maxLength = 0)
{
    auto *b = named<QLineEdit>(parent, name);
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    placeTwips(b, left, top, 735, 315);
    return b;
}

// Labels are 315 twips high, the height of a box, and only their width varies.
QLabel *label(QWidget *parent, const char *name, int left, int top, int width)
{
    auto *l = named<QLabel>(parent, name);
    placeTwips(l, left, top, width, 315);
    return l;
}

// Buttons are 405 twips high; the width defaults to 1100 twips and is wider only for the alignment
// button.
QPushButton *button(QWidget *parent, const char *name, int left, int top, int width = 1100)
{
    auto *b = named<QPushButton>(parent, name);
    placeTwips(b, left, top, width, 405);
    return b;
}

// A number without blanks, as a settings column is shown in a box.
QString numberText(const QVariant &v) { return QString::number(v.toInt()); }

} // namespace

// The window has a title bar but no system buttons, cannot be resized and is deleted once closed.
// The controls must exist before Form_Load fills them. The help lambda reads HelpContextID when
// help is asked for, so the 43 set on activation applies from then on.
frmprint::frmprint(common::AppState &st)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), st(st)
{
    setObjectName(QStringLiteral("frmprint"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(common::twipsToPx(9720), common::twipsToPx(6480));
    setFont(common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    buildControls();
    common::enableContextHelp(st, this, [this] { return HelpContextID; });
    Form_Load();
}

frmprint::~frmprint()
{
    // The list and the box outlive this part of the window while its children go.
    disconnect(lstPrint->model(), nullptr, this, nullptr);
    disconnect(txtCols, nullptr, this, nullptr);
}

// Places every control in twips relative to its parent, so the boxes inside a group box use
// coordinates within that frame. The wiring at the end makes double-clicks act as Add and Remove,
// and sends every change of the print list's model or of the start-column box to disarmSkip.
void frmprint::buildControls()
{
    lblSets = label(this, "lblSets", 120, 60, 3000);
    picker = new sets::FolderPicker(this, {QStringLiteral("Drivefrom"), QStringLiteral("dirFrom"), QStringLiteral("filSet")});
    placeTwips(picker->drives, 120, 360, 3000, 315);
    placeTwips(picker->folders, 120, 720, 3000, 1740);
    placeTwips(picker->files, 120, 2520, 3000, 1800);
    lblSetProd = label(this, "lblSetProd", 120, 4380, 4200);
    lblSetProd->setFrameShape(QFrame::Box);

    cmdAdd = button(this, "cmdAdd", 3240, 1200);
    cmdRemove = button(this, "cmdRemove", 3240, 1740);
    cmdClear = button(this, "cmdClear", 3240, 2280);

    lblPrint = label(this, "lblPrint", 4440, 60, 5040);
    lstPrint = named<QListWidget>(this, "lstPrint");
    // Sorting orders entries by their text, which starts with the zero-padded product number, so
    // sets of one product stay together: "007 - …" comes before "012 - …".
    lstPrint->setSortingEnabled(true);
    placeTwips(lstPrint, 4440, 360, 5160, 2400);

    framcopies = named<QGroupBox>(this, "framcopies");
    placeTwips(framcopies, 4440, 2820, 2400, 1500);
    lblCopy = label(framcopies, "lblCopy", 60, 240, 1320);
    txtCopy = box(framcopies, "txtCopy", 1500, 240, 4);
    lblVar = label(framcopies, "lblVar", 60, 600, 1320);
    txtVar = box(framcopies, "txtVar", 1500, 600, 4);
    chkBold = named<QCheckBox>(framcopies, "chkBold");
    placeTwips(chkBold, 120, 960, 2160, 255);
    chkBckwrd = named<QCheckBox>(framcopies, "chkBckwrd", QStringLiteral("Print Backwards"));
    placeTwips(chkBckwrd, 120, 1200, 2160, 255);

    framAdjust = named<QGroupBox>(this, "framAdjust");
    placeTwips(framAdjust, 6960, 2820, 2640, 900);
    lblTop = label(framAdjust, "lblTop", 60, 240, 1680);
    txtTop = box(framAdjust, "txtTop", 1800, 240, 4);
    lblLeft = label(framAdjust, "lblLeft", 60, 540, 1680);
    txtLeft = box(framAdjust, "txtLeft", 1800, 540, 4);

    framCut = named<QGroupBox>(this, "framCut");
    placeTwips(framCut, 6960, 3780, 2640, 900);
    lblCols = label(framCut, "lblCols", 60, 240, 1680);
    txtCols = box(framCut, "txtCols", 1800, 240);
    lblRows = label(framCut, "lblRows", 60, 540, 1680);
    txtRows = box(framCut, "txtRows", 1800, 540);

    framvert = named<QGroupBox>(this, "framvert");
    placeTwips(framvert, 4440, 4380, 2500, 600);
    static const char *vertNames[] = {"optVert(0)", "optVert(1)", "optVert(2)"};
    // "Top" is short: the room it leaves keeps the other two captions whole.
    static const int vertLeft[] = {40, 700, 1580};
    static const int vertWidth[] = {660, 880, 880};
    for (size_t i = 0; i < optVert.size(); ++i) {
        optVert[i] = named<QRadioButton>(framvert, vertNames[i]);
        placeTwips(optVert[i], vertLeft[i], 240, vertWidth[i], 285);
    }

    cmdprint = button(this, "cmdprint", 4440, 5100);
    cmdCancel = button(this, "cmdCancel", 5640, 5100);
    cmdAlgn = button(this, "cmdAlgn", 6960, 5100, 2640);

    lblPrinter = label(this, "lblPrinter", 120, 4740, 4200);
    lblFont = label(this, "lblFont", 120, 5100, 4200);
    lblsetNme = label(this, "lblsetNme", 120, 5100, 4200);
    lblsetNme->setVisible(false);
    lblWait = label(this, "lblWait", 120, 5460, 4200);
    lblWait->setVisible(false);
    lblSkip = label(this, "lblSkip", 4440, 5520, 5160);
    PicProgress = named<QWidget>(this, "PicProgress");
    placeTwips(PicProgress, 120, 5880, 8280, 300);
    txtCount = named<QLabel>(this, "txtCount", QStringLiteral("0%"));
    // m_progress draws into PicProgress and writes the percentage into txtCount.
    m_progress = std::make_unique<common::ProgressDisplay>(PicProgress, txtCount);
    placeTwips(txtCount, 8520, 5880, 1080, 300);

    // The two hidden lists only carry the thermal rows loaded in Form_Load; runOptions copies them
    // into each run.
    ListTherm1 = named<QListWidget>(this, "ListTherm1");
    ListTherm2 = named<QListWidget>(this, "ListTherm2");
    ListTherm1->setVisible(false);
    ListTherm2->setVisible(false);

    connect(picker, &sets::FolderPicker::fileClicked, this, &frmprint::filSet_Click);
    connect(picker, &sets::FolderPicker::fileDoubleClicked, cmdAdd, &QPushButton::click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmprint::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmprint::cmdRemove_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmprint::cmdClear_Click);
    connect(lstPrint, &QListWidget::itemDoubleClicked, cmdRemove, &QPushButton::click);
    connect(cmdprint, &QPushButton::clicked, this, &frmprint::cmdprint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmprint::cmdCancel_Click);
    connect(cmdAlgn, &QPushButton::clicked, this, &frmprint::cmdAlgn_Click);
    connect(lstPrint->model(), &QAbstractItemModel::rowsInserted, this, &frmprint::disarmSkip);
    connect(lstPrint->model(), &QAbstractItemModel::rowsRemoved, this, &frmprint::disarmSkip);
    connect(lstPrint->model(), &QAbstractItemModel::modelReset, this, &frmprint::disarmSkip);
    connect(txtCols, &QLineEdit::textChanged, this, &frmprint::disarmSkip);
    common::cancelOnEscape(this, [this] { cmdCancel->click(); });

    // Each check shows the text printing::refusal returns and answers false, or answers true when
    // that text is empty.
    m_checks = new common::FieldChecks(this);
    // The margins are refused as the label printing dialog refuses them.
    const auto marginCheck = [this](QLineEdit *field, printing::LabprtField which) {
        m_checks->add(field, [this, field, which] {
            const QString refused = printing::refusal(st, which, field->text(), {});
            if (refused.isEmpty())
                return true;
            st.ui.messageBox(refused);
            return false;
        });
    };
    marginCheck(txtTop, printing::LabprtField::Top);
    marginCheck(txtLeft, printing::LabprtField::Left);
    // All six boxes go through eventFilter, which selects their text when they take focus.
    for (QLineEdit *b : {txtCopy, txtVar, txtCols, txtRows, txtTop, txtLeft})
        b->installEventFilter(this);
}

// txtCopy and txtVar start at 1 and both margins at 0; a settings row then overrides the margins,
// underline and serial placeholders.
void frmprint::Form_Load()
{
    {
        // The pointer shows busy only while the thermal rows are read.
        common::BusyPointer busy;
        for (const QString &row : printing::ListTherm1())
            ListTherm1->addItem(row);
        for (const QString &row : printing::ListTherm2())
            ListTherm2->addItem(row);
    }
    picker->setDirPath(sets::FolderPicker::startFolder(st.CurDataDir));
    // A ListProd of 0 marks an empty list: the next Add takes the rows and columns from that set's
    // product.
    ListProd = 0;
    ListLand = 2;
    SetCaptions();

    printing::PrintSettings settings;
    // An error here leaves m_run null, and possibly rsProd too; the handlers that check them then
    // do nothing. The boxes still get their defaults from the default-constructed settings.
    try {
        MainDb = std::make_unique<common::db::Database>();
        MainDb->Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        rsProd = MainDb->OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = MainDb->OpenRecordset(QStringLiteral("tblStyle"));
        settings = printing::readPrintSettings(*MainDb);
        m_run = std::make_unique<BatchRun>(st, *this, *rsProd, *rsStyle, makeBatchSteps());
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
    }

    txtCopy->setText(QStringLiteral("1"));
    txtVar->setText(QStringLiteral("1"));
    txtTop->setText(QStringLiteral("0"));
    txtLeft->setText(QStringLiteral("0"));
    Underline = 0;
    if (settings.row) {
        txtTop->setText(numberText(settings.TopDflt));
        txtLeft->setText(numberText(settings.LeftDflt));
        Underline = settings.UnderOn;
        SerNumChar = settings.SerNumChr;
        SerAlphaChar = settings.SerAlphaChr;
    }
    // Without a settings row, both check boxes stay clear whatever the default settings hold.
    chkBckwrd->setChecked(settings.row && settings.BackDflt != 0);
    // Without the settings row the placement is Top.
    optVert[static_cast<size_t>(std::clamp<int>(settings.DvJust, 0, 2))]->setChecked(true);
    chkBold->setChecked(settings.row && settings.BoldDflt != 0);

    SelectDefaultPrinter();
    // Only from here on does changeEvent call Form_Activate, so activations while the screen is
    // being built are ignored.
    m_loaded = true;
}

// With no installed printer, the answer to the critical message goes to st.MsgAnswer and the
// screen is marked to close when it is shown or activated.
void frmprint::SelectDefaultPrinter()
{
    const auto installed = st.printers().printers();
    if (!installed || installed->isEmpty()) {
        st.MsgAnswer = static_cast<qint16>(
            st.ui.messageBox(LangMsg(st, 244), common::MsgButtons::OK, common::MsgIcon::Critical));
        CloseOnActivate = true;
        return;
    }
    // The printer of no product, as the run finds it. One that is not installed is named as
    // such: the run refuses it, and no other printer takes its place.
    qint16 position = -1;
    // The lookup is for product 0; position stays -1 when that printer is not among the installed
    // ones.
    common::FindPrinterIndex(st, 0, position);
    if (position < 0) {
        lblPrinter->setText(common::NotInstalledName(common::PrinterNameFor(st, 0)));
        return;
    }
    // Only the program's own current printer changes, never the system's default.
    common::SelectPrinterAt(st, position);
    lblPrinter->setText(st.printers().currentPrinter() + QLatin1Char(' '));
}

// Every caption is read by number from the message table of the current language.
void frmprint::SetCaptions()
{
    const auto msg = [this](int n) { return LangMsg(st, n); };
    setWindowTitle(msg(342));
    lblSets->setText(msg(343));
    lblPrint->setText(msg(344));
    lblWait->setText(msg(345));
    cmdRemove->setText(msg(346));
    cmdAdd->setText(msg(347));
    cmdClear->setText(msg(348));
    cmdprint->setText(msg(349));
    cmdCancel->setText(msg(350));
    cmdAlgn->setText(msg(341));
    lblCopy->setText(msg(224));
    chkBold->setText(msg(225));
    lblVar->setText(msg(389));
    framAdjust->setTitle(msg(231));
    lblTop->setText(msg(232));
    lblLeft->setText(msg(233));
    framCut->setTitle(msg(234));
    lblCols->setText(msg(252));
    lblRows->setText(msg(218));
    framvert->setTitle(msg(165));
    optVert[2]->setText(msg(166));
    optVert[0]->setText(msg(167));
    optVert[1]->setText(msg(168));
    framcopies->setTitle(msg(169));
}

// A screen marked by SelectDefaultPrinter closes here, on its first activation after loading.
void frmprint::Form_Activate()
{
    HelpContextID = 43;
    if (CloseOnActivate)
        close();
}

void frmprint::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded)
        Form_Activate();
    QWidget::changeEvent(event);
}

void frmprint::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A screen without a printer goes as soon as it has been shown, active or not.
    if (CloseOnActivate)
        QMetaObject::invokeMethod(this, [self = QPointer<frmprint>(this)] {
            if (self)
                self->close();
        }, Qt::QueuedConnection);
}

// The filter is installed only on QLineEdit boxes, so the cast matches the watched object. The
// focus event goes to focusSelectingText and is not passed on; once closing starts, focus events
// pass through unchanged.
bool frmprint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && !m_closing) {
        common::focusSelectingText(static_cast<QLineEdit *>(watched), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Empty when no file is selected; otherwise the file name joined to the picker's folder.
QString frmprint::chosenPath() const
{
    const QString name = picker->fileName();
    return name.isEmpty() ? QString() : sets::chosenFilePath(picker->dirPath(), name);
}

// Shows the product number and trimmed description of the clicked set. Sets whose version word
// cannot be opened, and clicks made without a product recordset, are ignored; an unknown product
// shows message 89 and leaves the label as it was.
void frmprint::filSet_Click()
{
    const QString name = picker->fileName();
    if (name.isEmpty() || !sets::isOpenableVersionWord(sets::versionWord(name)) || !rsProd)
        return;
    try {
        const common::SetHeader h = sets::readSetHeader(chosenPath());
        rsProd->setIndex(QStringLiteral("ProdIdx"));
        rsProd->Seek(QStringLiteral("="), h.SetProd);
        if (rsProd->NoMatch()) {
            st.ui.messageBox(LangMsg(st, 89));
            return;
        }
        lblSetProd->setText(QStringLiteral("Prod: ") + QString::number(h.SetProd) + QStringLiteral(" - ") +
                            rsProd->value(QStringLiteral("Desc_1")).toString().trimmed());
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
    }
}

// Each refusal shows its text and puts focus back in the file list. A set is refused when no file
// is selected, the path is not a file, the set cannot be opened for reading, or its SetDbl is -1.
void frmprint::cmdAdd_Click()
{
    if (m_running || !rsProd)
        return;
    const auto refuse = [this](const QString &text) {
        st.ui.messageBox(text);
        picker->files->setFocus();
    };
    if (picker->fileName().isEmpty())
        return refuse(LangMsg(st, 352));
    const QString path = chosenPath();
    if (!QFileInfo(path).isFile())
        return refuse(LangMsg(st, 91));
    QString missing;
    const auto set = openSetToRead(st, path, QLatin1Char('M'), 90, missing);
    if (!set)
        return refuse(missing);
    common::SetHeader h;
    try {
        h = set->header();
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        picker->files->setFocus();
        return;
    }
    if (h.SetDbl == -1)
        return refuse(LangMsg(st, 340));

    // The slots are searched upward to the first one without a product.
    bool ownsSlot = false;
    // Slots 1 to 10 are checked, stopping at the first -1: codes {4, 9, -1, 12} find 4 and 9 but
    // never 12.
    for (size_t j = 1; j <= 10 && st.PrinterCodes[j] != -1; ++j)
        if (st.PrinterCodes[j] == h.SetProd) {
            ownsSlot = true;
            break;
        }
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), h.SetProd);
    if (rsProd->NoMatch())
        return refuse(LangMsg(st, 89));
    // An empty list takes its columns and rows from the product. LabAcross 3 enables txtCols with
    // 1 in it, while LabAcross 1 disables and blanks it; LabsPage does the same for txtRows.
    if (ListProd == 0) {
        const qint16 across = static_cast<qint16>(rsProd->value(QStringLiteral("LabAcross")).toInt());
        const bool cols = across > 1;
        lblCols->setEnabled(cols);
        txtCols->setEnabled(cols);
        txtCols->setText(cols ? QStringLiteral("1") : QString());
        const bool rows = rsProd->value(QStringLiteral("LabsPage")).toInt() > 1;
        lblRows->setEnabled(rows);
        txtRows->setEnabled(rows);
        txtRows->setText(rows ? QStringLiteral("1") : QString());
    } else if (!ownsSlot && (h.SetProd != ListProd || static_cast<quint8>(h.SetLand & 0xFF) != ListLand)) {
        return refuse(LangMsg(st, 353));
    }
    // A slot-owning set leaves ListProd as it was. If such a set comes first, ListProd stays 0 and
    // the next set sets the rows and columns again. ListLand always takes the low byte of the last
    // added set.
    if (!ownsSlot)
        ListProd = h.SetProd;
    ListLand = static_cast<quint8>(h.SetLand & 0xFF);
    // Product 7 at /data/a.idx becomes "007 - /data/a.idx"; the run reads these entries back
    // through listEntries.
    lstPrint->addItem(QStringLiteral("%1 - %2").arg(h.SetProd, 3, 10, QLatin1Char('0')).arg(path));
}

// Only the current item is removed, and only if it is selected. When the list becomes empty,
// ListProd is reset so that the next Add reads its product's rows and columns.
void frmprint::cmdRemove_Click()
{
    if (m_running)
        return;
    QListWidgetItem *item = lstPrint->currentItem();
    if (!item || !item->isSelected()) {
        st.ui.messageBox(LangMsg(st, 354));
        return;
    }
    delete lstPrint->takeItem(lstPrint->row(item));
    if (lstPrint->count() == 0)
        ListProd = 0;
}

// Clearing resets the model, which also disarms the alignment skip through disarmSkip.
void frmprint::cmdClear_Click()
{
    if (m_running)
        return;
    common::BusyPointer busy;
    ListProd = 0;
    lstPrint->clear();
}

// vertChoice is the index of the checked placement button, or 0 if none is checked. An empty
// placeholder string becomes a null QChar; otherwise only its first character is used.
RunOptions frmprint::runOptions() const
{
    RunOptions o;
    o.txtCopy = txtCopy->text();
    o.txtVar = txtVar->text();
    o.txtTop = txtTop->text();
    o.txtLeft = txtLeft->text();
    o.txtCols = txtCols->text();
    o.txtRows = txtRows->text();
    o.bold = chkBold->isChecked();
    o.vertChoice = 0;
    for (size_t i = 0; i < optVert.size(); ++i)
        if (optVert[i]->isChecked()) {
            o.vertChoice = static_cast<int>(i);
            break;
        }
    o.underline = Underline;
    o.placeholders = {SerNumChar.isEmpty() ? QChar() : SerNumChar.at(0),
                      SerAlphaChar.isEmpty() ? QChar() : SerAlphaChar.at(0)};
    for (int i = 0; i < ListTherm1->count(); ++i)
        o.ListTherm1.append(ListTherm1->item(i)->text());
    for (int i = 0; i < ListTherm2->count(); ++i)
        o.ListTherm2.append(ListTherm2->item(i)->text());
    return o;
}

QStringList frmprint::listEntries() const
{
    QStringList entries;
    for (int i = 0; i < lstPrint->count(); ++i)
        entries.append(lstPrint->item(i)->text());
    return entries;
}

// The run lets window events through letEventsRun, so the screen may be deleted while PrintList
// runs; self is checked before any widget is touched. When the scope ends, the busy pointer goes
// first, then runOver unlocks the controls and clears m_running.
void frmprint::cmdprint_Click()
{
    if (m_running || !m_run)
        return;
    const QStringList entries = listEntries();
    QPointer<frmprint> self(this);
    m_running = true;
    lockForRun(true);
    RunEnd end;
    {
        const common::StepEnd runOver(this, [this] {
            lockForRun(false);
            m_running = false;
        });
        common::BusyPointer busy;
        end = m_run->PrintList(entries, runOptions());
    }
    if (!self)
        return;
    showSkip();
    // Finished, stopped and cancelled runs close the screen. A refused margin puts the cursor in
    // its box, and an alignment end enables the alignment button again. The other ends leave the
    // screen open with its list as it was.
    switch (end) {
    case RunEnd::CountStop:
    case RunEnd::Normal:
    case RunEnd::SetMissing:
    case RunEnd::Cancelled:
        close();
        return;
    case RunEnd::TopRefused:
        txtTop->setFocus();
        return;
    case RunEnd::LeftRefused:
        txtLeft->setFocus();
        return;
    case RunEnd::NotConfirmed:
        picker->files->setFocus();
        return;
    case RunEnd::Alignment:
        cmdAlgn->setEnabled(true);
        return;
    case RunEnd::PrinterError:
    case RunEnd::Quiet:
    case RunEnd::SetupFailed:
        cmdCancel->setFocus();
        return;
    case RunEnd::EmptyList:
    case RunEnd::NothingToPrint:
        return;
    }
}

// Cancel stays out of the lock, so a run in progress can still be stopped.
void frmprint::lockForRun(bool on)
{
    if (on)
        m_locked.lock({lstPrint, cmdAdd, cmdRemove, cmdClear, cmdprint, cmdAlgn});
    else
        m_locked.unlock();
}

// While printing, Cancel asks the run to stop. While a run is under way but not printing, it does
// nothing; otherwise it closes the screen.
void frmprint::cmdCancel_Click()
{
    if (m_run && m_running && m_run->printing())
        m_run->cancel();
    else if (!m_running)
        close();
}

// The test is an ordinary print run with AlignMode set and AlignCount taken from planAlignment.
// When there is no plan and a marker file is missing, the picker is refreshed to show the folder
// as it now is.
void frmprint::cmdAlgn_Click()
{
    if (m_running || !m_run)
        return;
    const QStringList entries = listEntries();
    bool markerMissing = false;
    const auto plan = planAlignment(*m_run, *rsProd, entries, txtCols->text(), markerMissing);
    if (!plan) {
        if (markerMissing)
            picker->refresh();
        return;
    }
    // lblsetNme is never shown; it only holds the index path the plan chose.
    lblsetNme->setText(plan->IdxPath);
    cmdAlgn->setEnabled(false);
    RunState &s = m_run->s;
    // The old skip is dropped before the test, so a test that does not return to arm a new one
    // leaves nothing to pass over.
    s.SkipArmed = false;
    s.AlignMode = true;
    s.AlignCount = plan->AlignCount;
    QPointer<frmprint> self(this);
    {
        // A test that failed can be repeated once the printer is mended.
        const common::StepEnd testOver(this, [this] {
            if (m_run)
                m_run->s.AlignMode = false;
            cmdAlgn->setEnabled(true);
        });
        cmdprint_Click();
    }
    // closeEvent resets m_run, so a test whose run ended by closing the screen stops here without
    // arming a skip.
    if (!self || !m_run)
        return;
    // The next run starts on a fresh form at column 1; set before the skip is armed, which
    // a change of the box would disarm.
    if (common::wholeNumberOf<qint64>(txtCols->text()) != 1)
        txtCols->setText(QStringLiteral("1"));
    armSkip(m_run->s);
    showSkip();
}

// Changes made while a run is in progress do not disarm the skip.
void frmprint::disarmSkip()
{
    if (!m_run || m_running)
        return;
    m_run->s.SkipArmed = false;
    showSkip();
}

// Without a run the skip label is blank.
void frmprint::showSkip() { lblSkip->setText(m_run ? skipNotice(m_run->s) : QString()); }

// The order of teardown matters: the run was built over *rsProd and *rsStyle, so it goes first,
// then the recordsets, then the database they came from.
void frmprint::closeEvent(QCloseEvent *event)
{
    // Closing while the run prints is Cancel; the run returns before the screen goes.
    if (m_running) {
        if (m_run && m_run->printing())
            m_run->cancel();
        event->ignore();
        return;
    }
    // m_closing keeps eventFilter from selecting text while the children lose focus during
    // teardown.
    m_closing = true;
    picker->setClosing(true);
    m_run.reset();
    rsProd.reset();
    rsStyle.reset();
    MainDb.reset();
    // The program's current printer goes back to the one of the slot table's load.
    common::SelectPrinterAt(st, st.WinPrinterIndex);
    QWidget::closeEvent(event);
}

// repaint draws the label at once instead of waiting for the event loop.
void frmprint::showWait(bool on)
{
    lblWait->setVisible(on);
    lblWait->repaint();
}

void frmprint::showProgress(qint64 done, qint64 total) { m_progress->show(done, total); }

void frmprint::clearProgress() { m_progress->clear(); }

void frmprint::showPrinter(const QString &deviceName) { lblPrinter->setText(deviceName); }

void frmprint::showFont(const QString &fontName) { lblFont->setText(fontName); }

// Lets Cancel and other window events be handled while the run works in this thread.
void frmprint::letEventsRun() { QCoreApplication::processEvents(); }

void registerWindows(common::AppState &st)
{
    // Each request for "frmprint" builds a new screen over the shared state.
    st.windows.registerWindow(QStringLiteral("frmprint"), [](common::AppState &s) { return new frmprint(s); });
}

} // namespace batchprint
