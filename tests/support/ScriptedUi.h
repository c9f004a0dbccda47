#pragma once

#include "common/UiServices.h"

#include <deque>
#include <functional>
#include <vector>

namespace testing_support {

// Answers boxes and dialogs from queues and records what was shown. A box with no
// scripted answer, or an answer left unused at the end, fails the running test.
class ScriptedUi : public common::UiServices {
public:
    struct Box {
        QString text;
        common::MsgButtons buttons;
        common::MsgIcon icon;
        int defaultButton;
    };

    ~ScriptedUi() override;

    // Queues the answer of the next message box.
    ScriptedUi &answer(int result = common::vbOK)
    {
        boxAnswers.push_back(result);
        return *this;
    }

    using UiServices::messageBox;
    int messageBox(const common::MessageBoxSpec &request) override;
    void beep() override { ++beeps; }
    QString openFileDialog(const common::FileDialogSpec &request) override;
    QString printerSetupDialog(const QString &currentPrinter) override;
    void showHelp(const QString &helpFolder, int context) override;

    // Runs as each box shows, before it is answered: the moment the operator could act elsewhere.
    std::function<void(const Box &)> onBox;

    std::deque<int> boxAnswers;
    std::deque<QString> fileAnswers;
    std::deque<QString> printerAnswers;

    std::vector<Box> boxes;
    std::vector<common::FileDialogSpec> fileDialogs;
    std::vector<int> helpContexts;
    int beeps = 0;
};

} // namespace testing_support
