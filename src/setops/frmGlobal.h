#pragma once

#include "common/Database.h"
#include "common/SetRecords.h"
#include "setops/GlobalRules.h"
#include "setops/SetWindow.h"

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
class frmGlobal : public SetWindow {
    Q_OBJECT
public:
    explicit frmGlobal(common::AppState &st, QWidget *parent = nullptr);
    ~frmGlobal() override;

    QLabel *lblGlobal, *lblWait;
    QPushButton *cmdAccept, *CmdCancel;

    qint16 Lands = 0, DblSd = 0;
    MirrorSettings Mirror;

    void Form_Load();
    void Form_Activate() override;
    void SetCaptions();
    void cmdAccept_Click();
    void CmdCancel_Click();
    bool fillMode() const;

    common::db::Database MainDb;
    std::unique_ptr<common::db::Recordset> rsProd, rsStyle, rsDeflt;

protected:
    void showStoredSet() override;

private:
    void layOut();
    void closeLater();

    common::SetHeader m_header;
};

} // namespace setops
