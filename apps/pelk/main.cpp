/*
 * Starts the Pelk program. It tunes the PDF heap, makes the application, and asks SingleInstance
 * whether another copy is already running; only the first copy goes on. That copy builds the
 * shared AppState, has each module register its windows in it, and fills the SortSet and SetSer
 * hooks with lambdas bound to that state. It then creates the MDI main window and writes the
 * window's handle to the profile. A failed Form_Load returns 1; otherwise main returns what the
 * event loop returns.
 */
#include "batchprint/frmprint.h"
#include "batchprint/frmprtst.h"
#include "common/AppState.h"
#include "common/Application.h"
#include "common/QtUiServices.h"
#include "defaults/DefaultsWindows.h"
#include "entry/EntryDialogs.h"
#include "entry/frmLabEnt.h"
#include "import/frmImp.h"
#include "platform/PrinterObject.h"
#include "printing/frmLabprt.h"
#include "setops/frmSetChg.h"
#include "setops/SortSet.h"
#include "sets/SetEntry.h"
#include "setmgmt/SetMgmtWindows.h"
#include "shell/MdiPelk.h"
#include "shell/ShellWindows.h"
#include "shell/SingleInstance.h"
#include "tools/ToolWindows.h"
#include "tools/frmSer.h"

int main(int argc, char **argv)
{
    platform::tunePdfHeap();
    common::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelk"));
    // With this off, closing the last window does not end the event loop, so the program must end
    // it itself.
    QApplication::setQuitOnLastWindowClosed(false);

    common::QtUiServices ui;

    // A second copy hands over to the running one and ends without touching anything.
    shell::SingleInstance instance(shell::SingleInstance::defaultFolder());
    switch (instance.acquire()) {
    case shell::SingleInstance::Result::First:
        break;
    case shell::SingleInstance::Result::HandedOver:
        return 0;
    case shell::SingleInstance::Result::NoAnswer:
        ui.beep();
        ui.messageBox(QStringLiteral("Application is already running."));
        return 0;
    }

    common::AppState st(ui);
    app.showErrorsIn(&st);
    shell::registerShellWindows(st.windows);
    sets::registerSetWindows(st.windows);
    entry::registerEntryWindows(st);
    entry::registerEntryDialogs(st.windows);
    tools::registerToolWindows(st.windows);
    setmgmt::registerSetMgmtWindows(st.windows);
    printing::registerWindows(st);
    batchprint::registerWindows(st);
    batchprint::registerListingWindow(st.windows);
    defaults::registerDefaultsWindows(st.windows);
    setops::registerSetOpsWindows(st.windows);
    // These lambdas capture st by reference; st is declared before app.exec() runs and outlives
    // it, so the hooks stay valid while windows call them.
    st.SortSet = [&st](QWidget &chooser) { return setops::SortSet(st, chooser); };
    import::registerImportWindows(st.windows);
    st.SetSer = [&st](qint16 NoSer, const std::array<qint16, 3> &SerType, int RecProc) -> QWidget * {
        return tools::SetSer(st, NoSer, SerType, RecProc);
    };
    shell::MdiPelk window(st);
    // Key codes the instance reports are passed to the main window, which also outlives the event
    // loop this capture is used in.
    instance.onKeyUp = [&window](int keyCode) { window.Form_KeyUp(keyCode); };
    shell::writeProfileHandle(shell::defaultProfilePath(), window.winId());
    if (!window.Form_Load())
        return 1;
    return app.exec();
}
