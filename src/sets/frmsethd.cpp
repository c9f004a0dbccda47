#include "sets/frmsethd.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Cp1252.h"
#include "common/Errors.h"
#include "common/Paths.h"
#include "common/PrinterTable.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "platform/PrinterFonts.h"
#include "platform/TextMeasure.h"
#include "sets/PointRules.h"
#include "sets/SetEntryLogic.h"
#include "sets/SetFiles.h"
#include "sets/frmAskSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QValidator>

namespace sets {

using common::AppState;
using common::LangMsg;
using common::PelkError;
using common::placeTwips;
using common::screenFont;
using common::TextValidator;

namespace {

// Only the Open Set chooser converts: a header still in the older layout would be misread
// here and then stamped current by Accept, so it reads as the bad record length it is.
common::SetHeader readCurrentHeader(const QString &indexPath)
{
    const common::SetHeader h = readSetHeader(indexPath);
    if (common::isOlderLayout(h.SetStamp))
        throw PelkError(common::ErrBadRecordLength);
    return h;
}

const QString kSansSerif = QStringLiteral("MS Sans Serif");

// Shows the busy pointer for the life of the object.
QString productRowText(const common::db::Recordset &rs, quint8 measureMode)
{
    const QString descColumn = measureMode == 0 ? QStringLiteral("Desc_2")
                               : measureMode == 1 ? QStringLiteral("Desc_2m")
                                                  : QStringLiteral("Desc_2uk");
    return common::rtrimmed(rs.value(QStringLiteral("Desc_1")).toString()) + QStringLiteral(" - ") +
           common::rtrimmed(rs.value(descColumn).toString()) + QStringLiteral(" = ") +
           QString::number(rs.value(QStringLiteral("ProdCode")).toInt());
}

} // namespace

frmsethd::frmsethd(AppState &state, QWidget *parent) : QWidget(parent, Qt::Window), st(state)
{
    setObjectName(QStringLiteral("frmsethd"));
    setAttribute(Qt::WA_DeleteOnClose);
    common::enableContextHelp(st, this, [this] { return HelpContextID; });
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_checks = new common::FieldChecks(this);
    layOut();
    Form_Load();
}

frmsethd::~frmsethd() = default;

void frmsethd::layOut()
{
    setFixedSize(common::twipsToPx(10350), common::twipsToPx(5415));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    const QFont labelFont = screenFont(kSansSerif, 9.75, true);
    const QFont boxFont = screenFont(kSansSerif, 9.75, false);
    const QFont smallBold = screenFont(kSansSerif, 8.25, true);

    auto label = [&](const char *name, int top, int height) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(labelFont);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeTwips(l, 240, top, 1575, height);
        return l;
    };
    auto box = [&](const char *name, int left, int top, int width, int height, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(boxFont);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        e->setValidator(new TextValidator({}, e));
        placeTwips(e, left, top, width, height);
        return e;
    };
    auto combo = [&](const char *name, int left, int top, int width, int height) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setFont(boxFont);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        // A choice is a row picked from the list; typed text that matches a row is not one.
        c->setCompleter(nullptr);
        QObject::disconnect(c->lineEdit(), &QLineEdit::editingFinished, c, nullptr);
        QObject::disconnect(c->lineEdit(), &QLineEdit::returnPressed, c, nullptr);
        placeTwips(c, left, top, width, height);
        return c;
    };

    lblSetNme = label("lblSetNme", 180, 285);
    txtsetNme = box("txtsetNme", 1920, 180, 4155, 285, kMaxSetNameLength);
    txtsetNme->setValidator(new TextValidator(isSetNameCharacter, txtsetNme));
    lblSetDsc = label("lblSetDsc", 510, 285);
    txtSetDsc = box("txtSetDsc", 1920, 510, 6135, 285, 50);
    lblProd = label("lblProd", 900, 315);
    txtProd = box("txtProd", 1920, 900, 495, 315, 0);
    comProd = combo("comProd", 2520, 900, 6255, 360);
    lblFont = label("lblFont", 1320, 315);
    txtFont = box("txtFont", 1920, 1320, 2415, 315, 20);
    ComFont = combo("ComFont", 4440, 1320, 3735, 360);
    lblPoint = label("lblPoint", 1740, 315);
    txtStyle = box("txtStyle", 1920, 1740, 552, 315, 0);
    comStyle = combo("comStyle", 2520, 1740, 3135, 360);
    lblNochr = new QLabel(this);
    lblNochr->setObjectName(QStringLiteral("lblNochr"));
    lblNochr->setFont(labelFont);
    placeTwips(lblNochr, 5760, 1740, 2760, 315);
    lblLines = label("lblLines", 2160, 285);
    txtLines = box("txtLines", 1920, 2160, 375, 285, 0);

    framAlign = new QGroupBox(this);
    framAlign->setObjectName(QStringLiteral("framAlign"));
    framAlign->setFont(smallBold);
    placeTwips(framAlign, 2820, 2280, 2775, 1335);
    // Center stands at the top, then Left and Right.
    const int justTop[3] = {660, 960, 360};
    for (int i = 0; i < 3; ++i) {
        OptJust[i] = new QRadioButton(framAlign);
        OptJust[i]->setObjectName(QStringLiteral("OptJust(%1)").arg(i));
        OptJust[i]->setFont(labelFont);
        placeTwips(OptJust[i], 240, justTop[i], 2300, 285);
    }

    FrameFeature = new QGroupBox(this);
    FrameFeature->setObjectName(QStringLiteral("FrameFeature"));
    FrameFeature->setFont(smallBold);
    placeTwips(FrameFeature, 2820, 3720, 2775, 1215);
    auto feature = [&](const char *name, int top) {
        auto *c = new QCheckBox(FrameFeature);
        c->setObjectName(QString::fromLatin1(name));
        c->setFont(labelFont);
        placeTwips(c, 240, top, 2300, 285);
        return c;
    };
    chkDbls = feature("chkDbls", 300);
    chkLand = feature("chkLand", 720);

    lblConst = new QLabel(this);
    lblConst->setObjectName(QStringLiteral("lblConst"));
    lblConst->setFont(labelFont);
    placeTwips(lblConst, 6600, 2520, 3255, 315);
    const int conLength[4] = {20, 20, 20, 18};
    for (int i = 0; i < 4; ++i) {
        const int top = 2880 + 360 * i;
        lblCon[i] = new QLabel(QStringLiteral("%1:").arg(i + 1), this);
        lblCon[i]->setObjectName(QStringLiteral("lblCon%1").arg(i + 1));
        lblCon[i]->setFont(labelFont);
        lblCon[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeTwips(lblCon[i], 6000, top, 540, 285);
        txtCon[i] = box("", 6600, top, 3255, 285, conLength[i]);
        txtCon[i]->setObjectName(QStringLiteral("txtCon(%1)").arg(i));
    }

    auto button = [&](const char *name, int left, int top, int width, int height) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(smallBold);
        b->setAutoDefault(false);
        placeTwips(b, left, top, width, height);
        return b;
    };
    cmdAccept = button("cmdAccept", 480, 3000, 1695, 375);
    CmdCancel = button("CmdCancel", 480, 3960, 1695, 375);
    // Pressing Exit must not take the focus: leaving a field would run its checks.
    CmdCancel->setFocusPolicy(Qt::TabFocus);
    cmdsetask = button("cmdsetask", 8640, 480, 435, 195);
    cmdsetask->setVisible(false);
    cmdsetask->setEnabled(false);

    lblfilName = new QLabel(this);
    lblfilName->setObjectName(QStringLiteral("lblfilName"));
    lblfilName->setFont(smallBold);
    lblfilName->setFrameStyle(QFrame::Box | QFrame::Plain);
    placeTwips(lblfilName, 60, 5100, 10155, 255);

    QWidget *order[] = {txtsetNme, txtSetDsc, txtProd,   comProd,   txtFont,   ComFont,   txtStyle,  comStyle,
                        txtLines,  txtCon[0], txtCon[1], txtCon[2], txtCon[3], cmdAccept, CmdCancel, OptJust[2],
                        OptJust[0], OptJust[1], chkDbls,  chkLand};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (QWidget *w : order)
        w->installEventFilter(this);
    m_checks->add(txtsetNme, [this] { return txtsetNme_LostFocus(); });
    m_checks->add(txtProd, [this] { return txtProd_LostFocus(); });
    m_checks->add(txtFont, [this] { return txtFont_LostFocus(); });
    m_checks->add(ComFont, [this] { return ComFont_LostFocus(); });
    m_checks->add(txtStyle, [this] { return txtStyle_LostFocus(); });
    m_checks->add(comStyle, [this] { return comStyle_LostFocus(); });
    m_checks->add(txtLines, [this] { return txtLines_LostFocus(); });
    for (int i = 0; i < 4; ++i)
        m_checks->add(txtCon[i], [this, i] { return txtCon_LostFocus(i); });

    connect(comProd, &QComboBox::activated, this, &frmsethd::comProd_Click);
    connect(comStyle, &QComboBox::activated, this, &frmsethd::comStyle_Click);
    connect(ComFont, &QComboBox::activated, this, &frmsethd::ComFont_Click);
    connect(chkLand, &QCheckBox::toggled, this, &frmsethd::chkLand_Click);

    connect(cmdAccept, &QPushButton::clicked, this, &frmsethd::cmdAccept_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmsethd::CmdCancel_Click);
    connect(cmdsetask, &QPushButton::clicked, this, &frmsethd::cmdsetask_Click);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &frmsethd::CmdCancel_Click);
}

