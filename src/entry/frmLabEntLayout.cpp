/*
 * Builds the label entry window's widgets at twips positions and ties its commands to their
 * handlers. buildMenus makes the zero-margin outer layout, the menu bar and the grey client area.
 * buildControls must run after it, because it puts the fixed labels, the scroll bar and the
 * buttons into that client area. layOutGrid then adds the grid's line boxes and the preview slots
 * from Layout, and connectTools links the tool buttons and the remaining menu items to their
 * handlers. LoadCaptions swaps the design captions for language messages. Object names copy
 * indexed control names such as "txtLab(0)", so other code can find each control by name.
 */
#include "entry/frmLabEnt.h"

#include "common/MessageTable.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "entry/AdvancedTemplate.h"
#include "entry/EntryDialogs.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// The label entry window's controls, menus and captions, and the wiring of its commands.

namespace entry {

namespace {

// Background of the client area behind every control.
const QColor kGrey(0xC0, 0xC0, 0xC0);

// Turns a rectangle held in twips into pixel geometry through placeTwips.
void place(QWidget *w, const QRect &r) { common::placeTwips(w, r.left(), r.top(), r.width(), r.height()); }

} // namespace

void frmLabEnt::buildMenus()
{
    // Zero margins and spacing keep the menu bar flush with the window edge and the client area
    // directly below it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    menuBar = new QMenuBar(this);
    outer->setMenuBar(menuBar);
    common::letMenusTakeAccessKeys();

    // When within is given, bar is ignored and a submenu is made. The name goes on both the menu
    // and its menuAction, so a lookup by name finds either one.
    auto menu = [this](QMenuBar *bar, QMenu *within, const char *name) {
        QMenu *m = within ? within->addMenu(QString::fromLatin1(name)) : bar->addMenu(QString::fromLatin1(name));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // The design text is only a placeholder until LoadCaptions runs. An empty key sequence leaves
    // the item without a shortcut. WindowShortcut lets a key such as F5 work anywhere in this
    // window, not only while the menu is open.
    auto item = [this](QMenu *m, const char *name, const char *design, QKeySequence key = {}) {
        QAction *a = m->addAction(QString::fromLatin1(design));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    // Separators are named too, so Mnudsh99 and Mnudsh98 can be addressed like items.
    auto separator = [](QMenu *m, const char *name) {
        QAction *a = m->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    MnuFunct = menu(menuBar, nullptr, "MnuFunct");
    MnuDupLne = item(MnuFunct, "MnuDupLne", "Dup &Line", Qt::Key_F3);
    MnuDubLab = item(MnuFunct, "MnuDubLab", "&Duplicate Label", Qt::Key_F4);

    MnuSetEdit = menu(menuBar, nullptr, "MnuSetEdit");
    MnuSetAlt = item(MnuSetEdit, "MnuSetAlt", "&Alter", QKeySequence(Qt::CTRL | Qt::Key_A));
    MnuSetIns = item(MnuSetEdit, "MnuSetIns", "&Insert", Qt::Key_F5);
    MnuSetDel = item(MnuSetEdit, "MnuSetDel", "&Delete", Qt::Key_F6);
    MnusetRange = item(MnuSetEdit, "MnusetRange", "Ran&ge Delete", QKeySequence(Qt::CTRL | Qt::Key_G));
    separator(MnuSetEdit, "MnuSetEditSep1");
    MnuSetSer = item(MnuSetEdit, "MnuSetSer", "S&earch", Qt::Key_F8);
    MnuSetRep = item(MnuSetEdit, "MnuSetRep", "Search/&Replace", Qt::Key_F9);
    separator(MnuSetEdit, "MnuSetEditSep2");
    MnuSetMov = item(MnuSetEdit, "MnuSetMov", "&Move Markers", QKeySequence(Qt::CTRL | Qt::Key_M));
    MnuSetCop = item(MnuSetEdit, "MnuSetCop", "&Copy Markers", QKeySequence(Qt::CTRL | Qt::Key_O));
    separator(MnuSetEdit, "MnuSetEditSep3");
    MnuSetSave = item(MnuSetEdit, "MnuSetSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));

    // Print is a bare action on the bar with no drop-down. Its trigger is linked in connectTools,
    // to the same handler as the Print button.
    MnusetPrt = menuBar->addAction(QStringLiteral("&Print"));
    MnusetPrt->setObjectName(QStringLiteral("MnusetPrt"));

    MnuSetUtil = menu(menuBar, nullptr, "MnuSetUtil");
    // Both submenus are nested in MnuSetUtil, so a null bar is passed.
    MnuSetAdd1 = menu(nullptr, MnuSetUtil, "MnuSetAdd1");
    MnuSetNum = item(MnuSetAdd1, "MnuSetNum", "&Numeric");
    MnuSetalpha = item(MnuSetAdd1, "MnuSetalpha", "&Alpha");
    MnuDupRev = menu(nullptr, MnuSetUtil, "MnuDupRev");
    MnuDrStndr = item(MnuDupRev, "MnuDrStndr", "&Standard");
    MnuDrOther = item(MnuDupRev, "MnuDrOther", "&Line 2/3 only");
    // The four items start unchecked, so AlphaNumSet shows message 139 and DupRevSet shows 140
    // until one of them is checked. connectTools passes each item together with its partner to
    // MnuSetMode_Click.
    for (QAction *a : {MnuSetNum, MnuSetalpha, MnuDrStndr, MnuDrOther})
        a->setCheckable(true);
    Mnudsh99 = separator(MnuSetUtil, "Mnudsh99");
    MnuGraphics = item(MnuSetUtil, "MnuGraphics", "Edit Advanced Template");
    Mnudsh98 = separator(MnuSetUtil, "Mnudsh98");
    MnuSetUp = item(MnuSetUtil, "MnuSetUp", "Printer Se&tup");

    MnuHelp = menu(menuBar, nullptr, "MnuHelp");
    MnuIndx = item(MnuHelp, "MnuIndx", "&Contents");
    MnuSrch = item(MnuHelp, "MnuSrch", "&Search");

    MnuSetExit = menu(menuBar, nullptr, "MnuSetExit");
    MnuExit1 = item(MnuSetExit, "MnuExit1", "&Close", QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Only the edit commands and Close are linked here; the tool commands are linked in
    // connectTools.
    connect(MnuSetAlt, &QAction::triggered, this, [this] { MnuSetAlt_Click(); });
    connect(MnuSetIns, &QAction::triggered, this, [this] { MnuSetIns_Click(); });
    connect(MnuSetDel, &QAction::triggered, this, [this] { MnuSetDel_Click(); });
    connect(MnuSetSave, &QAction::triggered, this, [this] { MnuSetSave_Click(); });
    // Close goes through close(), like cmdExit, so closeEvent runs whichever way the window is
    // closed.
    connect(MnuExit1, &QAction::triggered, this, [this] { close(); });

    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The client area has a fixed size in twips and does not stretch with the window.
    client->setFixedSize(common::twipsToPx(kInnerWidth), common::twipsToPx(kInnerHeight));
    // Without auto-fill the Window colour of the palette would not be painted.
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, kGrey);
    client->setPalette(pal);
    outer->addWidget(client);
}

void frmLabEnt::buildControls()
{
    // Buttons and the next-marker number use the bold font; other labels use the plain one.
    const QFont bold = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    const QFont plain = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, false);
    client->setFont(plain);

    // A zero width or height here marks a label that is sized later, by layOutGrid or
    // ResizeHeader.
    auto label = [this, &plain](const char *name, int l, int t, int w, int h) {
        auto *lab = new QLabel(client);
        lab->setObjectName(QString::fromLatin1(name));
        lab->setFont(plain);
        common::placeTwips(lab, l, t, w, h);
        return lab;
    };
    auto button = [this, &bold](const char *name, const char *text, int l, int t, int w, int h) {
        auto *b = new QPushButton(QString::fromLatin1(text), client);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(bold);
        common::placeTwips(b, l, t, w, h);
        return b;
    };

    // The sleeve starts with no size; layOutGrid places it from Layout.sleeve. The event filter
    // sends its mouse events to this window's eventFilter.
    lblSleeve = label("lblSleeve", kSleeveLeft, kSleeveTop, 0, 0);
    lblSleeve->setFrameShape(QFrame::Box);
    lblSleeve->setAutoFillBackground(true);
    QPalette white = lblSleeve->palette();
    white.setColor(QPalette::Window, Qt::white);
    lblSleeve->setPalette(white);
    lblSleeve->installEventFilter(this);

    // Only its top is set later: layOutGrid moves it to Layout.nxtLabTop and keeps this size.
    lblNxtLab = label("lblNxtLab", 330, 0, kNumberLabelWidth, 255);
    lblNxtLab->setFont(bold);
    lblNxtLab->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblNxtCop = label("lblNxtCop", 990, 0, 8295, 255);
    // Stays hidden unless the layout has a second side (side2Top >= 0).
    lbltxtSid = label("lbltxtSid", 330, 0, 615, 255);
    lbltxtSid->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lbltxtSid->hide();
    lblDspl = label("lblDspl", 15, 0, 0, 255);
    lblDspl->setFrameShape(QFrame::Box);
    // ResizeHeader keeps this label's width and moves it so that it ends where lblTotLab begins.
    lblPrdPts = label("lblPrdPts", 0, 0, 0, 255);
    lblPrdPts->setFrameShape(QFrame::Box);
    lblPrdPts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotLab = label("lblTotLab", 0, 0, kTotalLabelWidth, 255);
    lblTotLab->setFrameShape(QFrame::Box);
    lblTotLab->setAlignment(Qt::AlignCenter);

    VscrLab = new QScrollBar(Qt::Vertical, client);
    VscrLab->setObjectName(QStringLiteral("VscrLab"));
    // StrongFocus lets the scroll bar take keyboard focus, which its GotFocus and LostFocus
    // handlers rely on.
    VscrLab->setFocusPolicy(Qt::StrongFocus);
    common::placeTwips(VscrLab, 60, kScrollTop, 255, 0);
    VscrLab->installEventFilter(this);
    // valueChanged fires on every change, including a programmatic setValue. sliderMoved fires
    // only while dragging, so a drag with tracking on calls both handlers.
    connect(VscrLab, &QScrollBar::valueChanged, this, [this] { VscrLab_Change(); });
    connect(VscrLab, &QScrollBar::sliderMoved, this, [this] { VscrLab_Scroll(); });

    cmdOk = button("cmdOk", "&Accept", 540, 540, 1395, 315);
    cmdExit = button("cmdExit", "E&xit", 2340, 360, 1275, 300);
    CmdPrint = button("CmdPrint", "&Print", 2340, 660, 1275, 300);
    cmdDupLn = button("cmdDupLn", "Dup &Line", 3615, 360, 1560, 300);
    cmdAdd1 = button("cmdAdd1", "+1 at e&nd", 5175, 360, 1890, 300);
    cmdFil = button("cmdFil", "&Fill", 7065, 360, 1020, 300);
    cmdRev = button("cmdRev", "&Mirr Line", 8040, 360, 1500, 300);
    cmdCopy = button("cmdCopy", "&Copies", 3615, 660, 1155, 300);
    cmdDupLab = button("cmdDupLab", "&Dup Lab.", 4770, 660, 1425, 300);
    cmdDupRev = button("cmdDupRev", "D&up Rev.", 6195, 660, 1770, 300);
    cmdAddrght = button("cmdAddrght", "Add &Right", 7965, 660, 1560, 300);
    // Four constant buttons in one row, 1710 twips apart, hidden until applyHandOver shows them.
    // For example, i = 2 gives the name "CmdCon(2)", the caption "&3-" and left 2340 + 3420 =
    // 5760.
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "CmdCon(" + QByteArray::number(i) + ")";
        const QByteArray text = "&" + QByteArray::number(i + 1) + "-";
        CmdCon[i] = button(name.constData(), text.constData(), 2340 + i * 1710, 960, 1695, 300);
        CmdCon[i]->hide();
    }
    // The second constant button starts disabled; applyHandOver enables it only when at least two
    // captions are handed over.
    CmdCon[1]->setEnabled(false);
    // The serial-done button has no caption and starts hidden and disabled.
    cmdSerDne = button("cmdSerDne", "", 8340, 420, 615, 375);
    cmdSerDne->setEnabled(false);
    cmdSerDne->hide();
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdSerDne, &QPushButton::clicked, this, [this] { cmdSerDne_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });

    lblType = label("lblType", 120, 360, 255, 255);
    lblType->hide();
    lblReturn = label("lblReturn", 120, 600, 375, 255);
    lblReturn->hide();
    lblNcopies = label("lblNcopies", 570, 1620, 375, 135);
    lblNcopies->hide();
    // The serial detail line starts hidden; clicks on it reach eventFilter, and its tooltip tells
    // the user that a click clears it.
    lblDisplaySer = label("lblDisplaySer", 1020, 2760, 9135, 195);
    lblDisplaySer->setToolTip(QStringLiteral("To clear detail, click here"));
    lblDisplaySer->setAutoFillBackground(true);
    lblDisplaySer->hide();
    lblDisplaySer->installEventFilter(this);
}

void frmLabEnt::connectTools()
{
    // The member-function pointer is captured by value, so each connection keeps its own handler.
    auto onClick = [this](QPushButton *b, void (frmLabEnt::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(cmdDupLn, &frmLabEnt::cmdDupLn_Click);
    onClick(cmdDupLab, &frmLabEnt::cmdDupLab_Click);
    onClick(cmdDupRev, &frmLabEnt::cmdDupRev_Click);
    onClick(cmdAdd1, &frmLabEnt::cmdAdd1_Click);
    onClick(cmdAddrght, &frmLabEnt::cmdAddrght_Click);
    onClick(cmdFil, &frmLabEnt::cmdFil_Click);
    onClick(cmdRev, &frmLabEnt::cmdRev_Click);
    onClick(cmdCopy, &frmLabEnt::cmdCopy_Click);
    onClick(CmdPrint, &frmLabEnt::CmdPrint_Click);
    connect(MnusetPrt, &QAction::triggered, this, [this] { CmdPrint_Click(); });
    for (int i = 0; i < 4; ++i)
        connect(CmdCon[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { CmdCon_Click(i); });
    connect(MnuDupLne, &QAction::triggered, this, [this] { cmdDupLn_Click(); });
    connect(MnuDubLab, &QAction::triggered, this, [this] { cmdDupLab_Click(); });
    // Each mode item passes itself first and its partner second, so one handler serves both pairs.
    connect(MnuSetNum, &QAction::triggered, this, [this] { MnuSetMode_Click(MnuSetNum, MnuSetalpha); });
    connect(MnuSetalpha, &QAction::triggered, this, [this] { MnuSetMode_Click(MnuSetalpha, MnuSetNum); });
    connect(MnuDrStndr, &QAction::triggered, this, [this] { MnuSetMode_Click(MnuDrStndr, MnuDrOther); });
    connect(MnuDrOther, &QAction::triggered, this, [this] { MnuSetMode_Click(MnuDrOther, MnuDrStndr); });
    // The set-wide dialogs open only when setOpen succeeds, so none starts on closed set files.
    connect(MnusetRange, &QAction::triggered, this, [this] {
        if (setOpen())
            openRangeDelete(st, NotQuickSet);
    });
    // The dialogs of the search and move tools, opened by name. Like the commands of the window
    // itself, each works on the set's files, opened again first when a Save left them closed.
    connect(MnuSetSer, &QAction::triggered, this, [this] {
        if (setOpen())
            openSearch(st);
    });
    connect(MnuSetRep, &QAction::triggered, this, [this] {
        if (setOpen())
            openReplace(st, NotQuickSet);
    });
    connect(MnuSetMov, &QAction::triggered, this, [this] {
        if (setOpen())
            openMoveCopy(st, NotQuickSet, 0);
    });
    connect(MnuSetCop, &QAction::triggered, this, [this] {
        if (setOpen())
            openMoveCopy(st, NotQuickSet, 1);
    });
    // Printer setup, the template editor and help do not depend on the set, so they skip setOpen.
    connect(MnuSetUp, &QAction::triggered, this, [this] { printerSetup(st); });
    connect(MnuGraphics, &QAction::triggered, this, [this] { editAdvancedTemplate(st); });
    connect(MnuIndx, &QAction::triggered, this, [this] { helpContents(st); });
    connect(MnuSrch, &QAction::triggered, this, [this] { helpSearch(st); });
}

void frmLabEnt::layOutGrid(const QString &fontName, double fontPoints, int align)
{
    // Layout must already be computed: boxes holds at least labLines rectangles, and slotPlaces
    // holds slotCount entries with labLines line rectangles each.
    const LabEntLayout &l = Layout;
    const int L = l.labLines;
    // align carries Qt alignment flags as an int. Its horizontal part also aligns the preview
    // lines.
    const Qt::Alignment alignment = Qt::Alignment(align);
    const QFont gridFont = common::screenFont(fontName, fontPoints, false);

    place(lblSleeve, l.sleeve);
    // These labels are only moved here, so their sizes from buildControls are kept.
    lblNxtLab->move(common::twipsToPx(330), common::twipsToPx(l.nxtLabTop));
    lblNxtCop->move(common::twipsToPx(990), common::twipsToPx(l.nxtCopTop));

    QLineEdit *previous = nullptr;
    // One frameless edit box per grid line, both sides together. Each box is capped at kLineWidth
    // characters and linked into the tab order after the one before it, so Tab walks the lines
    // from top to bottom.
    for (int i = 0; i < L; ++i) {
        auto *box = new QLineEdit(client);
        box->setObjectName(QStringLiteral("txtLab(%1)").arg(i));
        box->setFrame(false);
        box->setMaxLength(common::kLineWidth);
        box->setFont(gridFont);
        box->setAlignment(alignment);
        box->setTextMargins(0, 0, 0, 0);
        // A white background with no padding keeps the text where the label picture shows it.
        box->setStyleSheet(QStringLiteral("QLineEdit { background: white; padding: 0px; }"));
        place(box, l.boxes[static_cast<size_t>(i)]);
        if (previous)
            QWidget::setTabOrder(previous, box);
        previous = box;
        box->installEventFilter(this);
        txtLab.push_back(box);
    }
    // A negative side2Top marks a single-sided layout, and lbltxtSid then stays hidden.
    if (l.side2Top >= 0) {
        lbltxtSid->move(common::twipsToPx(330), common::twipsToPx(l.side2Top));
        lbltxtSid->show();
    }

    auto black = [](QFrame *f) {
        QPalette pal = f->palette();
        pal.setColor(QPalette::Window, Qt::black);
        f->setPalette(pal);
        f->setAutoFillBackground(true);
    };
    // Each slot gets a grey box, a number label in the bold font, copies and serial labels that
    // report clicks through eventFilter, labLines line labels and, when two-sided, a Side 2 label
    // and a divider.
    for (int j = 0; j < l.slotCount; ++j) {
        const SlotPlace &s = l.slotPlaces[static_cast<size_t>(j)];
        auto *shape = new QFrame(client);
        shape->setObjectName(QStringLiteral("ShpLab(%1)").arg(j));
        shape->setFrameShape(QFrame::Box);
        shape->setStyleSheet(QStringLiteral("QFrame { background: #a0a0a0; border: 1px solid black; }"));
        place(shape, s.shape);
        ShpLab.push_back(shape);

        auto slotLabel = [this](const QString &name, const QRect &r, std::vector<QLabel *> &into) {
            auto *lab = new QLabel(client);
            lab->setObjectName(name);
            place(lab, r);
            into.push_back(lab);
            return lab;
        };
        QLabel *no = slotLabel(QStringLiteral("lblLabNo(%1)").arg(j), s.number, lblLabNo);
        no->setFont(lblNxtLab->font());
        no->setAlignment(Qt::AlignRight | Qt::AlignTop);
        slotLabel(QStringLiteral("lblLabCop(%1)").arg(j), s.copies, lblLabCop)->installEventFilter(this);
        QLabel *ser = slotLabel(QStringLiteral("lblLabSer(%1)").arg(j), s.serial, lblLabSer);
        ser->setToolTip(QStringLiteral("To view detail, click here.  To clear detail click on detail."));
        ser->installEventFilter(this);

        for (int k = 0; k < L; ++k) {
            auto *line = new QLabel(client);
            line->setObjectName(QStringLiteral("lblLab(%1)").arg(j * L + k));
            line->setFont(gridFont);
            // Top-aligned, so that a glyph taller than its line never reaches over a divider.
            line->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
            // With a buddy the label shows a doubled "&" as one.
            line->setBuddy(txtLab[0]);
            place(line, s.lines[static_cast<size_t>(k)]);
            line->raise();
            line->installEventFilter(this);
            lblLab.push_back(line);
        }
        // A null side2 rectangle marks a single-sided slot, which gets no Side 2 label and no
        // divider.
        if (!s.side2.isNull()) {
            QLabel *side = slotLabel(QStringLiteral("lblLabSid(%1)").arg(j), s.side2, lblLabSid);
            side->setText(QStringLiteral("Side 2"));
            side->setAlignment(Qt::AlignRight | Qt::AlignTop);
            auto *divider = new QFrame(client);
            divider->setObjectName(QStringLiteral("linlab(%1)").arg(j));
            black(divider);
            // The divider is one pixel high: kTwipsPerPixel twips converted back to pixels.
            common::placeTwips(divider, s.divider.left(), s.divider.top(), s.divider.width(), common::kTwipsPerPixel);
            // Behind the line labels: a glyph taller than its line stays readable.
            divider->stackUnder(lblLab[static_cast<size_t>(j * L)]);
            linlab.push_back(divider);
        }
    }
    // The edit boxes are raised after all slot widgets so they stay on top wherever they overlap.
    // The serial detail line is raised last, above everything.
    for (QLineEdit *box : txtLab)
        box->raise();
    lblDisplaySer->raise();
}

void frmLabEnt::ResizeHeader(int height, int width)
{
    // Both arguments are in twips. The display label spans the whole width, and the total label is
    // pinned to the right edge at width − kTotalLabelWidth.
    lblDspl->resize(common::twipsToPx(width), lblDspl->height());
    const int totLeft = width - kTotalLabelWidth;
    lblTotLab->move(common::twipsToPx(totLeft), 0);
    lblPrdPts->move(common::twipsToPx(totLeft) - lblPrdPts->width(), 0);
    lblPrdPts->resize(lblPrdPts->width(), common::twipsToPx(255));
    // The scroll bar runs from kScrollTop down to 600 twips above the given height.
    VscrLab->resize(VscrLab->width(), common::twipsToPx(height - kScrollTop - 600));
}

void frmLabEnt::LoadCaptions()
{
    // Each number selects a message from the language table for the current language in st.
    auto msg = [this](int n) { return common::LangMsg(st, n); };
    MnuFunct->setTitle(msg(141));
    MnuDupLne->setText(msg(125));
    MnuDubLab->setText(msg(129));
    MnuSetEdit->setTitle(msg(106));
    MnuSetAlt->setText(msg(107));
    MnuSetIns->setText(msg(108));
    MnuSetDel->setText(msg(109));
    MnusetRange->setText(msg(120));
    MnuSetSer->setText(msg(110));
    MnuSetRep->setText(msg(111));
    MnuSetMov->setText(msg(112));
    MnuSetCop->setText(msg(113));
    MnuSetSave->setText(msg(121));
    MnusetPrt->setText(msg(115));
    MnuSetUtil->setTitle(msg(133));
    MnuSetAdd1->setTitle(msg(135));
    MnuSetNum->setText(msg(136));
    MnuSetalpha->setText(msg(137));
    MnuDupRev->setTitle(msg(122));
    MnuDrStndr->setText(msg(123));
    MnuDrOther->setText(msg(124));
    MnuSetUp->setText(msg(117));
    MnuHelp->setTitle(msg(55));
    MnuIndx->setText(msg(56));
    MnuSrch->setText(msg(57));
    MnuSetExit->setTitle(msg(118));
    MnuExit1->setText(msg(119));
    cmdOk->setText(msg(138));
    cmdDupLn->setText(msg(125));
    cmdFil->setText(msg(128));
    cmdRev->setText(msg(132));
    cmdCopy->setText(msg(127));
    cmdDupLab->setText(msg(129));
    cmdAddrght->setText(msg(134));
    lbltxtSid->setText(msg(104));
    // The Add 1 and Dup Rev buttons take captions that depend on the checked mode items, so they
    // are set through AlphaNumSet and DupRevSet.
    AlphaNumSet();
    DupRevSet();
    // CapName keeps message 62 for later use by the window.
    CapName = msg(62);
}

// Numeric checked gives message 126; otherwise 139 is shown.
void frmLabEnt::AlphaNumSet() { cmdAdd1->setText(common::LangMsg(st, MnuSetNum->isChecked() ? 126 : 139)); }

// Standard checked gives message 130; otherwise 140 is shown.
void frmLabEnt::DupRevSet() { cmdDupRev->setText(common::LangMsg(st, MnuDrStndr->isChecked() ? 130 : 140)); }

void frmLabEnt::applyHandOver(const common::LabelEntryHandOver &handOver)
{
    // At most four captions are used and any extra are ignored. Each used button is enabled,
    // labelled and shown. For example, two captions show CmdCon(0) and CmdCon(1) and leave the
    // other two hidden.
    for (int i = 0; i < 4 && i < handOver.ConstantCaptions.size(); ++i) {
        CmdCon[i]->setEnabled(true);
        CmdCon[i]->setText(handOver.ConstantCaptions[i]);
        CmdCon[i]->show();
    }
    // Hiding Save also disables it, so its Ctrl+S shortcut no longer triggers MnuSetSave_Click.
    if (handOver.HideSave) {
        MnuSetSave->setEnabled(false);
        MnuSetSave->setVisible(false);
    }
    // The kind of set is known now; the guards need not wait for the first activation.
    Form_Activate();
}

} // namespace entry
