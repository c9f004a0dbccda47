/*
 * A fixed-size window for maintaining label-stock products. It lays out its controls at twips
 * positions, opens the database and language file in Form_Load, and lets the operator look up,
 * browse, insert, update and delete rows of tblProd. kFieldMap ties each window field to a
 * ProductEntry member, so entry() and showEntry() move every mapped value in one pass. Entering a
 * field runs gotFocus from eventFilter, which sets hints and shows diagram arrows. Leaving a field
 * runs the rules registered with m_checks. The mode word in lblUpdte ("Edit", "AddNew" or blank)
 * decides whether Accept, Update or Delete may act.
 */
#include "labelstock/ProdMnt.h"

#include "common/BusyPointer.h"
#include "common/AppState.h"
#include "common/Cp1252.h"
#include "common/Paths.h"
#include "common/SharedRoutines.h"
#include "common/WindowHelpers.h"
#include "labelstock/ProductRecord.h"

#include "common/RecordFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QValidator>
#include <array>

namespace labelstock {

using common::rtrimmed;

namespace {

// Same scale as the diagram, so window and drawing positions agree.
constexpr int kTwipsPerPixel = 15;
constexpr int kFieldHeight = 285;
constexpr int kButtonHeight = 375;

// Each value is divided separately; (2340, 480, 735, 285) becomes (156, 32, 49, 19).
QRect twipsRect(int x, int y, int w, int h)
{
    return {x / kTwipsPerPixel, y / kTwipsPerPixel, w / kTwipsPerPixel, h / kTwipsPerPixel};
}

// The screen font of the window; the platform has no "MS Sans Serif".
QFont screenFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

const QString kHintLMarg =
    QStringLiteral("The distance from then left edge of the paper to the left edge if the 1st label - up to 4 decimal places");
const QString kHintTMarg =
    QStringLiteral("The distance from then top edge of the paper to the top edge if the 1st label - up to 4 decimal places");

using FieldMember = QLineEdit *ProdMnt::*;
using EntryMember = QString ProductEntry::*;
// entry() and showEntry() walk this list, so a field left out of it is neither read into nor
// filled from a ProductEntry.
const std::array<std::pair<FieldMember, EntryMember>, 21> kFieldMap{{
    {&ProdMnt::txtProd, &ProductEntry::txtProd},       {&ProdMnt::txtDesc1, &ProductEntry::txtDesc1},
    {&ProdMnt::txtDesc2, &ProductEntry::txtDesc2},     {&ProdMnt::txtDesc2m, &ProductEntry::txtDesc2m},
    {&ProdMnt::txtDesc2uk, &ProductEntry::txtDesc2uk}, {&ProdMnt::txttype, &ProductEntry::txttype},
    {&ProdMnt::txtForm, &ProductEntry::txtForm},       {&ProdMnt::txtpgform, &ProductEntry::txtpgform},
    {&ProdMnt::txtcols, &ProductEntry::txtcols},       {&ProdMnt::txtWidth, &ProductEntry::txtWidth},
    {&ProdMnt::txtHorz, &ProductEntry::txtHorz},       {&ProdMnt::txtLen, &ProductEntry::txtLen},
    {&ProdMnt::txtVert, &ProductEntry::txtVert},       {&ProdMnt::txtVert_Therm, &ProductEntry::txtVert_Therm},
    {&ProdMnt::txtLft, &ProductEntry::txtLft},         {&ProdMnt::txtLft1, &ProductEntry::txtLft1},
    {&ProdMnt::txtLft2, &ProductEntry::txtLft2},       {&ProdMnt::txtTop, &ProductEntry::txtTop},
    {&ProdMnt::TxtTop1, &ProductEntry::TxtTop1},       {&ProdMnt::txtRows, &ProductEntry::txtRows},
    {&ProdMnt::txtOffset, &ProductEntry::txtOffset},
}};

} // namespace

// buildControls must run first, because the leave rules capture field pointers it creates.
ProdMnt::ProdMnt(common::AppState &state, QWidget *parent) : QWidget(parent), st(state), m_checks(this)
{
    buildControls();
    registerLeaveRules();
}

ProdMnt::~ProdMnt() = default;

void ProdMnt::buildControls()
{
    setObjectName(QStringLiteral("ProdMnt"));
    // 10845 / 15 = 723 by 7140 / 15 = 476 pixels.
    setFixedSize(10845 / kTwipsPerPixel, 7140 / kTwipsPerPixel);
    setFont(screenFont(11, true));

    // A maxLength of 0 leaves Qt's default limit. Every field gets this window as event filter, so
    // entry steps and the product-code key filter see it.
    auto edit = [this](QLineEdit *&member, const char *name, int x, int y, int w, int maxLength) {
        member = new QLineEdit(this);
        member->setObjectName(QLatin1String(name));
        member->setGeometry(twipsRect(x, y, w, kFieldHeight));
        if (maxLength > 0)
            member->setMaxLength(maxLength);
        member->setValidator(new common::TextValidator({}, member));
        member->installEventFilter(this);
        return member;
    };
    auto caption = [this](const char *name, const QString &text, int x, int y, int w) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(twipsRect(x, y, w, kFieldHeight));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto button = [this](QPushButton *&member, const char *name, const QString &text, int x, int y, int w) {
        member = new QPushButton(text, this);
        member->setObjectName(QLatin1String(name));
        member->setGeometry(twipsRect(x, y, w, kButtonHeight));
        member->installEventFilter(this);
    };

    chkMet = new QCheckBox(this);
    chkMet->setObjectName(QStringLiteral("chkMet"));
    chkMet->setGeometry(twipsRect(60, 150, 3000, 255));
    chkMet->installEventFilter(this);

    // Product code and descriptions.
    m_captions << std::pair<QWidget *, int>{caption("lblProd", {}, 60, 480, 2175), 507};
    edit(txtProd, "txtProd", 2340, 480, 735, 3);
    struct Desc {
        QLineEdit *ProdMnt::*member;
        const char *name, *label;
        int y, msg;
        const char *fixedCaption;
    };
    // A msg of 0 marks a caption with fixed text that is not taken from the language file.
    const Desc descs[] = {
        {&ProdMnt::txtDesc1, "txtDesc1", "lblDesc1", 780, 508, ""},
        {&ProdMnt::txtDesc2, "txtDesc2", "lblDesc2", 1080, 509, ""},
        {&ProdMnt::txtDesc2m, "txtDesc2m", "lblDesc2m", 1380, 510, ""},
        {&ProdMnt::txtDesc2uk, "txtDesc2uk", "lblDesc2uk", 1680, 0, "Description Uk Metric"},
    };
    for (const Desc &d : descs) {
        // The metric descriptions have no limit of their own; their columns hold 30.
        edit(this->*d.member, d.name, 2340, d.y, 3975, 30);
        QLabel *l = caption(d.label, QLatin1String(d.fixedCaption), 60, d.y, 2175);
        if (d.msg)
            m_captions << std::pair<QWidget *, int>{l, d.msg};
    }

    lblDisplay = new QLabel(this);
    lblDisplay->setObjectName(QStringLiteral("lblDisplay"));
    // Only moved, not sized; getMeas calls adjustSize after setting the text.
    lblDisplay->move(3180 / kTwipsPerPixel, 2040 / kTwipsPerPixel);
    QFont unitFont = screenFont(13, true);
    unitFont.setUnderline(true);
    lblDisplay->setFont(unitFont);
    lblDisplay->setStyleSheet(QStringLiteral("color: red"));

    // Label type.
    m_captions << std::pair<QWidget *, int>{caption("lblType", {}, 4380, 300, 1980), 511};
    edit(txttype, "txttype", 6420, 300, 375, 2);
    lstType = new QListWidget(this);
    lstType->setObjectName(QStringLiteral("lstType"));
    lstType->setGeometry(twipsRect(6900, 300, 2415, 840));
    lstType->installEventFilter(this);
    // setCurrentRow also emits this signal; row −1, as Form_Load sets, is ignored, so clearing the
    // selection leaves txttype alone.
    connect(lstType, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lstType_Click();
    });

