#pragma once

#include "import/ImportRules.h"
#include "import/XlChooser.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace common {
struct AppState;
class WorkWindows;
}
namespace sets {
class FolderPicker;
}

namespace import {

class frmImport;

// The import chooser: a file of the type the command named, with the delimited options.
class frmImp : public QWidget {
    Q_OBJECT
public:
    explicit frmImp(common::AppState &st, QWidget *parent = nullptr);

    // The type's presets, as activation applies them.
    void Form_Activate();
    void cmdAcpt_Click();
    void cmdCan_Click();
    int typeCode() const;
    // The file list's pattern; a blank one, or one naming a folder, is refused.
    void setFilePattern(const QString &pattern);
    // The dialog the last Accept opened, while it is open.
    frmImport *dialog() const;

    sets::FolderPicker *picker;
    QComboBox *DrivImp;
    QTreeWidget *DirImp;
    QListWidget *filimp;
    QLabel *lblName, *lblDir, *lblPattern, *lblimpSet, *lblType, *lblScores;
    // How much of a delimited file the pre-scan has read; shown only while it runs.
    QLabel *lblScan;
    QLineEdit *txtPattern, *txtScores;
    QGroupBox *framCom, *framLine;
    QRadioButton *Optcom[3];
    QRadioButton *OptLine[2];
    QCheckBox *chkCopies;
    QPushButton *cmdAcpt, *cmdCan, *cmdViewFile;

    qint16 KeepLoaded = 0;
    // The worksheet area and preview of workbook imports.
    XlChooser *xl;

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void layOut();
    void Form_Load();
    void txtPattern_Change();
    QStringList listFiles(const QString &folder) const;
    bool fileHasBytes(const QString &path) const;

    common::AppState &st;
    QString m_pattern = QStringLiteral("*.*");
    bool m_fileChosen = false;
    quint8 UseLstColmn = 0, DelimitsLine = 0;
    XlChooser::Defaults XlDefaults;
    QString DexpPth;
    // Sets the lists to a stored folder, or the program's data folder when it is missing.
    void showStoredFolder(const QString &stored);
    QPointer<QWidget> m_dialog;
    bool m_lostToBox = false;
    // While the pre-scan runs, Cancel and closing stop it; the chooser closes once it stopped.
    bool m_scanning = false, m_cancelScan = false, m_closeAfterScan = false;
};

// Registers "frmImp" with its presets.
void registerImportWindows(common::WorkWindows &windows);

} // namespace import
