/*
 * Registers the four tool dialogs by object name, each with a factory that builds a new dialog
 * from the application state whenever that name is asked for.
 */
#include "tools/ToolWindows.h"

#include "common/AppState.h"
#include "tools/frmSer.h"
#include "tools/frmreplc.h"
#include "tools/frmsrch.h"
#include "tools/movecopy.h"

namespace tools {

void registerToolWindows(common::WorkWindows &windows)
{
    windows.registerWindow(QStringLiteral("frmSer"), [](common::AppState &st) { return new frmSer(st); });
    windows.registerWindow(QStringLiteral("frmsrch"), [](common::AppState &st) { return new frmsrch(st); });
    windows.registerWindow(QStringLiteral("frmreplc"), [](common::AppState &st) { return new frmreplc(st); });
    windows.registerWindow(QStringLiteral("movecopy"), [](common::AppState &st) { return new movecopy(st); });
}

} // namespace tools
