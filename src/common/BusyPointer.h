#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace common {

// The busy mouse pointer while work takes time; the normal one again however it ends. A
// command-line tool has no pointer: there it does nothing.
class BusyPointer {
public:
    BusyPointer() : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyPointer()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    bool m_shown;
};

} // namespace common
