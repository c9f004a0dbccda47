#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace common {
struct AppState;
}

namespace shell {

// The About box: the system's name, version and legal warning. Closes on OK, Escape, or
// when another window becomes active.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(common::AppState &st, QWidget *parent = nullptr);

    QLabel *Picture1, *lblcmpy, *lblalong, *lblwarn1, *lblWarn2, *lblWarn3, *lblWarn4;
    QPushButton *Cmd_OK;

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace shell
