/*
 * Answers each UI request from the front of its queue and records what was asked. Through gtest it
 * fails the running test when a request finds its queue empty, or when answers are still left at
 * destruction.
 */
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

namespace testing_support {

ScriptedUi::~ScriptedUi()
{
    if (!boxAnswers.empty())
        ADD_FAILURE() << boxAnswers.size() << " scripted message box answer(s) never used";
    if (!fileAnswers.empty())
        ADD_FAILURE() << fileAnswers.size() << " scripted file dialog answer(s) never used";
    if (!printerAnswers.empty())
        ADD_FAILURE() << printerAnswers.size() << " scripted printer dialog answer(s) never used";
}

int ScriptedUi::messageBox(const common::MessageBoxSpec &request)
{
    // The box is recorded and onBox runs before any answer is taken, so a test sees the box even
    // when it turns out to be unscripted.
    boxes.push_back({request.text, request.buttons, request.icon, request.defaultButton});
    if (onBox)
        onBox(boxes.back());
    if (boxAnswers.empty()) {
        ADD_FAILURE() << "unscripted message box: \"" << request.text.toStdString() << "\"";
        // An unscripted box is answered as cancelled, so the run goes on after the failure is
        // noted.
        return common::vbCancel;
    }
    const int a = boxAnswers.front();
    boxAnswers.pop_front();
    return a;
}

QString ScriptedUi::openFileDialog(const common::FileDialogSpec &request)
{
    fileDialogs.push_back(request);
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "unscripted file dialog: \"" << request.title.toStdString() << "\"";
        return {};
    }
    const QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedUi::printerSetupDialog(const QString &)
{
    if (printerAnswers.empty()) {
        ADD_FAILURE() << "unscripted printer dialog";
        return {};
    }
    const QString a = printerAnswers.front();
    printerAnswers.pop_front();
    return a;
}

void ScriptedUi::showHelp(const QString &, int context) { helpContexts.push_back(context); }

} // namespace testing_support
