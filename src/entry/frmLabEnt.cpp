#include "entry/frmLabEnt.h"

#include "common/AppState.h"
#include "common/Cp1252.h"
#include "common/MessageTable.h"
#include "common/RecordFile.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "entry/AdvancedTemplate.h"
#include "entry/EntryDialogs.h"
#include "entry/LabEntLogic.h"
#include "sets/MarkerStore.h"
#include "sets/PointRules.h"

#include <QAction>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace entry {

namespace {

// The designed inner area of the window, below its menu bar.
constexpr int kInnerWidth = 17820;
constexpr int kInnerHeight = 8955;
constexpr int kDesignedLeft = 120;
constexpr int kDesignedTop = 750;
constexpr int kScrollMaximum = 32767;

const QString kWindowName = QStringLiteral("frmLabEnt");
const QColor kGrey(0xC0, 0xC0, 0xC0);

void place(QWidget *w, const QRect &r) { common::placeTwips(w, r.left(), r.top(), r.width(), r.height()); }

qint32 numberIn(const QLabel *label) { return static_cast<qint32>(sets::numberOfText(label->text())); }

} // namespace

frmLabEnt::frmLabEnt(common::AppState &state, const common::LabelEntryHandOver &handOver, QWidget *parent)
    : QWidget(parent), st(state)
{
    setObjectName(kWindowName);
    setAttribute(Qt::WA_DeleteOnClose);
    common::enableContextHelp(st, this, [this] { return HelpContextID; });
    buildMenus();
    buildControls();
    connectTools();

    // The window at its designed size; the layout follows from its inner size.
    ResizeHeader(kInnerHeight, kInnerWidth);

    // The settings row, the menus that depend on it, the captions.
    MnuGraphics->setEnabled(false);
    MnuGraphics->setVisible(false);
    Mnudsh98->setVisible(false);
    readSettings(st);
    MnuDrStndr->setChecked(true);
    LoadCaptions();

    // Caption; CurDataDir keeps the separator it gains.
    setWindowTitle(labelEntryCaption(common::LangMsg(st, 105), st.CurDataDir, st.CurSetName));

    // The product label, the sides and the stock across.
    const LabEntOpening opening = openingOf(st.SetHdr, handOver.rsProd, kInnerWidth, kInnerHeight);
    lblPrdPts->setText(opening.productText);
    lblPrdPts->adjustSize();
    ResizeHeader(kInnerHeight, kInnerWidth);
    DblSided = st.SetHdr.SetDbl;
    Landscape = st.SetHdr.SetLand;
    LinesPerSide = st.SetHdr.SetLines;
    st.LabLines = opening.labLines;
    st.CurAcross = opening.across;
    st.CurHorzRep = opening.horzRep;

    // Geometry, the set name, the grid and the preview.
    Layout = layOutLabelEntry(opening.layout);
    LineTwips = Layout.lineTwips;
    SlotCount = static_cast<qint16>(Layout.slotCount);

    const QString setName = common::rtrimmed(st.SetHdr.SetNme);
    lblDspl->setText(setName.isEmpty() ? QString() : CapName + QLatin1Char(' ') + setName);
    lblReturn->clear();
    VscrLab->setPageStep(SlotCount);
    layOutGrid(opening.gridFont, opening.layout.fontPoints, static_cast<int>(opening.alignment));
    m_measure = std::make_unique<platform::PrinterTextMeasure>(st.AppDir, printerFontOf(handOver));

    // The counts, the scroll bar and the first new marker.
    m_store = std::make_unique<sets::MarkerStore>(st, st.CurAcross, SlotCount, m_placeholders);
    st.MrkCount = sets::markersInOpenIndex(st);
    st.CurMrk = st.MrkCount;
    EntryMode = sets::NewMarker;
    {
        const QSignalBlocker quiet(VscrLab);
        VscrLab->setMinimum(0);
        VscrLab->setMaximum(std::min(st.MrkCount + 1, kScrollMaximum));
        VscrLab->setValue(std::min(st.MrkCount + 1, kScrollMaximum));
    }
    st.CurLine = 0;
    ScrollShows = -1;
    ScrollFocused = 0;
    showMarker(st.CurMrk + 1);

    // The designed place is measured from the main window's inside, not from the screen.
    adjustSize();
    common::placeInMainWindow(this, kDesignedLeft, kDesignedTop);

    txtLab[0]->setFocus();
    SerDetailShown = 0;
}

