#pragma once

#include "tools/SearchDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tools {

// "Search": finds the next marker of the set in label entry one of whose lines holds a text
// and makes label entry show it; the dialog stays open for the next search. Enter searches.
class frmsrch : public SearchDialog {
    Q_OBJECT
public:
    explicit frmsrch(common::AppState &st);

    QLabel *lblSrchfor;
    QLineEdit *txtSrchFor;
    QCheckBox *chkCase;
    QPushButton *cmdSrch, *cmdCan;

    void LoadCaptions();
    void cmdSrch_Click();
    void cmdCan_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tools
