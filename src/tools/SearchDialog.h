#pragma once

#include "common/Errors.h"
#include "tools/MarkerSearch.h"

#include <QString>
#include <QWidget>
#include <initializer_list>

class QLineEdit;
class QPushButton;

namespace common {
struct AppState;
}

namespace tools {

// What the Search and the Search and Replace dialogs share: the search through the set that
// label entry holds open, the hand-back to label entry, a close that clears label entry's return
// word however it comes about, Escape as Cancel, and text boxes that select their text when they
// get the focus and hold code-page characters only.
class SearchDialog : public QWidget {
    Q_OBJECT
public:
    // True from the opening until the first search.
    bool FirstSrch = true;
    QString SrchText;
    int HelpContextID = 0;

    void Form_Activate();

protected:
    SearchDialog(common::AppState &st, const QString &name, int helpContext);

    enum class Outcome { NoText, PastEnd, NotFound, Found, Failed };
    // Searches for SrchText from the marker after the one label entry shows (marker 1 the first
    // time) to the last: messages 180, 181 and 182 for no text, a start past the last marker and
    // no marker found; a read failure goes through fail(), and a set left closed by a failed Save
    // is said to be closed (Failed, the dialog stays). found: the marker found, with its index
    // record in foundRecord; count: the markers of the set.
    Outcome searchNext(bool exact, qint32 &found, qint32 &count);
    // The error box; then the dialog closes and label entry keeps its marker, read again when
    // the failure may have changed it.
    void fail(const common::PelkError &e, bool markersChanged);
    // The controls that see keys first (Escape presses cancel) and the text boxes among them.
    void watch(std::initializer_list<QWidget *> controls, QPushButton *cancel, QLineEdit *searchBox);
    OpenSet openSet();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    common::AppState &st;
    common::MarkerIndexRecord foundRecord;

private:
    int m_helpContext;
    QPushButton *m_cancel = nullptr;
    QLineEdit *m_searchBox = nullptr;
};

} // namespace tools