frmLabEnt::~frmLabEnt() = default;

void frmLabEnt::buildMenus()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    menuBar = new QMenuBar(this);
    outer->setMenuBar(menuBar);
    common::letMenusTakeAccessKeys();

    auto menu = [this](QMenuBar *bar, QMenu *within, const char *name) {
        QMenu *m = within ? within->addMenu(QString::fromLatin1(name)) : bar->addMenu(QString::fromLatin1(name));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [this](QMenu *m, const char *name, const char *design, QKeySequence key = {}) {
        QAction *a = m->addAction(QString::fromLatin1(design));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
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

    MnusetPrt = menuBar->addAction(QStringLiteral("&Print"));
    MnusetPrt->setObjectName(QStringLiteral("MnusetPrt"));

    MnuSetUtil = menu(menuBar, nullptr, "MnuSetUtil");
    MnuSetAdd1 = menu(nullptr, MnuSetUtil, "MnuSetAdd1");
    MnuSetNum = item(MnuSetAdd1, "MnuSetNum", "&Numeric");
    MnuSetalpha = item(MnuSetAdd1, "MnuSetalpha", "&Alpha");
    MnuDupRev = menu(nullptr, MnuSetUtil, "MnuDupRev");
    MnuDrStndr = item(MnuDupRev, "MnuDrStndr", "&Standard");
    MnuDrOther = item(MnuDupRev, "MnuDrOther", "&Line 2/3 only");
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

    connect(MnuSetAlt, &QAction::triggered, this, [this] { MnuSetAlt_Click(); });
    connect(MnuSetIns, &QAction::triggered, this, [this] { MnuSetIns_Click(); });
    connect(MnuSetDel, &QAction::triggered, this, [this] { MnuSetDel_Click(); });
    connect(MnuSetSave, &QAction::triggered, this, [this] { MnuSetSave_Click(); });
    connect(MnuExit1, &QAction::triggered, this, [this] { close(); });

    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(common::twipsToPx(kInnerWidth), common::twipsToPx(kInnerHeight));
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, kGrey);
    client->setPalette(pal);
    outer->addWidget(client);
}

void frmLabEnt::buildControls()
{
    const QFont bold = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    const QFont plain = common::screenFont(QStringLiteral("MS Sans Serif"), 8.25, false);
    client->setFont(plain);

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

    lblSleeve = label("lblSleeve", kSleeveLeft, kSleeveTop, 0, 0);
    lblSleeve->setFrameShape(QFrame::Box);
    lblSleeve->setAutoFillBackground(true);
    QPalette white = lblSleeve->palette();
    white.setColor(QPalette::Window, Qt::white);
    lblSleeve->setPalette(white);
    lblSleeve->installEventFilter(this);

    lblNxtLab = label("lblNxtLab", 330, 0, kNumberLabelWidth, 255);
    lblNxtLab->setFont(bold);
    lblNxtLab->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblNxtCop = label("lblNxtCop", 990, 0, 8295, 255);
    lbltxtSid = label("lbltxtSid", 330, 0, 615, 255);
    lbltxtSid->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lbltxtSid->hide();
    lblDspl = label("lblDspl", 15, 0, 0, 255);
    lblDspl->setFrameShape(QFrame::Box);
    lblPrdPts = label("lblPrdPts", 0, 0, 0, 255);
    lblPrdPts->setFrameShape(QFrame::Box);
    lblPrdPts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTotLab = label("lblTotLab", 0, 0, kTotalLabelWidth, 255);
    lblTotLab->setFrameShape(QFrame::Box);
    lblTotLab->setAlignment(Qt::AlignCenter);

    VscrLab = new QScrollBar(Qt::Vertical, client);
    VscrLab->setObjectName(QStringLiteral("VscrLab"));
    VscrLab->setFocusPolicy(Qt::StrongFocus);
    common::placeTwips(VscrLab, 60, kScrollTop, 255, 0);
    VscrLab->installEventFilter(this);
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
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "CmdCon(" + QByteArray::number(i) + ")";
        const QByteArray text = "&" + QByteArray::number(i + 1) + "-";
        CmdCon[i] = button(name.constData(), text.constData(), 2340 + i * 1710, 960, 1695, 300);
        CmdCon[i]->hide();
    }
    CmdCon[1]->setEnabled(false);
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
    lblDisplaySer = label("lblDisplaySer", 1020, 2760, 9135, 195);
    lblDisplaySer->setToolTip(QStringLiteral("To clear detail, click here"));
    lblDisplaySer->setAutoFillBackground(true);
    lblDisplaySer->hide();
    lblDisplaySer->installEventFilter(this);
}

