#pragma once

namespace common {
class WorkWindows;
}

namespace setmgmt {

// Registers the export, copy and move, rename, delete and folder windows under their names.
void registerSetMgmtWindows(common::WorkWindows &windows);

} // namespace setmgmt
