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

int ScriptedUi::messageBox(const common::MessageBoxSpec &spec)
{
    boxes.push_back({spec.text, spec.buttons, spec.icon, spec.defaultButton});
    if (boxAnswers.empty()) {
        ADD_FAILURE() << "unscripted message box: \"" << spec.text.toStdString() << "\"";
        return common::vbCancel;
    }
    const int a = boxAnswers.front();
    boxAnswers.pop_front();
    return a;
}

QString ScriptedUi::openFileDialog(const common::FileDialogSpec &spec)
{
    fileDialogs.push_back(spec);
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "unscripted file dialog: \"" << spec.title.toStdString() << "\"";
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
