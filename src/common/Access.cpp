/*
 * Decides whether the logged-in user's level meets a rule, and warns the user when it does not.
 */
#include "common/Access.h"

#include "common/AppState.h"
#include "common/MessageTable.h"

namespace common {

bool CheckAccess(AppState &st, AccessRule rule)
{
    // Level 0 never passes.
    if (st.AccessLevel >= 1 && st.AccessLevel <= static_cast<int>(rule))
        return true;
    st.ui.beep();
    st.MsgAnswer = static_cast<qint16>(st.ui.messageBox(LangMsg(st, 538), MsgButtons::OK, MsgIcon::Critical));
    return false;
}

} // namespace common