    // Printer form.
    caption("lblForm", QStringLiteral("Form Name:"), 6840, 1320, 1500);
    caption("lblpgform", QStringLiteral("Labels per form:"), 6840, 1680, 1500);
    edit(txtForm, "txtForm", 8400, 1320, 1935, 20);
    edit(txtpgform, "txtpgform", 8400, 1680, 615, 0);

    // Measures of the label.
    m_captions << std::pair<QWidget *, int>{caption("lblcols", {}, 0, 2280, 2835), 512};
    edit(txtcols, "txtcols", 2880, 2280, 615, 2);
    m_captions << std::pair<QWidget *, int>{caption("lblWidth", {}, 0, 2640, 2835), 513};
    edit(txtWidth, "txtWidth", 2880, 2640, 855, 0);
    m_captions << std::pair<QWidget *, int>{caption("lblHorz", {}, 0, 2940, 2835), 514};
    edit(txtHorz, "txtHorz", 2880, 2940, 855, 0);
    m_captions << std::pair<QWidget *, int>{caption("lblLen", {}, 0, 3300, 2835), 515};
    edit(txtLen, "txtLen", 2880, 3300, 855, 0);
    caption("lblVert_Therm", QStringLiteral("Vertical Repeat PELK-T1 (D)"), 0, 3600, 2835);
    edit(txtVert_Therm, "txtVert_Therm", 2880, 3600, 855, 0);
    caption("lblVert", QStringLiteral("Vertical Repeat (D)"), 0, 3900, 2835);
    edit(txtVert, "txtVert", 2880, 3900, 855, 0);