void frmsethd::LoadCaptions()
{
    setWindowTitle(LangMsg(st, 60));
    lblSetNme->setText(LangMsg(st, 62));
    lblSetDsc->setText(LangMsg(st, 63));
    lblProd->setText(LangMsg(st, 64));
    lblFont->setText(LangMsg(st, 74));
    lblPoint->setText(LangMsg(st, 65));
    lblLines->setText(LangMsg(st, 66));
    chkDbls->setText(LangMsg(st, 67));
    chkLand->setText(LangMsg(st, 68));
    framAlign->setTitle(LangMsg(st, 69));
    OptJust[2]->setText(LangMsg(st, 70));
    OptJust[0]->setText(LangMsg(st, 71));
    OptJust[1]->setText(LangMsg(st, 72));
    lblConst->setText(LangMsg(st, 73));
    cmdAccept->setText(LangMsg(st, 80));
    CmdCancel->setText(LangMsg(st, 81));
    ChrsCaption = LangMsg(st, 75);
}

void frmsethd::showMsg(int number) { st.ui.messageBox(LangMsg(st, number)); }

void frmsethd::closeSoon()
{
    // Handlers run inside focus and click events: close once they have returned.
    m_closing = true;
    QTimer::singleShot(0, this, [this] { close(); });
}

void frmsethd::ShowProductRow() { comProd->setEditText(productRowText(*rsProd, MeasureMode)); }

void frmsethd::refreshApproxChars()
{
    lblNochr->setText(ShowApproxChars(CurPitch, ProdWidth, ProdHeight, chkLand->isChecked(), ChrsCaption));
}

