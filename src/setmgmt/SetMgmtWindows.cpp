/*
 * Maps each work window name to a factory that builds that window for an AppState, so
 * common::WorkWindows can create the export, copy and move, rename, delete and both folder windows
 * by name. The names are those the windows give themselves, as frmExport and frmMoveSet show.
 */
#include "setmgmt/SetMgmtWindows.h"

#include "common/AppState.h"
#include "setmgmt/FolderWindows.h"
#include "setmgmt/frmExport.h"
#include "setmgmt/frmMoveSet.h"
#include "setmgmt/frmRenme.h"
#include "setmgmt/frmSetDel.h"

namespace setmgmt {

void registerSetMgmtWindows(common::WorkWindows &windows)
{
    windows.registerWindow(QStringLiteral("frmExport"), [](common::AppState &st) { return new frmExport(st); });
    windows.registerWindow(QStringLiteral("frmMoveSet"), [](common::AppState &st) { return new frmMoveSet(st); });
    windows.registerWindow(QStringLiteral("frmRenme"), [](common::AppState &st) { return new frmRenme(st); });
    windows.registerWindow(QStringLiteral("frmSetDel"), [](common::AppState &st) { return new frmSetDel(st); });
    windows.registerWindow(QStringLiteral("FrmADir"), [](common::AppState &st) { return new FrmADir(st); });
    windows.registerWindow(QStringLiteral("FrmDir"), [](common::AppState &st) { return new FrmDir(st); });
}

} // namespace setmgmt
