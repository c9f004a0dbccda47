#include "import/frmImport.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "import/ScanProgress.h"
#include "import/XlChooser.h"
#include "platform/PrinterFonts.h"
#include "platform/TextMeasure.h"
#include "sets/PointRules.h"
#include "sets/SetEntryLogic.h"
#include "sets/SetFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>

namespace import {

using common::LangMsg;
using common::PelkError;
using common::placeTwips;
using common::rtrimmed;

namespace {
constexpr int kHelpTopic = 14;
} // namespace

frmImport::frmImport(common::AppState &state, const ImportRequest &request, QWidget *parent)
    : QWidget(parent, Qt::Window), st(state), m_req(request)
{
    if (!m_req.workbook.books)
        m_req.workbook.books = std::make_shared<WorkbookCache>(st.OpenWorkbook);
    setObjectName(QStringLiteral("frmImport"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setProperty("helpContext", kHelpTopic);
    common::enableContextHelp(st, this);
    layOut();
    setUp();
}

frmImport::~frmImport() = default;

void frmImport::layOut()
{
    setFixedSize(common::twipsToPx(11445), common::twipsToPx(6480));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    const QFont bold = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    const QFont plain = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, false);
    setFont(bold);
    auto label = [&](const char *name, QWidget *in, const QString &t, int l, int top, int w, int h) {
        auto *x = new QLabel(t, in);
        x->setObjectName(QString::fromLatin1(name));
        x->setTextFormat(Qt::PlainText);
        placeTwips(x, l, top, w, h);
        return x;
    };
    auto box = [&](const char *name, int l, int top, int w, int maxLen) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(plain);
        if (maxLen)
            e->setMaxLength(maxLen);
        placeTwips(e, l, top, w, 285);
        return e;
    };
    auto combo = [&](const char *name, int l, int top, int w) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setFont(plain);
        placeTwips(c, l, top, w, 315);
        return c;
    };
    auto button = [&](const char *name, QWidget *in, const QString &t, int l, int top, int w) {
        auto *b = new QPushButton(t, in);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        placeTwips(b, l, top, w, 375);
        return b;
    };
    lbl1 = label("lbl1", this, QStringLiteral("File to Import:"), 120, 120, 1575, 255);
    lbl1->setAlignment(Qt::AlignRight);
    lblimpSet = label("lblimpSet", this, QStringLiteral(" "), 1800, 120, 7035, 255);
    lblimpSet->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblOdsc = label("lblOdsc", this, QStringLiteral("Prod. Desc:"), 1020, 600, 4095, 255);
    lblCpi = label("lblCpi", this, QStringLiteral("Cpi:"), 5460, 600, 975, 255);
    lblLpi = label("lblLpi", this, QStringLiteral("Lpi:"), 6660, 600, 975, 255);
    lblLen = label("lblLen", this, QStringLiteral("Max. Len:"), 7980, 600, 1575, 255);
    lblOLines = label("lblOLines", this, QStringLiteral("No. of lines:"), 1020, 960, 4215, 255);
    LblCntr = label("LblCntr", this, QStringLiteral("Center:"), 5460, 960, 1575, 255);
    lblDblSde = label("lblDblSde", this, QStringLiteral("Dbl Side:"), 7980, 960, 1575, 225);
    for (QLabel *l : {lblOdsc, lblCpi, lblLpi, lblLen, lblOLines, LblCntr, lblDblSde})
        l->setVisible(false);

    lblSetNme = label("lblSetNme", this, {}, 120, 1350, 1575, 285);
    txtsetNme = box("txtsetNme", 1800, 1350, 3555, sets::kMaxSetNameLength);
    lblSetDsc = label("lblSetDsc", this, {}, 120, 1680, 1575, 285);
    txtSetDsc = box("txtSetDsc", 1800, 1680, 5415, 50);
    lblProd = label("lblProd", this, {}, 120, 2040, 1575, 285);
    txtProd = box("txtProd", 1800, 2040, 495, 3);
    comProd = combo("comProd", 2400, 2040, 4935);
    lblFont = label("lblFont", this, {}, 120, 2460, 1575, 285);
    txtFont = box("txtFont", 1800, 2460, 1695, 0);
    comFont = combo("comFont", 3600, 2460, 3735);
    lblStyle = label("lblStyle", this, {}, 120, 2880, 1575, 285);
    txtStyle = box("txtStyle", 1800, 2880, 495, 3);
    comStyle = combo("comStyle", 2400, 2880, 3375);
    lblNochr = label("lblNochr", this, {}, 5880, 2880, 900, 285);
    lblNochr->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblLines = label("lblLines", this, {}, 120, 3300, 1575, 285);
    txtLines = box("txtLines", 1800, 3300, 495, 0);

