#include "defaults/frmDeflt.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "common/Numbers.h"
#include "common/RecordFile.h"
#include "common/Paths.h"
#include "common/PrinterTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "defaults/DefaultsRules.h"
#include "platform/PrinterFonts.h"
#include "sets/FolderPicker.h"
#include "sets/PointRules.h"
#include "shell/PrtSetup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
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
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace defaults {

using common::rtrimmed;

using common::LangMsg;
using common::PelkError;

namespace {

constexpr int kHelpTopic = 38;
constexpr int kPathWidth = 250;
constexpr int kLabelPathWidth = 50;
const QString kNoneRemove = QStringLiteral("None: Remove");


QString padded(const QString &s, int width) { return s.left(width).leftJustified(width, QLatin1Char(' ')); }

int checkValue(const QCheckBox *box) { return box->isChecked() ? 1 : 0; }

template <std::size_t N>
int chosenIndex(const std::array<QRadioButton *, N> &options)
{
    for (std::size_t i = 0; i < N; ++i)
        if (options[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

QLabel *boxLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setTextFormat(Qt::PlainText);
    l->setMinimumHeight(common::twipsToPx(285));
    return l;
}

template <typename W>
W *named(QWidget *parent, const QString &name)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

QString indexed(const char *name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

} // namespace

frmDeflt::frmDeflt(common::AppState &state, QWidget *parent) : QWidget(parent, Qt::Window), st(state)
{
    setObjectName(QStringLiteral("frmDeflt"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    common::enableContextHelp(st, this);
    m_checks = new common::FieldChecks(this);
    layOut();
}

frmDeflt::~frmDeflt() = default;

// ---- Layout ----

void frmDeflt::layOut()
{
    setFont(common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    auto *outer = new QVBoxLayout(this);
    SSTab1 = named<QTabWidget>(this, QStringLiteral("SSTab1"));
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
    cmdCancel->installEventFilter(this);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { cmdCancel->click(); });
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
    chkWin = named<QCheckBox>(page, QStringLiteral("chkWin"));
    grid->addWidget(FrameOpt, 0, 2, 2, 1);

    auto *paths = new QGridLayout;
    static const char *const kPathCaptions[] = {"Csv Import Path:", "Excl Import Path:", ""};
    for (int i = 0; i < 3; ++i) {
        lblPath[i] = named<QLabel>(page, indexed("lblPath", i));
        lblPath[i]->setText(QLatin1String(kPathCaptions[i]));
        lblDspl[i] = boxLabel(page, indexed("lblDspl", i));
        lblDspl[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
        paths->addWidget(lblPath[i], i, 0);
        paths->addWidget(lblDspl[i], i, 1);
        lblPath[i]->installEventFilter(this);
        lblDspl[i]->installEventFilter(this);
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
    picker = new sets::FolderPicker(page, pickerOptions);
    drivDeflt = picker->drives;
    DirDeflt = picker->folders;
    grid->addWidget(DirDeflt, 3, 0, 1, 3);
    grid->addWidget(drivDeflt, 4, 0, 1, 3);

    for (QWidget *hidden : std::initializer_list<QWidget *>{chkDbls, chkMirDbl, chkWin, lblPath[2], lblDspl[2]}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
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
    comProd->setInsertPolicy(QComboBox::NoInsert);
    chkSort = named<QCheckBox>(page, QStringLiteral("chkSort"));
    grid->addWidget(lblProd, 0, 0);
    grid->addWidget(txtProd, 0, 1);
    grid->addWidget(comProd, 0, 2, 1, 2);
    grid->addWidget(chkSort, 1, 0, 1, 4);

    lblFontdsp = named<QLabel>(page, QStringLiteral("lblFontdsp"));
    lblFont = boxLabel(page, QStringLiteral("lblFont"));
    Listfonts = named<QListWidget>(page, QStringLiteral("Listfonts"));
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
    for (auto [label, box] : charBoxes) {
        box->setMaxLength(1);
        box->installEventFilter(this);
        chars->addWidget(label, row, 0);
        chars->addWidget(box, row++, 1);
    }
    grid->addLayout(chars, 5, 0, 1, 4);
    chkSide = named<QCheckBox>(page, QStringLiteral("chkSide"));
    chkSide->setVisible(false);
    chkSide->setEnabled(false);

    txtProd->installEventFilter(this);
    lstStyle->installEventFilter(this);
    lblFont->installEventFilter(this);
    m_checks->add(txtProd, [this] { return txtProd_LostFocus(); });
    m_checks->add(lstStyle, [this] { return lstStyle_LostFocus(); });
    connect(comProd, &QComboBox::activated, this, &frmDeflt::comProd_Click);
    connect(Listfonts, &QListWidget::itemSelectionChanged, this, &frmDeflt::Listfonts_Click);
    connect(lstStyle, &QListWidget::itemSelectionChanged, this, &frmDeflt::pickstyle);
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
    static const int kXlLengths[] = {3, 2, 2, 2, 2, 2, 2, 1};
    for (int i = 0; i < 8; ++i) {
        lblXlDflt[i] = named<QLabel>(FrameExcelImport, indexed("lblXlDflt", i));
        lblXlDflt[i]->setText(QLatin1String(kXlCaptions[i]));
        txtXlDflt[i] = named<QLineEdit>(FrameExcelImport, indexed("txtXlDflt", i));
        txtXlDflt[i]->setMaxLength(kXlLengths[i]);
        txtXlDflt[i]->installEventFilter(this);
        m_checks->add(txtXlDflt[i], [this, i] { return txtXlDflt_LostFocus(i); });
        xl->addWidget(lblXlDflt[i], i, 0);
        xl->addWidget(txtXlDflt[i], i, 1);
    }
    chkConsecutive = named<QCheckBox>(FrameExcelImport, QStringLiteral("chkConsecutive"));
    chkConsecutive->setText(QStringLiteral("Use First and consecutive columns"));
    xl->addWidget(chkConsecutive, 8, 0, 1, 2);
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
    lblchoice[0] = named<QLabel>(page, indexed("lblchoice", 0));
    lblchoice[0]->setText(QStringLiteral(">"));
    grid->addWidget(lblDeflt, 0, 1);
    grid->addWidget(lblchoice[0], 1, 0);
    grid->addWidget(lblPrtDflt, 1, 1);
    lblPrtDflt->installEventFilter(this);
    lblchoice[0]->installEventFilter(this);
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
    grid->addWidget(lstPrt, 12, 1);
    grid->addWidget(lstProd, 12, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    connect(lstPrt, &QListWidget::itemDoubleClicked, this, &frmDeflt::lstPrt_DblClick);
    connect(lstProd, &QListWidget::itemDoubleClicked, this, &frmDeflt::lstProd_DblClick);
    return page;
}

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
    cmdAccept->setText(LangMsg(st, 390));
    cmdCancel->setText(LangMsg(st, 391));
}

// ---- Load ----

void frmDeflt::Form_Load()
{
    const common::BusyPointer busy;
    SlotsChanged = false;
    LoadCaptions();
    MainDb.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
    rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
    rsStyle = MainDb.OpenRecordset(QStringLiteral("tblStyle"));
    rsDeflt = MainDb.OpenRecordset(QStringLiteral("tblDeflt"));
    rsPrt = MainDb.OpenRecordset(QStringLiteral("tblPrt"));
    rsDeflt->setIndex(QStringLiteral("IdxRec"));
    rsDeflt->Seek(QStringLiteral("="), 1);
    RowFound = !rsDeflt->NoMatch();
    loadSettings();

    const QString wanted = QStringLiteral("language.") + rtrimmed(lblLang->text()).toLower();
    ShowXlBoxes();
    if (!chkConsecutive->isChecked())
        showLineBoxes(wholeOf(txtXlDflt[XlImpLines]->text()));

    filLang->addItems(languageFiles(st.AppDir));
    for (int i = 0; i < filLang->count(); ++i) {
        if (filLang->item(i)->text().toLower() == wanted) {
            filLang->setCurrentRow(i);
            break;
        }
    }

    fillProductLists();
    fillPointList();
    const int position = loadSlots();
    if (m_installed && position >= 0 && position < m_installed->size())
        st.printers().setCurrentPrinter((*m_installed)[position].deviceName);
    fillFontList();
    // The lists start in the current folder; from then on every folder they open is the
    // path being edited.
    picker->setDirPath(sets::FolderPicker::startFolder(QDir::currentPath()));
    connect(picker, &sets::FolderPicker::folderChanged, this,
            [this](const QString &folder) { lblDspl[PathIdx]->setText(folder); });
    CancelDown = false;
    SSTab1->setCurrentIndex(0);
}

void frmDeflt::loadSettings()
{
    auto value = [this](const char *column) {
        return RowFound ? rsDeflt->value(QLatin1String(column)) : QVariant();
    };
    auto text = [&](const char *column, const QString &builtIn) {
        const QVariant v = value(column);
        return v.isNull() ? builtIn : v.toString();
    };
    auto number = [&](const char *column, int builtIn) {
        const QVariant v = value(column);
        return v.isNull() ? builtIn : v.toInt();
    };
    auto check = [&](QCheckBox *box, const char *column) { box->setChecked(number(column, 0) != 0); };
    auto option = [&](auto &options, const char *column, int builtIn) {
        const int v = number(column, builtIn);
        options[v >= 0 && v < static_cast<int>(options.size()) ? v : builtIn]->setChecked(true);
    };

    lblDspl[0]->setText(rtrimmed(text("DimpPth", {})));
    lblDspl[1]->setText(rtrimmed(text("DexpPth", {})));
    lblFont->setText(text("Dfont", QStringLiteral("Arial")));
    {
        const QVariant v = value("DPoint");
        lblPoint->setText(v.isNull() ? QStringLiteral("10") : sets::singleText(v.toFloat()));
    }
    txtProd->setText(QString::number(number("DProd", 68)));
    option(OptJust, "DJust", 2);
    check(chkBold, "DBold");
    check(chkLand, "DLands");
    check(chkDbls, "DDblSd");
    check(chkOdd, "DOddEvn");
    check(chkVar, "DVarCop");
    txtMir->setText(rtrimmed(text("DMirr", QStringLiteral("/"))));
    LoadedLang = text("DLang", QStringLiteral("eng")).trimmed();
    lblLang->setText(LoadedLang);
    lblDspl[2]->setText(rtrimmed(text("DLabel", {})));
    check(chkWin, "Dwinver");
    check(chkSort, "DftSort");
    option(opttherm, "DvJust", 0);
    option(Optmet, "DftMetric", 0);
    LoadMetric = number("DftMetric", 0);
    check(chkZero, "DZero");
    check(chkDefFont, "DDfltFont");
    check(chkBlnk, "DBlank");
    check(chkUnder, "Dunder");
    check(chkMirDbl, "DmirDbl");
    txtTop->setText(QString::number(number("DTop", 0)));
    txtLeft->setText(QString::number(number("DLeft", 0)));
    option(OptAuto, "DAuto", 0);
    check(chkBackward, "BackWardPrint");
    check(chkSide, "Side_Side");
    txtSerNum->setText(text("DSerNum", QStringLiteral("$")));
    txtSerAlpha->setText(text("DSerAlpha", QStringLiteral("!")));
    check(chkPrtFill, "FillPrint");
    check(chkGraphics, "UseGraphics");
    check(checkOpenImport, "OpenImport");
    txtImpLines->setText(QString::number(number("ImportLines", 1)));
    (number("DelimitsLine", 1) == 0 ? OptDelimits[1] : OptDelimits[0])->setChecked(true);
    check(ChkColumnCopie, "UseLstColmn");
    check(ChkOverwrite, "OverwriteFile");
    {
        const QString copies = ColLetter(static_cast<qint16>(number("XlCopies", 0)));
        txtXlDflt[XlCopies]->setText(copies.isEmpty() ? QStringLiteral("0") : copies);
    }
    txtXlDflt[XlExcludeRows]->setText(QString::number(number("XlExcludeRows", 0)));
    for (int k = 1; k <= 5; ++k) {
        const QByteArray column = QStringLiteral("XlColumn%1").arg(k).toLatin1();
        const QVariant v = value(column.constData());
        txtXlDflt[XlFirstLine + k - 1]->setText(v.isNull() ? QStringLiteral("0") : ColLetter(static_cast<qint16>(v.toInt())));
    }
    txtXlDflt[XlImpLines]->setText(QString::number(number("XlImpLines", 0)));
    check(chkConsecutive, "First_Column");
}

void frmDeflt::fillProductLists()
{
    rsProd->setIndex(chkSort->isChecked() ? QStringLiteral("ProdIdx") : QStringLiteral("ProdIdx2"));
    const QString descColumn = LoadMetric == 0 ? QStringLiteral("Desc_2") : QStringLiteral("Desc_2m");
    const std::optional<qint16> wanted = productCodeOf(txtProd->text());
    QString firstCode, firstText;
    comProd->clear();
    comProd->setEditText(QString());
    for (rsProd->MoveFirst(); !rsProd->IsEOF(); rsProd->MoveNext()) {
        if (!rsProd->value(QStringLiteral("Active")).toBool())
            continue;
        const auto code = static_cast<qint16>(rsProd->value(QStringLiteral("ProdCode")).toInt());
        const QString desc1 = rsProd->value(QStringLiteral("Desc_1")).toString();
        const QString desc = rsProd->value(descColumn).toString();
        const QString item = productText(code, desc1, desc);
        comProd->addItem(item);
        lstProd->addItem(printerTabProductText(code, desc1, desc));
        if (firstText.isEmpty()) {
            firstCode = QString::number(code);
            firstText = item;
        }
        if (wanted && *wanted == code)
            comProd->setEditText(item);
    }
    if (comProd->currentText().isEmpty()) {
        txtProd->setText(firstText.isEmpty() ? QStringLiteral("0") : firstCode);
        comProd->setEditText(firstText);
    }
}

void frmDeflt::fillPointList()
{
    rsStyle->setIndex(QStringLiteral("StyleIdx"));
    QStringList items;
    for (rsStyle->MoveFirst(); !rsStyle->IsEOF(); rsStyle->MoveNext()) {
        const float code = rsStyle->value(QStringLiteral("PointSiz")).toFloat();
        if (code < 600 || code > 699)
            items << sets::pointRowText(code, rsStyle->value(QStringLiteral("Desc")).toString());
    }
    {
        const QSignalBlocker block(lstStyle);
        lstStyle->addItems(items);
    }
    const QString shown = sets::singleText(static_cast<float>(common::leadingNumber(lblPoint->text())));
    for (int i = 0; i < lstStyle->count(); ++i) {
        if (lstStyle->item(i)->text().section(QLatin1Char(' '), 0, 0) == shown) {
            lstStyle->setCurrentRow(i); // runs pickstyle, as a click does
            break;
        }
    }
}

void frmDeflt::fillFontList()
{
    QStringList fonts;
    for (const QString &name : platform::printerFonts(st.AppDir))
        if (listsFont(name))
            fonts << name;
    const QSignalBlocker block(Listfonts);
    Listfonts->addItems(fonts);
    const QString shown = rtrimmed(lblFont->text());
    for (int i = 0; i < Listfonts->count(); ++i) {
        if (rtrimmed(Listfonts->item(i)->text()) == shown) {
            FontLoading = true;
            Listfonts->setCurrentRow(i);
            Listfonts_Click();
            FontLoading = false;
            break;
        }
    }
}

// ---- Activation, tabs, closing ----

void frmDeflt::Form_Activate()
{
    setProperty("helpContext", kHelpTopic);
    if (m_ownBoxActive) {
        m_ownBoxActive = false;
        return;
    }
    SSTab1->setCurrentIndex(0);
}

void frmDeflt::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        Form_Activate();
    else if (st.ui.modalDepth() > 0)
        m_ownBoxActive = true;
}

void frmDeflt::SSTab1_Click(int tab)
{
    switch (tab) {
    case 0:
        filLang->setFocus();
        break;
    case 1:
        txtProd->setFocus();
        break;
    case 2:
        txtTop->setFocus();
        break;
    case 3:
        lstPrt->setFocus();
        chooseSlot(-1);
        break;
    default:
        break;
    }
}

void frmDeflt::focusField(QWidget *field)
{
    for (int tab = 0; tab < SSTab1->count(); ++tab) {
        if (SSTab1->widget(tab)->isAncestorOf(field)) {
            const QSignalBlocker block(SSTab1);
            SSTab1->setCurrentIndex(tab);
        }
    }
    field->setFocus(Qt::OtherFocusReason);
}

void frmDeflt::cmdCancel_Click()
{
    if (m_closing)
        return;
    m_closing = true;
    close();
}

void frmDeflt::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    picker->setClosing(true);
    try {
        common::SelectPrinterAt(st, st.WinPrinterIndex);
    } catch (...) {
    }
    rsProd.reset();
    rsStyle.reset();
    rsDeflt.reset();
    rsPrt.reset();
    MainDb.Close();
    QWidget::closeEvent(event);
}

int frmDeflt::message(int number) { return st.ui.messageBox(LangMsg(st, number)); }

bool frmDeflt::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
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
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            common::selectTrimmedText(box);
        else if (watched == lstStyle)
            SavedPoint = lblPoint->text();
    } else if (type == QEvent::FocusOut && (watched == chkUnder || watched == chkZero)) {
        chooseSlot(-1);
    } else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        const bool dbl = type == QEvent::MouseButtonDblClick;
        if (watched == lblFont) {
            dbl ? lblFont_DblClick() : lblFont_Click();
            return true;
        }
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
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == Listfonts) {
            if (QListWidgetItem *item = Listfonts->currentItem())
                lblFont->setText(item->text());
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

// ---- File entry: product, font, point code ----

bool frmDeflt::seekProduct(qint16 code)
{
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), code);
    return !rsProd->NoMatch();
}

void frmDeflt::DsplProdCombo()
{
    const QString descColumn = LoadMetric == 0 ? QStringLiteral("Desc_2") : QStringLiteral("Desc_2m");
    comProd->setEditText(productText(static_cast<qint16>(rsProd->value(QStringLiteral("ProdCode")).toInt()),
                                     rsProd->value(QStringLiteral("Desc_1")).toString(),
                                     rsProd->value(descColumn).toString()));
}

bool frmDeflt::txtProd_LostFocus()
{
    if (CancelDown)
        return true;
    const std::optional<qint16> code = productCodeOf(txtProd->text());
    if (!code || !seekProduct(*code)) {
        message(89);
        return false;
    }
    DsplProdCombo();
    return true;
}

void frmDeflt::comProd_Click(int index)
{
    txtProd->setText(codeOfComboItem(comProd->itemText(index)));
    const std::optional<qint16> code = productCodeOf(txtProd->text());
    if (!code || !seekProduct(*code)) {
        message(89);
        focusField(txtProd);
        return;
    }
    DsplProdCombo();
}

void frmDeflt::selectPointItem(const QString &text)
{
    const QSignalBlocker block(lstStyle);
    const auto found = lstStyle->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) {
        lstStyle->setCurrentRow(-1);
        lstStyle->clearSelection();
    } else {
        lstStyle->setCurrentItem(found.first());
    }
}

void frmDeflt::pickstyle()
{
    const auto selected = lstStyle->selectedItems();
    const QString code = selected.isEmpty() ? lblPoint->text() : selected.first()->text().section(QLatin1Char(' '), 0, 0);
    if (auto row = sets::getstyle(*rsStyle, code)) {
        lblPoint->setText(sets::singleText(row->PointSiz));
        return;
    }
    message(93);
    focusField(lstStyle);
}

void frmDeflt::getstyle()
{
    if (auto row = sets::getstyle(*rsStyle, lblPoint->text())) {
        selectPointItem(row->Desc);
        return;
    }
    message(93);
    focusField(lstStyle);
}

void frmDeflt::Listfonts_Click()
{
    QListWidgetItem *item = Listfonts->currentItem();
    if (!item)
        return;
    lblFont->setText(item->text());
    if (FontLoading)
        return;
    const FontPoint point = fontListPoint(item->text());
    if (point.kind == FontPoint::NoCpi) {
        const double code = common::leadingNumber(lblPoint->text());
        if (code > 600 && code < 800)
            lblPoint->setText(QStringLiteral("10"));
        return;
    }
    if (point.kind == FontPoint::Code) {
        lblPoint->setText(point.code);
        if (auto row = sets::getstyle(*rsStyle, point.code)) {
            selectPointItem(sets::pointRowText(row->PointSiz, row->Desc));
            return;
        }
    }
    message(93);
    focusField(Listfonts);
}

void frmDeflt::lblFont_Click()
{
    if (sets::cpiPosition(lblFont->text()) == 0)
        return;
    if (const auto code = fontNamePoint(lblFont->text())) {
        lblPoint->setText(*code);
        getstyle();
        return;
    }
    message(93);
    focusField(lstStyle);
}

void frmDeflt::lblFont_DblClick()
{
    if (QListWidgetItem *item = Listfonts->currentItem())
        lblFont->setText(item->text());
    if (sets::cpiPosition(lblFont->text()) == 0) {
        focusField(lstStyle);
        return;
    }
    const auto code = fontNamePoint(lblFont->text());
    if (code) {
        lblPoint->setText(*code);
        if (auto row = sets::getstyle(*rsStyle, *code)) {
            selectPointItem(sets::pointRowText(row->PointSiz, row->Desc));
            focusField(filLang);
            return;
        }
    }
    message(93);
    focusField(Listfonts);
}

bool frmDeflt::lstStyle_LostFocus()
{
    if (CancelDown)
        return true;
    const PointVerdict verdict = pointLeft(lblFont->text(), lblPoint->text());
    if (verdict == PointVerdict::Accepted)
        return true;
    message(97);
    lblPoint->setText(SavedPoint);
    return verdict == PointVerdict::RefusedMoveOn;
}

// ---- Print entry and import ----

bool frmDeflt::margin_LostFocus(QLineEdit *box)
{
    if (CancelDown)
        return true;
    const MarginCheck check = marginLeft(box->text());
    if (check.refused) {
        message(box == txtTop ? 469 : 470);
        return false;
    }
    box->setText(check.text);
    return true;
}

bool frmDeflt::txtXlDflt_LostFocus(int element)
{
    const BoxCorrection c = xlBoxLeft(element, txtXlDflt[element]->text());
    if (!c.message.isEmpty())
        st.ui.messageBox(c.message);
    txtXlDflt[element]->setText(c.text);
    if (element == XlImpLines) {
        const int n = wholeOf(c.text);
        for (int k = 1; k <= 5; ++k) {
            const bool shown = k <= n;
            lblXlDflt[XlFirstLine + k - 1]->setVisible(shown);
            txtXlDflt[XlFirstLine + k - 1]->setVisible(shown);
            txtXlDflt[XlFirstLine + k - 1]->setEnabled(shown);
            if (shown)
                txtXlDflt[XlFirstLine + k - 1]->setText(QChar(64 + k));
        }
    }
    return true;
}

void frmDeflt::ShowXlBoxes()
{
    const bool v = !chkConsecutive->isChecked();
    lblXlDflt[XlImpLines]->setVisible(v);
    txtXlDflt[XlImpLines]->setVisible(v);
    txtXlDflt[XlImpLines]->setEnabled(v);
    const int n = v ? wholeOf(txtXlDflt[XlImpLines]->text()) : 0;
    for (int k = 1; k <= 5; ++k) {
        const bool shown = k <= n;
        lblXlDflt[XlFirstLine + k - 1]->setVisible(shown);
        txtXlDflt[XlFirstLine + k - 1]->setVisible(shown);
        txtXlDflt[XlFirstLine + k - 1]->setEnabled(shown);
    }
}

void frmDeflt::showLineBoxes(int lines)
{
    for (int k = lines + 1; k <= 5; ++k) {
        txtXlDflt[XlFirstLine + k - 1]->setText(QStringLiteral("0"));
        txtXlDflt[XlFirstLine + k - 1]->setVisible(false);
        txtXlDflt[XlFirstLine + k - 1]->setEnabled(false);
        lblXlDflt[XlFirstLine + k - 1]->setVisible(false);
    }
}

// ---- Printer selection ----

int frmDeflt::LoadPrtList()
{
    int position = 0;
    m_installed = st.printers().printers();
    if (m_installed) {
        for (int p = 0; p < m_installed->size(); ++p) {
            const QString name = (*m_installed)[p].deviceName;
            if (shell::isFaxPrinter(name))
                continue;
            lstPrt->addItem(name);
            if (name == st.WinPrinterName)
                st.WinPrinterIndex = static_cast<qint16>(p);
            for (int s = 0; s <= 10; ++s) {
                if (st.PrinterNames[s] != name)
                    continue;
                SlotPrinters[s] = name;
                if (s == 0) {
                    position = p;
                    continue;
                }
                const qint16 code = st.PrinterCodes[s];
                SlotProducts[s] = seekProduct(code) ? QStringLiteral("%1 = %2").arg(code).arg(
                                                          rtrimmed(rsProd->value(QStringLiteral("Desc_1")).toString()))
                                                    : QStringLiteral("%1 = Product not found").arg(code);
            }
        }
    }
    lstPrt->addItem(kNoneRemove);
    return position;
}

int frmDeflt::loadSlots()
{
    SlotPrinters = {};
    SlotProducts = {};
    SlotsChanged = false;
    m_storedNames = {};
    m_storedCodes.fill(-1);
    rsPrt->setIndex(QStringLiteral("RecIndx"));
    rsPrt->Seek(QStringLiteral("="), 1);
    if (!rsPrt->NoMatch()) {
        m_storedNames[0] = rsPrt->value(1).toString().trimmed();
        st.PrinterNames[0] = m_storedNames[0];
        for (int n = 1; n <= 10; ++n) {
            const QVariant code = rsPrt->value(2 * n);
            if (code.isNull() || code.toInt() == -1)
                continue;
            m_storedCodes[n] = static_cast<qint16>(code.toInt());
            m_storedNames[n] = rsPrt->value(2 * n + 1).toString().trimmed();
            st.PrinterNames[n] = m_storedNames[n];
            st.PrinterCodes[n] = m_storedCodes[n];
            if (seekProduct(m_storedCodes[n]))
                SlotProducts[n] = QStringLiteral("%1 - %2 - %3")
                                      .arg(m_storedCodes[n], 3, 10, QLatin1Char('0'))
                                      .arg(rsProd->value(QStringLiteral("Desc_1")).toString().trimmed(),
                                           rsProd->value(QStringLiteral("Desc_2")).toString().trimmed());
        }
    } else {
        st.PrinterNames[0].clear();
    }
    if (st.PrinterNames[0].trimmed().isEmpty()) {
        st.PrinterNames[0] = st.WinPrinterName;
        SlotPrinters[0] = st.WinPrinterName;
    }
    const int position = LoadPrtList();
    lblPrtDflt->setText(SlotPrinters[0]);
    for (int n = 1; n <= 10; ++n) {
        lblPrt[n - 1]->setText(SlotPrinters[n]);
        lblDspProd[n - 1]->setText(SlotProducts[n]);
    }
    return position;
}

void frmDeflt::ShowCurSlot()
{
    QList<SlotRow> rows;
    for (int r = 0; r < 10; ++r)
        rows.append({lblPrt[r]->text(), lblDspProd[r]->text()});
    CurSlot = settledSlot(CurSlot, lblPrtDflt->text(), rows);
    auto setBold = [](QLabel *l, bool bold) {
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
    };
    setBold(lblPrtDflt, CurSlot == -1);
    lblchoice[0]->setVisible(CurSlot == -1);
    for (int r = 0; r < 10; ++r) {
        const bool chosen = r == CurSlot;
        setBold(lblPrt[r], chosen);
        setBold(lblDspProd[r], chosen);
        lblchoice[r + 1]->setVisible(chosen);
    }
}

void frmDeflt::chooseSlot(int slot)
{
    CurSlot = slot;
    ShowCurSlot();
}

void frmDeflt::lstPrt_DblClick()
{
    QListWidgetItem *item = lstPrt->currentItem();
    if (!item || CurSlot >= 10)
        return;
    SlotsChanged = true;
    const QString entry = item->text();
    if (entry != kNoneRemove) {
        if (CurSlot == -1) {
            lblPrtDflt->setText(entry);
            m_slotTouched[0] = true;
        } else {
            lblPrt[CurSlot]->setText(entry);
            m_slotTouched[CurSlot + 1] = true;
        }
    } else if (CurSlot != -1) {
        lblPrt[CurSlot]->clear();
        lblDspProd[CurSlot]->clear();
        m_slotTouched[CurSlot + 1] = true;
    }
}

void frmDeflt::lstProd_DblClick()
{
    QListWidgetItem *item = lstProd->currentItem();
    if (!item || CurSlot == -1 || CurSlot >= 10)
        return;
    lblDspProd[CurSlot]->setText(item->text());
    m_slotTouched[CurSlot + 1] = true;
    SlotsChanged = true;
}

// ---- General: paths and language ----

void frmDeflt::choosePath(int i)
{
    PathIdx = i;
    for (int j = 0; j < 3; ++j) {
        for (QLabel *l : {lblPath[j], lblDspl[j]}) {
            QFont f = l->font();
            f.setBold(j == i);
            l->setFont(f);
        }
    }
    movePickerTo(lblDspl[i]->text());
}

void frmDeflt::movePickerTo(const QString &folder)
{
    // A missing or empty path leaves the lists where they are, silently.
    if (!folder.isEmpty() && common::paths::folderExists(folder))
        picker->setDirPath(folder);
}

void frmDeflt::lblDspl_DblClick(int i)
{
    choosePath(i);
    lblDspl[i]->clear();
}

QString frmDeflt::LangEnter() const
{
    const QListWidgetItem *item = filLang->currentItem();
    if (!item || !item->isSelected())
        return {};
    return languageCodeOfFile(item->text()).value_or(QString());
}

void frmDeflt::filLang_Click()
{
    const QListWidgetItem *item = filLang->currentItem();
    if (item && item->isSelected())
        lblLang->setText(LangEnter());
}

// ---- Accept ----

bool frmDeflt::acceptChecksPass()
{
    // The field being edited is left first, as moving to the button would.
    QWidget *focused = focusWidget();
    if (focused && !m_checks->runCheck(focused))
        return false;

    const std::optional<qint16> code = productCodeOf(txtProd->text());
    if (!code || !seekProduct(*code)) {
        message(89);
        focusField(txtProd);
        return false;
    }
    if (pointLeft(lblFont->text(), lblPoint->text()) != PointVerdict::Accepted) {
        message(97);
        focusField(lstStyle);
        return false;
    }
    for (QLineEdit *box : {txtTop, txtLeft}) {
        if (marginLeft(box->text()).refused) {
            message(box == txtTop ? 469 : 470);
            focusField(box);
            return false;
        }
    }
    return true;
}

void frmDeflt::writeSettings(const QString &langCode)
{
    rsDeflt->setIndex(QStringLiteral("IdxRec"));
    rsDeflt->Seek(QStringLiteral("="), 1);
    if (rsDeflt->NoMatch()) {
        rsDeflt->AddNew();
        rsDeflt->setValue(QStringLiteral("DRecNo"), 1);
    } else {
        rsDeflt->Edit();
    }
    auto set = [this](const char *column, const QVariant &v) { rsDeflt->setValue(QLatin1String(column), v); };
    for (int i = 0; i < 2; ++i)
        lblDspl[i]->setText(lblDspl[i]->text().left(kPathWidth));
    set("DimpPth", padded(lblDspl[0]->text(), kPathWidth));
    set("DexpPth", padded(lblDspl[1]->text(), kPathWidth));
    set("Dfont", lblFont->text());
    set("DPoint", static_cast<double>(static_cast<float>(common::leadingNumber(lblPoint->text()))));
    set("DProd", *productCodeOf(txtProd->text()));
    set("DJust", OptJust[0]->isChecked() ? 0 : OptJust[1]->isChecked() ? 1 : 2);
    set("DBold", checkValue(chkBold));
    set("DLands", checkValue(chkLand));
    set("DDblSd", checkValue(chkDbls));
    set("DOddEvn", checkValue(chkOdd));
    set("DVarCop", checkValue(chkVar));
    set("DMirr", padded(txtMir->text(), 1));
    set("DLang", langCode);
    set("DLabel", padded(lblDspl[2]->text(), kLabelPathWidth));
    set("Dwinver", checkValue(chkWin));
    set("DftSort", checkValue(chkSort));
    set("DvJust", opttherm[1]->isChecked() ? 1 : opttherm[2]->isChecked() ? 2 : 0);
    set("DftMetric", Optmet[1]->isChecked() ? 1 : Optmet[2]->isChecked() ? 2 : 0);
    set("DZero", checkValue(chkZero));
    set("DDfltFont", checkValue(chkDefFont));
    set("DBlank", checkValue(chkBlnk));
    set("Dunder", checkValue(chkUnder));
    set("DmirDbl", checkValue(chkMirDbl));
    set("DTop", marginLeft(txtTop->text()).text.toInt());
    set("DLeft", marginLeft(txtLeft->text()).text.toInt());
    set("DAuto", OptAuto[1]->isChecked() ? 1 : OptAuto[2]->isChecked() ? 2 : 0);
    set("BackWardPrint", chkBackward->isChecked());
    set("Side_Side", checkValue(chkSide));
    set("DSerNum", txtSerNum->text());
    set("DSerAlpha", txtSerAlpha->text());
    set("FillPrint", checkValue(chkPrtFill));
    set("UseGraphics", checkValue(chkGraphics));
    set("OpenImport", checkValue(checkOpenImport));
    set("ImportLines", wholeOf(txtImpLines->text()));
    set("DelimitsLine", OptDelimits[0]->isChecked() ? 1 : 0);
    set("UseLstColmn", checkValue(ChkColumnCopie));
    set("OverwriteFile", checkValue(ChkOverwrite));
    set("XlCopies", copiesColumnCode(txtXlDflt[XlCopies]->text()));
    set("XlExcludeRows", wholeOf(txtXlDflt[XlExcludeRows]->text()));
    const int n = wholeOf(txtXlDflt[XlImpLines]->text());
    for (int k = 1; k <= 5; ++k)
        rsDeflt->setValue(QStringLiteral("XlColumn%1").arg(k),
                          k <= n ? lineColumnCode(txtXlDflt[XlFirstLine + k - 1]->text()) : qint16(0));
    set("XlImpLines", n);
    set("First_Column", checkValue(chkConsecutive));
    rsDeflt->Update();
}

void frmDeflt::writePrinterRow()
{
    rsPrt->setIndex(QStringLiteral("RecIndx"));
    rsPrt->Seek(QStringLiteral("="), 1);
    const bool added = rsPrt->NoMatch();
    if (added) {
        rsPrt->AddNew();
        shell::emptyPrinterRow(*rsPrt);
    } else {
        rsPrt->Edit();
    }
    auto installed = [this](const QString &name) {
        if (m_installed)
            for (const auto &p : *m_installed)
                if (p.deviceName == name)
                    return true;
        return false;
    };
    // A printer that is away just now keeps the slots the operator did not touch.
    auto keepsStored = [&](int slot) {
        return !added && !m_slotTouched[slot] && !m_storedNames[slot].isEmpty() && !installed(m_storedNames[slot]);
    };
    if (!keepsStored(0))
        rsPrt->setValue(1, lblPrtDflt->text().trimmed());
    for (int r = 0; r < 10; ++r) {
        const int n = r + 1;
        if (keepsStored(n))
            continue;
        const QString printer = lblPrt[r]->text().trimmed();
        if (!lblDspProd[r]->text().isEmpty() && !lblPrt[r]->text().isEmpty()) {
            if (installed(printer)) {
                rsPrt->setValue(2 * n, slotProductCode(lblDspProd[r]->text()));
                rsPrt->setValue(2 * n + 1, printer);
            }
        } else {
            rsPrt->setValue(2 * n, -1);
            rsPrt->setValue(2 * n + 1, QStringLiteral(""));
        }
    }
    rsPrt->Update();
}

void frmDeflt::cmdAccept_Click()
{
    if (m_closing || !acceptChecksPass())
        return;

    // Only a language whose file is there can be opened; otherwise the open one stays.
    QString langCode = lblLang->text().trimmed().toLower();
    if (langCode != LoadedLang) {
        const auto code = languageCodeOfFile(QStringLiteral("Language.") + langCode);
        if (!code || common::paths::findExisting(st.AppDir, QStringLiteral("Language.") + langCode).isEmpty()) {
            common::ShowErrorBox(st, PelkError(common::ErrFileNotFound, QStringLiteral("Language.") + langCode));
            langCode = LoadedLang.toLower();
        }
    }

    try {
        common::db::Transaction transaction(MainDb);
        writeSettings(langCode);
        writePrinterRow();
        transaction.commit();
    } catch (const PelkError &e) {
        rsDeflt->CancelUpdate();
        rsPrt->CancelUpdate();
        common::ShowErrorBox(st, e);
        return;
    }

    st.SideEntryActive = 0;
    if (langCode != LoadedLang) {
        try {
            common::OpenLanguageFile(st, langCode);
            st.ReloadCaptions = -1;
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            st.ReloadCaptions = 0;
        }
    } else {
        st.ReloadCaptions = 0;
    }
    if (SlotsChanged) {
        try {
            common::LoadPrinterTable(st, *rsPrt);
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
        }
    }
    m_closing = true;
    close();
}

} // namespace defaults
