#include "common/WindowHelpers.h"

#include "common/Cp1252.h"

#include "common/AppState.h"
#include "common/Numbers.h"
#include "common/Twips.h"
#include "common/UiServices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QProxyStyle>
#include <algorithm>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace common {

QValidator::State TextValidator::validate(QString &input, int &) const
{
    for (QChar c : input)
        if (!isCp1252(c) || (m_allowed && !m_allowed(c)))
            return Invalid;
    return Acceptable;
}

int keyAscii(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return -1;
    default:
        break;
    }
    const QString t = event->text();
    return t.isEmpty() ? -1 : t.at(0).unicode();
}

void selectTrimmedText(QLineEdit *box)
{
    const qsizetype n = box->text().trimmed().size();
    if (n > 0)
        box->setSelection(0, static_cast<int>(n));
}

void focusSelectingText(QLineEdit *box, QEvent *focusIn)
{
    static_cast<QObject *>(box)->event(focusIn);
    selectTrimmedText(box);
}

bool takesCountKey(int keyAscii) { return keyAscii < 32 || (keyAscii >= '0' && keyAscii <= '9'); }

bool filterCountBox(QLineEdit *box, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return !takesCountKey(keyAscii(static_cast<QKeyEvent *>(event)));
    if (event->type() == QEvent::FocusIn) {
        focusSelectingText(box, event);
        return true;
    }
    return false;
}

void addAtLeastOneCheck(FieldChecks &checks, QLineEdit *box)
{
    checks.add(box, [box] {
        if (const QString kept = atLeastOne(box->text()); kept != box->text())
            box->setText(kept);
        return true;
    });
}

void FieldChecks::add(QWidget *field, Check check)
{
    m_entries.push_back({field, std::move(check)});
    field->installEventFilter(this);
}

bool FieldChecks::runCheck(QWidget *field)
{
    if (m_checking)
        return true;
    for (auto &e : m_entries) {
        if (e.field != field)
            continue;
        m_checking = true;
        const bool ok = e.check();
        if (!ok && e.field)
            e.field->setFocus(Qt::OtherFocusReason);
        m_checking = false;
        return ok;
    }
    return true;
}

QWidget *FieldChecks::fieldBeingEdited(QWidget *window) const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        return nullptr;
    for (const Entry &e : m_entries)
        if (e.field == focus)
            return focus;
    return nullptr;
}

void FieldChecks::guardButtons(QWidget *window)
{
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (std::find(m_guarded.begin(), m_guarded.end(), b) != m_guarded.end())
            continue;
        b->installEventFilter(this);
        m_guarded.emplace_back(b);
    }
}

void FieldChecks::setDefaultButton(QPushButton *button)
{
    button->setDefault(true);
    // Plain windows have no default button of their own: only dialogs press one on Enter.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), button->window());
        enter->setContext(Qt::WindowShortcut);
        connect(enter, &QShortcut::activated, button, [this, button] {
            auto *target = qobject_cast<QPushButton *>(QApplication::focusWidget());
            if (!target || target->window() != button->window())
                target = button;
            QWidget *field = fieldBeingEdited(target->window());
            if (target->isEnabled() && target->isVisible() && (!field || field == target || runCheck(field)))
                target->click();
        });
    }
}

bool FieldChecks::eventFilter(QObject *watched, QEvent *event)
{
    // Qt clicks a button by its access key without taking the focus from the field, so the
    // button takes it first, as a click would, and a refusal leaves it unpressed. The buttons
    // learn this before a key can reach them.
    if (event->type() == QEvent::ShortcutOverride) {
        if (auto *w = qobject_cast<QWidget *>(watched))
            guardButtons(w->window());
    } else if (event->type() == QEvent::Shortcut) {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button && !static_cast<QShortcutEvent *>(event)->isAmbiguous() && fieldBeingEdited(button->window())) {
            button->setFocus(Qt::ShortcutFocusReason);
            if (!button->hasFocus())
                return true;
        }
    }
    if (event->type() == QEvent::FocusOut && !m_checking) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching windows or opening a menu or list is not leaving the field. A list that
        // opens takes the focus once more, for its rows, while it is open.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason && !QApplication::activePopupWidget()) {
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isVisible())
                runCheck(w);
        }
    }
    return QObject::eventFilter(watched, event);
}

DeactivationWatch::DeactivationWatch(QWidget *window, UiServices &ui, std::function<void()> onDeactivate)
    : QObject(window), m_window(window), m_ui(ui), m_onDeactivate(std::move(onDeactivate))
{
    window->installEventFilter(this);
}

bool DeactivationWatch::ownsActiveWindow() const
{
    for (QWidget *w = QApplication::activeWindow(); w; w = w->parentWidget())
        if (w == m_window)
            return true;
    return false;
}

