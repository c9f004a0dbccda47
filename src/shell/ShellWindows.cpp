/*
 * Registers the frame's windows by name: About through a plain constructor, the password window
 * through its own loader, then the submenus.
 */
#include "shell/ShellWindows.h"

#include "common/AppState.h"
#include "shell/SubMenus.h"
#include "shell/frmAbout.h"
#include "shell/frmPass.h"

namespace shell {

void registerShellWindows(common::WorkWindows &windows)
{
    windows.registerWindow(QStringLiteral("frmAbout"), [](common::AppState &st) { return new frmAbout(st); });
    windows.registerWindow(QStringLiteral("frmPass"), frmPass::load);
    registerSubMenus(windows);
}

} // namespace shell
