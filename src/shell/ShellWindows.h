#pragma once

namespace common {
class WorkWindows;
}

namespace shell {

// Registers the windows of the main program's frame under their names.
void registerShellWindows(common::WorkWindows &windows);

} // namespace shell