bool DeactivationWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowDeactivate && m_enabled && m_ui.modalDepth() == 0 &&
        !ownsActiveWindow()) {
        m_pending = true;
        // Decide once the activation change has settled: a box of ours may be opening.
        QTimer::singleShot(0, this, &DeactivationWatch::decide);
    }
    return QObject::eventFilter(watched, event);
}

void DeactivationWatch::decide()
{
    if (!m_pending)
        return;
    // No window of ours is active: another program is. What the operator typed stays until
    // they come back, and where they come back to decides.
    if (!QApplication::activeWindow()) {
        if (!m_awaitingReturn)
            m_awaitingReturn = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
                if (QApplication::activeWindow())
                    QTimer::singleShot(0, this, &DeactivationWatch::decide);
            });
        return;
    }
    m_pending = false;
    disconnect(std::exchange(m_awaitingReturn, {}));
    if (m_window && m_enabled && m_window->isVisible() && !m_window->isActiveWindow() && m_ui.modalDepth() == 0 &&
        !ownsActiveWindow())
        m_onDeactivate();
}

namespace {

class EscapeCancels : public QObject {
public:
    EscapeCancels(QWidget *window, std::function<void()> cancel)
        : QObject(window), m_window(window), m_cancel(std::move(cancel))
    {
        // Seen before any control of the window, as a shortcut would be; a shortcut would also
        // fire for the Escape that an open list has just used to close itself.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // An open list or menu is a window of its own and takes the key itself.
        if (static_cast<QWidget *>(watched)->window() != m_window || QApplication::activePopupWidget() ||
            !m_window->isEnabled())
            return false;
        m_cancel();
        return true;
    }

private:
    QWidget *m_window;
    std::function<void()> m_cancel;
};

} // namespace

void cancelOnEscape(QWidget *window, std::function<void()> cancel) { new EscapeCancels(window, std::move(cancel)); }

void enableContextHelp(AppState &st, QWidget *window, std::function<int()> context)
{
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, window, [&st, context = std::move(context)] {
        if (const int topic = context(); topic > 0)
            st.ui.showHelp(st.AppDir + QStringLiteral("help"), topic);
    });
}

void enableContextHelp(AppState &st, QWidget *window)
{
    enableContextHelp(st, window, [window] { return window->property("helpContext").toInt(); });
}

QWidget *mainWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("MdiPelk") && top->isVisible())
            return top;
    return nullptr;
}

namespace {

// The xcb back end's own window property for the kinds it writes first in _NET_WM_WINDOW_TYPE,
// and its value for a toolbar.
constexpr char kXcbWindowKinds[] = "_q_xcb_wm_window_type";
constexpr int kXcbToolbarKind = 0x8;

// Window managers that draw frame buttons by the window's kind (openbox draws minimise and
// maximise on every dialog, whatever its Motif hints say) leave both off a toolbar; the dialog
// kind written after it stays for those that do not know toolbars.
void leaveOffMinimiseAndMaximise(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    handle->setProperty(kXcbWindowKinds, kXcbToolbarKind);
    // The back end writes the kinds again only when the flags change.
    const Qt::WindowFlags flags = handle->flags();
    handle->setFlags(flags ^ Qt::WindowContextHelpButtonHint);
    handle->setFlags(flags);
}

} // namespace

void keepAboveMainWindow(QWidget *window, QWidget *owner)
{
    QWidget *main = mainWindow();
    if (!window->isWindow() || window == main || (!main && !window->parentWidget()))
        return;
    // Window managers keep a window above its owner only when it is a dialog.
    if (window->windowType() == Qt::Window && !window->isVisible()) {
        Qt::WindowFlags flags = window->windowFlags();
        // A plain window keeps the frame buttons it had.
        if (!(flags & Qt::CustomizeWindowHint))
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        const bool placed = window->testAttribute(Qt::WA_Moved);
        const QPoint place = window->pos();
        window->setWindowFlags((flags & ~Qt::WindowType_Mask) | Qt::Dialog);
        if (placed)
            window->move(place);
    }
    window->winId();
    if (!window->isVisible() && !(window->windowFlags() & Qt::WindowMinMaxButtonsHint))
        leaveOffMinimiseAndMaximise(window);
    // A window with a parent is already its parent window's.
    if (!window->parentWidget()) {
        if (!owner || !owner->isVisible())
            owner = main;
        window->windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
}

namespace {

// The main window's inside on the screen, and the work area of its screen; the screen's
// work area for both when there is no main window.
std::pair<QRect, QRect> mainInside(const QWidget *window)
{
    QScreen *screen = window->screen();
    QRect inside = screen ? screen->availableGeometry() : QRect();
    if (QWidget *top = mainWindow(); top && top != window) {
        auto *main = qobject_cast<QMainWindow *>(top);
        const QWidget *in = main && main->centralWidget() ? main->centralWidget() : top;
        inside = QRect(in->mapToGlobal(QPoint(0, 0)), in->size());
        screen = top->screen();
    }
    return {inside, screen ? screen->availableGeometry() : QRect()};
}

QSize outerSize(const QWidget *window) { return window->frameGeometry().size().expandedTo(window->size()); }

QPoint keptOn(const QRect &area, QPoint place, QSize size)
{
    if (area.isValid()) {
        place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - size.width())));
        place.setY(std::max(area.top(), std::min(place.y(), area.bottom() + 1 - size.height())));
    }
    return place;
}

} // namespace

