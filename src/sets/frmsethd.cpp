/*
 * Builds the Set Entry window and forwards its events to SetEntryForm, which does the deciding and
 * reaches back into the window only through the SetEntryScreen interface. The constructor places
 * every control in twips, registers lost-focus checks with FieldChecks, and runs Form_Load, which
 * opens the form and fills in starting values and lists. A single event filter sends focus-in and
 * key presses to the GotFocus handlers and the code-box rules, and watches Exit's mouse press.
 * m_closing is shared by all handlers: once set, focus checks and Accept do nothing. The hidden
 * cmdsetask button carries the set-exists question: while it is empty, a click opens frmAskSet;
 * once it holds a number, a click passes that number to the form.
 */
#include "sets/frmsethd.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/SharedRoutines.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"
#include "sets/frmAskSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QValidator>

namespace sets {

using common::AppState;
using common::LangMsg;
using common::placeTwips;
using common::screenFont;
using common::TextValidator;

namespace {

// Font family for the three fonts built in layOut.
const QString kSansSerif = QStringLiteral("MS Sans Serif");

} // namespace

// Qt::Window makes this a top-level window even when it has a parent.
frmsethd::frmsethd(AppState &state, QWidget *parent) : QWidget(parent, Qt::Window), st(state)
{
    setObjectName(QStringLiteral("frmsethd"));
    // Closing destroys the window, so close() and closeSoon() end its life and the QPointer m_ask
    // is the only reference that survives safely.
    setAttribute(Qt::WA_DeleteOnClose);
    // The lambda reads HelpContextID when help is asked for, so it sees the value Form_Activate
    // sets on each activation.
    common::enableContextHelp(st, this, [this] { return HelpContextID; });
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The form is given this window as its SetEntryScreen, the private base that only code inside
    // this class may cast to; m_checks must exist before layOut registers checks on it.
    m_form = std::make_unique<SetEntryForm>(st, static_cast<SetEntryScreen &>(*this));
    m_checks = new common::FieldChecks(this);
    layOut();
    // Runs while constructing, so a failed open schedules the close before the window is ever
    // shown.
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

    // The bold font is used for labels, radio buttons and check boxes, the plain one for edit
    // boxes and combos, the small bold one for frames and buttons.
    const QFont labelFont = screenFont(kSansSerif, 9.75, true);
    const QFont boxFont = screenFont(kSansSerif, 9.75, false);
    const QFont smallBold = screenFont(kSansSerif, 8.25, true);

    // Every label sits at left 240 with width 1575 and is right-aligned, so its text ends just
    // short of the boxes at 1920.
    auto label = [&](const char *name, int top, int height) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(labelFont);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeTwips(l, 240, top, 1575, height);
        return l;
    };
    // A maxLength of 0 keeps Qt's default limit; each box gets a TextValidator built with empty
    // arguments, which the name box replaces.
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
        // Removing the combo's own handling of its line edit stops Enter and leaving the field
        // from picking a row; keyHandled takes over Enter for comProd.
        QObject::disconnect(c->lineEdit(), &QLineEdit::editingFinished, c, nullptr);
        QObject::disconnect(c->lineEdit(), &QLineEdit::returnPressed, c, nullptr);
        placeTwips(c, left, top, width, height);
        return c;
    };

    lblSetNme = label("lblSetNme", 180, 285);
    txtsetNme = box("txtsetNme", 1920, 180, 4155, 285, kMaxSetNameLength);
    // The name box's validator admits only characters that pass isSetNameCharacter, within
    // kMaxSetNameLength characters.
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
    // The first three constants take up to 20 characters, the fourth 18.
    const int conLength[4] = {20, 20, 20, 18};
    for (int i = 0; i < 4; ++i) {
        // Rows are 360 twips apart: tops 2880, 3240, 3600 and 3960.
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
    // Never shown: checkSet enables and clicks it, and cmdsetask_Click reads any answer from its
    // text.
    cmdsetask = button("cmdsetask", 8640, 480, 435, 195);
    cmdsetask->setVisible(false);
    cmdsetask->setEnabled(false);

    lblfilName = new QLabel(this);
    lblfilName->setObjectName(QStringLiteral("lblfilName"));
    lblfilName->setFont(smallBold);
    lblfilName->setFrameStyle(QFrame::Box | QFrame::Plain);
    placeTwips(lblfilName, 60, 5100, 10155, 255);

    // This list sets the tab order and names exactly the widgets the event filter watches; the
    // option buttons and check boxes come after Exit.
    QWidget *order[] = {txtsetNme, txtSetDsc, txtProd,   comProd,   txtFont,   ComFont,   txtStyle,  comStyle,
                        txtLines,  txtCon[0], txtCon[1], txtCon[2], txtCon[3], cmdAccept, CmdCancel, OptJust[2],
                        OptJust[0], OptJust[1], chkDbls,  chkLand};
    // Chains each neighbouring pair, 19 calls for the 20 widgets.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (QWidget *w : order)
        w->installEventFilter(this);
    // FieldChecks calls each lambda when its field loses focus; the lambdas dereference m_form
    // only at call time.
    m_checks->add(txtsetNme, [this] { return txtsetNme_LostFocus(); });
    m_checks->add(txtProd, [this] { return m_form->txtProd_LostFocus(); });
    m_checks->add(txtFont, [this] { return m_form->txtFont_LostFocus(); });
    m_checks->add(ComFont, [this] { return m_form->ComFont_LostFocus(); });
    m_checks->add(txtStyle, [this] { return m_form->txtStyle_LostFocus(); });
    m_checks->add(comStyle, [this] { return m_form->comStyle_LostFocus(); });
    m_checks->add(txtLines, [this] { return m_form->txtLines_LostFocus(); });
    // i is captured by value so each constant box checks its own index.
    for (int i = 0; i < 4; ++i)
        m_checks->add(txtCon[i], [this, i] { return txtCon_LostFocus(i); });

    // activated fires only on a user's choice from the list, so setRows filling a list with a
    // current row does not run these Click handlers.
    connect(comProd, &QComboBox::activated, this, [this] { m_form->comProd_Click(); });
    connect(comStyle, &QComboBox::activated, this, [this] { m_form->comStyle_Click(); });
    connect(ComFont, &QComboBox::activated, this, [this] { m_form->ComFont_Click(); });
    // toggled also fires on setChecked, so showHeader and setLandscape run chkLand_Click whenever
    // they change the box.
    connect(chkLand, &QCheckBox::toggled, this, [this] { m_form->chkLand_Click(); });

    connect(cmdAccept, &QPushButton::clicked, this, &frmsethd::cmdAccept_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmsethd::CmdCancel_Click);
    connect(cmdsetask, &QPushButton::clicked, this, &frmsethd::cmdsetask_Click);
    // Escape acts as Exit, removing quick set files in the same way.
    common::cancelOnEscape(this, [this] { CmdCancel_Click(); });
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
    // The form keeps this caption for its own use; the window sets no control from it here.
    m_form->ChrsCaption = LangMsg(st, 75);
}