    framAlign = new QGroupBox(this);
    framAlign->setObjectName(QStringLiteral("framAlign"));
    placeTwips(framAlign, 8220, 1380, 2355, 1335);
    const int justTop[3] = {600, 900, 300};
    for (int i = 0; i < 3; ++i) {
        OptJust[i] = new QRadioButton(framAlign);
        OptJust[i]->setObjectName(QStringLiteral("OptJust(%1)").arg(i));
        placeTwips(OptJust[i], 240, justTop[i], 1455, 255);
    }
    FrameMisc = new QGroupBox(QStringLiteral("Misc."), this);
    FrameMisc->setObjectName(QStringLiteral("FrameMisc"));
    placeTwips(FrameMisc, 8280, 2880, 2355, 975);
    FrameMisc->setVisible(false);
    chkLand = new QCheckBox(FrameMisc);
    chkLand->setObjectName(QStringLiteral("chkLand"));
    placeTwips(chkLand, 240, 240, 1815, 255);
    chkDbls = new QCheckBox(FrameMisc);
    chkDbls->setObjectName(QStringLiteral("chkDbls"));
    placeTwips(chkDbls, 240, 600, 1815, 255);
    for (QCheckBox *c : {chkLand, chkDbls}) {
        c->setVisible(false);
        c->setEnabled(false);
    }

    cmdImp = button("cmdImp", this, QStringLiteral("&Import"), 300, 4560, 1695);
    cmdCan = button("cmdCan", this, QStringLiteral("&Cancel"), 120, 6000, 1695);
    lblWait = label("lblWait", this, QStringLiteral("Please Wait..."), 2520, 5400, 3435, 375);
    lblWait->setFont(common::screenFont(QStringLiteral("MS Sans Serif"), 18, true));
    lblWait->setAlignment(Qt::AlignCenter);
    lblWait->setVisible(false);
    lblView = label("lblView", this, {}, 3780, 5880, 855, 255);
    lblView->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblView->setAlignment(Qt::AlignCenter);
    lblView->setVisible(false);

    FramSet = new QGroupBox(this);
    FramSet->setObjectName(QStringLiteral("FramSet"));
    placeTwips(FramSet, 2460, 3300, 7755, 2895);
    FramSet->setAutoFillBackground(true);
    lblInfo0 = label("lblInfo(0)", FramSet, QStringLiteral("Using the current Font Size will cause the import to lose data.  "),
                     120, 300, 7500, 255);
    lblInfo2 = label("lblInfo(2)", FramSet, QStringLiteral("Click on appropriate button below."), 120, 600, 7500, 255);
    lblInfo2->setStyleSheet(QStringLiteral("color: red"));
    cmdChngFont = button("cmdChngFont", FramSet, QStringLiteral("Import Using New Font Size"), 120, 1800, 2400);
    cmdChngFont->setVisible(false);
    cmdTrunLeft = button("cmdTrunLeft", FramSet, QStringLiteral("Import Truncating Left"), 2640, 1800, 2400);
    cmdTrunRight = button("cmdTrunRight", FramSet, QStringLiteral("Import Truncating Right"), 5160, 1800, 2400);
    cmdImpCan = button("cmdImpCan", FramSet, QStringLiteral("Cancel"), 2640, 2340, 2400);
    lbltmpFont = label("lbltmpFont", FramSet, {}, 120, 900, 7500, 255);
    lblMaxChar = label("lblMaxChar", FramSet, QStringLiteral("Length needed to print using the current font size"), 120,
                       1200, 5000, 255);
    lblMaxCharEnt = label("lblMaxCharEnt", FramSet, {}, 5220, 1200, 1000, 255);
    lblNewFontSize = label("lblNewFontSize", FramSet, {}, 6300, 1200, 600, 255);
    for (QLabel *l : {lbltmpFont, lblMaxChar, lblMaxCharEnt, lblNewFontSize})
        l->setVisible(false);
    FramSet->setVisible(false);
    FramSet->setEnabled(false);

