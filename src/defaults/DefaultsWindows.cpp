#include "defaults/DefaultsWindows.h"

#include "common/AppState.h"
#include "common/SharedRoutines.h"
#include "defaults/frmDeflt.h"
#include "defaults/frmprdact.h"

namespace defaults {

namespace {

// Loads a window; when its load fails the error is shown and nothing opens.
template <typename Window>
QWidget *loadWindow(common::AppState &st)
{
    auto *w = new Window(st);
    try {
        w->Form_Load();
    } catch (const common::PelkError &e) {
        delete w;
        common::ShowErrorBox(st, e);
        return nullptr;
    }
    return w;
}

} // namespace

void registerDefaultsWindows(common::WorkWindows &windows)
{
    windows.registerWindow(QStringLiteral("frmDeflt"), loadWindow<frmDeflt>);
    windows.registerWindow(QStringLiteral("frmprdact"), loadWindow<frmprdact>);
}

} // namespace defaults
