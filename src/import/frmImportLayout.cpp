/*
 * Builds the import dialog's controls at fixed twip positions, gives them their captions from the
 * message table, and wires buttons, combo boxes, focus and field checks to the dialog's handlers.
 * layOut creates every widget pointer the other methods use, so it has to run before setCaptions,
 * which only writes text onto those widgets. Focus entering the six edit boxes goes through
 * eventFilter. The field checks on the name, product, style and font boxes all pass without
 * running while m_closingNow is set. The deactivation watch closes the dialog except while a run
 * or a later set of a file is in progress.
 */
#include "import/frmImport.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "sets/SetFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The dialog's controls, their captions, tab order and the events they hand on.

namespace import {

using common::LangMsg;
using common::placeTwips;

void frmImport::layOut()
{
    // The dialog has a fixed size, so the twip positions given to every child below stay valid.
    setFixedSize(common::twipsToPx(11445), common::twipsToPx(6480));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    // The dialog itself uses the bold font, which labels and buttons take on. The edit and combo
    // helpers set the plain one explicitly.
    const QFont bold = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    const QFont plain = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, false);
    setFont(bold);
    // Captions come from the message table, so labels are forced to plain text and a caption is
    // never read as rich text.
    auto label = [&](const char *name, QWidget *in, const QString &t, int l, int top, int w, int h) {
        auto *x = new QLabel(t, in);
        x->setObjectName(QString::fromLatin1(name));
        x->setTextFormat(Qt::PlainText);
        placeTwips(x, l, top, w, h);
        return x;
    };
    // A maxLen of 0 leaves the box without a length limit. The font and line-count boxes rely on
    // this, while the product and style codes are held to 3 characters.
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
    // Buttons are made non-auto-default so that focusing one never turns it into the button that
    // Enter presses.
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
    // These product-fact labels start hidden. prescanSets shows most of them for set files, and
    // showSet decides on lblDblSde.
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
    // The on-screen order is OptJust[2] at the top, then [0], then [1]. The caption numbers 70, 71
    // and 72 in setCaptions follow that order.
    const int justTop[3] = {600, 900, 300};
    for (int i = 0; i < 3; ++i) {
        OptJust[i] = new QRadioButton(framAlign);
        OptJust[i]->setObjectName(QStringLiteral("OptJust(%1)").arg(i));
        placeTwips(OptJust[i], 240, justTop[i], 1455, 255);
    }
    FrameMisc = new QGroupBox(QStringLiteral("Misc."), this);
    FrameMisc->setObjectName(QStringLiteral("FrameMisc"));
    placeTwips(FrameMisc, 8280, 2880, 2355, 975);
    // The Misc frame and both check boxes stay hidden and disabled. showSet still sets chkDbls'
    // checked state, so it carries the double-sided value without being shown.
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

    // This panel is the width prompt with the truncate-left, truncate-right, cancel and new-size
    // buttons. It stays hidden and disabled until the import needs the operator to choose how
    // over-long lines are handled.
    FramSet = new QGroupBox(this);
    FramSet->setObjectName(QStringLiteral("FramSet"));
    placeTwips(FramSet, 2460, 3300, 7755, 2895);
    FramSet->setAutoFillBackground(true);
    lblInfo0 = label("lblInfo(0)", FramSet, QStringLiteral("Using the current Font Size will cause the import to lose data.  "),
                     120, 300, 7500, 255);
    lblInfo2 = label("lblInfo(2)", FramSet, QStringLiteral("Click on appropriate button below."), 120, 600, 7500, 255);
    lblInfo2->setStyleSheet(QStringLiteral("color: red"));
    // Unlike its neighbours, the new-size button starts hidden, so by default the operator can
    // only truncate or cancel.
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
    // The proposed-size labels start hidden inside the already hidden panel.
    for (QLabel *l : {lbltmpFont, lblMaxChar, lblMaxCharEnt, lblNewFontSize})
        l->setVisible(false);
    FramSet->setVisible(false);
    FramSet->setEnabled(false);

    // These two labels are zero-sized and hidden, so they are never visible to the operator.
    lblScores = label("lblScores", this, {}, 7200, 1320, 0, 0);
    lblScores->setVisible(false);
    lblType = label("lblType", this, {}, 6240, 3000, 0, 0);
    lblType->setVisible(false);

    // Tab moves down the header: each code box comes before its combo box, then Cancel, then
    // Import.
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

    // Each check runs when its box loses focus. Because of the ||, the LostFocus routine is not
    // called at all while the dialog is closing, so closing cannot be held up by a failed check.
    m_checks = new common::FieldChecks(this);
    m_checks->add(txtsetNme, [this] { return m_closingNow || txtsetNme_LostFocus(); });
    m_checks->add(txtProd, [this] { return m_closingNow || txtProd_LostFocus(); });
    m_checks->add(txtStyle, [this] { return m_closingNow || txtStyle_LostFocus(); });
    m_checks->add(txtFont, [this] { return m_closingNow || txtFont_LostFocus(); });
    // Filtering these boxes lets eventFilter select their text when focus enters them.
    for (QLineEdit *e : {txtsetNme, txtSetDsc, txtProd, txtStyle, txtFont, txtLines})
        e->installEventFilter(this);

    connect(cmdImp, &QPushButton::clicked, this, &frmImport::cmdImp_Click);
    connect(cmdCan, &QPushButton::clicked, this, &frmImport::cmdCan_Click);
    connect(cmdTrunRight, &QPushButton::clicked, this, &frmImport::cmdTrunRight_Click);
    connect(cmdTrunLeft, &QPushButton::clicked, this, &frmImport::cmdTrunLeft_Click);
    connect(cmdImpCan, &QPushButton::clicked, this, &frmImport::cmdImpCan_Click);
    connect(cmdChngFont, &QPushButton::clicked, this, &frmImport::cmdChngFont_Click);
    // activated fires only on the operator's choice, including re-choosing the same item.
    // showSet's setEditText does not call these handlers.
    connect(comProd, QOverload<int>::of(&QComboBox::activated), this, &frmImport::comProd_Click);
    connect(comStyle, QOverload<int>::of(&QComboBox::activated), this, &frmImport::comStyle_Click);
    connect(comFont, QOverload<int>::of(&QComboBox::activated), this, &frmImport::comFont_Click);
    // Escape takes the same path as the Cancel button.
    common::cancelOnEscape(this, [this] { cmdCan_Click(); });
    // ImpDone is -1 after prescanSets refuses a file, so the dialog closes on deactivation even
    // then.
    m_watch = new common::DeactivationWatch(this, st.ui, [this] {
        // Between the sets of a file the dialog stays.
        if ((ImpRunning == 0 && !m_laterSet) || ImpDone == -1)
            close();
    });
}

// Each pair links a widget to a message number. The casts pick setText for labels and for every
// button kind (push, radio, check) and setTitle for group boxes. A widget of any other type would
// get no caption.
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

bool frmImport::eventFilter(QObject *watched, QEvent *e)
{
    // Focus-in is ignored while the dialog closes or a field check is running, so moving focus
    // back after a failed check does not reselect text.
    if (e->type() == QEvent::FocusIn && !m_closingNow && !m_checks->checking()) {
        if (watched == txtsetNme)
            txtsetNme->selectAll();
        else if (watched == txtLines)
            txtLines_GotFocus();
        else if (auto *box = qobject_cast<QLineEdit *>(watched))
            common::selectTrimmedText(box);
    }
    // The event is always passed on, so focus still reaches the box.
    return QWidget::eventFilter(watched, e);
}

} // namespace import