void frmsethd::Form_Load()
{
    common::BusyPointer busy;
    try {
        MainDb.Open(st.AppDir + QString::fromLatin1(common::db::Database::FileName));
        rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = MainDb.OpenRecordset(QStringLiteral("tblStyle"));
        rsDeflt = MainDb.OpenRecordset(QStringLiteral("tblDeflt"));
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        closeSoon();
        return;
    }
    LoadCaptions();
    LoadingHeader = 0;
    QuickProdPending = -1;

    common::db::seekSettingsRow(*rsDeflt);
    FrameFeature->setVisible(false);
    FrameFeature->setEnabled(false);
    chkDbls->setVisible(false);
    chkDbls->setEnabled(false);
    chkLand->setVisible(false);
    chkLand->setEnabled(false);
    if (rsDeflt->NoMatch()) {
        txtProd->setText(QStringLiteral("68"));
        txtStyle->setText(QStringLiteral("10"));
        DefaultFontName = QStringLiteral("Arial");
        txtFont->setText(DefaultFontName);
        OptJust[2]->setChecked(true);
    } else {
        auto num = [&](const char *column) { return rsDeflt->value(QString::fromLatin1(column)).toInt(); };
        // Another program or an older version may leave these empty; a half-filled header
        // of code 0 would follow.
        auto empty = [&](const char *column) {
            return rsDeflt->value(QString::fromLatin1(column)).toString().trimmed().isEmpty();
        };
        LoadProdEmpty = empty("DProd");
        LoadPointEmpty = empty("DPoint");
        txtProd->setText(LoadProdEmpty ? QString() : QString::number(num("DProd")));
        txtStyle->setText(LoadPointEmpty ? QString()
                                         : singleText(rsDeflt->value(QStringLiteral("DPoint")).toFloat()));
        DefaultFontName = rsDeflt->value(QStringLiteral("Dfont")).toString();
        txtFont->setText(DefaultFontName);
        if (const int just = num("DJust"); just >= 0 && just <= 2)
            OptJust[just]->setChecked(true);
        const bool dbl = num("DDblSd") == 1, land = num("DLands") == 1;
        FrameFeature->setVisible(dbl || land);
        FrameFeature->setEnabled(dbl || land);
        chkDbls->setVisible(dbl);
        chkDbls->setEnabled(dbl);
        chkLand->setVisible(land);
        chkLand->setEnabled(land);
        Win95Flag = static_cast<quint8>(num("Dwinver"));
        SortFlag = static_cast<quint8>(num("DftSort"));
        MeasureMode = static_cast<quint8>(num("DftMetric"));
        DefaultFontOnly = static_cast<quint8>(num("DDfltFont"));
        DefaultFontIsCpi = DefaultFontName.contains(QLatin1String("cpi"), Qt::CaseInsensitive) ? -1 : 0;
        BoldDefault = static_cast<quint8>(num("DBold"));
    }
    LoadProdCode = toWholeNumber(numberOfText(txtProd->text()));
    LoadPointCode = static_cast<float>(numberOfText(txtStyle->text()));
    fillLists();
}

void frmsethd::fillLists()
{
    const qint16 prod = toWholeNumber(numberOfText(txtProd->text()));
    rsProd->setIndex(SortFlag == 1 ? QStringLiteral("ProdIdx") : QStringLiteral("ProdIdx2"));
    bool prodShown = false;
    for (rsProd->MoveFirst(); !rsProd->IsEOF(); rsProd->MoveNext()) {
        if (rsProd->value(QStringLiteral("Active")).toBool())
            comProd->addItem(productRowText(*rsProd, MeasureMode));
        if (rsProd->value(QStringLiteral("ProdCode")).toInt() == prod) {
            ShowProductRow();
            ProdWidth = static_cast<qint16>(rsProd->value(QStringLiteral("LabWdth")).toInt());
            prodShown = true;
        }
    }
    // The list's text stays empty without a row of the code, not the first row added.
    if (!prodShown)
        comProd->setEditText(QString());
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), prod);
    // The row shown in the list's text is not always among its rows (an inactive product).
    const QString shown = comProd->currentText();
    comProd->setCurrentIndex(comProd->findText(shown));
    comProd->setEditText(shown);

    const float point = static_cast<float>(numberOfText(txtStyle->text()));
    int chosen = -1;
    rsStyle->setIndex(QStringLiteral("StyleIdx"));
    for (rsStyle->MoveFirst(); !rsStyle->IsEOF(); rsStyle->MoveNext()) {
        const StyleRow row = currentStyleRow(*rsStyle);
        comStyle->addItem(pointRowText(row.PointSiz, row.Desc));
        if (row.PointSiz == point)
            chosen = comStyle->count() - 1;
    }
    if (chosen < 0) {
        comStyle->setCurrentIndex(-1);
    } else {
        // Choosing the row is a choice in the point list, with its checks.
        comStyle->setCurrentIndex(chosen);
        comStyle_Click();
        CurPitch = CalcPitch(point);
        refreshApproxChars();
        DsplLinesShown();
    }
    // No point code to look up is nothing refused: the field stays empty for the operator,
    // and the printer and its fonts are still set up.
    if (!LoadPointEmpty && !getstyle(*rsStyle, txtStyle->text())) {
        showMsg(93);
        txtStyle->setText(loadPointText());
        txtStyle->setFocus();
        return;
    }
    st.LineWdth = common::kLineWidth;
    selectProductPrinter(prod);
    fillFontList();
}

QString frmsethd::loadProdText() const { return LoadProdEmpty ? QString() : QString::number(LoadProdCode); }

QString frmsethd::loadPointText() const { return LoadPointEmpty ? QString() : singleText(LoadPointCode); }

void frmsethd::fillFontList()
{
    common::BusyPointer busy;
    const FontChoice fonts = GetFontsForPrinter(platform::printerFonts(st.AppDir), DefaultFontOnly, DefaultFontIsCpi,
                                                txtFont->text(), DefaultFontName, st.ExistingSet);
    ComFont->clear();
    ComFont->addItems(fonts.items);
    ComFont->setCurrentIndex(ComFont->findText(fonts.text));
    ComFont->setEditText(fonts.text);
}

void frmsethd::selectProductPrinter(qint16 prodCode)
{
    // No printer for the product: the current printer stays, rather than the first installed.
    qint16 index = -1;
    common::FindPrinterIndex(st, prodCode, index);
    if (const auto printers = st.printers().printers(); printers && index >= 0 && index < printers->size())
        st.printers().setCurrentPrinter((*printers)[index].deviceName);
}

void frmsethd::Form_Activate() { HelpContextID = 3; }

void frmsethd::focusFirstField()
{
    for (QWidget *w = txtsetNme; w; w = w->nextInFocusChain()) {
        if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (w->nextInFocusChain() == txtsetNme)
            return;
    }
}

void frmsethd::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_focusSeen && !focusWidget())
        focusFirstField();
}