    lblScores = label("lblScores", this, {}, 7200, 1320, 0, 0);
    lblScores->setVisible(false);
    lblType = label("lblType", this, {}, 6240, 3000, 0, 0);
    lblType->setVisible(false);

    setTabOrder(txtsetNme, txtSetDsc);
    setTabOrder(txtSetDsc, txtProd);
    setTabOrder(txtProd, comProd);
    setTabOrder(comProd, txtFont);
    setTabOrder(txtFont, comFont);
    setTabOrder(comFont, txtStyle);
    setTabOrder(txtStyle, comStyle);
    setTabOrder(comStyle, txtLines);
    setTabOrder(txtLines, cmdCan);
    setTabOrder(cmdCan, cmdImp);

    m_checks = new common::FieldChecks(this);
    m_checks->add(txtsetNme, [this] { return m_closingNow || txtsetNme_LostFocus(); });
    m_checks->add(txtProd, [this] { return m_closingNow || txtProd_LostFocus(); });
    m_checks->add(txtStyle, [this] { return m_closingNow || txtStyle_LostFocus(); });
    m_checks->add(txtFont, [this] { return m_closingNow || txtFont_LostFocus(); });
    for (QLineEdit *e : {txtsetNme, txtSetDsc, txtProd, txtStyle, txtFont, txtLines})
        e->installEventFilter(this);

    connect(cmdImp, &QPushButton::clicked, this, &frmImport::cmdImp_Click);
    connect(cmdCan, &QPushButton::clicked, this, &frmImport::cmdCan_Click);
    connect(cmdTrunRight, &QPushButton::clicked, this, &frmImport::cmdTrunRight_Click);
    connect(cmdTrunLeft, &QPushButton::clicked, this, &frmImport::cmdTrunLeft_Click);
    connect(cmdImpCan, &QPushButton::clicked, this, &frmImport::cmdImpCan_Click);
    connect(cmdChngFont, &QPushButton::clicked, this, &frmImport::cmdChngFont_Click);
    connect(comProd, QOverload<int>::of(&QComboBox::activated), this, &frmImport::comProd_Click);
    connect(comStyle, QOverload<int>::of(&QComboBox::activated), this, &frmImport::comStyle_Click);
    connect(comFont, QOverload<int>::of(&QComboBox::activated), this, &frmImport::comFont_Click);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &frmImport::cmdCan_Click);
    m_watch = new common::DeactivationWatch(this, st.ui, [this] {
        // Between the sets of a file the dialog stays.
        if ((ImpRunning == 0 && !m_laterSet) || ImpDone == -1)
            close();
    });
}

void frmImport::setCaptions()
{
    const std::pair<QWidget *, int> captions[] = {
        {lblSetNme, 62}, {lblSetDsc, 63}, {lblProd, 64},   {lblFont, 74},    {lblStyle, 65},   {lblLines, 66},
        {framAlign, 69}, {OptJust[2], 70}, {OptJust[0], 71}, {OptJust[1], 72}, {chkDbls, 67},    {chkLand, 68},
        {lbl1, 320},     {cmdImp, 321},   {cmdCan, 322},    {lblWait, 323},   {FramSet, 548}};
    for (const auto &[w, n] : captions) {
        const QString t = LangMsg(st, n);
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(t);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(t);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(t);
    }
}

