#pragma once

#include "sets/SetFiles.h"

#include <QWidget>
#include <functional>
#include <optional>

class QFont;
class QLabel;
class QPushButton;

namespace common {
struct AppState;
}

namespace setops {

// A window that works on the one set the chooser handed over: it activates once, when it is
// first made active, closes when it loses activation, hands the set back (ExistingSet 0)
// however it closes, and shows the set's stored header in a column of framed labels.
class SetWindow : public QWidget {
    Q_OBJECT
public:
    explicit SetWindow(common::AppState &state, QWidget *parent = nullptr);

    virtual void Form_Activate() = 0;

    // Stored values and their captions.
    QLabel *lblDNme, *lblfilName, *lblDDesc, *lblDProd, *lblProdNme, *lblDFont, *lblDStyle, *lblStylDesc, *lblDLine,
        *lblDjust;
    QLabel *lblNme, *lblDesc, *lblProd1, *lblFont1, *lblPstyle, *lblLns, *lblJst;

    // The files of the set handed over, found when the window activates; the window's own, never
    // label entry's.
    const sets::SetPaths &files() const { return m_files; }

protected:
    QLabel *placeLabel(const char *name, const QFont &font, int left, int top, int width, bool frame = false);
    QPushButton *placeButton(const char *name, const QFont &font, int left, int top);
    void layOutStoredHeader(const QFont &font);
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Finds the set's files and shows its stored header, taking m_seen as it reads it; says why
    // and closes when the set cannot be shown or no longer fits the window.
    virtual void showStoredSet() = 0;
    // Runs the write of the set shown with the wait label up, and gives its answer. When the set
    // is no longer as shown (sets::SetChangedMeanwhile) nothing was written: the operator is told
    // so, the window shows the set as it now stands, and there is no answer.
    std::optional<bool> writeShownSet(QLabel *wait, const std::function<bool()> &write);

    common::AppState &st;
    bool m_activated = false;
    bool m_closing = false;
    sets::SetPaths m_files;
    // The files as they were when the header shown was read.
    sets::SetAsSeen m_seen;
};

} // namespace setops
