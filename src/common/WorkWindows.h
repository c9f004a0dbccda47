#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

namespace common {

struct AppState;

// Values written into a window before it is shown, in order: "caption" is the window
// title, "<control>" a control's text (or its checked state for an option button), and
// "<control>.enabled" whether the control can be used.
using Presets = QList<QPair<QString, QVariant>>;

// Applies presets to a window's controls found by name.
void applyPresets(QWidget *window, const Presets &presets);

// The work windows of the program by name. A window is loaded at most once: showing a
// window that is still open applies the presets to it and brings it to the front; a
// window that was closed is loaded afresh.
class WorkWindows {
public:
    using Factory = std::function<QWidget *(AppState &)>;
    using Applier = std::function<void(QWidget *, const Presets &)>;

    void registerWindow(const QString &name, Factory factory, Applier applier = applyPresets);
    bool has(const QString &name) const { return m_factories.contains(name); }

    // Loads (or takes the loaded) window, presets it and shows it without waiting; a window
    // loaded here is kept above owner when given (the work window that opens it), else above
    // the main window. Nothing happens for a name with no window.
    QWidget *show(AppState &st, const QString &name, const Presets &presets = {}, QWidget *owner = nullptr);
    QWidget *loaded(const QString &name) const;

private:
    struct Entry {
        Factory factory;
        Applier applier;
    };
    QHash<QString, Entry> m_factories;
    QHash<QString, QPointer<QWidget>> m_loaded;
};

} // namespace common
