#pragma once

#include "common/Database.h"
#include "common/SetRecords.h"
#include "import/ImportEntry.h"
#include "import/ImportRules.h"
#include "import/ImportRun.h"
#include "import/ImportSets.h"
#include "import/SpreadsheetReader.h"
#include "platform/TextMeasure.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace common {
struct AppState;
class DeactivationWatch;
class FieldChecks;
}

namespace import {

// The import dialog: the header of the set that receives the markers, and the run that
// writes it.
class frmImport : public QWidget, public ImportScreen {
    Q_OBJECT
public:
    frmImport(common::AppState &st, const ImportRequest &request, QWidget *parent = nullptr);
    ~frmImport() override;

    bool closedAtLoad() const { return m_closedAtLoad; }

    void cmdImp_Click();
    void cmdCan_Click();
    void cmdTrunRight_Click();
    void cmdTrunLeft_Click();
    void cmdImpCan_Click();
    void cmdChngFont_Click();
    void comProd_Click(int index);
    void comStyle_Click(int index);
    void comFont_Click(int index);

    QLabel *lbl1, *lblimpSet, *lblOdsc, *lblCpi, *lblLpi, *lblLen, *lblOLines, *LblCntr, *lblDblSde;
    QLabel *lblSetNme, *lblSetDsc, *lblProd, *lblFont, *lblStyle, *lblLines, *lblNochr;
    QLineEdit *txtsetNme, *txtSetDsc, *txtProd, *txtFont, *txtStyle, *txtLines;
    QComboBox *comProd, *comFont, *comStyle;
    QGroupBox *framAlign, *FrameMisc, *FramSet;
    QRadioButton *OptJust[3];
    QCheckBox *chkLand, *chkDbls;
    QPushButton *cmdImp, *cmdCan, *cmdChngFont, *cmdTrunLeft, *cmdTrunRight, *cmdImpCan;
    QLabel *lblWait, *lblView, *lblScores, *lblType;
    QLabel *lblInfo0, *lblInfo2;
    // Workbook imports: the size proposed by the width prompt.
    QLabel *lbltmpFont, *lblMaxChar, *lblMaxCharEnt, *lblNewFontSize;

    // Dialog state shared by the header entry and the run.
    qint16 ListsReady = 0;
    qint16 ImpLabWdth = 0, ImpLabHt = 0;
    qint16 ImpLines = 0, FileLines = 0, MarkerFields = 0;
    qint16 ImpMaxLines = 0;
    qint16 AppendSet = 0;
    qint16 ImpRunning = 0, ImpDone = 0;
    float ImpPoint = 0, ImpPitch = 0;
    QString DFont = QStringLiteral("Arial");

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

    // ImportScreen
    std::shared_ptr<SpreadsheetReader> readSheets(std::vector<const Worksheet *> &sheets) override;
    void showMeasuring(bool on) override;
    void showWriting(bool on) override;
    std::function<bool(qint64 done, qint64 total)> readProgress(bool shown) override;
    Progress writeProgress() override;
    common::SetHeader header(float point) override;
    bool writeSetMarkers(MarkerWriter &out, const Progress &progress) override;

private:
    void layOut();
    void setCaptions();
    void setUp();
    void fillProducts();
    void fillPoints();
    void fillFonts();
    void DsplAscDelim();
    // Workbook imports: the measuring pass shown as width and line count.
    void DsplExcel();
    // The printer font of the header boxes, as the run measures lines in it.
    platform::MeasureFont currentFont() const;

    bool seekStyle(const QString &pointText);
    void takeLabelSize(const LabelSize &size);
    void takeLabelSize() { takeLabelSize(labelSizeOf(*rsProd)); }
    void DsplNoChr();
    void DsplLines();
    bool cpiCheck();
    // The label height of the product box and the line height of the point-code box; none
    // when the box names no row.
    std::optional<int> productHeight();
    std::optional<int> pointLinPinch();

    bool txtsetNme_LostFocus();
    bool txtProd_LostFocus();
    bool txtStyle_LostFocus();
    bool txtFont_LostFocus();
    void txtLines_GotFocus();
    // The existing-set question for the name; false when the operator declined.
    bool askExistingSet(bool fromNameBox);
    void pressImport();
    // The message of the number; the focus then goes to the box given.
    void say(int message, QWidget *focus = nullptr);

    bool runChecks();
    void LoadTruncate(qint32 widest = 0, int proposedSize = 0);
    // The width prompt answered: lines are cut at their start (left) or end, then Import.
    void truncateAndImport(bool left);

    // Types 5 to 7 (frmImportSets.cpp). The pre-scan at load; false when it refused the file
    // or found no set, having said so.
    bool prescanSets();
    // The facts of the set on offer, and the product an earlier set of its name was written with.
    void showSet();
    // After a set was written: shows the next set of the file; false when none is left.
    bool nextSet();

    common::AppState &st;
    ImportRequest m_req;
    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle, rsDeflt;
    QStringList m_printerFonts;
    // What the settings row proposed at load.
    ImportDefaults m_defaults;
    common::FieldChecks *m_checks = nullptr;
    common::DeactivationWatch *m_watch = nullptr;
    bool m_closedAtLoad = false;
    bool m_cancel = false;
    bool m_closingNow = false;
    // The name whose existing-set question was answered, and whether the operator said Yes to
    // its files.
    QString m_answeredName;
    bool m_confirmed = false;
    common::SetHeader m_storedHeader;
    common::SetHeader m_header;
    // The set this press writes (its files as they stood when asked about), name and lines per
    // side.
    sets::SetAsSeen m_seen;
    QString m_setName;
    qint16 m_lines = 0;
    TextLayout m_layout;
    ImportRun m_run{st, m_req, *this};
    ImportSets m_sets;
    bool m_laterSet = false;
};

} // namespace import