void frmImport::setUp()
{
    common::BusyPointer busy;
    lblimpSet->setText(m_req.path);
    lblType->setText(QString::number(m_req.type));
    setWindowTitle(m_req.caption);
    txtsetNme->setText(defaultSetName(m_req.path));
    if (m_req.type == kWorkbook) {
        for (QLabel *l : {lblOLines, lblLen})
            l->setVisible(true);
    }
    if (m_req.type == kDelimited) {
        for (QLabel *l : {lblOdsc, lblOLines, lblLpi, lblCpi, LblCntr, lblLen})
            l->setVisible(true);
        ImpLines = m_req.linesMode ? static_cast<qint16>(m_req.scan.fields) : 1;
        if (!m_req.linesMode)
            MarkerFields = static_cast<qint16>(m_req.scan.fields);
        lblScores->setText(m_req.scores);
    }
    setCaptions();
    try {
        MainDb.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = MainDb.OpenRecordset(QStringLiteral("tblStyle"));
        rsDeflt = common::db::OpenSettingsRow(MainDb);
        m_defaults = readImportDefaults(*rsDeflt);
        txtProd->setText(m_defaults.prodText);
        txtStyle->setText(m_defaults.pointText);
        DFont = m_defaults.font;
        txtFont->setText(DFont);
        OptJust[m_defaults.just]->setChecked(true);
        FrameMisc->setVisible(m_defaults.doubleSided || m_defaults.landscape);
        chkDbls->setVisible(m_defaults.doubleSided);
        chkDbls->setEnabled(m_defaults.doubleSided);
        chkLand->setVisible(m_defaults.landscape);
        chkLand->setEnabled(m_defaults.landscape);
        fillProducts();
        if (!seekProduct(sets::numberOfText(txtProd->text()), false)) {
            say(89);
            QTimer::singleShot(0, txtProd, [this] { txtProd->setFocus(); });
            return;
        }
        fillPoints();
        if (!seekStyle(txtStyle->text())) {
            say(93);
            QTimer::singleShot(0, txtStyle, [this] { txtStyle->setFocus(); });
            return;
        }
        fillFonts();
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        m_closedAtLoad = true;
        return;
    }
    if (m_req.type == kDelimited)
        DsplAscDelim();
    if (isSetLayout(m_req.type) && !prescanSets()) {
        m_closedAtLoad = true;
        return;
    }
    ListsReady = -1;
    if (m_req.type == kWorkbook)
        DsplExcel();
}

void frmImport::fillProducts()
{
    const ProductChoices products =
        productChoices(*rsProd, m_defaults.sort, m_defaults.metric, sets::numberOfText(txtProd->text()));
    comProd->addItems(products.items);
    comProd->setEditable(true);
    comProd->setEditText(products.chosen);
    if (products.chosenSize)
        takeLabelSize(*products.chosenSize);
}

void frmImport::takeLabelSize(const LabelSize &size)
{
    ImpLabWdth = size.width;
    ImpLabHt = size.height;
    chkLand->setChecked(size.sideways);
}

bool frmImport::seekProduct(double code, bool mustBeActive)
{
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), static_cast<int>(code));
    if (rsProd->NoMatch() || code != static_cast<int>(code))
        return false;
    return !mustBeActive || rsProd->value(QStringLiteral("Active")).toBool();
}

bool frmImport::seekStyle(const QString &pointText)
{
    const auto row = sets::getstyle(*rsStyle, pointText);
    if (!row)
        return false;
    ImpPoint = row->PointSiz;
    ImpPitch = sets::CalcPitch(ImpPoint);
    return true;
}

void frmImport::fillPoints()
{
    const ChoiceList points = pointChoices(*rsStyle, static_cast<float>(sets::numberOfText(txtStyle->text())));
    comStyle->addItems(points.items);
    comStyle->setCurrentIndex(points.selected);
}

void frmImport::fillFonts()
{
    m_printerFonts = platform::printerFonts(st.AppDir);
    const ChoiceList fonts =
        fontChoices(m_printerFonts, rtrimmed(txtFont->text()), m_defaults.defaultFontOnly, st.ExistingSet != 0);
    comFont->addItems(fonts.items);
    comFont->setCurrentIndex(fonts.selected);
    DsplNoChr();
    DsplLines();
}

void frmImport::DsplAscDelim()
{
    const int shown = m_req.copiesField && m_req.linesMode ? ImpLines - 1 : ImpLines;
    lblOLines->setText(LangMsg(st, 398) + QLatin1Char(' ') + QString::number(shown));
    FileLines = 0;
    lblLen->setText(LangMsg(st, 402) + QLatin1Char(' ') + QString::number(m_req.scan.longest));
}

platform::MeasureFont frmImport::currentFont() const { return importFont(txtFont->text(), txtStyle->text()); }

