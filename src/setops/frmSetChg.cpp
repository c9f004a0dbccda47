/*
 * Edits one set's stored header (name, description, product, font, point code, lines and
 * justification) and rewrites the set with it. Construction lays out the controls, registers the
 * checks the product, font and point-code boxes run on losing focus, and loads the product and
 * style lists. Form_Activate sets the captions, and showStoredSet copies the stored header both
 * into the read-only labels and into the edit boxes; it refuses and closes when the files, the
 * product or the point code cannot be found. The box checks, the combo choices and the lines box
 * keep MaxLines, the lines that fit the chosen product and point code, up to date. Accept checks
 * the codes and lines again, asks before the lines shrink, and passes a HeaderChange and a lines
 * step to RewriteSet, which is guarded by the set as seen at activation.
 */
#include "setops/frmSetChg.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/Errors.h"
#include "common/MessageTable.h"
#include "common/Paths.h"
#include "common/RecordFile.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "common/WorkWindows.h"
#include "platform/PrinterFonts.h"
#include "setops/ChangeSetRules.h"
#include "setops/RewriteSet.h"
#include "setops/frmGlobal.h"
#include "sets/MarkerFile.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <utility>

namespace setops {

using common::LangMsg;
using common::PelkError;
using common::placeTwips;
using sets::numberOfText;

namespace {

// Used for both the bold label font and the plain box font.
const QString kSansSerif = QStringLiteral("MS Sans Serif");

// Typed characters the product and point-code boxes take; codes the window writes there
// itself ("607.0588") may be longer.
constexpr int kTypedCodeLength = 3;

} // namespace

frmSetChg::frmSetChg(common::AppState &state, QWidget *parent) : SetWindow(state, parent)
{
    setObjectName(QStringLiteral("frmSetChg"));
    // Created before layOut, which registers the field checks with it.
    m_checks = new common::FieldChecks(this);
    layOut();
    // Help topic 29 is offered only once the window is activated; before that the topic is 0.
    common::enableContextHelp(st, this, [this] { return m_activated ? 29 : 0; });
    Form_Load();
}

frmSetChg::~frmSetChg() = default;

void frmSetChg::layOut()
{
    setFixedSize(common::twipsToPx(9600), common::twipsToPx(6300));
    const QFont labelFont = common::screenFont(kSansSerif, 8.25, true);
    const QFont boxFont = common::screenFont(kSansSerif, 8.25, false);
    auto label = [&](const char *name, int left, int top, int width) { return placeLabel(name, labelFont, left, top, width); };
    auto box = [&](const char *name, int left, int top, int width, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(boxFont);
        // A maxLength of 0 sets no limit; the code boxes are held to three typed characters by
        // eventFilter instead, so codes the window writes itself can be longer.
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        e->setValidator(new common::TextValidator({}, e));
        placeTwips(e, left, top, width, 315);
        return e;
    };
    auto combo = [&](const char *name, int left, int top, int width) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setFont(boxFont);
        c->setEditable(true);
        // Editable without inserting, so typed text never becomes a new item.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
        placeTwips(c, left, top, width, 360);
        return c;
    };

    layOutStoredHeader(labelFont);

    // Edit fields.
    lblSetNme = label("lblSetNme", 120, 2160, 1200);
    txtsetNme = box("txtsetNme", 1380, 2160, 3800, 25);
    lblSetDsc = label("lblSetDsc", 120, 2580, 1200);
    txtSetDsc = box("txtSetDsc", 1380, 2580, 7900, 50);
    lblProd = label("lblProd", 120, 3000, 1200);
    txtProd = box("txtProd", 1380, 3000, 600, 0);
    comProd = combo("comProd", 2100, 3000, 7200);
    lblFont = label("lblFont", 120, 3420, 1200);
    txtFont = box("txtFont", 1380, 3420, 2500, 0);
    ComFont = combo("ComFont", 4000, 3420, 3600);
    lblStyle = label("lblStyle", 120, 3840, 1200);
    txtStyle = box("txtStyle", 1380, 3840, 900, 0);
    comStyle = combo("comStyle", 2400, 3840, 3600);
    lblLines = label("lblLines", 120, 4260, 1200);
    txtLines = box("txtLines", 1380, 4260, 600, 0);
    ComFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    framAlign = new QGroupBox(this);
    framAlign->setObjectName(QStringLiteral("framAlign"));
    framAlign->setFont(labelFont);
    placeTwips(framAlign, 2400, 4260, 2700, 1335);
    // OptJust[2] is placed on top, then 0 and 1, matching the tab order below.
    const int justTop[3] = {660, 960, 360};
    for (int i = 0; i < 3; ++i) {
        OptJust[i] = new QRadioButton(framAlign);
        OptJust[i]->setObjectName(QStringLiteral("OptJust(%1)").arg(i));
        OptJust[i]->setFont(labelFont);
        placeTwips(OptJust[i], 240, justTop[i], 2300, 285);
    }