    // Margins.
    caption("lblLft", QStringLiteral("Left Margin PELK-T1 (E)"), 3780, 2340, 2580);
    edit(txtLft, "txtLft", 6420, 2340, 855, 0);
    caption("lblLft2", QStringLiteral("Left Margin PELK-T2 (E)"), 3780, 2640, 2580);
    edit(txtLft2, "txtLft2", 6420, 2640, 855, 0);
    // The dot-matrix left margin is kept in the row but never shown.
    lblLft1 = caption("lblLft1", QStringLiteral("Left Margin Dot Mat (E)"), 3780, 3000, 2580);
    edit(txtLft1, "txtLft1", 6420, 3000, 855, 0);
    lblLft1->hide();
    txtLft1->hide();
    txtLft1->setEnabled(false);
    lblTop = caption("lblTop", QStringLiteral("Top Margin PELK-T1 (F)"), 7320, 2340, 2520);
    edit(txtTop, "txtTop", 9900, 2340, 855, 0);
    lblTop1 = caption("lblTop1", QStringLiteral("Top Margin PELK-T2 (F)"), 7320, 2640, 2520);
    edit(TxtTop1, "TxtTop1", 9900, 2640, 855, 0);

    // Fields of the wide type.
    lblOffset = caption("lblOffset", {}, 7620, 3060, 2220);
    m_captions << std::pair<QWidget *, int>{lblOffset, 518};
    edit(txtOffset, "txtOffset", 9900, 3060, 855, 0);
    lblRows = caption("lblRows", {}, 7620, 3360, 2220);
    m_captions << std::pair<QWidget *, int>{lblRows, 519};
    edit(txtRows, "txtRows", 9900, 3360, 615, 0);

    lblUpdte = new QLabel(this);
    lblUpdte->setObjectName(QStringLiteral("lblUpdte"));
    lblUpdte->setGeometry(twipsRect(4020, 3600, 1335, 375));
    lblUpdte->setAlignment(Qt::AlignCenter);
    lblUpdte->setFont(screenFont(16, true));

    button(cmdret, "cmdret", {}, 480, 4560, 1215);
    button(cmdAccpt, "cmdAccpt", {}, 1800, 4560, 1215);
    button(cmdUpdte, "cmdUpdte", {}, 3150, 4560, 1215);
    button(cmdQuit, "cmdQuit", {}, 480, 5160, 1215);
    button(cmdCan, "cmdCan", {}, 1860, 5160, 1215);
    button(cmdDelete, "cmdDelete", {}, 3150, 5160, 1215);
    m_captions << std::pair<QWidget *, int>{cmdret, 520} << std::pair<QWidget *, int>{cmdAccpt, 521}
               << std::pair<QWidget *, int>{cmdUpdte, 522} << std::pair<QWidget *, int>{cmdQuit, 523}
               << std::pair<QWidget *, int>{cmdCan, 524} << std::pair<QWidget *, int>{cmdDelete, 525};
    button(cmdFrst, "cmdFrst", QStringLiteral("<<"), 1020, 6000, 615);
    button(cmdPrev, "cmdPrev", QStringLiteral("<"), 1620, 6000, 615);
    button(cmdNxt, "cmdNxt", QStringLiteral(">"), 2520, 6000, 615);
    button(cmdLst, "cmdLst", QStringLiteral(">>"), 3120, 6000, 615);

    lbltask = new QLabel(this);
    lbltask->setObjectName(QStringLiteral("lbltask"));
    lbltask->setGeometry(twipsRect(0, 6840, 10215, 255));
    lbltask->setFrameShape(QFrame::Panel);
    lbltask->setFrameShadow(QFrame::Sunken);
    lbltask->setFont(screenFont(11, false));

    m_diagram = new LabelDiagram(this);

    const std::array<std::pair<QPushButton *, void (ProdMnt::*)()>, 10> commands{{
        {cmdret, &ProdMnt::cmdret_Click},
        {cmdAccpt, &ProdMnt::cmdAccpt_Click},
        {cmdUpdte, &ProdMnt::cmdUpdte_Click},
        {cmdQuit, &ProdMnt::cmdQuit_Click},
        {cmdCan, &ProdMnt::cmdCan_Click},
        {cmdDelete, &ProdMnt::cmdDelete_Click},
        {cmdFrst, &ProdMnt::cmdFrst_Click},
        {cmdPrev, &ProdMnt::cmdPrev_Click},
        {cmdNxt, &ProdMnt::cmdNxt_Click},
        {cmdLst, &ProdMnt::cmdLst_Click},
    }};
    for (const auto &[b, handler] : commands)
        connect(b, &QPushButton::clicked, this, handler);
    connect(chkMet, &QCheckBox::toggled, this, &ProdMnt::chkMet_Click);