void frmImport::DsplExcel()
{
    Measurement m;
    const auto read = [&] {
        common::BusyPointer busy;
        ReadingNotice notice(this);
        auto book = m_req.workbook.books->book(m_req.workbook.path, notice.progress());
        const platform::PrinterTextMeasure measure(st.AppDir, currentFont());
        m = measureCells(chosenSheets(*book, m_req.workbook, notice.progress()), m_req.workbook,
                         [&measure](const QString &t) { return measure.widthTwips(t); });
    };
    if (!readWorkbook(st, read, [this](const QString &text) { st.ui.messageBox(text); }))
        return;
    lblLen->setText(maxLenText(LangMsg(st, 402), m.widest));
    lblOLines->setText(lineCountText(m.lineCount));
    if (sets::numberOfText(txtLines->text()) > m.lineCount)
        txtLines->setText(QString::number(m.lineCount));
}

void frmImport::DsplNoChr()
{
    lblNochr->setText(charsPerLineText(ImpPoint, ImpLabWdth, chkLand->isChecked()));
    lblNochr->adjustSize();
}

void frmImport::DsplLines()
{
    const auto fit = sets::DsplLines(*rsProd, *rsStyle, txtProd->text(), txtStyle->text(), chkLand->isChecked(),
                                     txtLines->text());
    if (!fit)
        return;
    ImpMaxLines = fit->maxLines;
    if (sets::numberOfText(txtLines->text()) > ImpMaxLines)
        txtLines->setText(QString::number(ImpMaxLines));
    if (m_req.type == kWorkbook && ListsReady)
        DsplExcel();
}

// ---- header fields

bool frmImport::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        m_run.WidthDone = 0;
        if (m_req.type == kWorkbook && ListsReady && st.ui.modalDepth() == 0 && ImpRunning != -1)
            QTimer::singleShot(0, this, [self = QPointer<frmImport>(this)] {
                if (self)
                    self->DsplExcel();
            });
    }
    return QWidget::event(e);
}

void frmImport::say(int message, QWidget *focus)
{
    st.ui.messageBox(LangMsg(st, message));
    if (focus)
        focus->setFocus();
}

void frmImport::pressImport()
{
    // A click on Import that took the focus presses it itself.
    if (QApplication::focusWidget() != cmdImp)
        QTimer::singleShot(0, this, [self = QPointer<frmImport>(this)] {
            if (self)
                self->cmdImp_Click();
        });
}

bool frmImport::txtsetNme_LostFocus()
{
    if (m_req.type > kColumns78 || !txtsetNme->isEnabled())
        return true;
    const QString name = rtrimmed(txtsetNme->text());
    if (name.isEmpty() || !sets::isValidSetName(name) || name == m_answeredName)
        return true;
    if (!askExistingSet(true))
        return false;
    if (m_existingIdx)
        pressImport();
    return true;
}

bool frmImport::askExistingSet(bool fromNameBox)
{
    using Outcome = ExistingSetChoice::Outcome;
    const QString name = rtrimmed(txtsetNme->text());
    const ExistingSetChoice choice =
        chooseExistingSet(st, name, m_req.type > kColumns78 || m_defaults.overwrite == 1, *rsProd, *rsStyle);
    m_existingIdx = choice.idxPath;
    if (choice.outcome == Outcome::Declined && !fromNameBox)
        txtsetNme->setFocus();
    if (choice.outcome == Outcome::Failed)
        m_answeredName.clear();
    if (choice.outcome == Outcome::Declined || choice.outcome == Outcome::Failed)
        return false;
    m_answeredName = name;
    if (choice.outcome != Outcome::Append) {
        AppendSet = 0;
        return true;
    }
    m_storedHeader = choice.stored;
    const common::SetHeader &h = m_storedHeader;
    txtSetDsc->setText(h.SetDsc.trimmed());
    txtProd->setText(QString::number(h.SetProd));
    txtFont->setText(rtrimmed(h.SetFont));
    txtStyle->setText(sets::singleText(h.SetPoint));
    OptJust[justIndex(h.SetJust)]->setChecked(true);
    txtLines->setText(QString::number(h.SetLines));
    chkLand->setChecked(h.SetLand == -1);
    chkDbls->setChecked(h.SetDbl == -1);
    for (QWidget *w : std::initializer_list<QWidget *>{txtsetNme, txtProd, txtFont, txtStyle, txtLines, comProd,
                                                        comFont, comStyle, chkDbls})
        w->setEnabled(false);
    if (!seekProduct(h.SetProd, false))
        say(89);
    else if (!seekStyle(sets::singleText(h.SetPoint)))
        say(93);
    else
        DsplNoChr();
    AppendSet = -1;
    return true;
}