void frmLabEnt::readSettings(common::AppState &state)
{
    const LabEntSettings s = readLabEntSettings(state);
    MirrorChar = s.MirrorChar;
    MirrorBlank = s.MirrorBlank;
    MirrorDbl = s.MirrorDbl;
    SerNumChar = s.SerNumChar;
    SerAlphaChar = s.SerAlphaChar;
    if (s.useGraphics) {
        MnuGraphics->setEnabled(true);
        MnuGraphics->setVisible(true);
        Mnudsh98->setVisible(true);
    }
    m_placeholders = placeholdersOf(SerNumChar, SerAlphaChar);
    MnuSetalpha->setChecked(s.alphaMode);
    MnuSetNum->setChecked(!s.alphaMode);
}

void frmLabEnt::layOutGrid(const QString &fontName, double fontPoints, int align)
{
    const LabEntLayout &l = Layout;
    const int L = l.labLines;
    const Qt::Alignment alignment = Qt::Alignment(align);
    const QFont gridFont = common::screenFont(fontName, fontPoints, false);

    place(lblSleeve, l.sleeve);
    lblNxtLab->move(common::twipsToPx(330), common::twipsToPx(l.nxtLabTop));
    lblNxtCop->move(common::twipsToPx(990), common::twipsToPx(l.nxtCopTop));

    QLineEdit *previous = nullptr;
    for (int i = 0; i < L; ++i) {
        auto *box = new QLineEdit(client);
        box->setObjectName(QStringLiteral("txtLab(%1)").arg(i));
        box->setFrame(false);
        box->setMaxLength(common::kLineWidth);
        box->setFont(gridFont);
        box->setAlignment(alignment);
        box->setTextMargins(0, 0, 0, 0);
        box->setStyleSheet(QStringLiteral("QLineEdit { background: white; padding: 0px; }"));
        place(box, l.boxes[static_cast<size_t>(i)]);
        if (previous)
            QWidget::setTabOrder(previous, box);
        previous = box;
        box->installEventFilter(this);
        txtLab.push_back(box);
    }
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
        if (!s.side2.isNull()) {
            QLabel *side = slotLabel(QStringLiteral("lblLabSid(%1)").arg(j), s.side2, lblLabSid);
            side->setText(QStringLiteral("Side 2"));
            side->setAlignment(Qt::AlignRight | Qt::AlignTop);
            auto *divider = new QFrame(client);
            divider->setObjectName(QStringLiteral("linlab(%1)").arg(j));
            black(divider);
            common::placeTwips(divider, s.divider.left(), s.divider.top(), s.divider.width(), common::kTwipsPerPixel);
            // Behind the line labels: a glyph taller than its line stays readable.
            divider->stackUnder(lblLab[static_cast<size_t>(j * L)]);
            linlab.push_back(divider);
        }
    }
    for (QLineEdit *box : txtLab)
        box->raise();
    lblDisplaySer->raise();
}

void frmLabEnt::ResizeHeader(int height, int width)
{
    lblDspl->resize(common::twipsToPx(width), lblDspl->height());
    const int totLeft = width - kTotalLabelWidth;
    lblTotLab->move(common::twipsToPx(totLeft), 0);
    lblPrdPts->move(common::twipsToPx(totLeft) - lblPrdPts->width(), 0);
    lblPrdPts->resize(lblPrdPts->width(), common::twipsToPx(255));
    VscrLab->resize(VscrLab->width(), common::twipsToPx(height - kScrollTop - 600));
}

void frmLabEnt::LoadCaptions()
{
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
    AlphaNumSet();
    DupRevSet();
    CapName = msg(62);
}

