/*
 * Maps the entry-point names of the main window's menu items, toolbar buttons and panel buttons to
 * what they do. run first looks up the entry's gate and checks it against the login state and
 * access level. It then asks windowCommandOf whether the entry opens a work window; if so,
 * openWindow shows it with its presets. Any other entry falls through to a fixed chain of actions:
 * close, exit with a question, backup, help, panel toggle and clearing printers. The short public
 * procedures reuse the same window commands without passing the gate.
 */
#include "shell/Commands.h"

#include "common/AppState.h"
#include "common/BusyPointer.h"
#include "common/MessageTable.h"
#include "shell/MdiPelk.h"
#include "shell/PrtSetup.h"
#include "shell/SubMenus.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

namespace shell {

using namespace common;

namespace {

// The table is built once, on the first call, by the initialising lambda of a function-local
// static. Each name maps to exactly one gate. A name in none of these lists is not an error,
// because gateOf falls back to Login.
const QHash<QString, Gate> &gates()
{
    static const QHash<QString, Gate> table = [] {
        QHash<QString, Gate> t;
        auto set = [&t](std::initializer_list<const char *> names, Gate g) {
            for (const char *n : names)
                t.insert(QLatin1String(n), g);
        };
        set({"MnuNew", "cmdNew", "cmdmenu(0)", "MnuExport", "MnuAddDir", "MnuRest"}, Gate::TopOrMiddle);
        set({"MnuDelSet", "cmdDel", "cmdmenu(3)", "MnuSysDef", "cmdmenu(8)", "MnuDelDir", "MnuProdAct", "MnuPassword"},
            Gate::Top);
        set({"cmdExit", "cmdmenu(9)", "MnuExit", "MnuIndx", "cmdHelp"}, Gate::None);
        set({"MnuOpn", "cmdopen", "cmdmenu(1)", "MnuQck", "cmdQuick", "cmdmenu(2)", "MnuPrt", "cmdPrint", "cmdmenu(4)",
             "cmdmenu(5)", "cmdmenu(6)", "cmdmenu(7)", "MnuPrtUn", "MnuImpAsc", "MnuImpDel", "MnuImpCop", "MnuImpExcel",
             "MnuImpTp1", "MnuImptp2", "MnuImpXmt", "MnuImptp3", "MnuRenmSet", "MnuCopySet", "MnuMovSet", "MnuSort",
             "MnuGlobal", "MnuGlobMir", "MnuChg", "MnuChgDir", "cmdDir", "MnuDMenu", "MnuRepair", "MnuBack",
             "MnuClearPrt", "MnuAbout"},
            Gate::Login);
        return t;
    }();
    return table;
}

// All the set choosers open the same window. They differ only in the mode written to lblOpen and
// the language message used as the caption.
WindowCommand chooser(AppState &st, const char *mode, int caption)
{
    return {QStringLiteral("frmGetSet"), {{QStringLiteral("lblOpen"), QLatin1String(mode)}, {QStringLiteral("caption"), LangMsg(st, caption)}}};
}

// The code string holds the import type number. When importTypeOpens refuses that number, the
// result is empty. Codes 4 and above pass true for the third preset argument, and import windows
// open without the busy pointer.
std::optional<WindowCommand> import(const char *code, const QString &caption, const char *pattern)
{
    if (!importTypeOpens(QByteArray(code).toInt()))
        return std::nullopt;
    return WindowCommand{QStringLiteral("frmImp"),
            importChooserPresets(caption, QLatin1String(pattern), QByteArray(code).toInt() >= 4, QLatin1String(code)),
            false};
}

} // namespace

bool startProgramFromPath(const QString &program)
{
    // findExecutable returns an empty string when the program is not on PATH. The && then skips
    // startDetached, so a missing program simply gives false.
    const QString path = QStandardPaths::findExecutable(program);
    return !path.isEmpty() && QProcess::startDetached(path, {});
}

// An entry point missing from the table needs a login. Only entries listed under None work before
// the password is accepted.
Gate MainCommands::gateOf(const QString &entryPoint) { return gates().value(entryPoint, Gate::Login); }

std::optional<WindowCommand> MainCommands::windowCommandOf(const QString &e) const
{
    auto any = [&e](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (e == QLatin1String(n))
                return true;
        return false;
    };
    // The fields are filled in order: window, presets, busyPointer, newSet. New and Quick both
    // open the set header with newSet true, and Quick also fills in and locks the name and
    // description.
    if (any({"MnuNew", "cmdNew", "cmdmenu(0)"}))
        return WindowCommand{QStringLiteral("frmsethd"), {}, true, true};
    if (any({"MnuQck", "cmdQuick", "cmdmenu(2)"}))
        return WindowCommand{QStringLiteral("frmsethd"),
                             {{QStringLiteral("txtsetNme"), QStringLiteral("quick---")},
                              {QStringLiteral("txtSetDsc"), LangMsg(st, 616)},
                              {QStringLiteral("txtsetNme.enabled"), false},
                              {QStringLiteral("txtSetDsc.enabled"), false}},
                             true,
                             true};
    if (any({"MnuOpn", "cmdopen", "cmdmenu(1)"}))
        return chooser(st, "Open", 245);
    if (e == QLatin1String("MnuSort"))
        return chooser(st, "Sort", 618);
    if (e == QLatin1String("MnuChg"))
        return chooser(st, "Change", 251);
    if (e == QLatin1String("MnuGlobal"))
        return chooser(st, "Global", 265);
    if (e == QLatin1String("MnuGlobMir"))
        return chooser(st, "Mirror", 35);
    if (any({"MnuDelSet", "cmdDel", "cmdmenu(3)"}))
        return WindowCommand{QStringLiteral("frmSetDel"), {}};
    if (any({"MnuPrt", "cmdPrint", "cmdmenu(4)"}))
        return WindowCommand{QStringLiteral("frmprint"), {}, false};
    if (e == QLatin1String("MnuPrtUn"))
        return WindowCommand{QStringLiteral("frmprtst"), {}};
    if (e == QLatin1String("MnuExport"))
        return WindowCommand{QStringLiteral("frmExport"), {}, false};
    if (e == QLatin1String("MnuRenmSet"))
        return WindowCommand{QStringLiteral("frmRenme"), {{QStringLiteral("OptreCopy(0)"), true}}};
    if (e == QLatin1String("MnuCopySet"))
        return WindowCommand{QStringLiteral("frmRenme"), {{QStringLiteral("OptreCopy(1)"), true}}};
    if (e == QLatin1String("MnuMovSet"))
        return WindowCommand{QStringLiteral("frmMoveSet"), {}, false};
    if (any({"MnuChgDir", "cmdDir"}))
        return WindowCommand{QStringLiteral("FrmDir"), {{QStringLiteral("lblChng"), QStringLiteral("Change")}}};
    if (e == QLatin1String("MnuDelDir"))
        return WindowCommand{QStringLiteral("FrmDir"), {{QStringLiteral("lblChng"), QStringLiteral("Delete")}}};
    if (e == QLatin1String("MnuAddDir"))
        return WindowCommand{QStringLiteral("FrmADir"), {}};
    if (e == QLatin1String("MnuPassword"))
        return WindowCommand{QStringLiteral("frmPass"), {}};
    if (e == QLatin1String("MnuProdAct"))
        return WindowCommand{QStringLiteral("frmprdact"), {}};
    if (any({"MnuSysDef", "cmdmenu(8)"}))
        return WindowCommand{QStringLiteral("frmDeflt"), {}};
    if (e == QLatin1String("MnuAbout"))
        return WindowCommand{QStringLiteral("frmAbout"), {}};
    if (e == QLatin1String("cmdmenu(5)"))
        return WindowCommand{QStringLiteral("frmIMenu"), {}, false};
    if (e == QLatin1String("cmdmenu(6)"))
        return WindowCommand{QStringLiteral("frmEMenu"), {}, false};
    if (e == QLatin1String("cmdmenu(7)"))
        return WindowCommand{QStringLiteral("frmDmenu"), {}, false};
    if (e == QLatin1String("MnuRepair"))
        return WindowCommand{QStringLiteral("RepairFileDialog"), {}, false};
    // When an import type is refused, the empty result sends run on to its action chain. No branch
    // there matches an import name, so the menu item does nothing.
    if (e == QLatin1String("MnuImpAsc"))
        return import("1", LangMsg(st, 305), "*.txt;*.prn");
    if (e == QLatin1String("MnuImpDel"))
        return import("2", LangMsg(st, 313), "*.txt;*.csv");
    if (e == QLatin1String("MnuImpCop"))
        return import("3", LangMsg(st, 312), "*.txt");
    if (e == QLatin1String("MnuImpExcel"))
        return import("4", QStringLiteral("Excel worksheet import"), "*.xls");
    if (e == QLatin1String("MnuImpTp1"))
        return import("5", LangMsg(st, 315), "*.ind");
    if (e == QLatin1String("MnuImptp2"))
        return import("6", LangMsg(st, 316), "*.dta");
    if (e == QLatin1String("MnuImpXmt"))
        return import("7", LangMsg(st, 317), "*.xmt");
    if (e == QLatin1String("MnuImptp3"))
        return import("8", LangMsg(st, 318), "*.txt");
    return std::nullopt;
}

// Every gate above None requires LoggedIn first. Only then is the access check applied, so a level
// alone is never enough without the login flag.
bool MainCommands::passGate(Gate gate)
{
    switch (gate) {
    case Gate::None:
        return true;
    case Gate::Login:
        return w.LoggedIn;
    case Gate::TopOrMiddle:
        return w.LoggedIn && CheckAccess(st, TopOrMiddle);
    case Gate::Top:
        return w.LoggedIn && CheckAccess(st, TopOnly);
    }
    return false;
}

void MainCommands::run(const QString &e)
{
    // A refused gate returns silently, with no message. The gate is checked before the window
    // lookup, so no window or action runs for an operator without the required level.
    if (!passGate(gateOf(e)))
        return;
    if (const auto c = windowCommandOf(e)) {
        openWindow(*c);
        return;
    }
    // These actions open no window. MnuRest lands on the same backup call as MnuBack, but its gate
    // is TopOrMiddle where MnuBack needs only a login.
    if (e == QLatin1String("MnuExit"))
        w.close();
    else if (e == QLatin1String("cmdExit") || e == QLatin1String("cmdmenu(9)"))
        exitAsking();
    else if (e == QLatin1String("MnuBack") || e == QLatin1String("MnuRest"))
        backup();
    else if (e == QLatin1String("MnuIndx") || e == QLatin1String("cmdHelp"))
        help();
    else if (e == QLatin1String("MnuDMenu"))
        togglePanel();
    else if (e == QLatin1String("MnuClearPrt"))
        ClearPrinters(st);
}

void MainCommands::openWindow(const WindowCommand &c)
{
    // The busy pointer is created only when the command asks for it. It lives until this function
    // returns, so it covers the whole time windows.show takes to load the window.
    std::optional<BusyPointer> busy;
    if (c.busyPointer)
        busy.emplace();
    // A new set zeroes ExistingSet before the window is shown, so the window loads with that value
    // already in place.
    if (c.newSet)
        st.ExistingSet = 0;
    st.windows.show(st, c.window, c.presets);
}

void MainCommands::exitAsking()
{
    // The answer is kept in st.MsgAnswer as well as tested here. The window closes only on Yes.
    st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(LangMsg(st, 28), MsgButtons::YesNo, MsgIcon::None, 2));
    if (st.MsgAnswer == vbYes)
        w.close();
}