bool frmImport::txtProd_LostFocus()
{
    if (!seekProduct(sets::numberOfText(txtProd->text()), true)) {
        say(89);
        return false;
    }
    comProd->setEditText(productEntry(*rsProd, m_defaults.metric, true));
    takeLabelSize();
    DsplNoChr();
    return true;
}

void frmImport::comProd_Click(int index)
{
    const QString code = sets::productCodeOfRow(comProd->itemText(index));
    txtProd->setText(code);
    if (!seekProduct(sets::numberOfText(code), false)) {
        say(89, txtProd);
        return;
    }
    comProd->setEditText(productEntry(*rsProd, m_defaults.metric, false));
    takeLabelSize();
    txtStyle->setFocus();
    DsplNoChr();
}

bool frmImport::cpiCheck()
{
    const int message = cpiFontRefusal(txtFont->text(), txtStyle->text());
    if (message)
        say(message, message == 97 ? txtFont : nullptr);
    return message == 0;
}

bool frmImport::txtStyle_LostFocus()
{
    if (!seekStyle(txtStyle->text())) {
        say(93);
        return false;
    }
    comStyle->setCurrentIndex(comStyle->findText(sets::pointRowText(ImpPoint, sets::currentStyleRow(*rsStyle).Desc)));
    if (!cpiCheck())
        return txtFont->hasFocus();
    DsplNoChr();
    return true;
}

void frmImport::comStyle_Click(int index)
{
    if (!ListsReady)
        return;
    const QString entry = comStyle->itemText(index);
    txtStyle->setText(sets::singleText(static_cast<float>(sets::numberOfText(entry.section(QLatin1Char(' '), 0, 0)))));
    if (!seekStyle(txtStyle->text())) {
        say(93, txtStyle);
        return;
    }
    if (!cpiCheck())
        return;
    DsplNoChr();
    DsplLines();
}

void frmImport::comFont_Click(int index)
{
    if (!ListsReady)
        return;
    if (st.ExistingSet == -1) {
        say(85, txtStyle);
        return;
    }
    txtFont->setText(comFont->itemText(index));
    if (isCpiFont(txtFont->text())) {
        const float cpi = fontCpi(txtFont->text());
        if (cpi <= 0 || !seekStyle(cpiPointText(cpi))) {
            if (cpi > 0)
                txtStyle->setText(cpiPointText(cpi));
            say(93, txtStyle);
            return;
        }
        txtStyle->setText(sets::singleText(ImpPoint));
        txtLines->setFocus();
    }
    DsplNoChr();
    DsplLines();
}

bool frmImport::txtFont_LostFocus()
{
    const QString font = rtrimmed(txtFont->text());
    if (isCpiFont(font)) {
        const float cpi = fontCpi(font);
        if (cpi > 0)
            txtStyle->setText(cpiPointText(cpi));
        if (cpi <= 0 || !seekStyle(txtStyle->text())) {
            say(93, txtStyle);
            return true;
        }
    }
    DsplNoChr();
    for (const QString &f : m_printerFonts) {
        if (rtrimmed(f) == font) {
            comFont->setCurrentIndex(comFont->findText(f));
            return true;
        }
    }
    say(98);
    txtFont->setText(DFont);
    comFont->setCurrentIndex(comFont->findText(DFont));
    comFont->setFocus();
    return true;
}

void frmImport::txtLines_GotFocus()
{
    if (txtStyle->text().trimmed().isEmpty() || txtProd->text().trimmed().isEmpty()) {
        say(86);
        (txtProd->text().trimmed().isEmpty() ? txtProd : txtStyle)->setFocus();
        return;
    }
    if (const std::optional<int> height = productHeight())
        if (const std::optional<int> linPinch = pointLinPinch())
            ImpMaxLines = static_cast<qint16>(maxLinesFor(*height, *linPinch));
}