bool frmsethd::focusHandled(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn || m_closing)
        return false;
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    // Coming back to the window (after a box, or from another window) is not arriving at
    // the field; the first focus after the window opens is.
    if ((reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) && m_focusSeen)
        return false;
    m_focusSeen = true;
    if (watched == txtsetNme)
        txtsetNme_GotFocus();
    else if (watched == txtProd)
        txtProd_GotFocus();
    else if (watched == comProd)
        comProd_GotFocus();
    else if (watched == txtFont)
        txtFont_GotFocus();
    else if (watched == ComFont)
        ComFont_GotFocus();
    else if (watched == txtStyle)
        txtStyle_GotFocus();
    else if (watched == comStyle)
        comStyle_GotFocus();
    else if (watched == txtSetDsc || watched == txtLines || std::find(txtCon.begin(), txtCon.end(), watched) != txtCon.end())
        selectTrimmed(static_cast<QLineEdit *>(watched));
    return true;
}

bool frmsethd::keyHandled(QObject *watched, QKeyEvent *key)
{
    if (watched == comProd && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        ProductFromList();
        return true;
    }
    // The product and point boxes take a few characters as typed; codes the window puts
    // there itself ("607.0588") may be longer.
    const int limit = watched == txtProd ? 4 : watched == txtStyle ? 3 : 0;
    if (!limit || key->text().isEmpty() || key->text().at(0).unicode() < 32)
        return false;
    auto *box = static_cast<QLineEdit *>(watched);
    if (const QChar c = key->text().at(0); watched == txtProd && (c < QLatin1Char('0') || c > QLatin1Char('9')))
        return true;
    return box->text().size() - box->selectedText().size() + key->text().size() > limit;
}

bool frmsethd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CmdCancel && event->type() == QEvent::MouseButtonPress) {
        CmdCancel_MouseDown();
    } else if (watched == CmdCancel && event->type() == QEvent::MouseButtonRelease) {
        // Released away from the button: no Exit, so the press changes nothing either.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!CmdCancel->rect().contains(mouse->position().toPoint()))
            st.ExistingSet = m_existingBeforeExitPress;
    } else if (event->type() == QEvent::FocusIn) {
        focusHandled(watched, event);
    } else if (event->type() == QEvent::KeyPress && keyHandled(watched, static_cast<QKeyEvent *>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmsethd::txtsetNme_GotFocus()
{
    SetKind = QStringLiteral("S");
    if (!txtsetNme->text().isEmpty() && st.ExistingSet == -1)
        ShowExistingHeader();
}

bool frmsethd::txtsetNme_LostFocus()
{
    if (m_closing || txtsetNme->text().isEmpty() || st.ExistingSet == -1)
        return true;
    return newsetcreate();
}

void frmsethd::txtProd_GotFocus()
{
    if (txtsetNme->text() == kQuickSetName && QuickProdPending == -1) {
        SetKind = QStringLiteral("Q");
        newsetcreate();
    }
    QuickProdPending = 0;
    SavedProdText = txtProd->text();
    SavedProdListText = comProd->currentText();
    selectTrimmed(txtProd);
}

bool frmsethd::newsetcreate()
{
    const QString name = txtsetNme->text();
    st.CurDataDir = common::paths::withTrailingSep(st.CurDataDir);
    const SetLookup found = lookupSet(st.CurDataDir, name);
    switch (found.outcome) {
    case SetLookup::Outcome::IllegalName:
        showMsg(84);
        return false;
    case SetLookup::Outcome::NewSet:
        st.ExistingSet = 0;
        st.IdxPath = found.idxPath;
        st.MrkPath = found.mrkPath;
        lblfilName->setText(found.fileLabel);
        m_pathsName = name;
        m_pathsReady = true;
        return true;
    case SetLookup::Outcome::MarkerMissing:
        st.IdxPath = found.idxPath;
        IdxExt = found.idxExt;
        MrkExt = found.mrkExt;
        showMsg(90);
        closeSoon();
        return true;
    case SetLookup::Outcome::Found:
        break;
    }
    st.IdxPath = found.idxPath;
    st.MrkPath = found.mrkPath;
    IdxExt = found.idxExt;
    MrkExt = found.mrkExt;
    m_pathsName = name;
    if (SetKind == QLatin1String("Q")) {
        QFile::remove(st.IdxPath);
        QFile::remove(st.MrkPath);
        m_pathsReady = true;
    } else {
        // The paths name a set that exists: nothing may be written there until answered.
        m_pathsReady = false;
        checkSet();
    }
    return true;
}

void frmsethd::checkSet()
{
    if (cmdsetask->text().isEmpty()) {
        cmdsetask->setEnabled(true);
        cmdsetask->click();
    }
}

void frmsethd::cmdsetask_Click()
{
    if (cmdsetask->text().isEmpty()) {
        if (!m_ask || !m_ask->isVisible()) {
            m_ask = new frmAskSet(st, this);
            m_ask->show();
        }
        m_ask->activateWindow();
        return;
    }
    SetChoice = toWholeNumber(numberOfText(cmdsetask->text()));
    cmdsetask->setText(QString());
    cmdsetask->setEnabled(false);
    switch (SetChoice) {
    case 2:
        txtsetNme->setFocus(Qt::OtherFocusReason);
        break;
    case 7:
        DisplayExistingHeader();
        break;
    case 6:
        addNextVersion();
        break;
    default:
        break;
    }
}

void frmsethd::addNextVersion()
{
    const QString name = common::rtrimmed(txtsetNme->text());
    st.CurDataDir = common::paths::withTrailingSep(st.CurDataDir);
    const auto next = nextVersionPaths(st.CurDataDir, name);
    if (!next) {
        // A version the Open Set chooser would refuse is never made.
        st.ui.messageBox(QStringLiteral("No further version of \"%1\" can be made: the last version allowed is %2. "
                                        "Please choose another name.")
                             .arg(name, versionText(kLastOpenableVersion)));
        txtsetNme->setFocus(Qt::OtherFocusReason);
        return;
    }
    lblfilName->setText(next->fileLabel);
    st.IdxPath = next->idxPath;
    st.MrkPath = next->mrkPath;
    m_pathsName = txtsetNme->text();
    m_pathsReady = true;
}

void frmsethd::fillFromHeader(const common::SetHeader &h, bool openMode)
{
    txtSetDsc->setText(h.SetDsc.trimmed());
    txtProd->setText(QString::number(h.SetProd));
    txtFont->setText(common::rtrimmed(h.SetFont));
    txtStyle->setText(singleText(h.SetPoint));
    const int just = toWholeNumber(numberOfText(h.SetJust));
    if (just >= 0 && just <= 2)
        OptJust[just]->setChecked(true);
    txtLines->setText(QString::number(h.SetLines));
    const QString cons[4] = {h.SetCon1, h.SetCon2, h.SetCon3, h.SetCon4};
    for (int i = 0; i < 4; ++i)
        txtCon[i]->setText(openMode ? common::rtrimmed(cons[i]) : cons[i].trimmed());
    if (openMode) {
        SavedProdText = txtProd->text();
        SavedFontText = txtFont->text();
        SavedPointText = txtStyle->text();
        txtsetNme->setEnabled(false);
        txtFont->setEnabled(false);
        txtLines->setEnabled(false);
    }
    chkLand->setChecked(h.SetLand == -1);
    chkDbls->setChecked(h.SetDbl == -1);
}

void frmsethd::lookUpShownHeader(bool openMode)
{
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), toWholeNumber(numberOfText(txtProd->text())));
    const bool prodFound = !rsProd->NoMatch();
    if (prodFound)
        ShowProductRow();
    else
        comProd->setEditText(QString());
    const auto style = getstyle(*rsStyle, txtStyle->text());
    comStyle->setEditText(style ? pointRowText(style->PointSiz, style->Desc) : QString());
    if (openMode)
        ComFont->setEditText(txtFont->text());
    st.ExistingSet = -1;
    m_pathsName = txtsetNme->text();
    m_pathsReady = true;
    if (openMode && !prodFound) {
        showMsg(89);
        closeSoon();
        return;
    }
    if (openMode && !style) {
        showMsg(93);
        closeSoon();
        return;
    }
    if (prodFound)
        ProdWidth = static_cast<qint16>(rsProd->value(QStringLiteral("LabWdth")).toInt());
    if (style) {
        CurPitch = CalcPitch(style->PointSiz);
        refreshApproxChars();
    }
    cmdAccept->setFocus(Qt::OtherFocusReason);
}