void frmsethd::closeSoon()
{
    // Handlers run inside focus and click events: close once they have returned.
    m_closing = true;
    // The timer's receiver is this window, so the close is dropped if the window is destroyed
    // first; m_closing already makes handlers still on the stack do nothing.
    QTimer::singleShot(0, this, [this] { close(); });
}

void frmsethd::Form_Load()
{
    common::BusyPointer busy;
    // When the form cannot open, captions, starting values and lists are never loaded.
    if (!m_form->open()) {
        closeSoon();
        return;
    }
    LoadCaptions();
    const EntryDefaults d = m_form->takeDefaults();
    txtProd->setText(d.prodText);
    txtStyle->setText(d.pointText);
    txtFont->setText(d.fontName);
    // A negative index leaves no option checked.
    if (d.just >= 0)
        OptJust[d.just]->setChecked(true);
    // The frame shows when at least one feature applies, and each box shows only for its own: with
    // doubleSided true and landscape false, the frame and chkDbls show and chkLand stays hidden.
    const bool features = d.doubleSided || d.landscape;
    FrameFeature->setVisible(features);
    FrameFeature->setEnabled(features);
    chkDbls->setVisible(d.doubleSided);
    chkDbls->setEnabled(d.doubleSided);
    chkLand->setVisible(d.landscape);
    chkLand->setEnabled(d.landscape);
    m_form->fillLists();
}