std::optional<int> frmImport::productHeight()
{
    if (!seekProduct(sets::numberOfText(txtProd->text()), false))
        return std::nullopt;
    return rsProd->value(QStringLiteral("LabHt")).toInt();
}

std::optional<int> frmImport::pointLinPinch()
{
    if (!seekStyle(txtStyle->text()))
        return std::nullopt;
    return sets::currentStyleRow(*rsStyle).LinPinch;
}

bool frmImport::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusIn && !m_closingNow && !m_checks->checking()) {
        if (watched == txtsetNme)
            txtsetNme->selectAll();
        else if (watched == txtLines)
            txtLines_GotFocus();
        else if (auto *box = qobject_cast<QLineEdit *>(watched))
            common::selectTrimmedText(box);
    }
    return QWidget::eventFilter(watched, e);
}

// ---- the run

bool frmImport::runChecks()
{
    auto refuse = [this](int message, QWidget *focus) {
        say(message, focus);
        return false;
    };
    const QString name = rtrimmed(txtsetNme->text());
    if (name.isEmpty() || !sets::isValidSetName(name))
        return refuse(326, txtsetNme);
    if (m_laterSet) {
        if (!laterSetPaths(st, name, SetVer)) {
            close(); // the operator keeps the later version: the multi-set run ends here
            return false;
        }
    } else {
        if (name != m_answeredName && !askExistingSet(false))
            return false;
        // An existing set keeps the spelling of its files; a new one gets ".I00" and ".M00".
        st.IdxPath = m_existingIdx ? *m_existingIdx : common::paths::join(st.CfgDataDir, name + QStringLiteral(".I00"));
        st.MrkPath = common::paths::resolve(st.CfgDataDir, name + QStringLiteral(".M00"));
    }

    const ImportCheckFields f{.prodText = txtProd->text(),
                              .pointText = txtStyle->text(),
                              .fontText = txtFont->text(),
                              .linesText = txtLines->text(),
                              .storedLines = AppendSet == -1 ? std::optional(m_storedHeader.SetLines) : std::nullopt,
                              .storedDoubleSided = m_storedHeader.SetDbl == -1,
                              .doubleSided = chkDbls->isChecked(),
                              .fileLines = FileLines,
                              .oneLinePerMarker = m_req.type == kDelimited && !m_req.linesMode};
    const ImportCheckResult checked =
        checkImportFields(f, [this] { return productHeight(); }, [this] { return pointLinPinch(); });
    if (checked.maxLines)
        ImpMaxLines = *checked.maxLines;
    if (const auto &refusal = checked.refusal) {
        QWidget *const boxes[] = {txtProd, txtStyle, txtFont, txtLines};
        QWidget *box = boxes[static_cast<int>(refusal->focus)];
        return refuse(refusal->message, refusal->unlessDisabled && !box->isEnabled() ? cmdCan : box);
    }
    const qint16 lines = checked.lines;
    st.LabLines = lines;
    st.CurSetName = name;
    takeLabelSize();
    DsplNoChr();
    m_layout = importLayout(m_req, checked.doubleSided ? lines * 2 : lines, lblScores->text(), MarkerFields);
    return true;
}

void frmImport::cmdImp_Click()
{
    if (ImpRunning == -1 || ImpDone == -1 || !ListsReady)
        return;
    if (!runChecks())
        return;
    using End = ImportRun::End;
    const End end = m_run.press(currentFont(), ImpLabWdth, m_layout, AppendSet == -1);
    if (end == End::Offered)
        LoadTruncate(m_run.widest, m_run.proposal);
    if (end == End::Offered || end == End::Stopped)
        return;
    if (end == End::Cancelled || m_cancel) {
        close();
        return;
    }
    if (end == End::Unwritten)
        return;
    m_header = m_run.written;
    try {
        if (isSetLayout(m_req.type) && nextSet())
            return;
    } catch (const IllegalImportFile &) {
        // A later set of the file does not hold together; the sets written stay.
        say(311);
        ImpDone = -1;
        close();
        return;
    }
    say(328);
    ImpDone = -1;
    if (m_defaults.openImport == 1)
        openImportedSet(st, m_header, *rsProd, *rsStyle);
    close();
}

