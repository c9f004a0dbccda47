#pragma once

#include "common/Database.h"
#include "setmgmt/SetMgmtWindow.h"

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace sets {
class FolderPicker;
}

namespace setmgmt {

// Deletes whole sets, both files of each, after previewing the header of the set clicked.
class frmSetDel : public SetMgmtWindow {
    Q_OBJECT
public:
    explicit frmSetDel(common::AppState &st, QWidget *parent = nullptr);

    sets::FolderPicker *picker;
    QComboBox *drivDel;
    QTreeWidget *dirGetSet;
    QListWidget *filGetSet;
    QLabel *lblFile, *lblDir, *lblDrive, *lblSetNme, *lblDesc, *lblsetprod;
    QPushButton *cmdDel, *cmdQuit;
    QString NameWord, DescWord, CodeWord, PointWord, LinesWord;

    int helpContext() const override { return 10; }
    void Form_Load();
    void filGetSet_Click();
    void cmdDel_Click();
    void cmdQuit_Click() { cancel(); }

    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsProd;

protected:
    void windowClosing() override;
};

} // namespace setmgmt
