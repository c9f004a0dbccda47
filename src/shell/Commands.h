#pragma once

#include "common/Access.h"
#include "common/WorkWindows.h"

#include <QString>
#include <functional>
#include <optional>

namespace common {
struct AppState;
}

namespace shell {

class MdiPelk;

// Who may use an entry point of the main window.
enum class Gate {
    None,        // Exit and Help: no login needed
    Login,       // any level once logged in
    TopOrMiddle, // levels 1 and 2
    Top,         // level 1
};

// A command that opens a work window: its name and the presets written into it.
struct WindowCommand {
    QString window;
    common::Presets presets;
    bool busyPointer = true;
    bool newSet = false; // ExistingSet := 0 before the window loads
};

// The command gate and every command of the main window's menu, toolbar and panel.
class MainCommands {
public:
    MainCommands(common::AppState &st, MdiPelk &w) : st(st), w(w) {}

    // Runs the entry point (a menu item's, toolbar or panel button's name) through the gate.
    void run(const QString &entryPoint);

    static Gate gateOf(const QString &entryPoint);
    // The window an entry point opens, when it opens one.
    std::optional<WindowCommand> windowCommandOf(const QString &entryPoint) const;

    // The public procedures other windows call.
    void filenew();
    void FileOpen();
    void FileDelete();
    void FilePrint();
    void DirChange();
    void fileQuick();
    void FileSort();

    // Backup programs, found on PATH only; injectable for tests.
    std::function<bool(const QString &program)> startProgram;

private:
    bool passGate(Gate gate);
    void openWindow(const WindowCommand &c);
    void exitAsking();
    void backup();
    void help();
    void togglePanel();

    common::AppState &st;
    MdiPelk &w;
};

// Starts a program found on PATH, detached and without arguments; false when there is none.
bool startProgramFromPath(const QString &program);

} // namespace shell
