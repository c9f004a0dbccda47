#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace shell {

// One running copy per user. The first copy holds a lock and listens on a local socket in
// the user's own runtime folder; a later copy asks it there to restore its window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Result {
        First,      // this is the running copy now
        HandedOver, // another copy restored its window
        NoAnswer,   // another copy holds the lock but did not answer
    };

    // folder: a folder only this user can reach.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Result acquire();

    // The key code a later copy sends: the running copy restores its window.
    static constexpr int kRestoreKey = 255;
    std::function<void(int keyCode)> onKeyUp;

    static QString defaultFolder();

private:
    void serve();

    QString m_folder;
    int m_lockFd = -1; // held for the life of the process; the system frees it on exit
    QLocalServer *m_server = nullptr;
};

// Writes the running main window's handle to the profile file, section Background, key
// Hwnd, as one blank and the decimal value; other sections and keys are kept. A profile that
// exists but cannot be read is left as it is.
void writeProfileHandle(const QString &iniPath, quint64 handle);
QString defaultProfilePath();

} // namespace shell