    cmdAccept = placeButton("cmdAccept", labelFont, 5700, 4500);
    CmdCancel = placeButton("CmdCancel", labelFont, 5700, 5040);
    // Leaving a field for Exit would run its checks.
    CmdCancel->setFocusPolicy(Qt::TabFocus);
    lblWait = label("lblWait", 5700, 5640, 3600);
    lblWait->setVisible(false);

    QWidget *order[] = {txtsetNme, txtSetDsc, txtProd, comProd, txtFont, ComFont, txtStyle, comStyle,
                        txtLines,  OptJust[2], OptJust[0], OptJust[1], cmdAccept, CmdCancel};
    // Each control is chained to the one before it.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The filter handles focus arrival for every box and key presses for the two code boxes.
    for (QLineEdit *e : {txtsetNme, txtSetDsc, txtProd, txtFont, txtStyle, txtLines})
        e->installEventFilter(this);
    // Only the product, font and point-code boxes have lost-focus checks.
    m_checks->add(txtProd, [this] { return txtProd_LostFocus(); });
    m_checks->add(txtFont, [this] { return txtFont_LostFocus(); });
    m_checks->add(txtStyle, [this] { return txtStyle_LostFocus(); });

    // activated fires only on a user's choice, so the setEditText and setCurrentIndex calls
    // elsewhere do not run these handlers.
    connect(comProd, &QComboBox::activated, this, &frmSetChg::comProd_Click);
    connect(comStyle, &QComboBox::activated, this, &frmSetChg::comStyle_Click);
    connect(ComFont, &QComboBox::activated, this, &frmSetChg::ComFont_Click);
    connect(cmdAccept, &QPushButton::clicked, this, &frmSetChg::cmdAccept_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmSetChg::CmdCancel_Click);
    common::cancelOnEscape(this, [this] { CmdCancel_Click(); });
}

void frmSetChg::showMsg(int number) { st.ui.messageBox(LangMsg(st, number)); }

void frmSetChg::refuse(int number)
{
    // Refusals come from Activate: the window goes once the handler has returned.
    showMsg(number);
    m_closing = true;
    QTimer::singleShot(0, this, [this] { close(); });
}

