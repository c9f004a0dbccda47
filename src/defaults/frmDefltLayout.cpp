/*
 * Builds the editor's four tab pages, wires their signals and event filters, and sets their
 * language captions. layOut creates the tab widget, calls the four page builders in tab order, and
 * adds the Accept and Cancel buttons. Each builder creates its controls, gives each one an object
 * name, and registers field checks with m_checks. At run time, eventFilter turns focus, mouse and
 * Enter events on the watched controls into calls to the handlers. LoadCaptions then replaces the
 * empty texts with messages from the language table, so it needs every control to exist already.
 */
#include "defaults/frmDeflt.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "defaults/DefaultsRules.h"
#include "sets/FolderPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <utility>

// The editor's controls, their captions and the events they hand on.

namespace defaults {

using common::LangMsg;

namespace {

// Makes the framed, plain-text label used as a read-only display field, at least 285 twips high
// once converted to pixels.
QLabel *boxLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setTextFormat(Qt::PlainText);
    l->setMinimumHeight(common::twipsToPx(285));
    return l;
}

// Creates a widget of type W under parent and gives it name as its object name, so every control
// carries the name of its member.
template <typename W>
W *named(QWidget *parent, const QString &name)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

// Builds an indexed control name; for example, indexed("Optmet", 1) gives "Optmet(1)".
QString indexed(const char *name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

} // namespace

void frmDeflt::layOut()
{
    setFont(common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    auto *outer = new QVBoxLayout(this);
    // The page builders run in tab order and register checks with m_checks, so m_checks must
    // already exist when layOut is called.
    SSTab1 = named<QTabWidget>(this, QStringLiteral("SSTab1"));
    // Tabs 0, 1 and 3 start with empty titles that LoadCaptions fills in; tab 2 keeps this fixed
    // English title.
    SSTab1->addTab(layOutGeneral(), QString());
    SSTab1->addTab(layOutFileEntry(), QString());
    SSTab1->addTab(layOutPrintAndImport(), QStringLiteral("Print Entry and Import"));
    SSTab1->addTab(layOutPrinters(), QString());
    outer->addWidget(SSTab1);
    auto *buttons = new QHBoxLayout;
    cmdAccept = named<QPushButton>(this, QStringLiteral("cmdAccept"));
    cmdCancel = named<QPushButton>(this, QStringLiteral("cmdCancel"));
    // A click on either button leaves the focus where it is: Accept checks every field
    // itself, and Cancel checks nothing.
    cmdAccept->setFocusPolicy(Qt::TabFocus);
    cmdCancel->setFocusPolicy(Qt::TabFocus);
    buttons->addStretch();
    buttons->addWidget(cmdAccept);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    outer->addLayout(buttons);

    connect(SSTab1, &QTabWidget::currentChanged, this, &frmDeflt::SSTab1_Click);
    connect(cmdAccept, &QPushButton::clicked, this, &frmDeflt::cmdAccept_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDeflt::cmdCancel_Click);
    // The filter only tracks where a Cancel press begins and ends, recording it in CancelDown; it
    // never swallows the click.
    cmdCancel->installEventFilter(this);
    // Escape goes through click(), so it takes the same path as a mouse click: clicked, then
    // cmdCancel_Click.
    common::cancelOnEscape(this, [this] { cmdCancel->click(); });
    // Loss of activation calls the handler directly rather than clicking the button.
    new common::DeactivationWatch(this, st.ui, [this] { cmdCancel_Click(); });
}

QWidget *frmDeflt::layOutGeneral()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    auto *lang = new QVBoxLayout;
    lbllangdspl = named<QLabel>(page, QStringLiteral("lbllangdspl"));
    lblLang = boxLabel(page, QStringLiteral("lblLang"));
    filLang = named<QListWidget>(page, QStringLiteral("filLang"));
    lang->addWidget(lbllangdspl);
    lang->addWidget(lblLang);
    lang->addWidget(filLang);
    // The language column spans two grid rows, beside both the metric frame and the auto frame.
    grid->addLayout(lang, 0, 0, 2, 1);

    framMet = named<QGroupBox>(page, QStringLiteral("framMet"));
    auto *met = new QVBoxLayout(framMet);
    for (int i = 0; i < 3; ++i)
        met->addWidget(Optmet[i] = named<QRadioButton>(framMet, indexed("Optmet", i)));
    grid->addWidget(framMet, 0, 1);
    framAuto = named<QGroupBox>(page, QStringLiteral("framAuto"));
    auto *autoBox = new QVBoxLayout(framAuto);
    for (int i = 0; i < 3; ++i)
        autoBox->addWidget(OptAuto[i] = named<QRadioButton>(framAuto, indexed("OptAuto", i)));
    grid->addWidget(framAuto, 1, 1);

    FrameOpt = named<QGroupBox>(page, QStringLiteral("FrameOpt"));
    FrameOpt->setTitle(QStringLiteral("Special options"));
    auto *opt = new QVBoxLayout(FrameOpt);
    opt->addWidget(chkLand = named<QCheckBox>(FrameOpt, QStringLiteral("chkLand")));
    opt->addWidget(chkDefFont = named<QCheckBox>(FrameOpt, QStringLiteral("chkDefFont")));
    opt->addWidget(chkBlnk = named<QCheckBox>(FrameOpt, QStringLiteral("chkBlnk")));
    opt->addWidget(chkGraphics = named<QCheckBox>(FrameOpt, QStringLiteral("chkGraphics")));
    chkGraphics->setText(QStringLiteral("Use Advanced Graphics"));
    opt->addWidget(chkDbls = named<QCheckBox>(FrameOpt, QStringLiteral("chkDbls")));
    opt->addWidget(chkMirDbl = named<QCheckBox>(FrameOpt, QStringLiteral("chkMirDbl")));
    // chkWin belongs to the page but is not placed in any layout; it is hidden below.
    chkWin = named<QCheckBox>(page, QStringLiteral("chkWin"));
    grid->addWidget(FrameOpt, 0, 2, 2, 1);

    auto *paths = new QGridLayout;
    // The third path row has no caption here; LoadCaptions gives it message 393 even though the
    // row is hidden.
    static const char *const kPathCaptions[] = {"Csv Import Path:", "Excl Import Path:", ""};
    for (int i = 0; i < 3; ++i) {
        lblPath[i] = named<QLabel>(page, indexed("lblPath", i));
        lblPath[i]->setText(QLatin1String(kPathCaptions[i]));
        lblDspl[i] = boxLabel(page, indexed("lblDspl", i));
        lblDspl[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
        paths->addWidget(lblPath[i], i, 0);
        paths->addWidget(lblDspl[i], i, 1);
        // Clicks on either label of a row go through eventFilter: a press on either one calls
        // choosePath(i), and a double click on the display label calls lblDspl_DblClick(i).
        lblPath[i]->installEventFilter(this);
        lblDspl[i]->installEventFilter(this);
        // The path rows are always drawn non-bold, whatever the window font set in layOut.
        for (QLabel *l : {lblPath[i], lblDspl[i]}) {
            QFont f = l->font();
            f.setBold(false);
            l->setFont(f);
        }
    }
    paths->setColumnStretch(1, 1);
    grid->addLayout(paths, 2, 0, 1, 3);
    sets::FolderPicker::Options pickerOptions;
    pickerOptions.driveName = QStringLiteral("drivDeflt");
    pickerOptions.folderName = QStringLiteral("DirDeflt");
    // The folder tree is placed above the drive combo, in grid rows 3 and 4, each spanning all
    // three columns.
    picker = new sets::FolderPicker(page, pickerOptions);
    drivDeflt = picker->drives;
    DirDeflt = picker->folders;
    grid->addWidget(DirDeflt, 3, 0, 1, 3);
    grid->addWidget(drivDeflt, 4, 0, 1, 3);

    // These controls still exist, hidden and disabled, so that flagBoxes and LoadCaptions can
    // still read and set them.
    for (QWidget *hidden : std::initializer_list<QWidget *>{chkDbls, chkMirDbl, chkWin, lblPath[2], lblDspl[2]}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    // Both a selection change and Enter, handled in eventFilter, call filLang_Click.
    connect(filLang, &QListWidget::itemSelectionChanged, this, &frmDeflt::filLang_Click);
    filLang->installEventFilter(this);
    return page;
}

QWidget *frmDeflt::layOutFileEntry()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    lblProd = named<QLabel>(page, QStringLiteral("lblProd"));
    txtProd = named<QLineEdit>(page, QStringLiteral("txtProd"));
    comProd = named<QComboBox>(page, QStringLiteral("comProd"));
    // The combo shows a product its list may not hold (an inactive one typed as a code).
    comProd->setEditable(true);
    comProd->lineEdit()->setReadOnly(true);
    // NoInsert keeps any text shown in the line edit from being added to the item list.
    comProd->setInsertPolicy(QComboBox::NoInsert);
    chkSort = named<QCheckBox>(page, QStringLiteral("chkSort"));
    grid->addWidget(lblProd, 0, 0);
    grid->addWidget(txtProd, 0, 1);
    grid->addWidget(comProd, 0, 2, 1, 2);
    grid->addWidget(chkSort, 1, 0, 1, 4);

    lblFontdsp = named<QLabel>(page, QStringLiteral("lblFontdsp"));
    lblFont = boxLabel(page, QStringLiteral("lblFont"));
    Listfonts = named<QListWidget>(page, QStringLiteral("Listfonts"));
    // The font list keeps its items sorted whatever order they are added in.
    Listfonts->setSortingEnabled(true);
    grid->addWidget(lblFontdsp, 2, 0);
    grid->addWidget(lblFont, 2, 1);
    grid->addWidget(Listfonts, 3, 0, 1, 2);

    lblPointdsp = named<QLabel>(page, QStringLiteral("lblPointdsp"));
    lblPoint = boxLabel(page, QStringLiteral("lblPoint"));
    lstStyle = named<QListWidget>(page, QStringLiteral("lstStyle"));
    grid->addWidget(lblPointdsp, 2, 2);
    grid->addWidget(lblPoint, 2, 3);
    grid->addWidget(lstStyle, 3, 2, 1, 2);

    framJust = named<QGroupBox>(page, QStringLiteral("framJust"));
    auto *just = new QHBoxLayout(framJust);
    for (int i = 0; i < 3; ++i)
        just->addWidget(OptJust[i] = named<QRadioButton>(framJust, indexed("OptJust", i)));
    grid->addWidget(framJust, 4, 0, 1, 4);

    auto *chars = new QGridLayout;
    lblMir = named<QLabel>(page, QStringLiteral("lblMir"));
    lblSerNum = named<QLabel>(page, QStringLiteral("lblSerNum"));
    lblSerNum->setText(QStringLiteral("Serialization Char. for Numeric"));
    lblSerAlpha = named<QLabel>(page, QStringLiteral("lblSerAlpha"));
    lblSerAlpha->setText(QStringLiteral("Serialization Char. for Alpha"));
    txtMir = named<QLineEdit>(page, QStringLiteral("txtMir"));
    txtSerNum = named<QLineEdit>(page, QStringLiteral("txtSerNum"));
    txtSerAlpha = named<QLineEdit>(page, QStringLiteral("txtSerAlpha"));
    int row = 0;
    const std::array<std::pair<QLabel *, QLineEdit *>, 3> charBoxes{
        {{lblMir, txtMir}, {lblSerNum, txtSerNum}, {lblSerAlpha, txtSerAlpha}}};
    // Each of these boxes holds a single character; the event filter selects its text when it
    // takes the focus.
    for (auto [label, box] : charBoxes) {
        box->setMaxLength(1);
        box->installEventFilter(this);
        chars->addWidget(label, row, 0);
        chars->addWidget(box, row++, 1);
    }
    grid->addLayout(chars, 5, 0, 1, 4);
    chkSide = named<QCheckBox>(page, QStringLiteral("chkSide"));
    // chkSide is never shown, but flagBoxes still maps it to the Side_Side column.
    chkSide->setVisible(false);
    chkSide->setEnabled(false);

    txtProd->installEventFilter(this);
    lstStyle->installEventFilter(this);
    lblFont->installEventFilter(this);
    // Each registered lambda returns the LostFocus handler's result as the field's pass or fail.
    m_checks->add(txtProd, [this] { return txtProd_LostFocus(); });
    m_checks->add(lstStyle, [this] { return lstStyle_LostFocus(); });
    // activated fires only on a user's choice, not on setCurrentIndex, so loading a product does
    // not call comProd_Click.
    connect(comProd, &QComboBox::activated, this, &frmDeflt::comProd_Click);
    connect(Listfonts, &QListWidget::itemSelectionChanged, this, &frmDeflt::Listfonts_Click);
    connect(lstStyle, &QListWidget::itemSelectionChanged, this, &frmDeflt::pickstyle);
    // Enter on the font list copies its current item into lblFont without changing the selection.
    Listfonts->installEventFilter(this);
    return page;
}

QWidget *frmDeflt::layOutPrintAndImport()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    framMargin = named<QGroupBox>(page, QStringLiteral("framMargin"));
    auto *margins = new QGridLayout(framMargin);
    lblTop = named<QLabel>(framMargin, QStringLiteral("lblTop"));
    lblLeft = named<QLabel>(framMargin, QStringLiteral("lblLeft"));
    txtTop = named<QLineEdit>(framMargin, QStringLiteral("txtTop"));
    txtLeft = named<QLineEdit>(framMargin, QStringLiteral("txtLeft"));
    margins->addWidget(lblTop, 0, 0);
    margins->addWidget(txtTop, 0, 1);
    margins->addWidget(lblLeft, 1, 0);
    margins->addWidget(txtLeft, 1, 1);
    grid->addWidget(framMargin, 0, 0);
    for (QLineEdit *box : {txtTop, txtLeft}) {
        box->installEventFilter(this);
        // Both margin boxes share one handler; each lambda captures its own box so the handler
        // knows which one to check.
        m_checks->add(box, [this, box] { return margin_LostFocus(box); });
    }

    FramVertJust = named<QGroupBox>(page, QStringLiteral("FramVertJust"));
    auto *vert = new QVBoxLayout(FramVertJust);
    for (int i = 0; i < 3; ++i)
        vert->addWidget(opttherm[i] = named<QRadioButton>(FramVertJust, indexed("opttherm", i)));
    grid->addWidget(FramVertJust, 1, 0);

    FramOpt = named<QGroupBox>(page, QStringLiteral("FramOpt"));
    FramOpt->setTitle(QStringLiteral("Print Options"));
    auto *opt = new QVBoxLayout(FramOpt);
    opt->addWidget(chkBold = named<QCheckBox>(FramOpt, QStringLiteral("chkBold")));
    opt->addWidget(chkVar = named<QCheckBox>(FramOpt, QStringLiteral("chkVar")));
    opt->addWidget(chkBackward = named<QCheckBox>(FramOpt, QStringLiteral("chkBackward")));
    chkBackward->setText(QStringLiteral("Print Backwards"));
    opt->addWidget(chkOdd = named<QCheckBox>(FramOpt, QStringLiteral("chkOdd")));
    opt->addWidget(chkUnder = named<QCheckBox>(FramOpt, QStringLiteral("chkUnder")));
    opt->addWidget(chkPrtFill = named<QCheckBox>(FramOpt, QStringLiteral("chkPrtFill")));
    chkPrtFill->setText(QStringLiteral("Fill While Printing"));
    opt->addWidget(chkZero = named<QCheckBox>(FramOpt, QStringLiteral("chkZero")));
    // chkZero is hidden and disabled, but it stays filtered: focus leaving it or chkUnder calls
    // chooseSlot(-1).
    chkZero->setVisible(false);
    chkZero->setEnabled(false);
    chkUnder->installEventFilter(this);
    chkZero->installEventFilter(this);
    grid->addWidget(FramOpt, 2, 0);

    FrameCsvImport = named<QGroupBox>(page, QStringLiteral("FrameCsvImport"));
    FrameCsvImport->setTitle(QStringLiteral("Import Defaults - CSV"));
    auto *csv = new QGridLayout(FrameCsvImport);
    csv->addWidget(new QLabel(QStringLiteral("Default Import Lines"), FrameCsvImport), 0, 0);
    txtImpLines = named<QLineEdit>(FrameCsvImport, QStringLiteral("txtImpLines"));
    txtImpLines->setMaxLength(2);
    csv->addWidget(txtImpLines, 0, 1);
    auto *delimits = new QGroupBox(QStringLiteral("Delimits"), FrameCsvImport);
    auto *delimitsBox = new QHBoxLayout(delimits);
    OptDelimits[0] = named<QRadioButton>(delimits, indexed("OptDelimits", 0));
    OptDelimits[0]->setText(QStringLiteral("Lines"));
    OptDelimits[1] = named<QRadioButton>(delimits, indexed("OptDelimits", 1));
    OptDelimits[1]->setText(QStringLiteral("Marker"));
    delimitsBox->addWidget(OptDelimits[0]);
    delimitsBox->addWidget(OptDelimits[1]);
    csv->addWidget(delimits, 1, 0, 1, 2);
    ChkColumnCopie = named<QCheckBox>(FrameCsvImport, QStringLiteral("ChkColumnCopie"));
    ChkColumnCopie->setText(QStringLiteral("Use Last columns as copies"));
    ChkOverwrite = named<QCheckBox>(FrameCsvImport, QStringLiteral("ChkOverwrite"));
    ChkOverwrite->setText(QStringLiteral("Overwrite existing file at import"));
    checkOpenImport = named<QCheckBox>(FrameCsvImport, QStringLiteral("checkOpenImport"));
    checkOpenImport->setText(QStringLiteral("Open File After Import"));
    csv->addWidget(ChkColumnCopie, 2, 0, 1, 2);
    csv->addWidget(ChkOverwrite, 3, 0, 1, 2);
    csv->addWidget(checkOpenImport, 4, 0, 1, 2);
    grid->addWidget(FrameCsvImport, 0, 1, 2, 1);
    txtImpLines->installEventFilter(this);
    // This check always passes; it replaces the text with importLinesLeft's result for the current
    // text.
    m_checks->add(txtImpLines, [this] {
        txtImpLines->setText(importLinesLeft(txtImpLines->text()));
        return true;
    });

    FrameExcelImport = named<QGroupBox>(page, QStringLiteral("FrameExcelImport"));
    FrameExcelImport->setTitle(QStringLiteral("Import Default - Excel"));
    auto *xl = new QGridLayout(FrameExcelImport);
    static const char *const kXlCaptions[] = {"Column for Copies:",     "No of rows to exclude:", "Line 1 Import Column:",
                                              "Line 2 Import Column:",  "Line 3 Import Column:",  "Line 4 Import Column:",
                                              "Line 5 Import Column:",  "Default number of lines"};
    // Maximum lengths that match kXlCaptions by index: 3 for the copies column, 2 for the next six
    // boxes and 1 for the default number of lines.
    static const int kXlLengths[] = {3, 2, 2, 2, 2, 2, 2, 1};
    for (int i = 0; i < 8; ++i) {
        lblXlDflt[i] = named<QLabel>(FrameExcelImport, indexed("lblXlDflt", i));
        lblXlDflt[i]->setText(QLatin1String(kXlCaptions[i]));
        txtXlDflt[i] = named<QLineEdit>(FrameExcelImport, indexed("txtXlDflt", i));
        txtXlDflt[i]->setMaxLength(kXlLengths[i]);
        txtXlDflt[i]->installEventFilter(this);
        // i is captured by value, so each box checks its own element, from 0 to 7.
        m_checks->add(txtXlDflt[i], [this, i] { return txtXlDflt_LostFocus(i); });
        xl->addWidget(lblXlDflt[i], i, 0);
        xl->addWidget(txtXlDflt[i], i, 1);
    }
    chkConsecutive = named<QCheckBox>(FrameExcelImport, QStringLiteral("chkConsecutive"));
    chkConsecutive->setText(QStringLiteral("Use First and consecutive columns"));
    xl->addWidget(chkConsecutive, 8, 0, 1, 2);
    // clicked fires only on a user's toggle, not on setChecked, so loading settings does not call
    // ShowXlBoxes.
    connect(chkConsecutive, &QCheckBox::clicked, this, &frmDeflt::ShowXlBoxes);
    grid->addWidget(FrameExcelImport, 2, 1);
    return page;
}

QWidget *frmDeflt::layOutPrinters()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    lblDeflt = named<QLabel>(page, QStringLiteral("lblDeflt"));
    lblPrtDflt = boxLabel(page, QStringLiteral("lblPrtDflt"));
    // Row 1 holds the default printer: a ">" marker beside lblPrtDflt.
    lblchoice[0] = named<QLabel>(page, indexed("lblchoice", 0));
    lblchoice[0]->setText(QStringLiteral(">"));
    grid->addWidget(lblDeflt, 0, 1);
    grid->addWidget(lblchoice[0], 1, 0);
    grid->addWidget(lblPrtDflt, 1, 1);
    lblPrtDflt->installEventFilter(this);
    lblchoice[0]->installEventFilter(this);
    // Slot r sits in grid row r + 2 beside lblchoice[r + 1]; for example, r = 0 gives grid row 2
    // captioned "1 >", and r = 9 gives row 11 captioned "10 >".
    for (int r = 0; r < 10; ++r) {
        lblchoice[r + 1] = named<QLabel>(page, indexed("lblchoice", r + 1));
        lblchoice[r + 1]->setText(QStringLiteral("%1 >").arg(r + 1));
        lblPrt[r] = boxLabel(page, indexed("lblPrt", r));
        lblDspProd[r] = boxLabel(page, indexed("lblDspProd", r));
        grid->addWidget(lblchoice[r + 1], r + 2, 0);
        grid->addWidget(lblPrt[r], r + 2, 1);
        grid->addWidget(lblDspProd[r], r + 2, 2);
        for (QLabel *l : {lblchoice[r + 1], lblPrt[r], lblDspProd[r]})
            l->installEventFilter(this);
    }
    lstPrt = named<QListWidget>(page, QStringLiteral("lstPrt"));
    lstProd = named<QListWidget>(page, QStringLiteral("lstProd"));
    // The printer and product lists sit in row 12, under the printer column and the product
    // column.
    grid->addWidget(lstPrt, 12, 1);
    grid->addWidget(lstProd, 12, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    connect(lstPrt, &QListWidget::itemDoubleClicked, this, &frmDeflt::lstPrt_DblClick);
    connect(lstProd, &QListWidget::itemDoubleClicked, this, &frmDeflt::lstProd_DblClick);
    return page;
}

// The check boxes by the settings column each one shows.
std::array<std::pair<QString, QCheckBox *>, 20> frmDeflt::flagBoxes() const
{
    // The first 16 entries are boxes on tabs 0 to 2; the last four are import options. Hidden
    // boxes are listed too, so their values still round-trip.
    return {{{QStringLiteral("DBold"), chkBold},
             {QStringLiteral("DLands"), chkLand},
             {QStringLiteral("DDblSd"), chkDbls},
             {QStringLiteral("DOddEvn"), chkOdd},
             {QStringLiteral("DVarCop"), chkVar},
             {QStringLiteral("Dwinver"), chkWin},
             {QStringLiteral("DftSort"), chkSort},
             {QStringLiteral("DZero"), chkZero},
             {QStringLiteral("DDfltFont"), chkDefFont},
             {QStringLiteral("DBlank"), chkBlnk},
             {QStringLiteral("Dunder"), chkUnder},
             {QStringLiteral("DmirDbl"), chkMirDbl},
             {QStringLiteral("BackWardPrint"), chkBackward},
             {QStringLiteral("Side_Side"), chkSide},
             {QStringLiteral("FillPrint"), chkPrtFill},
             {QStringLiteral("UseGraphics"), chkGraphics},
             {QStringLiteral("OpenImport"), checkOpenImport},
             {QStringLiteral("UseLstColmn"), ChkColumnCopie},
             {QStringLiteral("OverwriteFile"), ChkOverwrite},
             {QStringLiteral("First_Column"), chkConsecutive}}};
}

bool frmDeflt::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Cancel's events are always passed on, so the button still reacts after CancelDown is
    // updated.
    if (watched == cmdCancel) {
        if (type == QEvent::MouseButtonPress) {
            CancelDown = true;
        } else if (type == QEvent::MouseButtonRelease) {
            // A press that ends off the button cancels nothing, so the checks come back.
            if (!cmdCancel->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                CancelDown = false;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (type == QEvent::FocusIn) {
        // Every filtered line edit gets selectTrimmedText when it takes the focus; lstStyle
        // instead records the current point text in SavedPoint.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            common::selectTrimmedText(box);
        else if (watched == lstStyle)
            SavedPoint = lblPoint->text();
    } else if (type == QEvent::FocusOut && (watched == chkUnder || watched == chkZero)) {
        chooseSlot(-1);
    } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        const bool dbl = type == QEvent::MouseButtonDblClick;
        // Both single and double clicks on lblFont are consumed, so the label gets no default
        // handling.
        if (watched == lblFont) {
            dbl ? lblFont_DblClick() : lblFont_Click();
            return true;
        }
        // A double click on lblPath[i] is not matched here and falls through unconsumed; the press
        // that came before it has already called choosePath(i).
        for (int i = 0; i < 3; ++i) {
            if (watched == lblPath[i] && !dbl) {
                choosePath(i);
                return true;
            }
            if (watched == lblDspl[i]) {
                dbl ? lblDspl_DblClick(i) : choosePath(i);
                return true;
            }
        }
        // Double clicks choose a slot: lblPrtDflt passes -1, lblPrt[r] passes r and lblchoice[j]
        // passes j.
        if (dbl) {
            if (watched == lblPrtDflt) {
                chooseSlot(-1);
                return true;
            }
            for (int r = 0; r < 10; ++r) {
                if (watched == lblPrt[r]) {
                    chooseSlot(r);
                    return true;
                }
            }
            for (int j = 0; j <= 10; ++j) {
                if (watched == lblchoice[j]) {
                    chooseSlot(j);
                    return true;
                }
            }
        }
    } else if (type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The main Return key and the keypad Enter key both count as Enter.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == Listfonts) {
            if (QListWidgetItem *item = Listfonts->currentItem())
                lblFont->setText(item->text());
            // Enter is consumed even when the font list has no current item, leaving lblFont
            // unchanged.
            return true;
        }
        if (enter && watched == lstStyle) {
            pickstyle();
            return true;
        }
        if (enter && watched == filLang) {
            filLang_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Fills the texts left empty by the page builders; controls given fixed English text during layout
// keep it.
void frmDeflt::LoadCaptions()
{
    setWindowTitle(LangMsg(st, 381));
    SSTab1->setTabText(0, LangMsg(st, 572));
    SSTab1->setTabText(1, LangMsg(st, 573));
    SSTab1->setTabText(3, LangMsg(st, 575));
    lbllangdspl->setText(LangMsg(st, 435));
    framMet->setTitle(LangMsg(st, 476));
    for (int i = 0; i < 3; ++i)
        Optmet[i]->setText(LangMsg(st, 576 + i));
    framAuto->setTitle(LangMsg(st, 579));
    for (int i = 0; i < 3; ++i)
        OptAuto[i]->setText(LangMsg(st, 580 + i));
    lblPath[2]->setText(LangMsg(st, 393));
    chkDbls->setText(LangMsg(st, 67));
    chkLand->setText(LangMsg(st, 68));
    chkDefFont->setText(LangMsg(st, 498));
    chkBlnk->setText(LangMsg(st, 499));
    chkMirDbl->setText(LangMsg(st, 583));
    lblProd->setText(LangMsg(st, 64));
    chkSort->setText(LangMsg(st, 404));
    lblFontdsp->setText(LangMsg(st, 382));
    chkSide->setText(LangMsg(st, 600));
    lblMir->setText(LangMsg(st, 387));
    lblPointdsp->setText(LangMsg(st, 65));
    framJust->setTitle(LangMsg(st, 383));
    // Justification and vertical buttons are not in message order: index 2 gets the first of the
    // three numbers, then 0 and 1.
    OptJust[2]->setText(LangMsg(st, 70));
    OptJust[0]->setText(LangMsg(st, 71));
    OptJust[1]->setText(LangMsg(st, 72));
    framMargin->setTitle(LangMsg(st, 231));
    lblTop->setText(LangMsg(st, 232));
    lblLeft->setText(LangMsg(st, 233));
    FramVertJust->setTitle(LangMsg(st, 375));
    opttherm[2]->setText(LangMsg(st, 166));
    opttherm[0]->setText(LangMsg(st, 167));
    opttherm[1]->setText(LangMsg(st, 168));
    chkBold->setText(LangMsg(st, 386));
    chkVar->setText(LangMsg(st, 389));
    chkOdd->setText(LangMsg(st, 388));
    chkUnder->setText(LangMsg(st, 584));
    chkZero->setText(LangMsg(st, 497));
    lblDeflt->setText(LangMsg(st, 585));
    // Button captions come last; every control used above must already exist, so this runs only
    // after layOut.
    cmdAccept->setText(LangMsg(st, 390));
    cmdCancel->setText(LangMsg(st, 391));
}

} // namespace defaults