    for (const QString &entry : labelTypeEntries())
        lstType->addItem(entry);

    // Tab goes from lstType to txtForm after the type code, and chkMet comes last; labels are not
    // in the chain.
    QWidget *order[] = {txtProd, txtDesc1, txtDesc2, txtDesc2m, txtDesc2uk, txttype, lstType, txtForm, txtpgform,
                        txtcols, txtWidth, txtHorz, txtLen, txtVert_Therm, txtVert, txtLft, txtLft2, txtTop, TxtTop1,
                        txtOffset, txtRows, cmdret, cmdAccpt, cmdUpdte, cmdQuit, cmdCan, cmdDelete, cmdFrst,
                        cmdPrev, cmdNxt, cmdLst, chkMet};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Applies the initial visibility from the default m_layout.
    applyLayout();
}

void ProdMnt::registerLeaveRules()
{
    // Each rule's result is its verdict on leaving the field. The description, column, type, list
    // and Insert-button rules below may show boxes, but only the columns rule can return false.
    m_checks.add(txtDesc1, [this] { return txtDesc1_LostFocus(); });
    m_checks.add(txtcols, [this] { return txtcols_LostFocus(); });
    m_checks.add(txtHorz, [this] { return txtHorz_LostFocus(); });
    m_checks.add(lstType, [this] { return lstType_LostFocus(); });
    m_checks.add(txttype, [this] { return txttype_LostFocus(); });
    m_checks.add(cmdAccpt, [this] { return cmdAccpt_LostFocus(); });
    // The offset hint is cleared once the field is left, whatever the check found.
    m_checks.add(txtOffset, [this] {
        const bool ok = decimalCheck(txtOffset);
        setHint({});
        return ok;
    });
    // A measure's arrow goes when its field is left.
    const std::array<std::pair<QLineEdit *, Dimension>, 8> measures{{
        {txtWidth, Dimension::A},
        {txtLen, Dimension::C},
        {txtVert, Dimension::D},
        {txtVert_Therm, Dimension::D},
        {txtLft, Dimension::E},
        {txtLft2, Dimension::E},
        {txtLft1, Dimension::E},
        {txtTop, Dimension::F},
    }};
    // txtHorz is not in this list; its own rule hides arrow B and treats a single column
    // differently.
    for (const auto &[field, dim] : measures) {
        // field and dim are captured by value, so each rule keeps its own pair after the loop
        // ends.
        m_checks.add(field, [this, field, dim] {
            m_diagram->hideDimension(dim);
            return decimalCheck(field);
        });
    }
    // The second top margin is checked like the first, so its arrow does not stay behind.
    m_checks.add(TxtTop1, [this] {
        m_diagram->hideDimension(Dimension::F);
        return decimalCheck(TxtTop1);
    });
}

// Returns false after showing an error when the database, settings row, language file or product
// index cannot be opened; otherwise it fills captions, resets the type and focuses the product
// code.
bool ProdMnt::Form_Load()
{
    common::BusyPointer busy;

    CurPath = common::paths::withTrailingSep(st.AppDir);
    DbPath = CurPath + QLatin1String(common::db::Database::FileName);
    bool rowFound = false;
    QString DLang;
    try {
        MainDb.Open(DbPath);
        rsDeflt = common::db::OpenSettingsRow(MainDb);
        rsProd = MainDb.OpenRecordset(QStringLiteral("tblProd"));
        rowFound = !rsDeflt->NoMatch();
        if (rowFound)
            DLang = rsDeflt->value(QStringLiteral("DLang")).toString();
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }

    // Never made here: without any language file the captions stay blank.
    const QString langPath = languageFilePath(CurPath, rowFound, DLang);
    // Closing first means a missing or failed language file never leaves the previous one in use.
    st.Lang.close();
    if (!langPath.isEmpty()) {
        try {
            st.Lang.open(langPath);
        } catch (const common::PelkError &) {
            box(langPath + QStringLiteral(" Error"));
            return false;
        }
    }

    // Captions are fetched only after the language file is open.
    Loadmain();
    // Row −1 passes the row guard's check without calling lstType_Click, so the type code set next
    // stays "0".
    lstType->setCurrentRow(-1);
    txttype->setText(QStringLiteral("0"));
    try {
        rsProd->setIndex(QStringLiteral("Prodidx"));
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return false;
    }
    getMeas();
    txtProd->setFocus();
    // Runs the product-code entry steps (layout reset, hint, blank mode) without waiting for a
    // FocusIn to reach the filter.
    gotFocus(txtProd);
    return true;
}