void frmSetChg::Form_Load()
{
    common::BusyPointer busy;
    try {
        MainDb.Open(common::paths::resolve(st.AppDir, QLatin1String(common::db::Database::FileName)));
        rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
        rsStyle = MainDb.OpenRecordset(QStringLiteral("tblStyle"));
        rsDeflt = common::db::OpenSettingsRow(MainDb);
        // Without a settings row: product order 0, not metric, Arial as default font, and neither
        // flag set.
        if (rsDeflt->NoMatch()) {
            ProdOrder = 0;
            Metric = 0;
            DfltFont = QStringLiteral("Arial");
            DfltCpi = 0;
            DfltOnly = 0;
        } else {
            ProdOrder = static_cast<quint8>(rsDeflt->value(QStringLiteral("DftSort")).toInt());
            Metric = static_cast<quint8>(rsDeflt->value(QStringLiteral("DftMetric")).toInt());
            DfltFont = rsDeflt->value(QStringLiteral("Dfont")).toString();
            DfltOnly = static_cast<quint8>(rsDeflt->value(QStringLiteral("DDfltFont")).toInt());
            // The default font counts as a cpi font when its name contains "cpi" in any case.
            DfltCpi = DfltFont.toLower().contains(QLatin1String("cpi")) ? -1 : 0;
        }
        // ProdOrder 1 lists products by ProdIdx; any other value uses ProdIdx2.
        rsProd->setIndex(ProdOrder == 1 ? QStringLiteral("ProdIdx") : QStringLiteral("ProdIdx2"));
        // Only rows whose Active field is true are offered.
        for (rsProd->MoveFirst(); !rsProd->IsEOF(); rsProd->MoveNext())
            if (rsProd->value(QStringLiteral("Active")).toBool())
                comProd->addItem(productListText(*rsProd, Metric));
        rsStyle->setIndex(QStringLiteral("StyleIdx"));
        for (rsStyle->MoveFirst(); !rsStyle->IsEOF(); rsStyle->MoveNext()) {
            const sets::StyleRow row = sets::currentStyleRow(*rsStyle);
            comStyle->addItem(sets::pointRowText(row.PointSiz, row.Desc));
        }
        // No entry appears chosen until showStoredSet fills them.
        comProd->setEditText(QString());
        comStyle->setEditText(QString());
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        m_closing = true;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void frmSetChg::SetCaptions()
{
    setWindowTitle(LangMsg(st, 367));
    lblNme->setText(LangMsg(st, 62));
    lblSetNme->setText(LangMsg(st, 62));
    lblDesc->setText(LangMsg(st, 63));
    lblSetDsc->setText(LangMsg(st, 63));
    lblFont->setText(LangMsg(st, 74));
    lblFont1->setText(LangMsg(st, 74));
    lblProd1->setText(LangMsg(st, 64));
    lblProd->setText(LangMsg(st, 64));
    lblPstyle->setText(LangMsg(st, 65));
    lblStyle->setText(LangMsg(st, 65));
    lblLns->setText(LangMsg(st, 66));
    lblLines->setText(LangMsg(st, 66));
    framAlign->setTitle(LangMsg(st, 69));
    lblJst->setText(LangMsg(st, 69));
    OptJust[2]->setText(LangMsg(st, 70));
    OptJust[0]->setText(LangMsg(st, 71));
    OptJust[1]->setText(LangMsg(st, 72));
    cmdAccept->setText(LangMsg(st, 369));
    CmdCancel->setText(LangMsg(st, 370));
    lblWait->setText(LangMsg(st, 291));
}

void frmSetChg::DsplProdCom() { comProd->setEditText(productListText(*rsProd, Metric)); }

bool frmSetChg::seekProduct(const QString &text)
{
    // The index is set on each call, because Form_Load may have left ProdIdx2 in place. A match
    // leaves the cursor on the row that DsplProdCom and linesThatFit read.
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), sets::toWholeNumber(numberOfText(text)));
    return !rsProd->NoMatch();
}

void frmSetChg::Form_Activate()
{
    common::BusyPointer busy;
    SetCaptions();
    st.CfgDataDir = common::paths::withTrailingSep(st.CfgDataDir);
    showStoredSet();
}

