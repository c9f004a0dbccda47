#pragma once

#include "common/UiServices.h"

#include <QList>
#include <QPointer>

class QWidget;

namespace common {

// Real dialogs, owned by the window that raised them: they stay in front of it, and the
// focus goes back to it when they close.
class QtUiServices : public UiServices {
public:
    QtUiServices();
    ~QtUiServices() override;

    using UiServices::messageBox;
    int messageBox(const MessageBoxSpec &request) override;
    void beep() override;
    QString openFileDialog(const FileDialogSpec &request) override;
    QString printerSetupDialog(const QString &currentPrinter) override;
    void showHelp(const QString &helpFolder, int context) override;

    // The window a box raised now belongs to: the active window, or, while none is (a
    // dialog has just closed and activation is not back yet), the one active last that is
    // still shown.
    QWidget *raisingWindow() const;

private:
    QList<QPointer<QWidget>> m_activated; // most recent first
    QMetaObject::Connection m_tracking;
};

// "Text (*.txt)|*.txt|All|*.*" as a Qt file dialog filter list.
QString qtFileFilter(const QString &filter);

} // namespace common
