#pragma once

#include <QString>
#include <QStringList>

namespace common {

enum class MsgButtons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

// Answer codes of a message box, the platform's numbers.
enum MsgResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

struct MessageBoxSpec {
    QString text;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 1; // 1 to 3, counted from the left
};

struct FileDialogSpec {
    QString title;
    QString initialDir;
    // Pairs of description and pattern, "Text files (*.txt)|*.txt|All files|*.*".
    QString filter;
    bool mustExist = true;
};

// Every message box, beep and common dialog goes through here, so that tests can script them.
class UiServices {
public:
    virtual ~UiServices() = default;

    virtual int messageBox(const MessageBoxSpec &request) = 0;
    virtual void beep() = 0;
    // The chosen file's path, or "" when the operator cancels.
    virtual QString openFileDialog(const FileDialogSpec &request) = 0;
    // The printer the operator chose, or "" when cancelled.
    virtual QString printerSetupDialog(const QString &currentPrinter) = 0;
    virtual void showHelp(const QString &helpFolder, int context) = 0;

    int messageBox(const QString &text, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None,
                   int defaultButton = 1)
    {
        return messageBox(MessageBoxSpec{text, buttons, icon, defaultButton});
    }

    // Boxes and dialogs of ours open at this moment; windows that react to losing
    // activation ignore what these cause.
    int modalDepth() const { return m_modalDepth; }

protected:
    class ModalScope {
    public:
        explicit ModalScope(UiServices &ui) : m_ui(ui) { ++m_ui.m_modalDepth; }
        ~ModalScope() { --m_ui.m_modalDepth; }
        ModalScope(const ModalScope &) = delete;
        ModalScope &operator=(const ModalScope &) = delete;

    private:
        UiServices &m_ui;
    };

private:
    int m_modalDepth = 0;
};

} // namespace common