void frmLabEnt::AlphaNumSet() { cmdAdd1->setText(common::LangMsg(st, MnuSetNum->isChecked() ? 126 : 139)); }

void frmLabEnt::DupRevSet() { cmdDupRev->setText(common::LangMsg(st, MnuDrStndr->isChecked() ? 130 : 140)); }

void frmLabEnt::applyHandOver(const common::LabelEntryHandOver &handOver)
{
    for (int i = 0; i < 4 && i < handOver.ConstantCaptions.size(); ++i) {
        CmdCon[i]->setEnabled(true);
        CmdCon[i]->setText(handOver.ConstantCaptions[i]);
        CmdCon[i]->show();
    }
    if (handOver.HideSave) {
        MnuSetSave->setEnabled(false);
        MnuSetSave->setVisible(false);
    }
    // The kind of set is known now; the guards need not wait for the first activation.
    Form_Activate();
}

// ---- showing what the store produces ----

QStringList frmLabEnt::gridLines() const
{
    QStringList out;
    for (const QLineEdit *box : txtLab)
        out.append(box->text());
    return out;
}

void frmLabEnt::render()
{
    const sets::MarkerDisplay &d = m_store->display();
    for (size_t i = 0; i < txtLab.size(); ++i)
        txtLab[i]->setText(d.txtLab.value(static_cast<int>(i)));
    const size_t L = txtLab.size();
    for (size_t j = 0; j < d.previews.size() && j < lblLabNo.size(); ++j) {
        const sets::PreviewSlot &s = d.previews[j];
        for (size_t k = 0; k < L; ++k)
            lblLab[j * L + k]->setText(s.lblLab.value(static_cast<int>(k)));
        lblLabNo[j]->setText(s.lblLabNo);
        lblLabCop[j]->setText(s.lblLabCop);
        lblLabSer[j]->setText(s.lblLabSer);
    }
    lblNxtLab->setText(d.lblNxtLab);
    lblNxtCop->setText(d.lblNxtCop);
    lblNcopies->setText(d.lblNcopies);
    lblTotLab->setText(d.lblTotLab);
    lblDisplaySer->setVisible(d.lblDisplaySerVisible);
}

// The store works on the display as the operator left it: typed lines, and the copies that
// a dialog may have written into the window.
static void pullDisplay(sets::MarkerDisplay &d, const QStringList &lines, const QLabel *nxtLab, const QLabel *nxtCop,
                        const QLabel *ncopies)
{
    d.txtLab = lines;
    d.lblNxtLab = nxtLab->text();
    d.lblNxtCop = nxtCop->text();
    d.lblNcopies = ncopies->text();
}

void frmLabEnt::showMarker(qint32 n)
{
    pullDisplay(m_store->display(), gridLines(), lblNxtLab, lblNxtCop, lblNcopies);
    m_store->ShowMarker(n, EntryMode, st.LabLines);
    SerDetailShown = 0;
    render();
}

// ---- activation, access, Accept ----

void frmLabEnt::Form_Activate()
{
    NotQuickSet = lblType->text() == QLatin1String("Q") ? 0 : -1;
    m_store->NotQuickSet = NotQuickSet;
    HelpContextID = 8;
}

void frmLabEnt::cmdOk_Click()
{
    switch (acceptChecks(st, gridLines(), EntryMode, NotQuickSet, m_placeholders, SerTypes)) {
    case AcceptNext::Stop:
        break;
    case AcceptNext::FirstLine:
        focusLine(0);
        break;
    case AcceptNext::Store:
        storeNow();
        break;
    }
}

