#pragma once

#include <QObject>
#include <QPointer>
#include <QValidator>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace common {

struct AppState;
class UiServices;

// A control made with its object name, so that tests find it by the name the windows use.
template <typename T, typename... Args>
T *named(QWidget *parent, const char *name, Args &&...args)
{
    auto *w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Controls disabled for the time of a run; those that were enabled get enabled again. A
// window disabled so loses its focus: it gets back the control that had it.
class RunLock {
public:
    void lock(const QList<QWidget *> &widgets);
    void unlock();

private:
    QList<QPointer<QWidget>> m_locked;
    QList<QPointer<QWidget>> m_focus;
};

// Ends a window's long step however the step ends, an error that leaves it included: `end`
// runs when the guard goes, unless the window has gone meanwhile. A step that keeps a running
// state or locked controls clears them here, so no error leaves the window stuck.
class StepEnd {
public:
    StepEnd(QWidget *window, std::function<void()> end) : m_window(window), m_end(std::move(end)) {}
    ~StepEnd()
    {
        if (m_window)
            m_end();
    }
    StepEnd(const StepEnd &) = delete;
    StepEnd &operator=(const StepEnd &) = delete;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_end;
};

// The progress of a print run: a dark blue bar across the picture box and the percentage
// beside it, both redrawn at once.
class ProgressDisplay {
public:
    ProgressDisplay(QWidget *picture, QLabel *count);
    void show(qint64 done, qint64 total);
    void clear();

private:
    QWidget *m_picture;
    QWidget *m_bar;
    QLabel *m_count;
};

// The character code a key types, as a key-press filter sees it (Backspace 8); -1 for keys
// that type nothing or that the window handles itself (Tab, Enter, Escape).
int keyAscii(const QKeyEvent *event);

// Refuses typed text that the set files and the database cannot hold (Windows-1252), and any
// character `allowed`, when given, rejects.
class TextValidator : public QValidator {
public:
    explicit TextValidator(std::function<bool(QChar)> allowed = {}, QObject *parent = nullptr)
        : QValidator(parent), m_allowed(std::move(allowed))
    {
    }
    State validate(QString &input, int &) const override;

private:
    std::function<bool(QChar)> m_allowed;
};

// A box that gets the focus selects its text from the first character, as many characters
// as it has without leading and trailing blanks.
void selectTrimmedText(QLineEdit *box);

// For a window's event filter that caught a box's FocusIn: the box takes the focus first,
// then selects its text as selectTrimmedText does.
void focusSelectingText(QLineEdit *box, QEvent *focusIn);

// Whether a count box takes a key (its keyAscii): digits, and keys that type no character.
bool takesCountKey(int keyAscii);

// A count box's share of its window's event filter: a key that types anything but a digit
// is swallowed, and the box selects its text when it gets the focus. True when handled.
bool filterCountBox(QLineEdit *box, QEvent *event);

// A password box: each character shows as "*", whatever the style would draw.
void maskWithStars(QLineEdit *box);

// Checks fields when they lose the focus. A refused value keeps the focus: the check shows
// its own message and returns false, and the field takes the focus back. Focus changes that
// a check causes itself (its message box, the focus going back) never start another check,
// nor does the window losing activation.
// A button of the field's window pressed from the keyboard (its access key, or Enter for
// the default button) leaves the field as a click does: the field is checked first, and a
// refusal keeps the button from being pressed.
class FieldChecks : public QObject {
    Q_OBJECT
public:
    using Check = std::function<bool()>;

    explicit FieldChecks(QObject *parent = nullptr) : QObject(parent) {}

    void add(QWidget *field, Check check);
    bool checking() const { return m_checking; }

    // Runs a field's check at once, as leaving it would; false when it refused.
    bool runCheck(QWidget *field);

    // Enter in the button's window presses it, or the push button that has the focus.
    void setDefaultButton(QPushButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The field of ours that has the focus in that window, if any.
    QWidget *fieldBeingEdited(QWidget *window) const;
    void guardButtons(QWidget *window);

    struct Entry {
        QPointer<QWidget> field;
        Check check;
    };
    std::vector<Entry> m_entries;
    std::vector<QPointer<QAbstractButton>> m_guarded;
    bool m_checking = false;
};

// Leaving a count box with a number below 1 leaves "1" in it.
void addAtLeastOneCheck(FieldChecks &checks, QLineEdit *box);

// For windows that cancel when the operator moves to another window of ours. The handler
// runs once per loss of activation, except when the window lost it to one of our own boxes or
// dialogs, or to a window it owns. Another program taking the activation decides nothing: the
// window waits, as it is, for the operator to come back, and the window of ours that then
// becomes active decides.
class DeactivationWatch : public QObject {
    Q_OBJECT
public:
    DeactivationWatch(QWidget *window, UiServices &ui, std::function<void()> onDeactivate);

    void setEnabled(bool on) { m_enabled = on; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ownsActiveWindow() const;
    void decide();

    QPointer<QWidget> m_window;
    UiServices &m_ui;
    std::function<void()> m_onDeactivate;
    bool m_enabled = true;
    bool m_pending = false;
    QMetaObject::Connection m_awaitingReturn;
};

// Escape anywhere in the window does what cancel does (the window's Cancel). While a list,
// menu or other popup is open, Escape closes only that; the next Escape cancels.
void cancelOnEscape(QWidget *window, std::function<void()> cancel);

// The main window while it is shown; null before and after.
QWidget *mainWindow();

// Makes a top-level window a dialog of the main window, or of its parent's window when it has
// a parent, or of owner when given and shown (the work window that opens it), so that the
// window manager keeps it above that window, whichever window was active last, and minimises
// it with it. A window whose flags name neither a minimise nor a maximise button gets neither
// in its frame. Ownership and deletion stay as they were. Called before the window is first
// shown.
void keepAboveMainWindow(QWidget *window, QWidget *owner = nullptr);

// Readies a work window or dialog for its first showing: above the main window (or the owner
// that opens it, as keepAboveMainWindow), and, unless it has placed itself at its designed
// place, centred over the main window's inside.
void settleOverMainWindow(QWidget *window, QWidget *owner = nullptr);

// Places a work window at a designed distance in twips from the top left of the main
// window's inside (the screen's work area when there is no main window), moved back as
// far as needed to stay whole on the screen.
void placeInMainWindow(QWidget *window, int leftTwips, int topTwips);

// Where such a window of the given size goes: origin plus the distance, kept inside area;
// a window larger than the area keeps its top left corner on it.
QPoint designedPlace(QPoint origin, QSize size, const QRect &area, int leftTwips, int topTwips);

// Where a window of the given size goes centred over the rectangle, kept inside area as
// designedPlace keeps it.
QPoint centredPlace(const QRect &over, QSize size, const QRect &area);

// In windows with a menu bar, Alt and a letter opens the menu with that access key at once;
// a button with the same access key gives it up, as it would be taken first otherwise and
// the menu would open only on a second press. Buttons whose letter no menu of their window
// has keep it. Called by each window that has a menu bar; takes effect program-wide once.
void letMenusTakeAccessKeys();

// F1 anywhere in the window opens the help topic that context() gives at that moment; a
// window without a topic yet (0) opens nothing.
void enableContextHelp(AppState &st, QWidget *window, std::function<int()> context);

// The same for windows that keep their topic in the "helpContext" property.
void enableContextHelp(AppState &st, QWidget *window);

} // namespace common
