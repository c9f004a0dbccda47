/*
 * Declares the window that renames or copies a set within its folder; its widgets are public
 * members set up in the constructor.
 */
#pragma once

#include "setmgmt/SetMgmtWindow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace sets {
class FolderPicker;
}

namespace setmgmt {

// Renames a set, or copies it under a new name, in its own folder.
class frmRenme : public SetMgmtWindow {
    Q_OBJECT
public:
    explicit frmRenme(common::AppState &st, QWidget *parent = nullptr);

    // Declared before drivGetSet, DirlstSet and filLstSet, which the constructor initializes from
    // it.
    sets::FolderPicker *picker;
    QComboBox *drivGetSet;
    QTreeWidget *DirlstSet;
    QListWidget *filLstSet;
    QLabel *lblFile, *lblDir, *lblDrive, *lblOldSet, *lblCurset, *lblNewNme;
    QLineEdit *txtNme;
    QGroupBox *FramReCopy;
    // Index 0 is rename, index 1 copy.
    QRadioButton *OptreCopy[2];
    QPushButton *cmdAccpt, *cmdQuit;
    // Loaded in Form_Load; they label the radio buttons and open the confirming question.
    QString RenameWord, CopyWord;

    int helpContext() const override { return 48; }
    void Form_Load();
    void cmdAccpt_Click();
    void cmdQuit_Click() { cancel(); }

protected:
    void windowClosing() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void accept();
};

} // namespace setmgmt
