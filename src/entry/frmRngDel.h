#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
struct AppState;
class FieldChecks;
} // namespace common

namespace entry {

// Why Delete refuses a range, and which box takes the focus.
struct RangeRefusal {
    enum Box { From, To };
    int message = 0;
    Box focus = From;
};

// The Delete checks in order: an empty box (216), a value below 1 (216), To below From
// (214), To past the markers of the set (162).
std::optional<RangeRefusal> checkDeleteRange(const QString &from, const QString &to, qint32 mrkTotal);

// Deletes markers from to to of the open set: the index is rebuilt without them beside the
// old one and swapped in only when complete, then their line records are blanked; MrkCount
// and CurMrk follow (CurMrk on the last remaining marker less 1). A failure shows the error
// box and returns false with the set as it was. Lines that could not be blanked once the
// markers are gone are said to be so, and the error's number goes into *notCleared.
bool deleteMarkerRange(common::AppState &st, qint32 from, qint32 to, int *notCleared = nullptr);

// "Range Delete": deletes markers From to To of the set open in label entry and hands back
// with the return word "Global". Cancel, Escape and turning to another window close it
// without a change.
class frmRngDel : public QWidget {
    Q_OBJECT
public:
    explicit frmRngDel(common::AppState &st);

    QLabel *lblDelFrm, *lblDelTo;
    QLineEdit *txtDelFrm, *txtDelTo;
    QPushButton *cmdDel, *cmdCan;
    int HelpContextID = 0;

    void LoadLabels();
    void Form_Activate();
    void cmdDel_Click();
    void cmdCan_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    common::AppState &st;
    common::FieldChecks *m_checks;
    bool m_done = false;
};

} // namespace entry
