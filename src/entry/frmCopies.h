#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
struct AppState;
}

namespace entry {

// The copies box's starting text: the number label entry's copies display begins with,
// "1" when it begins with none.
QString copiesAtLoad(const QString &lblNxtCop);
// What OK writes: the box's text as typed, or "1" when its number is below 1.
QString copiesToWrite(const QString &box);

// "Copies Entry": how many copies of the marker in the edit grid print. OK writes the
// count into label entry's lblNxtCop and lblNcopies; the next Accept stores it. Cancel,
// Escape and turning to another window close it without a change.
class frmCopies : public QWidget {
    Q_OBJECT
public:
    explicit frmCopies(common::AppState &st);

    QLabel *lblCopies;
    QLineEdit *txtCopies;
    QPushButton *cmdOk, *cmdCan;
    int HelpContextID = 0;
    // -1 once a key has been typed since the box got the focus.
    qint16 FirstKey = 0;

    void Form_Activate();
    void txtCopies_GotFocus();
    // False when the key is cancelled.
    bool txtCopies_KeyPress(int keyAscii);
    void cmdOk_Click();
    void cmdCan_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    common::AppState &st;
    bool m_done = false;
};

} // namespace entry
