#pragma once

#include <QWidget>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace common {
struct AppState;
class FieldChecks;
} // namespace common

namespace tools {

// "Move/Copy Markers": moves markers From to To of the set in label entry in front of marker
// Move to, or puts copies of them there, and hands back to label entry with the return word
// "Global". Label entry selects Move or Copy before showing it. Cancel, Escape and turning to
// another window close it without a change.
class movecopy : public QWidget {
    Q_OBJECT
public:
    explicit movecopy(common::AppState &st);

    QGroupBox *framLabMove, *FramMovto, *framMove;
    QLabel *lblFrom, *lblTo, *lblMovto, *lblWait;
    QLineEdit *txtFrom, *txtTo, *txtMovto;
    std::array<QRadioButton *, 2> OptMvcp;
    QPushButton *cmdOk, *cmdCan;
    int HelpContextID = 0;

    void SetCaptions();
    void Form_Activate();
    void cmdOk_Click();
    void cmdCan_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool isNumberBox(const QObject *o) const;

    common::AppState &st;
    common::FieldChecks *m_checks;
    bool m_done = false;
};

} // namespace tools