void frmLabEnt::connectTools()
{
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
    connect(MnuSetNum, &QAction::triggered, this, [this] { MnuSetMode_Click(MnuSetNum, MnuSetalpha); });
    connect(MnuSetalpha, &QAction::triggered, this, [this] { MnuSetMode_Click(MnuSetalpha, MnuSetNum); });
    connect(MnuDrStndr, &QAction::triggered, this, [this] { MnuSetMode_Click(MnuDrStndr, MnuDrOther); });
    connect(MnuDrOther, &QAction::triggered, this, [this] { MnuSetMode_Click(MnuDrOther, MnuDrStndr); });
    connect(MnusetRange, &QAction::triggered, this, [this] { openRangeDelete(st, NotQuickSet); });
    // The dialogs of the search and move tools, opened by name.
    connect(MnuSetSer, &QAction::triggered, this, [this] { openSearch(st); });
    connect(MnuSetRep, &QAction::triggered, this, [this] { openReplace(st, NotQuickSet); });
    connect(MnuSetMov, &QAction::triggered, this, [this] { openMoveCopy(st, NotQuickSet, 0); });
    connect(MnuSetCop, &QAction::triggered, this, [this] { openMoveCopy(st, NotQuickSet, 1); });
    connect(MnuSetUp, &QAction::triggered, this, [this] { printerSetup(st); });
    connect(MnuGraphics, &QAction::triggered, this, [this] { editAdvancedTemplate(st); });
    connect(MnuIndx, &QAction::triggered, this, [this] { helpContents(st); });
    connect(MnuSrch, &QAction::triggered, this, [this] { helpSearch(st); });
}

QStringList frmLabEnt::previousCaptions() const { return entry::previousCaptions(m_store->display(), st.LabLines); }

void frmLabEnt::runTool(ToolNext next)
{
    // The tools changed the grid's texts; the grid shows them before anything else happens.
    switch (next) {
    case ToolNext::Nothing:
        break;
    case ToolNext::FocusCurrent:
    case ToolNext::FocusNext:
        focusLine(st.CurLine);
        break;
    case ToolNext::FocusCurrentAtEnd:
        focusLine(st.CurLine);
        txtLab[static_cast<size_t>(st.CurLine)]->end(false);
        break;
    case ToolNext::FocusFirst:
        focusLine(0);
        break;
    case ToolNext::Accept:
        cmdOk->click();
        break;
    }
}

void frmLabEnt::applyTool(const std::function<ToolNext(QStringList &grid)> &tool)
{
    QStringList grid = gridLines();
    const ToolNext next = tool(grid);
    for (int i = 0; i < grid.size() && i < static_cast<int>(txtLab.size()); ++i)
        txtLab[static_cast<size_t>(i)]->setText(grid[i].left(kGridLineMax));
    runTool(next);
}

void frmLabEnt::cmdDupLn_Click() { applyTool([&](QStringList &grid) { return DupLine(grid, st.CurLine, previousCaptions()); }); }
void frmLabEnt::cmdDupLab_Click() { applyTool([&](QStringList &grid) { return DupLab(grid, st.CurLine, previousCaptions()); }); }
void frmLabEnt::cmdDupRev_Click()
{
    applyTool([&](QStringList &grid) { return DupRev(grid, st.CurLine, previousCaptions(), MnuDrStndr->isChecked()); });
}
void frmLabEnt::cmdAdd1_Click()
{
    applyTool([&](QStringList &grid) { return AddOneAtEnd(grid, st.CurLine, previousCaptions(), MnuSetalpha->isChecked()); });
}
void frmLabEnt::cmdAddrght_Click()
{
    const auto width = [this](const QString &text) { return m_measure->widthTwips(text); };
    applyTool([&](QStringList &grid) { return AddRight(grid, st.CurLine, LineTwips, width); });
}
void frmLabEnt::cmdFil_Click() { applyTool([&](QStringList &grid) { return Fill(grid, st.CurLine); }); }
void frmLabEnt::cmdRev_Click()
{
    const MirrorSettings m = mirrorSettingsOf(MirrorChar, MirrorBlank, MirrorDbl, DblSided == -1);
    applyTool([&](QStringList &grid) { return MirrorLine(grid, st.CurLine, previousCaptions(), m); });
}
void frmLabEnt::CmdCon_Click(int Index)
{
    applyTool([&](QStringList &grid) { return AppendConstant(grid, st.CurLine, st.SetHdr, Index); });
}

void frmLabEnt::cmdCopy_Click() { openCopies(st, NotQuickSet); }

void frmLabEnt::CmdPrint_Click() { openLabelPrint(st); }

void frmLabEnt::MnuSetMode_Click(QAction *clicked, QAction *other)
{
    clicked->setChecked(true);
    other->setChecked(false);
    AlphaNumSet();
    DupRevSet();
}

