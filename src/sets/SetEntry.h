#pragma once

#include <QString>

namespace common {
struct AppState;
class WorkWindows;
} // namespace common

namespace sets {

class frmsethd;

// Registers the Set Entry screen as "frmsethd" and the Open Set chooser as "frmGetSet".
void registerSetWindows(common::WorkWindows &windows);

// Help topic of the Set Entry screen when its callers open it for a new or quick set.
constexpr int kSetEntryCallerHelp = 4;

// The New command: an empty Set Entry screen, the focus in the name box.
frmsethd *ShowSetEntryNew(common::AppState &st);

// The Quick command (and label entry after a quick set closes, with its own description):
// the reserved quick set name, both boxes disabled, the focus in the product code box.
// An empty description means message 616.
frmsethd *ShowSetEntryQuick(common::AppState &st, const QString &description = QString());

// The Open Set chooser's "Open": the header of indexFileName (name.iNN) in folder.
frmsethd *ShowSetEntryOpen(common::AppState &st, const QString &folder, const QString &indexFileName);

} // namespace sets
