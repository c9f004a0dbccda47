#pragma once

#include <QWidget>

class QPushButton;

namespace common {
struct AppState;
}

namespace setmgmt {

// What every window here shares: a top-level work window that closes on Escape and when
// another window of the program becomes active (its own boxes aside), and that gives its help
// topic at each activation.
class SetMgmtWindow : public QWidget {
    Q_OBJECT
public:
    SetMgmtWindow(common::AppState &st, const QString &name, QWidget *parent = nullptr);

    // The window's help topic now.
    virtual int helpContext() const = 0;
    virtual void Form_Activate();
    // Escape and loss of activation press this.
    virtual void cancel() { closeWindow(); }

    bool closing() const { return m_closing; }

protected:
    void closeWindow();
    // Enter anywhere in the window presses button.
    void setDefaultButton(QPushButton *button);
    // Shows the folder in the main window's caption at once.
    void showInMainCaption(const QString &folder);
    // Closes the window once the event that loads it has finished (a failed load).
    void closeSoon();
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Runs when the window closes, whatever closes it.
    virtual void windowClosing() {}

    common::AppState &st;

private:
    bool m_closing = false;
};

} // namespace setmgmt
