#pragma once

#include "common/UiServices.h"

namespace common {

// Real dialogs, parented to the active window.
class QtUiServices : public UiServices {
public:
    using UiServices::messageBox;
    int messageBox(const MessageBoxSpec &request) override;
    void beep() override;
    QString openFileDialog(const FileDialogSpec &request) override;
    QString printerSetupDialog(const QString &currentPrinter) override;
    void showHelp(const QString &helpFolder, int context) override;
};

// "Text (*.txt)|*.txt|All|*.*" as a Qt file dialog filter list.
QString qtFileFilter(const QString &filter);

} // namespace common