void frmLabEnt::cmdSerDne_Click()
{
    // The serialisation dialog closing under label entry's own closing writes nothing.
    if (!m_closing && st.SetIdxFile.isOpen() && st.SetMrkFile.isOpen())
        storeNow();
    cmdSerDne->setEnabled(false);
}

void frmLabEnt::storeNow()
{
    pullDisplay(m_store->display(), gridLines(), lblNxtLab, lblNxtCop, lblNcopies);
    const sets::StoreOutcome outcome = m_store->StoreMarker(EntryMode);
    SerDetailShown = m_store->display().lblDisplaySerVisible ? SerDetailShown : 0;
    render();
    if (outcome.scroll) {
        VscrLab->setMaximum(outcome.scroll->first);
        VscrLab->setValue(outcome.scroll->second);
    }
    if (outcome.focusFirstLine)
        focusLine(0);
}

// ---- Edit menu ----

void frmLabEnt::MnuSetAlt_Click()
{
    if (guardPasses(st, NotQuickSet))
        AlterLab(0);
}

void frmLabEnt::AlterLab(int Labindex)
{
    if (Labindex < 0 || Labindex >= static_cast<int>(lblLabNo.size()))
        return;
    const qint32 n = numberIn(lblLabNo[static_cast<size_t>(Labindex)]);
    if (n == 0)
        return;
    showMarker(n);
    EntryMode = sets::AlterMarker;
}

void frmLabEnt::MnuSetIns_Click()
{
    pullDisplay(m_store->display(), gridLines(), lblNxtLab, lblNxtCop, lblNcopies);
    const sets::InsertOutcome outcome = m_store->Insert(EntryMode);
    render();
    if (outcome == sets::InsertOutcome::Ready || outcome == sets::InsertOutcome::Illegal)
        focusLine(0);
}

void frmLabEnt::MnuSetDel_Click()
{
    pullDisplay(m_store->display(), gridLines(), lblNxtLab, lblNxtCop, lblNcopies);
    if (m_store->Delete(EntryMode)) {
        SerDetailShown = 0;
        render();
    }
}

void frmLabEnt::MnuSetSave_Click() { m_store->Save(); }

// ---- the grid ----

void frmLabEnt::txtLab_GotFocus(int Index)
{
    ++m_gotFocusRuns;
    st.MrkIdx.MrkCopies = 1;
    st.CurLine = static_cast<qint16>(Index);
    const ReturnWordStep step = returnWordStep(common::rtrimmed(lblReturn->text()));
    // A word whose dialog is gone is stale: it must not replace what is typed in the grid.
    if (!step.owner.isEmpty()) {
        const QWidget *w = st.windows.loaded(step.owner);
        if (!w || !w->isVisible())
            lblReturn->clear();
    }
    if (lblReturn->text().isEmpty()) {
        st.CurMrk = numberIn(lblNxtLab) - 1;
        return;
    }
    showMarker(st.CurMrk + 1);
    if (step.clearWord)
        lblReturn->clear();
    else
        focusDialogButton(step.window, step.button);
}

void frmLabEnt::focusDialogButton(const QString &window, const QString &button)
{
    QWidget *w = st.windows.loaded(window);
    if (!w || !w->isVisible() || !w->isEnabled())
        return;
    if (auto *b = w->findChild<QWidget *>(button)) {
        w->activateWindow();
        b->setFocus();
    }
}

void frmLabEnt::handBack(const QString &returnWord, qint32 curMrk)
{
    lblReturn->setText(returnWord);
    st.CurMrk = curMrk;
    activateWindow();
    // The first grid line's GotFocus acts on the word once, whether or not the focus moves.
    focusLine(0);
}

void frmLabEnt::focusLine(int index)
{
    // No FocusIn arrives while another window is still active or when the line already has the
    // focus; the grid's current line must follow the caret all the same.
    const int before = m_gotFocusRuns;
    txtLab[static_cast<size_t>(index)]->setFocus(Qt::OtherFocusReason);
    if (m_gotFocusRuns == before)
        txtLab_GotFocus(index);
}

void frmLabEnt::clearReturnWord() { lblReturn->clear(); }

