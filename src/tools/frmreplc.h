#pragma once

#include "tools/SearchDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tools {

// "Search and Replace": finds the next marker holding a text (exactly, blanks kept) and replaces
// its first occurrence in each line of that marker, or, with Global checked, in every marker of
// the set. The search text is taken when its box loses the focus.
class frmreplc : public SearchDialog {
    Q_OBJECT
public:
    explicit frmreplc(common::AppState &st);

    QLabel *lblSrchfor, *lblReplace;
    QLineEdit *txtSrchFor, *txtReplace;
    QCheckBox *chkGlobal;
    QPushButton *cmdSrch, *cmdReplace, *cmdCon, *cmdCan;
    // The marker at which the last search stopped.
    qint32 SrchMrk = 0;

    void LoadCaptions();
    void cmdSrch_Click();
    void cmdReplace_Click();
    void chkGlobal_Click();
    void cmdCon_Click();
    void cmdCan_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tools