void frmsethd::ShowExistingHeader()
{
    st.CurDataDir = common::paths::withTrailingSep(st.CurDataDir);
    // The chosen file names the set: a name longer than the box allows (a set made
    // elsewhere) is shown whole rather than cut.
    if (const QString file = lblfilName->text(); file.size() > 4) {
        const QString name = file.chopped(4);
        if (name.size() > txtsetNme->maxLength())
            txtsetNme->setMaxLength(static_cast<int>(name.size()));
        txtsetNme->setText(name);
    }
    ExistingSetFiles files = locateExistingSet(st.CurDataDir, lblfilName->text(), txtsetNme->text());
    if (files.outcome != ExistingSetFiles::Outcome::IndexMissing) {
        try {
            recoverSetIfFree(files.idxPath);
        } catch (const PelkError &e) {
            common::ShowErrorBox(st, e);
            closeSoon();
            return;
        }
        files = locateExistingSet(st.CurDataDir, lblfilName->text(), txtsetNme->text());
    }
    if (files.outcome == ExistingSetFiles::Outcome::IndexMissing) {
        showMsg(90);
        closeSoon();
        return;
    }
    st.IdxPath = files.idxPath;
    IdxExt = files.idxPath.right(3);
    MrkExt = QLatin1Char('m') + files.idxPath.right(2);
    if (files.outcome == ExistingSetFiles::Outcome::MarkerMissing) {
        st.ui.messageBox(LangMsg(st, 91) + QLatin1Char(' ') + files.markerName);
        closeSoon();
        return;
    }
    st.MrkPath = files.mrkPath;
    try {
        st.SetHdr = readCurrentHeader(st.IdxPath);
        checkSetHeader(st.SetHdr, st.IdxPath);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        closeSoon();
        return;
    }
    LoadingHeader = -1;
    fillFromHeader(st.SetHdr, true);
    LoadingHeader = 0;
    lookUpShownHeader(true);
}

void frmsethd::DisplayExistingHeader()
{
    lblfilName->setText(txtsetNme->text() + QLatin1Char('.') + IdxExt);
    try {
        st.SetHdr = readCurrentHeader(st.IdxPath);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }
    fillFromHeader(st.SetHdr, false);
    lookUpShownHeader(false);
}