void ProdMnt::Loadmain()
{
    setWindowTitle(common::LangMsg(st, 505));
    chkMet->setText(common::LangMsg(st, 506));
    // Widgets in m_captions that are neither labels nor buttons get no text.
    for (const auto &[w, n] : m_captions) {
        const QString text = common::LangMsg(st, n);
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(text);
        else if (auto *b = qobject_cast<QPushButton *>(w))
            b->setText(text);
    }
}

void ProdMnt::getMeas()
{
    // The message number depends only on the metric box.
    lblDisplay->setText(common::LangMsg(st, chkMet->isChecked() ? 564 : 563));
    lblDisplay->adjustSize();
}

void ProdMnt::DsplTMarg()
{
    setHint(kHintTMarg);
    m_diagram->showDimension(Dimension::F);
}

void ProdMnt::DsplLMarg()
{
    setHint(kHintLMarg);
    m_diagram->showDimension(Dimension::E);
}

void ProdMnt::ClearLMarg() { m_diagram->hideDimension(Dimension::E); }

QString ProdMnt::modeWord() const { return lblUpdte->text(); }

void ProdMnt::setMode(const QString &word) { lblUpdte->setText(word); }

void ProdMnt::setHint(const QString &hint) { lbltask->setText(hint); }

int ProdMnt::factor() const { return unitFactor(chkMet->isChecked()); }

