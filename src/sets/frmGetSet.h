#pragma once

#include "common/Database.h"
#include "common/SetRecords.h"
#include "sets/FolderPicker.h"
#include "sets/GetSetRules.h"

#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace common {
struct AppState;
}

namespace sets {

struct SetAsSeen;

// The Open Set chooser: picks a set index file by drive, folder and file, previews its
// header, and hands the set over as its mode word (hidden label lblOpen) says: "Open" to the
// Set Entry screen, "Change" to frmSetChg, "Sort" sorts it in place, any other word to
// frmGlobal. Closes on Cancel, Escape and loss of activation.
class frmGetSet : public QWidget {
    Q_OBJECT
public:
    explicit frmGetSet(common::AppState &st, QWidget *parent = nullptr);
    ~frmGetSet() override;

    FolderPicker *picker;
    QComboBox *drivSet;
    QTreeWidget *dirGetSet;
    QListWidget *filGetSet;
    QLabel *lblCurSet, *lblSetdsc, *lblSetProd, *lblOpen, *lblWait, *lblView, *lblFile, *lblDir;
    QPushButton *cmdAccept, *cmdCan;
    QListWidget *lstsort;
    QCheckBox *chkSpcSort;

    // Window values.
    QString &PrevDrive;
    QString PreviewPath;
    QString PreviewCodeWord, PreviewPointWord, PreviewLinesWord;
    // The header the preview read last. Kept here, not in the shared SetHdr, which may
    // belong to a set open in label entry.
    common::SetHeader PreviewHdr;

    // The folder list's folder, the file list's folder and its chosen file ("" for none).
    QString dirPath() const { return picker->dirPath(); }
    QString filePath() const { return picker->dirPath(); }
    QString fileName() const { return picker->fileName(); }

    // Makes a folder the folder list's folder, as choosing it there does; false (and no
    // change) when it cannot be listed.
    bool setDirPath(const QString &folder) { return picker->setDirPath(folder); }
    // Chooses a file of the list by name and runs its click; false when it is not listed.
    bool clickFile(const QString &name) { return picker->clickFile(name); }

    // Handlers.
    void Form_Load();
    void Form_Activate();
    void filGetSet_PathChange();
    void filGetSet_Click();
    void cmdAccept_Click();
    void cmdCan_Click();

    // Opened at load for the preview and the conversion; the window that follows opens its own.
    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layOut();
    void LoadCaptions();
    bool readPreview();
    enum class Conversion { Done, Refused, ChangedMeanwhile };
    Conversion convertShownSet(const QString &notice, SetAsSeen &seen);
    void refuse(int message);
    void refreshMainCaption();
    void handOver(ChooserMode mode);
    void sortChosenSet();

    common::AppState &st;
    // The set whose current-layout header the preview holds ("" when none).
    QString m_previewedPath;
    bool m_closing = false;
};

} // namespace sets