void frmsethd::cmdAccept_Click()
{
    if (m_closing)
        return;
    // The set-exists question is still open: its answer decides where Accept may write.
    if (m_ask && m_ask->isVisible())
        return;

    AcceptFields fields;
    fields.name = txtsetNme->text();
    fields.prodText = txtProd->text();
    fields.pointText = txtStyle->text();
    fields.fontText = txtFont->text();
    fields.linesText = txtLines->text();
    fields.landscape = chkLand->isChecked();
    fields.win95Flag = Win95Flag;
    fields.reservedPoint = ReservedPoint == -1;
    fields.existingFiles = st.ExistingSet == -1;
    const auto findProduct = [this](qint16 code) -> std::optional<ProductDims> {
        rsProd->setIndex(QStringLiteral("ProdIdx"));
        rsProd->Seek(QStringLiteral("="), code);
        if (rsProd->NoMatch())
            return std::nullopt;
        auto v = [&](const char *c) { return static_cast<qint16>(rsProd->value(QString::fromLatin1(c)).toInt()); };
        return ProductDims{v("LabHt"), v("LabWdth"), v("VertRep"), v("labtype")};
    };
    const auto linPinch = [this]() -> std::optional<qint16> {
        const auto row = getstyle(*rsStyle, txtStyle->text());
        return row ? std::optional<qint16>(row->LinPinch) : std::nullopt;
    };
    const AcceptChecksResult checked = runAcceptChecks(fields, findProduct, linPinch);
    if (checked.refusal) {
        const AcceptRefusal &r = *checked.refusal;
        if (r.message)
            showMsg(r.message);
        switch (r.focus) {
        case AcceptFocus::Name:
            txtsetNme->setFocus(Qt::OtherFocusReason);
            break;
        case AcceptFocus::Product:
            if (r.check == 5)
                txtProd->setText(loadProdText());
            txtProd->setFocus(Qt::OtherFocusReason);
            break;
        case AcceptFocus::Point:
            txtStyle->setFocus(Qt::OtherFocusReason);
            break;
        case AcceptFocus::FontList:
            txtFont->setText(DefaultFontName);
            ComFont->setEditText(txtFont->text());
            ComFont->setFocus(Qt::OtherFocusReason);
            break;
        case AcceptFocus::Landscape:
            chkLand->setFocus(Qt::OtherFocusReason);
            break;
        case AcceptFocus::Lines:
            if (r.linesText)
                txtLines->setText(*r.linesText);
            txtLines->setFocus(Qt::OtherFocusReason);
            break;
        }
        return;
    }
    st.MaxLines = checked.maxLines;

    // The set paths must belong to the name shown, and never to a set that exists unanswered.
    if (!m_pathsReady || m_pathsName != txtsetNme->text()) {
        if (newsetcreate() && m_pathsReady && !m_closing)
            cmdAccept_Click();
        return;
    }

    common::BusyPointer busy;
    st.CurSetName = txtsetNme->text();
    HeaderFields h;
    h.description = txtSetDsc->text();
    h.prodText = txtProd->text();
    h.pointText = txtStyle->text();
    for (int i = 0; i < 3; ++i)
        if (OptJust[i]->isChecked()) {
            h.justIndex = i;
            break;
        }
    h.linesText = txtLines->text();
    h.doubleSided = chkDbls->isChecked();
    h.landscape = chkLand->isChecked();
    h.fontText = txtFont->text();
    for (int i = 0; i < 4; ++i)
        h.constants[i] = txtCon[i]->text();
    const common::SetHeader header = composeHeader(h, st.SetHdr.SetJust, st.SetFileStamp);

    const bool indexExisted = QFileInfo::exists(st.IdxPath);
    auto fail = [&](const PelkError &e) {
        common::ShowErrorBox(st, e);
        closeSetFiles(st);
        // Only a file this Accept created goes: an existing set's file holds its markers.
        if (!indexExisted)
            QFile::remove(st.IdxPath);
        closeSoon();
    };
    try {
        writeSetHeader(st.IdxPath, header);
    } catch (const PelkError &e) {
        fail(e);
        return;
    }
    st.SetHdr = header;
    st.LabLines = labLinesFor(header);
    ProdWidth = static_cast<qint16>(rsProd->value(QStringLiteral("LabWdth")).toInt());
    ProdHeight = static_cast<qint16>(rsProd->value(QStringLiteral("LabHt")).toInt());
    CurPitch = CalcPitch(header.SetPoint);
    st.LineWdth = common::kLineWidth;

    selectProductPrinter(header.SetProd);

    try {
        openSetFiles(st);
    } catch (const PelkError &e) {
        fail(e);
        return;
    }

    common::LabelEntryHandOver handOver;
    handOver.Kind = SetKind;
    handOver.HideSave = txtsetNme->text() == kQuickSetName;
    handOver.ConstantCaptions = constantCaptions(h.constants);
    handOver.FontName = txtFont->text().trimmed();
    handOver.FontSize = header.SetPoint;
    handOver.FontBold = BoldDefault != 0;
    handOver.rsProd = rsProd.get();
    handOver.rsStyle = rsStyle.get();
    if (st.OpenLabelEntry)
        st.OpenLabelEntry(handOver);
    m_closing = true;
    close();
}

void frmsethd::CmdCancel_MouseDown()
{
    m_existingBeforeExitPress = st.ExistingSet;
    st.ExistingSet = -1;
}

void frmsethd::CmdCancel_Click()
{
    if (SetKind == QLatin1String("Q")) {
        for (const QString &p : {st.IdxPath, st.MrkPath})
            if (QFileInfo(p).fileName().startsWith(kQuickSetName + QLatin1Char('.'), Qt::CaseInsensitive))
                QFile::remove(p);
    }
    m_closing = true;
    close();
}

// ---- field behaviour: product, point code, font, lines, constants, sideways ----

namespace {

const QString kLinesWillNotFit = QStringLiteral("Number of lines will not fit with this product and point size");
const QString kLinesTooWide = QStringLiteral("Some lines of text will not fit with the change you wish to make.");

bool onRow(const common::db::Recordset &rs) { return !rs.NoMatch() && !rs.IsBOF() && !rs.IsEOF(); }

qint16 columnOf(const common::db::Recordset &rs, const char *column)
{
    return static_cast<qint16>(rs.value(QString::fromLatin1(column)).toInt());
}

} // namespace

void frmsethd::selectTrimmed(QLineEdit *box)
{
    if (const QString t = box->text().trimmed(); !t.isEmpty())
        box->setSelection(0, static_cast<int>(t.size()));
}

bool frmsethd::seekProduct(qint16 code)
{
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), code);
    return !rsProd->NoMatch();
}

std::optional<qint16> frmsethd::capacityOfCurrentRows() const
{
    if (!onRow(*rsProd) || !onRow(*rsStyle))
        return std::nullopt;
    const int dim = columnOf(*rsProd, chkLand->isChecked() ? "LabWdth" : "LabHt");
    return static_cast<qint16>(lineCapacity(dim, currentStyleRow(*rsStyle).LinPinch));
}

void frmsethd::restoreProduct(bool untickLandscape)
{
    comProd->setEditText(SavedProdListText);
    txtProd->setText(SavedProdText);
    // Keep the product table on the product shown, for the checks and the windows after.
    if (seekProduct(toWholeNumber(numberOfText(SavedProdText))))
        ProdWidth = columnOf(*rsProd, "LabWdth");
    if (untickLandscape)
        chkLand->setChecked(false);
}

void frmsethd::DsplLinesShown()
{
    if (st.ExistingSet == -1)
        return;
    if (const auto fit = DsplLines(*rsProd, *rsStyle, txtProd->text(), txtStyle->text(), chkLand->isChecked(),
                                   txtLines->text())) {
        st.MaxLines = fit->maxLines;
        txtLines->setText(fit->linesText);
    }
}

