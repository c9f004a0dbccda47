#pragma once

#include "setmgmt/SetMgmtWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace sets {
class FolderPicker;
}

namespace setmgmt {

// Makes a new folder and takes it as the data folder.
class FrmADir : public SetMgmtWindow {
    Q_OBJECT
public:
    explicit FrmADir(common::AppState &st, QWidget *parent = nullptr);

    sets::FolderPicker *picker;
    QComboBox *DrivAdd;
    QTreeWidget *DirAdd;
    QLabel *lblCurDir, *LblDir, *lblDrive, *Label1;
    QLineEdit *txtDirNme;
    QPushButton *cmdOk, *cmdQuit;

    int helpContext() const override { return 30; }
    void Form_Load();
    void cmdOk_Click();
    void cmdQuit_Click() { cancel(); }

protected:
    void windowClosing() override;
};

// Changes the data folder, or deletes a folder of sets, as the hidden mode label says.
class FrmDir : public SetMgmtWindow {
    Q_OBJECT
public:
    explicit FrmDir(common::AppState &st, QWidget *parent = nullptr);

    sets::FolderPicker *picker;
    QComboBox *drivSet;
    QTreeWidget *DirChg;
    QLabel *lblFile, *lblChng;
    QPushButton *cmdOk, *cmdDel;
    // CurDataDir as the window found it.
    QString SavedDataDir;

    bool changeMode() const;
    int helpContext() const override { return changeMode() ? 31 : 32; }
    void Form_Load();
    void Form_Activate() override;
    void cmdOk_Click();
    void cmdDel_Click();
    void cancel() override { cmdDel_Click(); }

protected:
    void windowClosing() override;

private:
    void deleteFolder();
};

} // namespace setmgmt
