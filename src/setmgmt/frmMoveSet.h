#pragma once

#include "setmgmt/SetMgmtWindow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace sets {
class FolderPicker;
}

namespace setmgmt {

// Copies or moves whole sets, both files of each, from one folder to another.
class frmMoveSet : public SetMgmtWindow {
    Q_OBJECT
public:
    explicit frmMoveSet(common::AppState &st, QWidget *parent = nullptr);

    sets::FolderPicker *source, *dest;
    QComboBox *drivSrc, *drivdest;
    QTreeWidget *dirFromSet, *DirtoSet;
    QListWidget *filMoveSet;
    QGroupBox *frmMvcp;
    QRadioButton *OptCopy, *OptMove;
    QLabel *lblCurSet, *lblToPth, *lblfiles, *lblWait;
    QLabel *lblFrmSet, *lblFilNm, *lblToset, *lblfrmlbl, *lbltolbl;
    QPushButton *cmdAccept, *cmdCan;

    int helpContext() const override { return 49; }
    void Form_Load();
    void cmdAccept_Click();
    void cmdCan_Click() { cancel(); }

protected:
    void windowClosing() override;

private:
    QWidget *accept();
    // False when the run is to stop (Cancel).
    bool placeOne(const QString &srcFolder, const QString &dstFolder, const QString &name);
};

} // namespace setmgmt