void MainCommands::backup()
{
    // A test can inject startProgram; otherwise the PATH search is used. The second program is
    // tried only when the first fails to start, and the two messages appear only when neither
    // starts.
    const auto start = startProgram ? startProgram : startProgramFromPath;
    if (start(QStringLiteral("pkbackup")) || start(QStringLiteral("backup")))
        return;
    st.ui.messageBox(LangMsg(st, 405));
    st.ui.messageBox(LangMsg(st, 406));
}

void MainCommands::help()
{
    w.setProperty("helpContext", 43);
    st.ui.showHelp(st.AppDir + QStringLiteral("help"), 1);
}

void MainCommands::togglePanel()
{
    // The toggle item's caption holds the panel state. While it reads message 51, the panel is
    // hidden, so this shows the panel and switches the caption to 52; panelShown reads the same
    // caption.
    if (w.MnuDMenu->text() == LangMsg(st, 51)) {
        w.ShowMenuPanel();
        w.MnuDMenu->setText(LangMsg(st, 52));
    } else {
        w.HideMenuPanel();
        w.MnuDMenu->setText(LangMsg(st, 51));
    }
}

// Each of these names is matched by windowCommandOf without going through an import check, so the
// dereference always has a value. These calls skip the gate, which is left to the caller.
void MainCommands::filenew() { openWindow(*windowCommandOf(QStringLiteral("MnuNew"))); }
void MainCommands::FileOpen() { openWindow(*windowCommandOf(QStringLiteral("MnuOpn"))); }
void MainCommands::FileDelete() { openWindow(*windowCommandOf(QStringLiteral("MnuDelSet"))); }
void MainCommands::FilePrint() { openWindow(*windowCommandOf(QStringLiteral("MnuPrt"))); }
void MainCommands::DirChange() { openWindow(*windowCommandOf(QStringLiteral("MnuChgDir"))); }
void MainCommands::fileQuick() { openWindow(*windowCommandOf(QStringLiteral("MnuQck"))); }
void MainCommands::FileSort() { openWindow(*windowCommandOf(QStringLiteral("MnuSort"))); }

} // namespace shell
