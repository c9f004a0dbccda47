#pragma once

#include "common/Database.h"
#include "common/SetRecords.h"
#include "setops/GlobalRules.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace common {
struct AppState;
class WorkWindows;
} // namespace common

namespace setops {

// The Global window: the stored header of one set, read only; Accept fills the set ("Global"
// mode) or mirrors it (any other mode word). Closes on Exit, Escape and loss of activation
// without writing anything.
class frmGlobal : public QWidget {
    Q_OBJECT
public:
    explicit frmGlobal(common::AppState &st, QWidget *parent = nullptr);
    ~frmGlobal() override;

    QLabel *lblDNme, *lblfilName, *lblGlobal, *lblDDesc, *lblDProd, *lblProdNme, *lblDFont, *lblDStyle,
        *lblStylDesc, *lblDLine, *lblDjust;
    QLabel *lblNme, *lblDesc, *lblProd1, *lblFont1, *lblPstyle, *lblLns, *lblJst, *lblWait;
    QPushButton *cmdAccept, *CmdCancel;

    qint16 Lands = 0, DblSd = 0;
    MirrorSettings Mirror;

    void Form_Load();
    void Form_Activate();
    void SetCaptions();
    void cmdAccept_Click();
    void CmdCancel_Click();
    bool fillMode() const;

    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle, rsDeflt;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layOut();
    void closeLater();

    common::AppState &st;
    common::SetHeader m_header;
    bool m_activated = false;
    bool m_closing = false;
};

} // namespace setops