bool frmsethd::getstyleShown()
{
    const auto row = getstyle(*rsStyle, txtStyle->text());
    if (!row) {
        showMsg(93);
        txtStyle->setFocus(Qt::OtherFocusReason);
        return false;
    }
    comStyle->setEditText(pointRowText(row->PointSiz, row->Desc));
    CurPitch = CalcPitch(row->PointSiz);
    return true;
}

bool frmsethd::chkfontpoint(float tmpval)
{
    if (!isReservedPointCode(tmpval))
        return false;
    showMsg(597);
    ResetPointText = QStringLiteral("10");
    txtStyle->setText(ResetPointText);
    getstyleShown();
    refreshApproxChars();
    ReservedPoint = -1;
    return true;
}

std::optional<QString> frmsethd::printerFontNamed(const QString &text, bool trimBothEnds) const
{
    const auto cut = [trimBothEnds](const QString &t) { return trimBothEnds ? t.trimmed() : common::rtrimmed(t); };
    const QString wanted = cut(text);
    for (const QString &font : platform::printerFonts(st.AppDir))
        if (cut(font) == wanted)
            return font;
    return std::nullopt;
}

void frmsethd::CheckChange(qint16 &NotFit)
{
    const float point = static_cast<float>(numberOfText(txtStyle->text()));
    const platform::MeasureFont font{txtFont->text(), point, BoldDefault != 0,
                                     pointBase(point) != 0 ? CalcPitch(point) : 0.0f};
    if (st.ExistingSet != -1)
        return;
    NotFit = 0;
    if (!onRow(*rsProd))
        return; // no label to hold the lines to
    const platform::PrinterTextMeasure measure(st.AppDir, font);
    try {
        if (storedLinesTooWide(st.IdxPath, st.MrkPath, st.LineWdth, toWholeNumber(numberOfText(txtLines->text())),
                               columnOf(*rsProd, "LabWdth"),
                               [&measure](const QString &line) { return measure.widthTwips(line); }))
            NotFit = -1;
    } catch (const PelkError &e) {
        // A set that cannot be read cannot be shown to fit: the change is not let through.
        common::ShowErrorBox(st, e);
        NotFit = -1;
        return;
    }
    if (NotFit == -1)
        st.ui.messageBox(kLinesTooWide);
}

bool frmsethd::storedLinesRefuse()
{
    qint16 notFit = 0;
    CheckChange(notFit);
    return notFit == -1;
}

bool frmsethd::txtProd_LostFocus()
{
    if (m_closing)
        return true;
    if (!seekProduct(toWholeNumber(numberOfText(txtProd->text()))) ||
        !rsProd->value(QStringLiteral("Active")).toBool()) {
        showMsg(89);
        txtProd->setText(loadProdText());
        return false;
    }
    ShowProductRow();
    LandscapeOnlyProd = columnOf(*rsProd, "labtype") == 6 ? -1 : 0;
    const bool tickedHere = LandscapeOnlyProd == -1 && !chkLand->isChecked();
    if (LandscapeOnlyProd == -1)
        chkLand->setChecked(true);
    ProdWidth = columnOf(*rsProd, "LabWdth");
    if (st.ExistingSet == -1) {
        getstyle(*rsStyle, txtStyle->text());
        if (const auto capacity = capacityOfCurrentRows()) {
            st.MaxLines = clampedCapacity(*capacity);
            if (numberOfText(txtLines->text()) > st.MaxLines) {
                st.ui.messageBox(kLinesWillNotFit);
                restoreProduct(tickedHere);
                return false;
            }
        }
        seekProduct(toWholeNumber(numberOfText(txtProd->text())));
        if (storedLinesRefuse()) {
            restoreProduct(tickedHere);
            return false;
        }
    }
    ProdWidth = columnOf(*rsProd, "LabWdth");
    ProdHeight = columnOf(*rsProd, "LabHt");
    refreshApproxChars();
    DsplLinesShown();
    fillFontList();
    return true;
}

void frmsethd::comProd_GotFocus()
{
    SavedProdText = txtProd->text();
    SavedProdListText = comProd->currentText();
}

void frmsethd::ProductFromList()
{
    const int row = comProd->currentIndex();
    txtProd->setText(row >= 0 ? productCodeOfRow(comProd->itemText(row)) : QString());
    if (st.ExistingSet != -1 || LoadingHeader == -1) {
        if (txtProd->text().isEmpty() || !seekProduct(toWholeNumber(numberOfText(txtProd->text())))) {
            showMsg(89);
            txtProd->setFocus(Qt::OtherFocusReason);
        } else {
            ShowProductRow();
            ProdWidth = columnOf(*rsProd, "LabWdth");
            txtStyle->setFocus(Qt::OtherFocusReason);
        }
    }
    refreshApproxChars();
}

