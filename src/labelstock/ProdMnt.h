#pragma once

#include "common/Database.h"
#include "common/WindowHelpers.h"
#include "labelstock/LabelDiagram.h"
#include "labelstock/ProductRecord.h"
#include "labelstock/ProductRules.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace common {
struct AppState;
}

namespace labelstock {

// The product maintenance window: retrieves, browses, inserts, updates and deletes the
// label stocks of the shared database.
class ProdMnt : public QWidget {
    Q_OBJECT
public:
    explicit ProdMnt(common::AppState &st, QWidget *parent = nullptr);
    ~ProdMnt() override;

    // Opens the database and the language file of the program folder and sets the captions.
    // False when the program has to end; the failure has been reported.
    bool Form_Load();

    void DsplTMarg();
    void getMeas();
    void DsplLMarg();
    void ClearLMarg();
    void DsplProd();
    void ResetLabs();
    void DsplLabs();
    int testLabel();
    void Loadmain();

    void cmdret_Click();
    void cmdAccpt_Click();
    void cmdUpdte_Click();
    void cmdDelete_Click();
    void cmdCan_Click() { ClearProd(); }
    void cmdQuit_Click();
    void cmdFrst_Click();
    void cmdLst_Click();
    void cmdNxt_Click();
    void cmdPrev_Click();
    void chkMet_Click();
    void lstType_Click();

    QString modeWord() const;
    const TypeLayout &typeLayout() const { return m_layout; }
    const LabelDiagram &diagram() const { return *m_diagram; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void registerLeaveRules();
    void ClearProd();
    void browseToEnd(bool first);
    void browseStep(bool forward);
    void writeProduct(WriteKind kind, const QString &mode, const QString &wrongMode, const QString &refused);
    void setMode(const QString &word);
    void setHint(const QString &hint);
    void applyLayout();
    int factor() const;
    QChar decimalPoint() const;
    ProductEntry entry() const;
    void showEntry(const ProductEntry &e);
    void box(const QString &text);
    bool seekCode();

    // Entry rules, run when a field takes the focus.
    void gotFocus(QWidget *w);
    // Leave rules; false keeps the focus in the field.
    bool decimalCheck(QLineEdit *field);
    bool txtDesc1_LostFocus();
    bool txtcols_LostFocus();
    bool txtHorz_LostFocus();
    bool lstType_LostFocus();
    bool txttype_LostFocus();
    bool cmdAccpt_LostFocus();

    common::AppState &st;
    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsDeflt;
    std::unique_ptr<common::db::Recordset> rsProd;

    int DecErr = 0;
    QString CurPath;
    QString DbPath;
    QString DecText;

    TypeLayout m_layout;
    bool m_clearing = false;
    common::FieldChecks m_checks;
    LabelDiagram *m_diagram = nullptr;

public:
    // The controls, under their names.
    QCheckBox *chkMet = nullptr;
    QLineEdit *txtProd = nullptr, *txtDesc1 = nullptr, *txtDesc2 = nullptr, *txtDesc2m = nullptr, *txtDesc2uk = nullptr;
    QLineEdit *txttype = nullptr, *txtForm = nullptr, *txtpgform = nullptr, *txtcols = nullptr;
    QLineEdit *txtWidth = nullptr, *txtHorz = nullptr, *txtLen = nullptr, *txtVert = nullptr, *txtVert_Therm = nullptr;
    QLineEdit *txtLft = nullptr, *txtLft1 = nullptr, *txtLft2 = nullptr, *txtTop = nullptr, *TxtTop1 = nullptr;
    QLineEdit *txtRows = nullptr, *txtOffset = nullptr;
    QListWidget *lstType = nullptr;
    QLabel *lblUpdte = nullptr, *lbltask = nullptr, *lblDisplay = nullptr;
    QLabel *lblRows = nullptr, *lblOffset = nullptr, *lblTop = nullptr, *lblTop1 = nullptr, *lblLft1 = nullptr;
    QPushButton *cmdret = nullptr, *cmdAccpt = nullptr, *cmdUpdte = nullptr, *cmdQuit = nullptr, *cmdCan = nullptr,
                *cmdDelete = nullptr;
    QPushButton *cmdFrst = nullptr, *cmdPrev = nullptr, *cmdNxt = nullptr, *cmdLst = nullptr;

private:
    // Captions taken from the language file, by message number.
    QList<std::pair<QWidget *, int>> m_captions;
};

} // namespace labelstock
