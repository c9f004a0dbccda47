#pragma once

#include "common/Database.h"
#include "common/SetRecords.h"
#include "setops/SetWindow.h"

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace common {
struct AppState;
class FieldChecks;
class WorkWindows;
} // namespace common

namespace setops {

// The Change Set window: the stored header of one set above editable copies of its fields;
// Accept rewrites the set with the new header and line count. Closes on Exit, Escape and loss
// of activation without writing anything.
class frmSetChg : public SetWindow {
    Q_OBJECT
public:
    explicit frmSetChg(common::AppState &st, QWidget *parent = nullptr);
    ~frmSetChg() override;

    // Captions of the edit fields.
    QLabel *lblSetNme, *lblSetDsc, *lblFont, *lblProd, *lblStyle, *lblLines, *lblWait;
    // Edit fields.
    QLineEdit *txtsetNme, *txtSetDsc, *txtProd, *txtFont, *txtStyle, *txtLines;
    QComboBox *comProd, *ComFont, *comStyle;
    QGroupBox *framAlign;
    std::array<QRadioButton *, 3> OptJust{};
    QPushButton *cmdAccept, *CmdCancel;

    // Window values.
    qint16 Lands = 0, DblSd = 0, PointErr = 0, DfltCpi = 0, CpiPos = 0;
    QString DfltFont;
    quint8 Metric = 0, DfltOnly = 0, ProdOrder = 0;
    float CpiNum = 0;
    // The most lines that fit the product and point code shown.
    qint16 MaxLines = 0;

    void Form_Load();
    void Form_Activate() override;
    void SetCaptions();
    void DsplProdCom();
    void cmdAccept_Click();
    void CmdCancel_Click();
    void ComFont_Click();
    void comProd_Click();
    void comStyle_Click();
    void txtStyle_GotFocus();
    void txtLines_GotFocus();
    bool txtProd_LostFocus();
    bool txtFont_LostFocus();
    bool txtStyle_LostFocus();

    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle, rsDeflt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showStoredSet() override;

private:
    void layOut();
    void showMsg(int number);
    void refuse(int number);
    bool seekProduct(const QString &text);
    void fontSetsPoint();
    bool fitLinesToCodes(bool showRefusal);
    // The point code checked against the font: a refusal is shown (597 puts "10" back) and
    // sets PointErr.
    bool pointCodeRefused();

    common::FieldChecks *m_checks = nullptr;
    bool m_pointEntryRefused = false;
};

// Registers frmSetChg and frmGlobal with the work windows.
void registerSetOpsWindows(common::WorkWindows &windows);

} // namespace setops