// Runs on every activation through changeEvent.
void frmsethd::Form_Activate() { HelpContextID = 3; }

void frmsethd::takeHandIn() { m_form->ExistingSet = st.ExistingSet; }

void frmsethd::focusFirstField()
{
    // Walks the focus chain set by the tab order, starting from the name box; in open mode the
    // name box is disabled, so the description box gets focus.
    for (QWidget *w = txtsetNme; w; w = w->nextInFocusChain()) {
        if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Stops after one full loop, so a window with no focusable field does not loop forever.
        if (w->nextInFocusChain() == txtsetNme)
            return;
    }
}

void frmsethd::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only when no field has received focus yet and nothing holds focus.
    if (!m_focusSeen && !focusWidget())
        focusFirstField();
}

bool frmsethd::focusHandled(QObject *watched, QEvent *event)
{
    // Returns false when nothing was handled; eventFilter ignores the result and lets the event
    // reach the widget either way.
    if (event->type() != QEvent::FocusIn || m_closing)
        return false;
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    // Coming back to the window (after a box, or from another window) is not arriving at
    // the field; the first focus after the window opens is.
    if ((reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) && m_focusSeen)
        return false;
    m_focusSeen = true;
    if (watched == txtsetNme) {
        txtsetNme_GotFocus();
    } else if (watched == txtProd) {
        txtProd_GotFocus();
    } else if (watched == comProd) {
        m_form->comProd_GotFocus();
    } else if (watched == txtFont) {
        m_form->txtFont_GotFocus();
        // The form's handler runs first, so text it sets is what gets selected.
        selectTrimmed(txtFont);
    } else if (watched == ComFont) {
        m_form->ComFont_GotFocus();
    } else if (watched == txtStyle) {
        m_form->txtStyle_GotFocus();
        selectTrimmed(txtStyle);
    } else if (watched == comStyle) {
        m_form->comStyle_GotFocus();
    } else if (watched == txtSetDsc || watched == txtLines ||
               std::find(txtCon.begin(), txtCon.end(), watched) != txtCon.end()) {
        selectTrimmed(static_cast<QLineEdit *>(watched));
    }
    return true;
}

bool frmsethd::keyHandled(QObject *watched, QKeyEvent *key)
{
    // Enter in the product list takes the product from the list and is consumed.
    if (watched == comProd && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        m_form->ProductFromList();
        return true;
    }
    if (watched != txtProd && watched != txtStyle)
        return false;
    const auto *box = static_cast<QLineEdit *>(watched);
    // typedCodeRefused decides from the box's length, its selected length and the typed text; true
    // consumes the key.
    return typedCodeRefused(watched == txtProd ? CodeBox::Product : CodeBox::Point, box->text().size(),
                            box->selectedText().size(), key->text());
}

bool frmsethd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CmdCancel && event->type() == QEvent::MouseButtonPress) {
        // The press sets ExistingSet to -1 before focus can leave a field, so txtsetNme_LostFocus
        // returns true at once instead of running newsetcreate.
        CmdCancel_MouseDown();
    } else if (watched == CmdCancel && event->type() == QEvent::MouseButtonRelease) {
        // Released away from the button: no Exit, so the press changes nothing either.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!CmdCancel->rect().contains(mouse->position().toPoint()))
            m_form->ExistingSet = m_existingBeforeExitPress;
    } else if (event->type() == QEvent::FocusIn) {
        focusHandled(watched, event);
    } else if (event->type() == QEvent::KeyPress && keyHandled(watched, static_cast<QKeyEvent *>(event))) {
        return true;
    }
    // Every event goes on to its widget except keys that keyHandled consumed.
    return QWidget::eventFilter(watched, event);
}

