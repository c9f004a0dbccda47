#pragma once

namespace common {
struct AppState;
namespace db {
class Recordset;
}
} // namespace common

namespace shell {

class MdiPelk;

// Start-up step of the login: clears the login state and reads the stored passwords from
// rsSpec; with none stored the operator is at access level 1 at once.
void LoginStartup(common::AppState &st, MdiPelk &w, common::db::Recordset &rsSpec);

// Shows the password prompt while no level is granted; otherwise the operator is logged in.
void LoginPrompt(common::AppState &st, MdiPelk &w);

// The start action of the settings, once per start, as a press of panel button 1 or 2.
void RunStartAction(common::AppState &st, MdiPelk &w);

} // namespace shell