void frmsethd::comProd_Click()
{
    if (m_closing)
        return;
    if (st.ExistingSet == -1) {
        txtProd->setText(productCodeOfRow(comProd->currentText()));
        seekProduct(toWholeNumber(numberOfText(txtProd->text())));
        getstyle(*rsStyle, txtStyle->text());
        if (const auto capacity = capacityOfCurrentRows()) {
            st.MaxLines = clampedCapacity(*capacity);
            if (numberOfText(txtLines->text()) > st.MaxLines) {
                txtProd->setText(SavedProdText);
                txtProd->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        if (storedLinesRefuse()) {
            restoreProduct(false);
            txtProd->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    ProductFromList();
    DsplLinesShown();
}

void frmsethd::txtStyle_GotFocus()
{
    SavedPointText = txtStyle->text();
    if (ReservedPoint == -1)
        txtStyle->setText(ResetPointText);
    selectTrimmed(txtStyle);
    ReservedPoint = 0;
}

bool frmsethd::txtStyle_LostFocus()
{
    if (m_closing)
        return true;
    if (chkfontpoint(static_cast<float>(numberOfText(txtStyle->text()))))
        return false;
    if (st.ExistingSet == -1) {
        if (storedLinesRefuse()) {
            txtStyle->setText(SavedPointText);
            return false;
        }
    }
    const auto row = getstyle(*rsStyle, txtStyle->text());
    if (!row) {
        showMsg(93);
        txtStyle->setText(loadPointText());
        getstyle(*rsStyle, txtStyle->text());
        return true;
    }
    if (!cpiPointFits(txtFont->text(), row->PointSiz)) {
        showMsg(97);
        txtStyle->setText(SavedPointText);
        txtFont->setFocus(Qt::OtherFocusReason);
        return true;
    }
    comStyle->setEditText(pointRowText(row->PointSiz, row->Desc));
    if (seekProduct(toWholeNumber(numberOfText(txtProd->text())))) {
        if (const auto capacity = capacityOfCurrentRows()) {
            st.MaxLines = *capacity;
            if (st.MaxLines < 1) {
                showMsg(96);
                return false;
            }
        }
    }
    CurPitch = CalcPitch(row->PointSiz);
    refreshApproxChars();
    DsplLinesShown();
    return true;
}

void frmsethd::comStyle_GotFocus()
{
    SavedPointListText = comStyle->currentText();
    SavedPointText = txtStyle->text();
    ReservedPoint = 0;
}

void frmsethd::comStyle_Click()
{
    if (m_closing)
        return;
    const int index = comStyle->currentIndex();
    if (index < 0)
        return;
    const auto code = static_cast<float>(numberOfText(comStyle->itemText(index).section(QLatin1Char(' '), 0, 0)));
    if (chkfontpoint(code)) {
        PointRefused = -1;
        txtFont->setFocus(Qt::OtherFocusReason);
        return;
    }
    txtStyle->setText(singleText(code));
    const auto row = getstyle(*rsStyle, txtStyle->text());
    if (!row) {
        showMsg(93);
        txtFont->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!cpiPointFits(txtFont->text(), row->PointSiz)) {
        showMsg(97);
        txtStyle->setText(SavedPointText);
        PointRefused = -1;
        txtFont->setFocus(Qt::OtherFocusReason);
        return;
    }
    CurPitch = CalcPitch(row->PointSiz);
    refreshApproxChars();
    DsplLinesShown();
}

bool frmsethd::comStyle_LostFocus()
{
    if (m_closing || st.ExistingSet != -1)
        return true;
    if (storedLinesRefuse()) {
        comStyle->setEditText(SavedPointListText);
        txtStyle->setText(SavedPointText);
        getstyle(*rsStyle, txtStyle->text());
        txtStyle->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void frmsethd::applyCpiFont()
{
    CpiPos = static_cast<qint16>(cpiPosition(txtFont->text()));
    if (CpiPos == 0)
        return;
    FontCpi = CharPerInch(txtFont->text(), CpiPos);
    // "cpi" with no number before it gives no pitch, and so no point code.
    if (const auto code = cpiPointText(FontCpi)) {
        CpiPoint = 120.0f / FontCpi;
        txtStyle->setText(*code);
        getstyleShown();
    }
}

void frmsethd::txtFont_GotFocus()
{
    if (PointRefused == -1)
        comStyle->setEditText(SavedPointListText);
    PointRefused = 0;
    SavedFontText = txtFont->text();
    SavedFontListText = ComFont->currentText();
    selectTrimmed(txtFont);
}

bool frmsethd::txtFont_LostFocus()
{
    if (m_closing)
        return true;
    if (st.ExistingSet == -1) {
        if (storedLinesRefuse()) {
            txtFont->setText(SavedFontText);
            return false;
        }
    }
    applyCpiFont();
    if (onRow(*rsProd))
        ProdHeight = columnOf(*rsProd, "LabHt");
    refreshApproxChars();
    DsplLinesShown();
    if (printerFontNamed(txtFont->text(), false)) {
        ComFont->setEditText(txtFont->text());
        return true;
    }
    showMsg(98);
    ComFont->setFocus(Qt::OtherFocusReason);
    return true;
}

void frmsethd::ComFont_GotFocus()
{
    SavedFontText = txtFont->text();
    SavedFontListText = ComFont->currentText();
}

void frmsethd::ComFont_Click()
{
    if (m_closing)
        return;
    const int index = ComFont->currentIndex();
    if (index < 0)
        return;
    txtFont->setText(ComFont->itemText(index));
    if (st.ExistingSet == -1) {
        if (storedLinesRefuse()) {
            ComFont->setEditText(SavedFontListText);
            txtFont->setText(SavedFontText);
            ComFont->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    applyCpiFont();
    if (CpiPos != 0)
        txtLines->setFocus(Qt::OtherFocusReason);
    refreshApproxChars();
    DsplLinesShown();
}

bool frmsethd::ComFont_LostFocus()
{
    if (m_closing)
        return true;
    if (const auto font = printerFontNamed(ComFont->currentText(), true)) {
        ComFont->setEditText(*font);
        return true;
    }
    showMsg(98);
    return false;
}

bool frmsethd::txtLines_LostFocus()
{
    if (m_closing)
        return true;
    if (LoadingHeader != -1)
        if (const auto capacity = capacityOfCurrentRows())
            st.MaxLines = clampedCapacity(*capacity);
    const double lines = numberOfText(txtLines->text());
    if (lines > st.MaxLines) {
        showMsg(88);
        txtLines->setText(QString::number(st.MaxLines));
        return true;
    }
    st.LabLines = toWholeNumber(lines);
    return true;
}

bool frmsethd::txtCon_LostFocus(int index)
{
    // A blank constant ends the constants.
    if (!m_closing && common::rtrimmed(txtCon[index]->text()).isEmpty())
        cmdAccept->setFocus(Qt::OtherFocusReason);
    return true;
}

void frmsethd::chkLand_Click()
{
    if (LoadingHeader == -1)
        return;
    if (onRow(*rsProd))
        ProdHeight = columnOf(*rsProd, "LabHt");
    refreshApproxChars();
    DsplLinesShown();
}

void frmsethd::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmsethd::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    if (m_ask)
        m_ask->close();
    st.ExistingSet = 0;
    rsProd.reset();
    rsStyle.reset();
    rsDeflt.reset();
    MainDb.Close();
    QWidget::closeEvent(event);
}

} // namespace sets