void frmsethd::selectTrimmed(QLineEdit *box)
{
    // Selects as many characters from the start as the trimmed text holds: "ab  " selects "ab";
    // blank text selects nothing.
    if (const QString t = box->text().trimmed(); !t.isEmpty())
        box->setSelection(0, static_cast<int>(t.size()));
}

void frmsethd::txtsetNme_GotFocus()
{
    // Every arrival at the name box makes this a standard set again, undoing a quick set kind.
    SetKind = QStringLiteral("S");
    if (!txtsetNme->text().isEmpty() && m_form->ExistingSet == -1)
        ShowExistingHeader();
}

bool frmsethd::txtsetNme_LostFocus()
{
    // The check passes without creating anything while closing, when the name is empty, or when
    // ExistingSet is -1.
    if (m_closing || txtsetNme->text().isEmpty() || m_form->ExistingSet == -1)
        return true;
    return newsetcreate();
}

void frmsethd::txtProd_GotFocus()
{
    // Arriving at the product box with the quick set's name, while QuickProdPending is -1,
    // switches to a quick set and creates it.
    if (txtsetNme->text() == kQuickSetName && m_form->QuickProdPending == -1) {
        SetKind = QStringLiteral("Q");
        newsetcreate();
    }
    m_form->txtProd_GotFocus();
    selectTrimmed(txtProd);
}

bool frmsethd::newsetcreate() { return m_form->newsetcreate(SetKind == QLatin1String("Q")); }

void frmsethd::checkSet()
{
    // Only while no answer is waiting: the click then opens or raises the question window.
    if (cmdsetask->text().isEmpty()) {
        cmdsetask->setEnabled(true);
        cmdsetask->click();
    }
}

void frmsethd::askAboutExistingSet() { checkSet(); }

void frmsethd::cmdsetask_Click()
{
    if (cmdsetask->text().isEmpty()) {
        // A new question window is made only when none exists or the last one is hidden; m_ask
        // becomes null once its window is destroyed.
        if (!m_ask || !m_ask->isVisible()) {
            m_ask = new frmAskSet(st, this);
            m_ask->show();
        }
        m_ask->activateWindow();
        return;
    }
    // The answer is the whole number in the text; clearing and disabling the button means the next
    // click asks again.
    SetChoice = toWholeNumber(numberOfText(cmdsetask->text()));
    cmdsetask->setText(QString());
    cmdsetask->setEnabled(false);
    m_form->takeAnswer(SetChoice);
}

void frmsethd::ShowExistingHeader()
{
    // The chosen file names the set: a name longer than the box allows (a set made
    // elsewhere) is shown whole rather than cut.
    if (const QString file = lblfilName->text(); file.size() > 4) {
        // Drops the last four characters, so a 10-character file label gives a 6-character name;
        // the length limit is raised to fit, never lowered.
        const QString name = file.chopped(4);
        if (name.size() > txtsetNme->maxLength())
            txtsetNme->setMaxLength(static_cast<int>(name.size()));
        txtsetNme->setText(name);
    }
    m_form->ShowExistingHeader();
}

void frmsethd::showHeader(const common::SetHeader &h, bool openMode)
{
    txtSetDsc->setText(h.SetDsc.trimmed());
    txtProd->setText(QString::number(h.SetProd));
    txtFont->setText(common::rtrimmed(h.SetFont));
    txtStyle->setText(singleText(h.SetPoint));
    // A value outside 0 to 2 leaves the options as they were.
    const int just = toWholeNumber(numberOfText(h.SetJust));
    if (just >= 0 && just <= 2)
        OptJust[just]->setChecked(true);
    txtLines->setText(QString::number(h.SetLines));
    const QString cons[4] = {h.SetCon1, h.SetCon2, h.SetCon3, h.SetCon4};
    for (int i = 0; i < 4; ++i)
        txtCon[i]->setText(openMode ? common::rtrimmed(cons[i]) : cons[i].trimmed());
    if (openMode) {
        txtsetNme->setEnabled(false);
        txtFont->setEnabled(false);
        txtLines->setEnabled(false);
    }
    // A stored -1 means on; any other value means off.
    chkLand->setChecked(h.SetLand == -1);
    chkDbls->setChecked(h.SetDbl == -1);
}

