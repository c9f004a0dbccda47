#pragma once

#include "common/SetRecords.h"
#include "setmgmt/SetMgmtWindow.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace sets {
class FolderPicker;
}

namespace setmgmt {

// Writes one set out as a text file: a set index file picked in the source lists, a folder in
// the destination lists.
class frmExport : public SetMgmtWindow {
    Q_OBJECT
public:
    explicit frmExport(common::AppState &st, QWidget *parent = nullptr);

    sets::FolderPicker *source, *dest;
    QComboBox *drivSource, *DrivDest;
    QTreeWidget *dirFromSet, *DirtoSet;
    QListWidget *filMoveSet;
    QLabel *lblCurSet, *lblToPth, *lblSetNme, *lblDesc, *lblWait;
    QLabel *lblFrmSet, *lblFilNm, *lblToset, *lblDrvSource, *lblDrive, *lblfrmlbl, *lbltolbl;
    QPushButton *cmdAccept, *cmdCan;

    // The header read at the last click, kept here: the shared buffers may belong to the set
    // open in label entry.
    common::SetHeader ClickedHdr;
    qint16 ClickedProd = 0;
    qint16 ClickedLines = 0;
    QString ExportWord, ToWord, NameWord, DescWord;

    int helpContext() const override { return 15; }
    void Form_Load();
    void filMoveSet_Click();
    void cmdAccept_Click();
    void cmdCan_Click() { cancel(); }

protected:
    void windowClosing() override;

private:
    void SetCaptions();
    bool accept(QWidget *&focus);
};

} // namespace setmgmt
