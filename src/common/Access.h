#pragma once

namespace common {

struct AppState;

// Access levels: 1 top, 2 middle, 3 bottom; a lower number is the higher level.
enum AccessRule { AnyLevel = 3, TopOrMiddle = 2, TopOnly = 1 };

// True when AccessLevel meets the rule. Otherwise beeps, shows message 538 with the
// critical icon (its answer in MsgAnswer) and returns false.
bool CheckAccess(AppState &st, AccessRule rule);

} // namespace common
