/*
 * Opens the Set Entry screen in its new, quick and open modes through the shared window registry.
 * Each entry point first sets st.ExistingSet (0 for a new or quick set, -1 for an existing one)
 * and then shows the "frmsethd" window with presets for its boxes. The registered preset hook
 * calls takeHandIn before the presets are applied, so the screen takes that flag at each showing.
 */
#include "sets/SetEntry.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "common/WorkWindows.h"
#include "sets/SetFiles.h"
#include "sets/SetRepair.h"
#include "sets/frmGetSet.h"
#include "sets/frmsethd.h"

namespace sets {

namespace {

const QString kWindowName = QStringLiteral("frmsethd");

// Loads the window unless it is loaded already, presets it and shows it.
frmsethd *showSetEntry(common::AppState &st, const common::Presets &presets)
{
    // The windows are registered on first use, so callers need not have called registerSetWindows
    // themselves.
    if (!st.windows.has(kWindowName))
        registerSetWindows(st.windows);
    // qobject_cast yields null when the shown widget is not a frmsethd, which is why callers test
    // the pointer before setting the help topic.
    return qobject_cast<frmsethd *>(st.windows.show(st, kWindowName, presets));
}

} // namespace

void registerSetWindows(common::WorkWindows &windows)
{
    // Each showing hands the screen whether it shows an existing set; the screen keeps that as
    // its own, whatever other windows set meanwhile.
    windows.registerWindow(
        kWindowName, [](common::AppState &s) { return new frmsethd(s); },
        [](QWidget *w, const common::Presets &presets) {
            // takeHandIn runs before applyPresets, so the screen has its mode before the preset
            // texts reach its boxes.
            if (auto *screen = qobject_cast<frmsethd *>(w))
                screen->takeHandIn();
            common::applyPresets(w, presets);
        });
    windows.registerWindow(QStringLiteral("RepairFileDialog"), [](common::AppState &s) { return new RepairRunner(s); });
    windows.registerWindow(QStringLiteral("frmGetSet"), [](common::AppState &s) { return new frmGetSet(s); });
}

frmsethd *ShowSetEntryNew(common::AppState &st)
{
    // The flag must be set before the window is shown, because the screen takes it during the
    // showing.
    st.ExistingSet = 0;
    frmsethd *w = showSetEntry(st, {});
    if (w)
        w->HelpContextID = kSetEntryCallerHelp;
    return w;
}

frmsethd *ShowSetEntryQuick(common::AppState &st, const QString &description)
{
    st.ExistingSet = 0;
    // The ".enabled" keys set to false lock the name and description boxes, so the quick set keeps
    // its reserved name.
    frmsethd *w = showSetEntry(st, {{QStringLiteral("txtsetNme"), kQuickSetName},
                                    {QStringLiteral("txtSetDsc"),
                                     description.isEmpty() ? common::LangMsg(st, 616) : description},
                                    {QStringLiteral("txtsetNme.enabled"), false},
                                    {QStringLiteral("txtSetDsc.enabled"), false}});
    if (w)
        w->HelpContextID = kSetEntryCallerHelp;
    return w;
}

frmsethd *ShowSetEntryOpen(common::AppState &st, const QString &folder, const QString &indexFileName)
{
    st.ExistingSet = -1;
    st.CurDataDir = folder;
    // The name box gets the file name without its last four characters, so "stock.i01" shows
    // "stock".
    return showSetEntry(st, {{QStringLiteral("lblfilName"), indexFileName},
                             {QStringLiteral("txtsetNme"), indexFileName.left(indexFileName.size() - 4)}});
}

} // namespace sets