std::shared_ptr<SpreadsheetReader> frmImport::readSheets(std::vector<const Worksheet *> &sheets)
{
    common::BusyPointer busy;
    ReadingNotice notice(this);
    auto book = m_req.workbook.books->book(m_req.workbook.path, notice.progress());
    sheets = chosenSheets(*book, m_req.workbook, notice.progress());
    return book;
}

void frmImport::showMeasuring(bool on)
{
    ImpRunning = on ? -1 : 0;
    lblWait->setVisible(on);
    if (!on)
        lblView->setVisible(false);
}

void frmImport::showWriting(bool on)
{
    lblWait->setVisible(on);
    lblView->setVisible(on);
    if (on)
        lblWait->repaint();
    ImpRunning = on ? -1 : 0;
    cmdImp->setEnabled(!on);
}

std::function<bool(qint64, qint64)> frmImport::readProgress(bool shown)
{
    return [progress = std::make_shared<ScanProgress>(shown ? lblView : nullptr, m_cancel)](qint64 done, qint64 total) {
        return (*progress)(done, total);
    };
}

Progress frmImport::writeProgress()
{
    return [progress = std::make_shared<ScanProgress>(lblView, m_cancel)](qint64 shown) {
        return progress->counted(shown);
    };
}

common::SetHeader frmImport::header(float point)
{
    const ImportHeaderFields fields{st.CurSetName,
                                    txtSetDsc->text(),
                                    txtProd->text(),
                                    txtFont->text(),
                                    point,
                                    st.LabLines,
                                    chkDbls->isChecked(),
                                    chkLand->isChecked(),
                                    OptJust[0]->isChecked() ? 0 : OptJust[1]->isChecked() ? 1 : 2};
    return importHeader(fields, AppendSet == -1 ? &m_storedHeader : nullptr);
}

void frmImport::LoadTruncate(qint32 widest, int proposedSize)
{
    const bool proposal = m_req.type == kWorkbook;
    lblMaxChar->setVisible(proposal);
    lblMaxCharEnt->setVisible(proposal);
    lbltmpFont->setVisible(proposal && proposedSize > 0);
    cmdChngFont->setVisible(proposal && proposedSize > 0);
    if (proposal) {
        lbltmpFont->setText(QStringLiteral("Font size %1 Points will allow import to proceed without losing data.").arg(proposedSize));
        lblNewFontSize->setText(QString::number(proposedSize));
        lblMaxCharEnt->setText(QString::number(widest / 1440.0, 'f', 2));
    }
    FramSet->setEnabled(true);
    FramSet->setVisible(true);
    FramSet->raise();
}

void frmImport::cmdTrunRight_Click() { truncateAndImport(false); }

void frmImport::cmdTrunLeft_Click() { truncateAndImport(true); }

void frmImport::truncateAndImport(bool left)
{
    m_run.WidthDone = -1;
    m_run.cutLeft = left;
    m_run.TrunChoice = left ? 7 : 6;
    FramSet->setVisible(false);
    FramSet->setEnabled(false);
    cmdImp_Click();
}

void frmImport::cmdChngFont_Click()
{
    txtStyle->setText(lblNewFontSize->text());
    m_run.WidthDone = 0;
    FramSet->setVisible(false);
    FramSet->setEnabled(false);
    cmdImp_Click();
}

void frmImport::cmdImpCan_Click()
{
    m_run.TrunChoice = 0;
    FramSet->setVisible(false);
    FramSet->setEnabled(false);
}

void frmImport::cmdCan_Click()
{
    if (ImpRunning == -1) {
        m_cancel = true;
        return;
    }
    close();
}

void frmImport::closeEvent(QCloseEvent *event)
{
    if (ImpRunning == -1 && ImpDone == 0) {
        // The run stops at its next marker and closes the dialog then.
        m_cancel = true;
        event->ignore();
        return;
    }
    // Boxes losing the focus as the window goes check nothing.
    m_closingNow = true;
    rsProd.reset();
    rsStyle.reset();
    rsDeflt.reset();
    MainDb.Close();
    QWidget::closeEvent(event);
}

} // namespace import