void settleOverMainWindow(QWidget *window, QWidget *owner)
{
    keepAboveMainWindow(window, owner);
    if (window->testAttribute(Qt::WA_Moved))
        return;
    const auto [inside, area] = mainInside(window);
    window->move(centredPlace(inside, outerSize(window), area));
}

void placeInMainWindow(QWidget *window, int leftTwips, int topTwips)
{
    const auto [inside, area] = mainInside(window);
    window->move(designedPlace(inside.topLeft(), outerSize(window), area, leftTwips, topTwips));
}

QPoint designedPlace(QPoint origin, QSize size, const QRect &area, int leftTwips, int topTwips)
{
    return keptOn(area, origin + QPoint(twipsToPx(leftTwips), twipsToPx(topTwips)), size);
}

QPoint centredPlace(const QRect &over, QSize size, const QRect &area)
{
    const QPoint corner(over.left() + (over.width() - size.width()) / 2, over.top() + (over.height() - size.height()) / 2);
    return keptOn(area, corner, size);
}

void RunLock::lock(const QList<QWidget *> &widgets)
{
    for (QWidget *w : widgets)
        if (w->isEnabled()) {
            m_locked.append(w);
            if (w->isWindow() && w->focusWidget())
                m_focus.append(w->focusWidget());
            w->setEnabled(false);
        }
}

void RunLock::unlock()
{
    for (const QPointer<QWidget> &w : std::as_const(m_locked))
        if (w)
            w->setEnabled(true);
    m_locked.clear();
    // An inactive window takes it as the control to focus when it is activated again.
    for (const QPointer<QWidget> &f : std::as_const(m_focus))
        if (f && f->isEnabled() && f->isVisible())
            f->setFocus(Qt::OtherFocusReason);
    m_focus.clear();
}

ProgressDisplay::ProgressDisplay(QWidget *picture, QLabel *count)
    : m_picture(picture), m_bar(named<QWidget>(picture, "PicProgressBar")), m_count(count)
{
    m_bar->setAutoFillBackground(true);
    QPalette bar = m_bar->palette();
    bar.setColor(QPalette::Window, QColor(0, 0, 128)); // dark blue of the 16-colour palette
    m_bar->setPalette(bar);
    m_bar->setGeometry(0, 0, 0, 0);
}

void ProgressDisplay::show(qint64 done, qint64 total)
{
    const qint64 percent = total > 0 ? done * 100 / total : 0;
    const qint64 width = total > 0 ? m_picture->width() * std::min(done, total) / total : 0;
    const QRect bar(0, 0, static_cast<int>(width), m_picture->height());
    const QString count = QString::number(percent) + QLatin1Char('%');
    // A run shows its progress after every label: what would look the same is not redrawn.
    if (m_bar->geometry() == bar && m_count->text() == count)
        return;
    m_bar->setGeometry(bar);
    m_count->setText(count);
    m_count->repaint();
    m_picture->repaint();
}

void ProgressDisplay::clear()
{
    m_bar->setGeometry(0, 0, 0, 0);
    m_count->setText(QStringLiteral("0%"));
    m_count->repaint();
}

namespace {

class StarMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void maskWithStars(QLineEdit *box)
{
    auto *style = new StarMaskStyle;
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}

namespace {

// The shown, enabled entry of the window's menu bar whose access key is key.
QAction *menuEntryWithKey(QWidget *window, const QKeySequence &key, QMenuBar *&bar)
{
    for (QMenuBar *b : window->findChildren<QMenuBar *>()) {
        if (b->window() != window || !b->isVisible())
            continue;
        for (QAction *a : b->actions()) {
            if (a->isVisible() && a->isEnabled() && !a->isSeparator() && QKeySequence::mnemonic(a->text()) == key) {
                bar = b;
                return a;
            }
        }
    }
    return nullptr;
}

class MenuAccessKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key that a button and a menu share counts as ambiguous and reaches either of them
        // first; the button's turn opens the menu too.
        if (event->type() != QEvent::Shortcut)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button)
            return false;
        QMenuBar *bar = nullptr;
        QAction *entry = menuEntryWithKey(button->window(), static_cast<QShortcutEvent *>(event)->key(), bar);
        if (!entry)
            return false;
        if (entry->menu())
            bar->setActiveAction(entry);
        else
            entry->trigger();
        return true;
    }
};

} // namespace

void letMenusTakeAccessKeys()
{
    static MenuAccessKeys *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new MenuAccessKeys(qApp);
    qApp->installEventFilter(filter);
}

} // namespace common
