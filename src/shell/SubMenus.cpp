/*
 * Builds three sub-menu dialogs on one `SubMenu` base. The base lays out a panel rectangle, a
 * title label, decoration circles and a column of command buttons from a `SubMenuLook` given in
 * twips. Each button's click reaches the virtual `button_Click` with its index, and each subclass
 * sends that to its own handler, which opens a named work window through `st.windows.show` with
 * presets. `registerSubMenus` puts factories for these dialogs, and the printer dialog, under
 * their window names.
 */
#include "shell/SubMenus.h"

#include "common/Access.h"
#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "common/Shape.h"
#include "common/Twips.h"
#include "common/WindowHelpers.h"
#include "shell/PrtSetup.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <array>

namespace shell {

using namespace common;

namespace {

const QColor kWindowColour(224, 224, 224);
const QColor kPanelColour(255, 224, 192);
const QColor kCircleColour(192, 0, 0);

// The rectangle behind the buttons, and the decoration circles in the margins beside them.
constexpr int kButtonLeft = 1020;
constexpr int kButtonWidth = 4000;
constexpr int kRectLeft = 600;
constexpr int kRectTop = 120;
// This leaves equal margins on both sides of the buttons: 2 * (1020 - 600) + 4000 = 4840, so the
// rectangle spans 600 to 5440 and the buttons 1020 to 5020.
constexpr int kRectWidth = 2 * (kButtonLeft - kRectLeft) + kButtonWidth;
constexpr int kCircle = 150;

QPushButton *commandButton(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFont(screenFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    return b;
}

} // namespace

// Every code from 1 to 8 opens, which covers all eight import buttons.
bool importTypeOpens(int code) { return code >= 1 && code <= 8; }

Presets importChooserPresets(const QString &caption, const QString &pattern, bool lockPattern, const QString &typeCode)
{
    Presets p{{QStringLiteral("caption"), caption},
              {QStringLiteral("filimp"), pattern},
              {QStringLiteral("txtPattern"), pattern}};
    // Locking adds one more preset that disables the pattern box; `lblType` always comes last.
    if (lockPattern)
        p.append({QStringLiteral("txtPattern.enabled"), false});
    p.append({QStringLiteral("lblType"), typeCode});
    return p;
}

SubMenu::SubMenu(AppState &state, const SubMenuLook &look, const QString &buttonName, QWidget *parent)
    : QDialog(parent), st(state)
{
    // Every way of closing, whether Cancel, Escape or deactivation, also deletes the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPx(look.width), twipsToPx(look.height));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColour);
    setPalette(pal);

    // The rectangle ends 300 twips below the last button, so `look.buttons` must not be empty. For
    // the import menu: 4860 + 400 + 300 - 120 = 5440.
    const int rectHeight = look.buttons.last().first + look.buttons.last().second + 300 - kRectTop;
    Shape1 = new Shape(Shape::Kind::Rectangle, this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFillColor(kPanelColour);
    Shape1->setBorder(Qt::black, 2);
    placeTwips(Shape1, kRectLeft, kRectTop, kRectWidth, rectHeight);

    lblSysName = new QLabel(QStringLiteral("The Quenzar"), this);
    lblSysName->setObjectName(QStringLiteral("lblSysName"));
    lblSysName->setAlignment(Qt::AlignCenter);
    lblSysName->setFont(screenFont(QStringLiteral("Arial"), 12, true));
    lblSysName->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background-color: rgb(255, 224, 192);"));
    // The title fills the space above the first button. For the import menu, it sits at top 210
    // with a height of 780 - 120 - 150 = 510.
    placeTwips(lblSysName, kButtonLeft, kRectTop + 90, kButtonWidth, look.buttons.first().first - kRectTop - 150);

    // Half the circles down each side, evenly spaced along the rectangle.
    const int perSide = look.circles / 2;
    // `perSide` is half of `look.circles`, so 18 circles give 9 per side. Indexes below `perSide`
    // go on the left and the rest on the right, each side using row = i % perSide.
    const int firstTop = kRectTop + 180;
    const int lastTop = kRectTop + rectHeight - 180 - kCircle;
    // This centres a circle in the 420-twip margin: (1020 - 600 - 150) / 2 = 135, giving lefts of
    // 735 and 5155.
    const int sideGap = (kButtonLeft - kRectLeft - kCircle) / 2;
    for (int i = 0; i < look.circles; ++i) {
        auto *c = new Shape(Shape::Kind::Circle, this);
        c->setObjectName(QStringLiteral("shpCir(%1)").arg(i));
        c->setFillColor(kCircleColour);
        c->setBorder(kCircleColour, 0);
        const int row = i % perSide;
        // For the import menu, the tops run from 300 to 120 + 5440 - 180 - 150 = 5230, with 4930
        // spread over 8 gaps using integer division.
        const int top = perSide > 1 ? firstTop + row * (lastTop - firstTop) / (perSide - 1) : firstTop;
        const int left = i < perSide ? kRectLeft + sideGap : kButtonLeft + kButtonWidth + sideGap;
        placeTwips(c, left, top, kCircle, kCircle);
        shpCir.append(c);
    }

    for (int i = 0; i < look.buttons.size(); ++i) {
        auto *b = commandButton(this, QStringLiteral("%1(%2)").arg(buttonName).arg(i));
        placeTwips(b, kButtonLeft, look.buttons[i].first, kButtonWidth, look.buttons[i].second);
        // i is captured by value, so each button reports its own index.
        connect(b, &QPushButton::clicked, this, [this, i] { button_Click(i); });
        buttons.append(b);
    }

    cmdCan = commandButton(this, QStringLiteral("cmdCan"));
    placeTwips(cmdCan, look.cancelLeft, look.cancelTop, look.cancelWidth, look.cancelHeight);
    cmdCan->setText(LangMsg(st, 477));
    connect(cmdCan, &QPushButton::clicked, this, &SubMenu::cmdCan_Click);

    // Escape goes through `Form_KeyDown(27)`, which clicks Cancel, so it takes the same path as a
    // mouse click.
    common::cancelOnEscape(this, [this] { Form_KeyDown(27); });
    new DeactivationWatch(this, st.ui, [this] { close(); });
}

void SubMenu::Form_KeyDown(int keyCode)
{
    if (keyCode == 27)
        cmdCan->click();
}

void SubMenu::cmdCan_Click() { close(); }

// ---- Import sub-menu

namespace {

// Button i carries import type code i + 1.
struct ImportItem {
    // Button i maps to item i, and the fourth item, code 4, has neither message.
    int buttonMessage; // 0: the button keeps its own caption, "Excel"
    int titleMessage;  // 0: the fixed English title
    const char *pattern;
};

const std::array<ImportItem, 8> kImportItems{{
    {452, 305, "*.*"},
    {453, 313, "*.*"},
    {454, 312, "*.txt"},
    {0, 0, "*.xls?"},
    {456, 315, "*.ind"},
    {457, 316, "*.dta"},
    {458, 317, "*.xmt"},
    {478, 318, "*.txt"},
}};

} // namespace

frmIMenu::frmIMenu(AppState &st, QWidget *parent)
    : SubMenu(st,
              {6120, 6360, {{780, 400}, {1320, 400}, {1860, 400}, {2460, 400}, {3060, 400}, {3660, 400}, {4260, 400}, {4860, 400}},
               2160, 5820, 1695, 375, 18},
              QStringLiteral("CmdImenu"), parent)
{
    setObjectName(QStringLiteral("frmIMenu"));
    setWindowTitle(LangMsg(st, 447));
    for (int i = 0; i < buttons.size(); ++i) {
        const ImportItem &item = kImportItems[i];
        // `buttons.size()` comes from the look's eight entries, the same count as `kImportItems`,
        // and indexing with [] relies on that.
        buttons[i]->setText(item.buttonMessage ? LangMsg(st, item.buttonMessage) : QStringLiteral("Excel"));
    }
}

void frmIMenu::CmdImenu_Click(int index)
{
    // `at` throws for an index outside 0 to 7.
    const ImportItem &item = kImportItems.at(index);
    const int code = index + 1;
    const QString title =
        item.titleMessage ? LangMsg(st, item.titleMessage) : QStringLiteral("Excel worksheet import");
    if (importTypeOpens(code))
        st.windows.show(st, QStringLiteral("frmImp"),
                        importChooserPresets(title, QLatin1String(item.pattern), code >= 4 && code <= 7, QString::number(code)));
    // The sub-menu closes whether or not the chooser was shown.
    close();
}

// ---- Edit sub-menu

frmEMenu::frmEMenu(AppState &st, QWidget *parent)
    : SubMenu(st,
              {6660, 6255, {{840, 400}, {1440, 400}, {2040, 585}, {2760, 400}, {3300, 400}, {3900, 400}, {4500, 400}},
               1800, 5580, 2385, 495, 16},
              QStringLiteral("cmdEmenu"), parent)
{
    setObjectName(QStringLiteral("frmEMenu"));
    setWindowTitle(LangMsg(st, 448));
    // One caption per button, with seven entries for the seven buttons in the look.
    const int captions[] = {459, 460, 461, 618, 570, 571, 462};
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setText(LangMsg(st, captions[i]));
}

void frmEMenu::cmdEmenu_Click(int index)
{
    // Rename and copy are open to every level; the rest need the middle level or above.
    if (index >= 2 && !CheckAccess(st, TopOrMiddle))
        return;
    {
        // The busy pointer's scope ends before `close`, so the pointer is restored while the
        // dialog still exists.
        common::BusyPointer busy;
        // The four `frmGetSet` commands differ only in the mode preset and the title message.
        const auto chooser = [this](const char *mode, int title) {
            st.windows.show(st, QStringLiteral("frmGetSet"),
                            {{QStringLiteral("lblOpen"), QLatin1String(mode)}, {QStringLiteral("caption"), LangMsg(st, title)}});
        };
        switch (index) {
        case 0:
            // Indexes 0 and 1 open the same window with a different option button preset.
            st.windows.show(st, QStringLiteral("frmRenme"), {{QStringLiteral("OptreCopy(0)"), true}});
            break;
        case 1:
            st.windows.show(st, QStringLiteral("frmRenme"), {{QStringLiteral("OptreCopy(1)"), true}});
            break;
        case 2:
            st.windows.show(st, QStringLiteral("frmMoveSet"));
            break;
        case 3:
            chooser("Sort", 618);
            break;
        case 4:
            chooser("Global", 265);
            break;
        case 5:
            chooser("Mirror", 35);
            break;
        case 6:
            chooser("Change", 251);
            break;
        // An unknown index returns without closing. A refused access check above does the same, so
        // unlike the directory sub-menu, this sub-menu stays open.
        default:
            return;
        }
    }
    close();
}

// ---- Directory sub-menu

frmDmenu::frmDmenu(AppState &st, QWidget *parent)
    : SubMenu(st, {6090, 3960, {{840, 400}, {1560, 400}, {2280, 400}}, 2400, 3360, 1695, 435, 10},
              QStringLiteral("CmdDMenu"), parent)
{
    setObjectName(QStringLiteral("frmDmenu"));
    setWindowTitle(LangMsg(st, 449));
    const int captions[] = {463, 464, 465};
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setText(LangMsg(st, captions[i]));
}

void frmDmenu::CmdDMenu_Click(int index)
{
    // A refused command closes this sub-menu too.
    const AccessRule rule = index == 2 ? TopOnly : index == 0 ? TopOrMiddle : AnyLevel;
    // Index 2, which presets Delete, needs `TopOnly`; index 0, which opens `FrmADir`, needs
    // `TopOrMiddle`; and index 1, which presets Change, is open to any level.
    if (CheckAccess(st, rule)) {
        common::BusyPointer busy;
        // Indexes 1 and 2 share `FrmDir`, and the `lblChng` preset tells them apart.
        if (index == 0)
            st.windows.show(st, QStringLiteral("FrmADir"));
        else
            st.windows.show(st, QStringLiteral("FrmDir"),
                            {{QStringLiteral("lblChng"), index == 1 ? QStringLiteral("Change") : QStringLiteral("Delete")}});
    }
    close();
}

void registerSubMenus(WorkWindows &windows)
{
    windows.registerWindow(QStringLiteral("frmIMenu"), [](AppState &st) { return new frmIMenu(st); });
    windows.registerWindow(QStringLiteral("frmEMenu"), [](AppState &st) { return new frmEMenu(st); });
    windows.registerWindow(QStringLiteral("frmDmenu"), [](AppState &st) { return new frmDmenu(st); });
    windows.registerWindow(QStringLiteral("PrtSetup"), [](AppState &st) -> QWidget * { return PrtSetup::load(st); });
}

} // namespace shell
