#pragma once

namespace common {
class WorkWindows;
}

namespace defaults {

// frmDeflt and frmprdact, loaded by name.
void registerDefaultsWindows(common::WorkWindows &windows);

} // namespace defaults