HeaderFields frmsethd::headerShown() const
{
    // justIndex keeps HeaderFields' default when no option is checked.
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
    return h;
}

void frmsethd::cmdAccept_Click()
{
    if (m_closing)
        return;
    // The set-exists question is still open: its answer decides where Accept may write.
    if (m_ask && m_ask->isVisible())
        return;
    if (m_form->accept(SetKind)) {
        // m_closing is set before close() so focus-loss checks run during teardown pass at once.
        m_closing = true;
        close();
    }
}

void frmsethd::CmdCancel_MouseDown()
{
    // Saved so a release away from Exit can restore it.
    m_existingBeforeExitPress = m_form->ExistingSet;
    m_form->ExistingSet = -1;
}

void frmsethd::CmdCancel_Click()
{
    // Only a quick set has its index and mark files removed on Exit.
    if (SetKind == QLatin1String("Q"))
        removeQuickSetFiles(st, m_form->files().IdxPath, m_form->files().MrkPath);
    m_closing = true;
    close();
}

bool frmsethd::txtCon_LostFocus(int index)
{
    // A blank constant ends the constants.
    if (!m_closing && common::rtrimmed(txtCon[index]->text()).isEmpty())
        cmdAccept->setFocus(Qt::OtherFocusReason);
    return true;
}

// ---- the screen as the form sees it ----

QWidget *frmsethd::control(EntryControl c) const
{
    // Order must match EntryControl's enumerators; the assert ties the count to ApproxChars plus
    // one.
    QWidget *const controls[] = {txtsetNme, txtProd,  comProd, txtFont,   ComFont,    txtStyle, comStyle,
                                 txtLines,  chkLand, cmdAccept, lblfilName, lblNochr};
    static_assert(std::size(controls) == static_cast<size_t>(EntryControl::ApproxChars) + 1);
    return controls[static_cast<size_t>(c)];
}

QString frmsethd::text(EntryControl c) const
{
    // Line edits give their text, combos their current text, labels their caption; the check box
    // and button give an empty string.
    QWidget *w = control(c);
    if (auto *box = qobject_cast<QLineEdit *>(w))
        return box->text();
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->currentText();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return QString();
}

void frmsethd::setText(EntryControl c, const QString &text)
{
    // Combos get only their edit text, leaving the current row unchanged.
    QWidget *w = control(c);
    if (auto *box = qobject_cast<QLineEdit *>(w))
        box->setText(text);
    else if (auto *list = qobject_cast<QComboBox *>(w))
        list->setEditText(text);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
}

void frmsethd::focusOn(EntryControl c) { control(c)->setFocus(Qt::OtherFocusReason); }

std::optional<QString> frmsethd::pickedRow(EntryControl list) const
{
    // The control must be a combo; no current row gives nullopt.
    const auto *combo = static_cast<QComboBox *>(control(list));
    const int row = combo->currentIndex();
    return row >= 0 ? std::optional<QString>(combo->itemText(row)) : std::nullopt;
}

void frmsethd::setRows(EntryControl list, const QStringList &rows, int current)
{
    auto *combo = static_cast<QComboBox *>(control(list));
    // A current of -1 leaves no row chosen; activated is not emitted, so no Click handler runs.
    combo->clear();
    combo->addItems(rows);
    combo->setCurrentIndex(current);
}

bool frmsethd::landscape() const { return chkLand->isChecked(); }

void frmsethd::setLandscape(bool on) { chkLand->setChecked(on); }

void frmsethd::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only activation gained, not lost, runs Form_Activate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmsethd::closeEvent(QCloseEvent *event)
{
    // Set first so focus changes during teardown skip their checks; the question window closes
    // with this one, the shared ExistingSet returns to 0 and the form's database closes.
    m_closing = true;
    if (m_ask)
        m_ask->close();
    st.ExistingSet = 0;
    m_form->closeDatabase();
    QWidget::closeEvent(event);
}

} // namespace sets
