#pragma once

namespace common {
class WorkWindows;
}

namespace tools {

// Registers the serialisation ("frmSer"), search ("frmsrch"), search and replace ("frmreplc")
// and move/copy ("movecopy") dialogs by name.
void registerToolWindows(common::WorkWindows &windows);

} // namespace tools