bool frmLabEnt::txtLab_KeyPress(int Index, QChar key, bool enter)
{
    if (enter) {
        if (st.CurLine >= st.LabLines - 1) {
            cmdOk->click();
        } else {
            ++st.CurLine;
            txtLab[static_cast<size_t>(st.CurLine)]->setFocus();
        }
        return true;
    }
    // The set files hold Windows-1252 text only.
    if (!common::isCp1252(key))
        return false;
    const QString text = txtLab[static_cast<size_t>(Index)]->text();
    return keyFits(text, key, LineTwips, [this](const QString &t) { return m_measure->widthTwips(t); });
}

// ---- the scroll bar ----

void frmLabEnt::setScrollRange(int maximum) { VscrLab->setMaximum(std::min(maximum, kScrollMaximum)); }

void frmLabEnt::VscrLab_GotFocus()
{
    ScrollFocused = -1;
    st.MrkTotal = sets::markersInOpenIndex(st);
    setScrollRange(st.MrkTotal + 1);
    VscrLab->setMinimum(0);
    ScrollShows = -1;
    RefreshScrollMax();
}

void frmLabEnt::VscrLab_LostFocus()
{
    st.MrkTotal = sets::markersInOpenIndex(st);
    // Only the range changes here: a value moved by the new minimum shows nothing, so that
    // the marker the operator goes on to edit stays in the grid.
    const QSignalBlocker quiet(VscrLab);
    setScrollRange(st.MrkTotal + 1);
    VscrLab->setMinimum(1);
    ScrollShows = 0;
    ScrollFocused = 0;
}

void frmLabEnt::VscrLab_Change()
{
    if (ScrollFocused == -1)
        RefreshScrollMax();
}

// While the thumb is dragged the position runs ahead of the value.
void frmLabEnt::VscrLab_Scroll() { showMarker(VscrLab->sliderPosition() + 1); }

void frmLabEnt::RefreshScrollMax()
{
    st.MrkTotal = sets::markersInOpenIndex(st);
    {
        // A value moved by the new range is shown just below, once.
        const QSignalBlocker quiet(VscrLab);
        setScrollRange(st.MrkTotal);
    }
    if (st.MrkTotal == 0)
        return;
    showMarker(VscrLab->value() + 1);
}

// ---- the preview ----

void frmLabEnt::lblLab_DblClick(int Index)
{
    if (st.LabLines > 0)
        AlterLab(Index / st.LabLines);
}

void frmLabEnt::lblLabSer_Click(int Index)
{
    if (SerDetailShown != 0) {
        hideDetail();
        return;
    }
    if (Index <= st.MrkCount) {
        lblDisplaySer->move(lblLabSer[static_cast<size_t>(Index)]->pos());
        if (const auto detail = m_store->ShowSerDetail(Index)) {
            lblDisplaySer->setText(*detail);
            lblDisplaySer->show();
            lblDisplaySer->raise();
        }
    }
    SerDetailShown = -1;
}

void frmLabEnt::lblDisplaySer_Click()
{
    if (SerDetailShown == -1)
        hideDetail();
}

void frmLabEnt::hideDetail()
{
    m_store->display().lblDisplaySerVisible = false;
    lblDisplaySer->hide();
    SerDetailShown = 0;
}

// ---- events ----

void frmLabEnt::lblSleeve_MouseDown(QPoint at)
{
    // A click on the label beside or between the lines puts the caret in the nearest line,
    // rather than leaving the focus where it was (often the scroll bar, which types nothing).
    const QPoint inClient = lblSleeve->mapTo(client, at);
    QLineEdit *nearest = nullptr;
    int best = 0;
    for (QLineEdit *box : txtLab) {
        if (!box->isEnabled() || !box->isVisible())
            continue;
        const int distance = std::abs(box->geometry().center().y() - inClient.y());
        if (!nearest || distance < best) {
            nearest = box;
            best = distance;
        }
    }
    if (!nearest)
        return;
    nearest->setFocus(Qt::MouseFocusReason);
    nearest->setCursorPosition(nearest->cursorPositionAt(nearest->mapFrom(client, inClient)));
}

