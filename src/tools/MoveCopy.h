#pragma once

#include "tools/SearchRules.h"

namespace common {
struct AppState;
}

namespace tools {

// Moves markers a to e of the open set in front of marker b (b = the count + 1: after the last),
// or puts copies of them there, each copy with line records of its own appended to the marker
// file. The index is rebuilt beside the old one and swapped in when complete; a Move changes
// nothing else, and a Move that leaves the order as it is writes nothing. Then MrkCount and
// CurMrk (b, or b - 1 past the last marker) follow. A failure shows the error box and returns
// false with both files as they were and open.
bool DoMoveCopy(common::AppState &st, MoveCopyKind kind, qint32 a, qint32 e, qint32 b);

} // namespace tools