void frmSetChg::showStoredSet()
{
    const QString found = common::paths::findExisting(st.CfgDataDir, lblfilName->text());
    if (found.isEmpty() || lblfilName->text().isEmpty())
        return refuse(90);
    m_files.IdxPath = found;
    const sets::MarkerFileOf marker = sets::markerFileOf(found);
    if (!marker.found()) {
        st.ui.messageBox(marker.missingText(LangMsg(st, 91) + lblDNme->text() + QStringLiteral(".m") + found.right(2)));
        m_closing = true;
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    m_files.MrkPath = marker.path;
    common::SetHeader h;
    try {
        // Seen before it is read: Accept writes only while the set is still these files.
        m_seen = sets::seeSet(m_files);
        h = sets::readSetHeader(m_files.IdxPath);
    } catch (const PelkError &e) {
        common::ShowErrorBox(st, e);
        m_closing = true;
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    const QString just = h.SetJust.isEmpty() ? QString() : h.SetJust.left(1);
    // The first character picks the button: "0" gives 0, "1" gives 1, and anything else, empty
    // included, gives 2; for example "1R" gives 1.
    const int justIndex = just == QLatin1String("0") ? 0 : just == QLatin1String("1") ? 1 : 2;
    txtsetNme->setText(lblDNme->text().trimmed());
    lblDDesc->setText(h.SetDsc);
    txtSetDsc->setText(h.SetDsc.trimmed());
    lblDProd->setText(QString::number(h.SetProd));
    txtProd->setText(lblDProd->text());
    lblDStyle->setText(sets::singleText(h.SetPoint));
    txtStyle->setText(lblDStyle->text());
    // Shows the button's caption, so SetCaptions must already have run, as Form_Activate ensures.
    lblDjust->setText(OptJust[justIndex]->text());
    OptJust[justIndex]->setChecked(true);
    lblDLine->setText(QString::number(h.SetLines));
    txtLines->setText(lblDLine->text());
    lblDFont->setText(h.SetFont.trimmed());
    txtFont->setText(h.SetFont.trimmed());
    Lands = h.SetLand == -1 ? 1 : 0;
    DblSd = h.SetDbl == -1 ? 1 : 0;

    // The stored product is sought in the whole table: one no longer offered still shows.
    if (seekProduct(txtProd->text())) {
        lblProdNme->setText(storedProductText(*rsProd));
        DsplProdCom();
    } else {
        lblProdNme->clear();
        comProd->setEditText(QString());
    }
    const auto style = sets::getstyle(*rsStyle, txtStyle->text());
    const QString styleText = style ? sets::pointRowText(style->PointSiz, style->Desc) : QString();
    lblStylDesc->setText(styleText);
    comStyle->setEditText(styleText);
    st.ExistingSet = -1;
    txtProd->setFocus(Qt::OtherFocusReason);
    // The combos stay empty when the product or style lookup failed, giving refusal 89 or 93.
    if (comProd->currentText().isEmpty())
        return refuse(89);
    if (comStyle->currentText().isEmpty())
        return refuse(93);

    // The font list comes from the printer fonts, and fonts.text is the entry shown.
    const sets::FontChoice fonts =
        sets::GetFontsForPrinter(platform::printerFonts(st.AppDir), DfltOnly, DfltCpi, txtFont->text(), DfltFont, 0);
    ComFont->clear();
    ComFont->addItems(fonts.items);
    ComFont->setCurrentIndex(ComFont->findText(fonts.text));
    ComFont->setEditText(fonts.text);
    // Uses the product row left by seekProduct; the page counts as landscape when Lands is 1.
    MaxLines = linesThatFit(*rsProd, *style, Lands == 1);
}

void frmSetChg::fontSetsPoint()
{
    CpiPos = static_cast<qint16>(sets::cpiPosition(txtFont->text()));
    // A font name with no cpi position leaves the point code as it is.
    if (CpiPos == 0)
        return;
    CpiNum = sets::CharPerInch(txtFont->text(), CpiPos);
    // The point code is derived from the font's characters per inch, and its style row is then
    // looked up.
    if (const auto code = sets::cpiPointText(CpiNum))
        txtStyle->setText(*code);
    if (const auto row = sets::getstyle(*rsStyle, txtStyle->text())) {
        comStyle->setEditText(row->Desc);
        // A code that is found moves focus on to the lines; one that is not shows 93 and returns
        // to the point code.
        txtLines->setFocus(Qt::OtherFocusReason);
    } else {
        showMsg(93);
        txtStyle->setFocus(Qt::OtherFocusReason);
    }
}

bool frmSetChg::txtProd_LostFocus()
{
    // While closing, every check passes so that nothing holds focus.
    if (m_closing)
        return true;
    if (!seekProduct(txtProd->text())) {
        showMsg(89);
        return false;
    }
    DsplProdCom();
    return true;
}

bool frmSetChg::txtFont_LostFocus()
{
    if (m_closing)
        return true;
    // Runs before the name check, so a cpi font sets the point code even when the name is then
    // replaced.
    fontSetsPoint();
    const QString wanted = common::rtrimmed(txtFont->text());
    // Names are compared ignoring trailing blanks. An unknown font shows 98 and is replaced by the
    // default font, yet the check still returns true and never holds focus in the box.
    for (const QString &font : platform::printerFonts(st.AppDir)) {
        if (common::rtrimmed(font) == wanted) {
            ComFont->setEditText(txtFont->text());
            return true;
        }
    }
    showMsg(98);
    txtFont->setText(DfltFont);
    ComFont->setEditText(txtFont->text());
    ComFont->setFocus(Qt::OtherFocusReason);
    return true;
}

bool frmSetChg::pointCodeRefused()
{
    const int refusal =
        sets::chkfontpointForChangeSet(static_cast<float>(numberOfText(txtStyle->text())), txtFont->text());
    if (!refusal)
        return false;
    showMsg(refusal);
    // Refusal 597 also puts "10" in the point-code box.
    if (refusal == 597)
        txtStyle->setText(QStringLiteral("10"));
    PointErr = -1;
    return true;
}

void frmSetChg::txtStyle_GotFocus()
{
    // Case-sensitive here, unlike the default-font test in Form_Load.
    if (txtFont->text().contains(QLatin1String("cpi"))) {
        // Sent back before entering: leaving the field is no entry to check.
        m_pointEntryRefused = true;
        showMsg(97);
        txtFont->setFocus(Qt::OtherFocusReason);
        return;
    }
    common::selectTrimmedText(txtStyle);
}

bool frmSetChg::txtStyle_LostFocus()
{
    // std::exchange clears the flag while testing it, so only the one departure after a refusal is
    // skipped.
    if (m_closing || std::exchange(m_pointEntryRefused, false))
        return true;
    PointErr = 0;
    if (pointCodeRefused())
        return false;
    const auto row = sets::getstyle(*rsStyle, txtStyle->text());
    if (!row) {
        showMsg(93);
        return false;
    }
    comStyle->setEditText(row->Desc);
    // MaxLines changes only when the product is also found.
    if (seekProduct(txtProd->text()))
        MaxLines = linesThatFit(*rsProd, *row, Lands == 1);
    return true;
}

bool frmSetChg::fitLinesToCodes(bool showRefusal)
{
    // Empty codes are reported only when showRefusal is set; a missing product or style is always
    // reported.
    const bool prodEmpty = txtProd->text().trimmed().isEmpty();
    if (prodEmpty || txtStyle->text().trimmed().isEmpty()) {
        if (showRefusal) {
            showMsg(86);
            (prodEmpty ? txtProd : txtStyle)->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    // Codes the tables lack give no lines that fit: refused as their own fields refuse them.
    if (!seekProduct(txtProd->text())) {
        showMsg(89);
        txtProd->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const auto row = sets::getstyle(*rsStyle, txtStyle->text());
    if (!row) {
        showMsg(93);
        txtStyle->setFocus(Qt::OtherFocusReason);
        return false;
    }
    MaxLines = linesThatFit(*rsProd, *row, Lands == 1);
    return true;
}

void frmSetChg::txtLines_GotFocus()
{
    if (!fitLinesToCodes(true))
        return;
    // Entered lines above the limit are cut to it; for example 12 with MaxLines 9 becomes 9.
    if (numberOfText(txtLines->text()) > MaxLines)
        txtLines->setText(QString::number(MaxLines));
    common::selectTrimmedText(txtLines);
}

void frmSetChg::ComFont_Click()
{
    // -1 when the edit text matches no item.
    if (ComFont->currentIndex() < 0)
        return;
    txtFont->setText(ComFont->currentText());
    fontSetsPoint();
}

void frmSetChg::comProd_Click()
{
    const QString entry = comProd->currentText();
    // The product number is taken after the last '='; for example "... = 12" gives "12". With no
    // '=', lastIndexOf gives -1 and the whole text is kept.
    txtProd->setText(entry.mid(entry.lastIndexOf(QLatin1Char('=')) + 1).trimmed());
    if (seekProduct(txtProd->text())) {
        DsplProdCom();
        txtStyle->setFocus(Qt::OtherFocusReason);
    } else {
        showMsg(89);
        txtProd->setFocus(Qt::OtherFocusReason);
    }
}

void frmSetChg::comStyle_Click()
{
    // The code as the row holds it: 7.5 stays 7.5, and a fixed-pitch code keeps its fraction.
    txtStyle->setText(sets::pointCodeOfRow(comStyle->currentText()));
    const auto row = sets::getstyle(*rsStyle, txtStyle->text());
    if (!row) {
        showMsg(93);
        txtStyle->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (seekProduct(txtProd->text()))
        MaxLines = linesThatFit(*rsProd, *row, Lands == 1);
}

void frmSetChg::cmdAccept_Click()
{
    if (m_closing)
        return;
    // The point code is checked first; PointErr is reset only once it passes.
    if (pointCodeRefused()) {
        txtStyle->setFocus(Qt::OtherFocusReason);
        return;
    }
    PointErr = 0;
    // The lines that fit are taken afresh from the codes shown.
    if (!fitLinesToCodes(false)) {
        // fitLinesToCodes(false) is silent about empty codes, so Accept reports them here; its
        // other refusals have already shown their message.
        if (txtProd->text().trimmed().isEmpty() || txtStyle->text().trimmed().isEmpty()) {
            showMsg(86);
            (txtProd->text().trimmed().isEmpty() ? txtProd : txtStyle)->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    const LinesVerdict verdict = checkNewLines(txtLines->text(), MaxLines);
    if (verdict.message) {
        showMsg(verdict.message);
        txtLines->setFocus(Qt::OtherFocusReason);
        return;
    }
    // When the new count is below the stored one, the user must confirm with OK; Cancel returns to
    // the lines box.
    const int stored = static_cast<int>(numberOfText(lblDLine->text()));
    if (stored > verdict.lines) {
        st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(LangMsg(st, 371), common::MsgButtons::OKCancel));
        if (st.MsgAnswer != common::vbOK) {
            txtLines->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    HeaderChange change;
    change.name = txtsetNme->text();
    change.description = txtSetDsc->text();
    change.font = txtFont->text();
    change.product = sets::toWholeNumber(numberOfText(txtProd->text()));
    change.point = static_cast<float>(numberOfText(txtStyle->text()));
    // Takes the first checked button; index i is the digit showStoredSet reads back: 0 for "0", 1
    // for "1", 2 otherwise.
    for (int i = 0; i < 3 && change.justification < 0; ++i)
        if (OptJust[i]->isChecked())
            change.justification = i;
    change.lines = verdict.lines;

    st.CurSetName = txtsetNme->text();
    // RewriteSet gets the header edit, which always accepts, a lines step from the stored to the
    // new count that takes account of double-sided sets, and m_seen to hold the write to the files
    // seen at activation.
    const auto done = writeShownSet(lblWait, [&] {
        return RewriteSet(
            st, m_files.IdxPath, m_files.MrkPath,
            [&](common::SetHeader &h) {
                applyHeaderChange(h, change);
                return true;
            },
            changeLinesStep(stored, verdict.lines, DblSd == 1), &m_seen);
    });
    // An empty or false result leaves the window open with its entries.
    if (!done.value_or(false))
        return;
    showMsg(373);
    m_closing = true;
    close();
}

void frmSetChg::CmdCancel_Click()
{
    m_closing = true;
    close();
}

bool frmSetChg::eventFilter(QObject *watched, QEvent *event)
{
    // Focus arrivals are ignored while closing.
    if (event->type() == QEvent::FocusIn && !m_closing) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Coming back to the window after a box is not arriving at the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == txtStyle)
                txtStyle_GotFocus();
            else if (watched == txtLines)
                txtLines_GotFocus();
            else
                common::selectTrimmedText(static_cast<QLineEdit *>(watched));
        }
    } else if (event->type() == QEvent::KeyPress && (watched == txtProd || watched == txtStyle)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *box = static_cast<QLineEdit *>(watched);
        // A printable key is refused when the box would then hold more than three characters,
        // counting the selection as replaced. For example, "60" plus "7" gives 3 and is allowed;
        // "607" with nothing selected plus "5" gives 4 and is refused; "607" all selected plus "5"
        // gives 1. Control characters below 32 pass.
        if (!key->text().isEmpty() && key->text().at(0).unicode() >= 32 &&
            box->text().size() - box->selectedText().size() + key->text().size() > kTypedCodeLength)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void registerSetOpsWindows(common::WorkWindows &windows)
{
    // Each name gets a factory that creates the window without a parent.
    windows.registerWindow(QStringLiteral("frmSetChg"), [](common::AppState &s) { return new frmSetChg(s); });
    windows.registerWindow(QStringLiteral("frmGlobal"), [](common::AppState &s) { return new frmGlobal(s); });
}

} // namespace setops
