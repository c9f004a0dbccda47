#pragma once

#include <QWidget>

namespace common {
struct AppState;
}

namespace setops {

// A window that works on the one set the chooser handed over: it activates once, when it is
// first made active, and hands the set back (ExistingSet 0) however it closes.
class SetWindow : public QWidget {
    Q_OBJECT
public:
    explicit SetWindow(common::AppState &state, QWidget *parent = nullptr);

    virtual void Form_Activate() = 0;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    common::AppState &st;
    bool m_activated = false;
    bool m_closing = false;
};

} // namespace setops
