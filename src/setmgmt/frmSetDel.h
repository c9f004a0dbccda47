#pragma once

#include "common/Database.h"
#include "sets/SetFiles.h"
#include "setmgmt/SetMgmtWindow.h"

#include <memory>
#include <optional>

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

private:
    // Shows the listed set of that name in any letter case, as a click does.
    void previewAgain(const QString &name);

    // The set previewed, as it was when its header was read.
    std::optional<sets::SetAsSeen> m_shown;
};

} // namespace setmgmt