QChar ProdMnt::decimalPoint() const
{
    // Takes the first character of the locale's decimal point, with '.' when the locale gives
    // none.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

void ProdMnt::box(const QString &text) { st.ui.messageBox(text, common::MsgButtons::OK); }

ProductEntry ProdMnt::entry() const
{
    ProductEntry e;
    for (const auto &[field, member] : kFieldMap)
        e.*member = (this->*field)->text();
    return e;
}

void ProdMnt::showEntry(const ProductEntry &e)
{
    for (const auto &[field, member] : kFieldMap)
        (this->*field)->setText(e.*member);
}

// Hidden fields are also disabled so Tab passes over them. Labels are only shown or hidden, and
// the sheet's top edge follows the layout too.
void ProdMnt::applyLayout()
{
    const auto showLabel = [](QLabel *l, bool on) { l->setVisible(on); };
    const auto showField = [](QLineEdit *f, bool on) {
        f->setVisible(on);
        f->setEnabled(on);
    };
    showLabel(lblRows, m_layout.lblRows);
    showField(txtRows, m_layout.txtRows);
    showLabel(lblOffset, m_layout.lblOffset);
    showField(txtOffset, m_layout.txtOffset);
    showLabel(lblTop, m_layout.lblTop);
    showField(txtTop, m_layout.txtTop);
    showLabel(lblTop1, m_layout.lblTop1);
    showField(TxtTop1, m_layout.TxtTop1);
    m_diagram->setElementVisible(QStringLiteral("linetop"), m_layout.linetop);
}

void ProdMnt::ResetLabs()
{
    labelstock::ResetLabs(m_layout);
    applyLayout();
}

void ProdMnt::DsplLabs()
{
    // A non-numeric type text becomes whatever numericValue returns for it.
    labelstock::DsplLabs(m_layout, static_cast<int>(numericValue(txttype->text())));
    applyLayout();
}

// Order matters: the stored type is set first so DsplLabs lays out for it. Selecting the list row
// can rewrite txttype through lstType_Click. displayRow then converts with the current unit
// factor, starting from the fields as they now stand. An error leaves any fields already changed.
void ProdMnt::DsplProd()
{
    try {
        txttype->setText(storedTypeText(*rsProd));
        setMode(QStringLiteral("Edit"));
        DsplLabs();
        if (const auto idx = labelTypeIndex(txttype->text()))
            lstType->setCurrentRow(*idx);
        const ProductDisplay d = displayRow(*rsProd, factor(), entry(), decimalPoint());
        showEntry(d.entry);
        txtHorz->setEnabled(d.horzEnabled);
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
    }
}

// Seek errors propagate as PelkError; every caller catches them.
bool ProdMnt::seekCode()
{
    rsProd->setIndex(QStringLiteral("ProdIdx"));
    rsProd->Seek(QStringLiteral("="), productKey(txtProd->text()));
    return !rsProd->NoMatch();
}

// A blank code is refused before any lookup. A lookup error shows its own box instead of "not on
// file".
void ProdMnt::cmdret_Click()
{
    if (txtProd->text().trimmed().isEmpty()) {
        box(QStringLiteral("Invalid Product code"));
        txtProd->setFocus();
        return;
    }
    try {
        if (seekCode()) {
            DsplProd();
            return;
        }
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }
    box(QStringLiteral("Product code not on file"));
    txtProd->setFocus();
}

void ProdMnt::cmdFrst_Click() { browseToEnd(true); }
void ProdMnt::cmdLst_Click() { browseToEnd(false); }
void ProdMnt::cmdNxt_Click() { browseStep(true); }
void ProdMnt::cmdPrev_Click() { browseStep(false); }

// On an empty table MoveLast leaves the recordset at BOF and EOF, which is taken as "empty". Any
// error is reported with one generic message.
void ProdMnt::browseToEnd(bool first)
{
    setMode({});
    try {
        rsProd->MoveLast();
        if (first ? rsProd->IsBOF() : rsProd->IsEOF()) {
            box(QStringLiteral("Product file is empty"));
            txtProd->setFocus();
            return;
        }
        if (first)
            rsProd->MoveFirst();
    } catch (const common::PelkError &) {
        box(QStringLiteral("Product file error"));
        txtProd->setFocus();
        return;
    }
    DsplProd();
}

// On the last row, Next passes EOF; MoveLast returns to that row and DsplProd is skipped, so the
// fields stay as they were.
void ProdMnt::browseStep(bool forward)
{
    setMode({});
    const auto pastEnd = [this, forward] { return forward ? rsProd->IsEOF() : rsProd->IsBOF(); };
    try {
        // Without a current row (an empty table, a failed lookup) there is nothing to move from.
        if (pastEnd())
            return;
        forward ? rsProd->MoveNext() : rsProd->MovePrevious();
        if (pastEnd()) {
            // Stay on the end row and show nothing new.
            forward ? rsProd->MoveLast() : rsProd->MoveFirst();
            return;
        }
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }
    DsplProd();
}

void ProdMnt::ClearProd()
{
    // The cleared fields are no entry to check when the focus leaves the Insert button.
    m_clearing = true;
    setMode({});
    txtProd->clear();
    txttype->setText(QStringLiteral("0"));
    // If the row changes, this calls lstType_Click, which replaces the "0" above with the first
    // entry's leading code.
    lstType->setCurrentRow(0);
    for (QLineEdit *f : {txtDesc1, txtDesc2, txtDesc2m, txtDesc2uk, txtcols, txtWidth, txtHorz, txtLen, txtVert,
                         txtVert_Therm, txtLft, txtLft1, txtLft2, txtTop, TxtTop1, txtRows, txtOffset})
        f->clear();
    txtProd->setFocus();
    m_clearing = false;
    // Run after the fields are empty, so the layout starts from its default.
    ResetLabs();
}

void ProdMnt::cmdQuit_Click()
{
    MainDb.Close();
    close();
}

void ProdMnt::closeEvent(QCloseEvent *event)
{
    // The recordsets are released before the database is closed.
    rsProd.reset();
    rsDeflt.reset();
    MainDb.Close();
    QWidget::closeEvent(event);
}

// Re-running the lookup redisplays the current product with the new unit factor; with no code
// entered only the unit text changes.
void ProdMnt::chkMet_Click()
{
    getMeas();
    if (!txtProd->text().trimmed().isEmpty())
        cmdret_Click();
}

void ProdMnt::lstType_Click()
{
    // An entry beginning "3 " gives the type code "3".
    if (QListWidgetItem *item = lstType->currentItem())
        txttype->setText(item->text().left(2).trimmed());
}

// Returns 0 when the entry passes and 1 when it fails. On a failure it may copy the width into the
// horizontal repeat, or the length into the vertical repeat, as the check asks.
int ProdMnt::testLabel()
{
    const LabelCheck check = labelstock::testLabel(entry());
    if (!check.failed())
        return 0;
    box(check.message);
    if (check.copy == LabelCheck::Copy::WidthToHorz)
        txtHorz->setText(txtWidth->text());
    else if (check.copy == LabelCheck::Copy::LenToVert)
        txtVert->setText(txtLen->text());
    return 1;
}

void ProdMnt::cmdAccpt_Click()
{
    writeProduct(WriteKind::Insert, QStringLiteral("AddNew"),
                 QStringLiteral("This product already exists, can't add new record with the same product code"),
                 QStringLiteral("Error Inserting - Duplicate Prod. code or Part Number"));
}

void ProdMnt::cmdUpdte_Click()
{
    writeProduct(WriteKind::Update, QStringLiteral("Edit"),
                 QStringLiteral("Either this Product does not exist OR you have not properly RETRIEVED the Product"),
                 QStringLiteral("Error in updating Product - Duplicate key or bad key"));
}

// Checks run in order: the label check, then the mode word ("AddNew" for insert, "Edit" for
// update), then the write. Only a stored row clears the form.
void ProdMnt::writeProduct(WriteKind kind, const QString &mode, const QString &wrongMode, const QString &refused)
{
    if (testLabel() != 0)
        return;
    if (modeWord() != mode) {
        box(wrongMode);
        return;
    }
    const int f = factor();
    try {
        if (kind == WriteKind::Insert) {
            rsProd->AddNew();
        } else {
            // Read the shown row again, so that what this window leaves alone (Active, the page
            // offset) keeps what the other program may have stored meanwhile.
            const QVariant code = rsProd->value(QStringLiteral("ProdCode"));
            rsProd->Seek(QStringLiteral("="), code);
            if (rsProd->NoMatch())
                throw common::PelkError(3167);
            rsProd->Edit();
        }
        fillRow(*rsProd, entry(), f, kind, decimalPoint());
        rsProd->Update();
    } catch (const common::PelkError &) {
        // Nothing is stored; the fields and the mode word stay for the operator to correct.
        rsProd->CancelUpdate();
        box(refused);
        return;
    }
    ClearProd();
}

void ProdMnt::cmdDelete_Click()
{
    // The confirmation comes before the mode check, so even a delete that will be refused asks
    // first.
    const int answer = st.ui.messageBox(QStringLiteral("Are you sure you wish to delete this product"),
                                        common::MsgButtons::OKCancel);
    if (answer != common::vbOK) {
        cmdCan_Click();
        return;
    }
    // Only a displayed product ("Edit") can be deleted; the current row of rsProd is the one
    // removed.
    if (modeWord() != QLatin1String("Edit")) {
        box(QStringLiteral("Can't delete"));
        return;
    }
    try {
        rsProd->Delete();
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return;
    }
    cmdCan_Click();
    box(QStringLiteral("Product code delete"));
}

// ---- Entry and leave rules of the fields ----

bool ProdMnt::eventFilter(QObject *watched, QEvent *event)
{
    // Non-widget objects become null here, which gotFocus matches against nothing.
    auto *w = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Coming back from another window or a box is not entering the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
            gotFocus(w);
    } else if (event->type() == QEvent::KeyPress && watched == txtProd) {
        // Digits only from the keyboard; control keys pass.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // A printable non-digit is swallowed: 'a' is blocked, while Backspace, whose text has code
        // 8, passes.
        if (!text.isEmpty() && text.at(0).unicode() >= 32 && !(text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
            return true;
    } else if (event->type() == QEvent::Shortcut && qobject_cast<QPushButton *>(w)) {
        // An access key moves the focus to its button first, so the field being left is
        // checked; a refusal there keeps the command from running.
        w->setFocus(Qt::ShortcutFocusReason);
        // If the field being left refused, the focus stays there and the shortcut is consumed.
        if (!w->hasFocus())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Hints depend on the metric box only for width and length. The measure fields show their arrow
// here; the leave rules hide it again.
void ProdMnt::gotFocus(QWidget *w)
{
    const bool metric = chkMet->isChecked();
    if (w == txtProd) {
        ResetLabs();
        setHint(QStringLiteral("Three digit numeric product code"));
        setMode({});
    } else if (w == txtDesc1) {
        setHint(QStringLiteral("Usually the Part number"));
    } else if (w == txtDesc2 || w == txtDesc2m) {
        setHint(QStringLiteral("Usually dimension information"));
    } else if (w == txtcols) {
        setHint(QStringLiteral("Number of labels across"));
    } else if (w == txtWidth) {
        setHint(metric ? QStringLiteral("The width a label in centimeters - up to 4 decimal places")
                       : QStringLiteral("The width a label in inches - up to 4 decimal places"));
        m_diagram->showDimension(Dimension::A);
    } else if (w == txtHorz) {
        setHint(QStringLiteral("The distance from left side of one label to the left side of the next - up to 4 decimal places"));
        m_diagram->showDimension(Dimension::B);
        if (numericValue(txtcols->text()) == 1) {
            txtHorz->setText(QStringLiteral("0"));
            // TabFocusReason makes txtLen's entry steps run through the filter; txtHorz's leave
            // rule then hides arrow B.
            txtLen->setFocus(Qt::TabFocusReason);
        }
    } else if (w == txtLen) {
        setHint(metric ? QStringLiteral("The Length a label in centimeters - up to 4 decimal places")
                       : QStringLiteral("The Length a label in inches - up to 4 decimal places"));
        m_diagram->showDimension(Dimension::C);
    } else if (w == txtVert || w == txtVert_Therm) {
        setHint(QStringLiteral("The distance from top of one label to the top of the next - up to 4 decimal places"));
        m_diagram->showDimension(Dimension::D);
    } else if (w == txtLft || w == txtLft2 || w == txtLft1) {
        DsplLMarg();
    } else if (w == txtTop || w == TxtTop1) {
        DsplTMarg();
    } else if (w == txtRows) {
        setHint(QStringLiteral("In wide format the number of rows of labels must be identified to do the page feed "
                               "every other page."));
    } else if (w == txtOffset) {
        setHint(QStringLiteral("Enter the difference between the space between labels and the space from page to page"));
    } else if (w == cmdAccpt) {
        setHint({});
    }
}

// A field blank after trimming trailing spaces passes untouched. Otherwise dspldecs normalises the
// text, and a refusal is boxed while the field keeps what was typed. DecErr is reset before
// returning, so it is nonzero only during a check.
bool ProdMnt::decimalCheck(QLineEdit *field)
{
    if (rtrimmed(field->text()).isEmpty())
        return true;
    DecText = field->text().trimmed();
    const DecimalEntry checked = dspldecs(DecText, decimalPoint());
    DecErr = checked.refusal == DecimalRefusal::None ? 0 : 1;
    if (DecErr)
        box(decimalRefusalMessage(checked.refusal));
    else
        field->setText(checked.text);
    const bool ok = DecErr == 0;
    DecErr = 0;
    return ok;
}

// Always allows the leave. With a code entered and no product displayed, an unknown code sets
// "AddNew". A known code asks: OK displays the product, and Cancel sends the focus back to the
// code.
bool ProdMnt::txtDesc1_LostFocus()
{
    if (modeWord() == QLatin1String("Edit") || rtrimmed(txtProd->text()).isEmpty())
        return true;
    try {
        if (!seekCode()) {
            setMode(QStringLiteral("AddNew"));
            return true;
        }
    } catch (const common::PelkError &e) {
        common::ShowErrorBox(st, e);
        return true;
    }
    if (st.ui.messageBox(QStringLiteral("Product Already Exist, do you wish to display"), common::MsgButtons::OKCancel) ==
        common::vbOK)
        DsplProd();
    else
        txtProd->setFocus(Qt::OtherFocusReason);
    return true;
}

// A non-empty refusal keeps the focus in the columns field. One column forces the horizontal
// repeat to "0" and disables it, while more columns enable it and the rows field.
bool ProdMnt::txtcols_LostFocus()
{
    const QString refusal = columnsRefusal(txtcols->text());
    if (!refusal.isEmpty()) {
        box(refusal);
        return false;
    }
    if (numericValue(txtcols->text()) == 1) {
        txtHorz->setText(QStringLiteral("0"));
        txtHorz->setEnabled(false);
    } else {
        txtHorz->setEnabled(true);
        txtRows->setEnabled(true);
    }
    return true;
}

// Arrow B goes even for a single column. A repeat smaller than the width is raised to it: width
// 2.5 with repeat 2 gives "2.5". The result returned is the decimal check's, taken before that
// raise.
bool ProdMnt::txtHorz_LostFocus()
{
    m_diagram->hideDimension(Dimension::B);
    if (numericValue(txtcols->text()) == 1)
        return true;
    const bool ok = decimalCheck(txtHorz);
    if (lengthValue(txtWidth->text()) > lengthValue(txtHorz->text()))
        txtHorz->setText(txtWidth->text());
    return ok;
}

// An empty type is boxed and the focus is sent to the type code, though the leave itself is
// allowed.
bool ProdMnt::lstType_LostFocus()
{
    if (rtrimmed(txttype->text()).isEmpty()) {
        box(QStringLiteral("You must have a label type"));
        txttype->setFocus(Qt::OtherFocusReason);
        return true;
    }
    listLeftLayout(m_layout, static_cast<int>(numericValue(txttype->text())));
    applyLayout();
    return true;
}

// An unknown code is boxed but the leave is allowed. A known one selects its list row, which can
// rewrite txttype through lstType_Click, and then sets the layout from that entry's code.
bool ProdMnt::txttype_LostFocus()
{
    if (rtrimmed(txttype->text()).isEmpty())
        return true;
    const auto idx = labelTypeIndex(txttype->text());
    if (!idx) {
        box(QStringLiteral("Label type does not exist"));
        return true;
    }
    lstType->setCurrentRow(*idx);
    typeCodeLeftLayout(m_layout, labelTypeCode(labelTypeEntries().at(*idx)));
    applyLayout();
    return true;
}

// Skipped while ClearProd moves the focus. Otherwise each message is shown in turn, and any
// message sends the focus back to the product code.
bool ProdMnt::cmdAccpt_LostFocus()
{
    if (m_clearing)
        return true;
    const QStringList messages = insertLeaveMessages(entry());
    for (const QString &m : messages)
        box(m);
    if (!messages.isEmpty())
        txtProd->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace labelstock