bool frmLabEnt::eventFilter(QObject *watched, QEvent *event)
{
    // Closing: the set files are shut, and the focus leaving the controls means nothing.
    if (m_closing)
        return QWidget::eventFilter(watched, event);
    // While one of our boxes is up, focus changes are the box's own doing.
    const bool boxUp = st.ui.modalDepth() > 0;
    if (auto *box = qobject_cast<QLineEdit *>(watched)) {
        const auto it = std::find(txtLab.begin(), txtLab.end(), box);
        if (it == txtLab.end())
            return QWidget::eventFilter(watched, event);
        const int index = static_cast<int>(it - txtLab.begin());
        switch (event->type()) {
        case QEvent::FocusIn: {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (!boxUp && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                txtLab_GotFocus(index);
            break;
        }
        case QEvent::ShortcutOverride: {
            // The window's menu keys win over the box's own (Ctrl+A is Alter, not select all).
            auto *key = static_cast<QKeyEvent *>(event);
            const QKeySequence pressed(key->keyCombination());
            for (QAction *a : findChildren<QAction *>())
                if (!a->shortcut().isEmpty() && a->shortcut() == pressed && a->isEnabled()) {
                    event->ignore();
                    return true;
                }
            break;
        }
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                return txtLab_KeyPress(index, QLatin1Char('\r'), true);
            if (key->key() == Qt::Key_Backspace || key->text().isEmpty() || !key->text().at(0).isPrint() ||
                (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                break;
            for (const QChar c : key->text())
                if (!txtLab_KeyPress(index, c, false))
                    return true;
            break;
        }
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == VscrLab) {
        // Switching windows or opening a menu does not move the scroll bar's focus; were it
        // taken so, a box raised by showing a marker would bring itself back on each closing.
        const bool focusEvent = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
        const auto reason = focusEvent ? static_cast<QFocusEvent *>(event)->reason() : Qt::OtherFocusReason;
        const bool moved = focusEvent && !boxUp && reason != Qt::ActiveWindowFocusReason &&
                           reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason;
        if (moved && event->type() == QEvent::FocusIn)
            VscrLab_GotFocus();
        else if (moved)
            VscrLab_LostFocus();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == lblSleeve && event->type() == QEvent::MouseButtonPress) {
        lblSleeve_MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
        return true;
    }
    if (watched == lblDisplaySer && event->type() == QEvent::MouseButtonRelease) {
        lblDisplaySer_Click();
        return true;
    }
    if (auto *label = qobject_cast<QLabel *>(watched)) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const auto it = std::find(lblLab.begin(), lblLab.end(), label);
            if (it != lblLab.end()) {
                lblLab_DblClick(static_cast<int>(it - lblLab.begin()));
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            for (const auto *list : {&lblLabCop, &lblLabSer}) {
                const auto it = std::find(list->begin(), list->end(), label);
                if (it != list->end()) {
                    lblLabSer_Click(static_cast<int>(it - list->begin()));
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmLabEnt::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && st.ui.modalDepth() == 0)
        Form_Activate();
}

// ---- closing ----

void frmLabEnt::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        QWidget::closeEvent(event);
        return;
    }
    m_closing = true;
    // Nothing here stops the closing.
    closeLabelEntry(st, lblType->text(), MnuSetNum->isChecked(), superseded);
    QWidget::closeEvent(event);
}

// ---- registration ----

void registerEntryWindows(common::AppState &st)
{
    // The hand-over of the set being opened, read by the window's load.
    auto pending = std::make_shared<const common::LabelEntryHandOver *>(nullptr);
    st.windows.registerWindow(kWindowName, [pending](common::AppState &s) -> QWidget * {
        return *pending ? new frmLabEnt(s, **pending) : nullptr;
    });
    st.OpenLabelEntry = [&st, pending](const common::LabelEntryHandOver &h) {
        if (auto *old = qobject_cast<frmLabEnt *>(st.windows.loaded(kWindowName)); old && old->isVisible()) {
            old->superseded = true;
            old->close();
        }
        *pending = &h;
        auto *w = qobject_cast<frmLabEnt *>(
            st.windows.show(st, kWindowName, {{QStringLiteral("lblType"), h.Kind}}));
        *pending = nullptr;
        if (w)
            w->applyHandOver(h);
    };
}

} // namespace entry
