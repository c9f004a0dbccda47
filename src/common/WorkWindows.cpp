/*
 * Keeps one live window per registered name and writes preset values into it before each showing.
 * WorkWindows::show looks up the factory and applier registered under the name and reuses the
 * loaded window only while it is visible. It runs the applier on every showing, but places the
 * window and keeps it above only when it has just been made.
 */
#include "common/WorkWindows.h"

#include "common/WindowHelpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace common {

void applyPresets(QWidget *window, const Presets &presets)
{
    for (const auto &[key, value] : presets) {
        if (key == QLatin1String("caption")) {
            window->setWindowTitle(value.toString());
            continue;
        }
        const bool enabledFlag = key.endsWith(QLatin1String(".enabled"));
        // ".enabled" is eight characters, so "okButton.enabled" names the control "okButton";
        // findChild then searches every descendant of the window.
        const QString name = enabledFlag ? key.chopped(8) : key;
        auto *control = window->findChild<QWidget *>(name);
        if (!control) {
            qWarning("preset for a control the window lacks: %s", qPrintable(key));
            continue;
        }
        // Checkable buttons take the value as a checked state and other buttons as text; a control
        // of any other type takes nothing but its enabled flag.
        if (enabledFlag)
            control->setEnabled(value.toBool());
        else if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(value.toString());
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(value.toString());
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->isCheckable() ? button->setChecked(value.toBool()) : button->setText(value.toString());
    }
}

void WorkWindows::registerWindow(const QString &name, Factory factory, Applier applier)
{
    m_factories.insert(name, {std::move(factory), std::move(applier)});
}

QWidget *WorkWindows::loaded(const QString &name) const { return m_loaded.value(name); }

QWidget *WorkWindows::show(AppState &st, const QString &name, const Presets &presets, QWidget *owner)
{
    const auto it = m_factories.constFind(name);
    if (it == m_factories.constEnd())
        return nullptr;
    QWidget *w = m_loaded.value(name);
    // m_loaded holds QPointer, so a window that was already deleted reads as null here and is
    // simply made again.
    if (w && !w->isVisible()) {
        // Closed and waiting to be deleted: this showing loads a fresh one.
        w->deleteLater();
        w = nullptr;
    }
    const bool fresh = !w;
    if (fresh) {
        w = it->factory(st);
        if (!w)
            return nullptr;
        w->setObjectName(name);
        m_loaded.insert(name, w);
    }
    it->applier(w, presets);
    // Placing runs only before a window's first showing; a reused window stays where it is.
    if (fresh)
        settleOverMainWindow(w, owner);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace common
