#pragma once

#include "tools/SerRules.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
struct AppState;
class FieldChecks;
} // namespace common

namespace tools {

// "Serialization": one row per serial field of the marker in label entry's grid (From, To,
// Inc., Level). Accept checks the rows and writes them into the serial groups of MrkIdx;
// Cancel, and turning to another window, writes them with the refused rows reset. However
// it closes, it presses label entry's hidden cmdSerDne, which stores the marker.
class frmSer : public QWidget {
    Q_OBJECT
public:
    explicit frmSer(common::AppState &st);

    QLabel *lblFrom, *lblTo, *lblInc, *lblLev; // the headings, "lblFrom(0)" and so on
    std::array<QLabel *, 3> lblSer, lbltype;
    std::array<QLineEdit *, 3> txtFrom, txtTo, txtInc, txtLev;
    QPushButton *cmdAccept, *cmdcan;
    int HelpContextID = 0;
    bool Accepted = false;

    void SetCaptions();
    // SetSer's part: the rows of noSer fields of the given types; alter mode (RecProc 1)
    // fills them from the groups of MrkIdx and lets Enter press Accept.
    void setUpRows(int noSer, const std::array<qint16, 3> &serType, int recProc);
    int shownRows() const;

    void Form_Activate();
    void cmdAccept_Click();
    void cmdcan_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showRow(int i, bool shown);
    QList<SerRow> rows() const;
    void putRows(const QList<SerRow> &rows);
    int rowOf(const QObject *box) const;
    QLineEdit *boxOf(int row, SerBox box) const;
    void settleFocusedBox();
    // Writes the groups and label entry's summary; closing is the caller's.
    void writeBack(const QList<SerRow> &rows, const QList<sets::SerialGroup> &groups);
    void writeCancelled();
    void handBack();

    common::AppState &st;
    common::FieldChecks *m_checks;
    bool m_alter = false;
    bool m_closing = false;
    bool m_handedBack = false;
};

// Opens the serialisation dialog for the marker in the edit grid and returns at once; the
// marker is stored when the dialog closes. Null when no dialog could be opened, in which
// case the caller stores the marker itself.
frmSer *SetSer(common::AppState &st, qint16 NoSer, const std::array<qint16, 3> &SerType, int RecProc);

} // namespace tools
