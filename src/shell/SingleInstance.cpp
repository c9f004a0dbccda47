/*
 * Keeps one running copy per user and passes a request from a later copy to the running one.
 * `acquire` tries an exclusive, non-blocking `flock` on a lock file in the given folder. The copy
 * that gets it starts a local server on a socket in the same folder, and `serve` hands each
 * numeric line it receives to `onKeyUp`. A copy that does not get the lock connects to that
 * socket, sends `kRestoreKey` and waits for a reply starting with "ok". The file also writes a
 * window handle into the `[Background]` section of an INI profile and keeps the profile's other
 * lines.
 */
#include "shell/SingleInstance.h"

#include "common/FileFaults.h"
#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace shell {

namespace {

// Used for each of the two waits in acquire, the connect and the reply, so a later copy can wait
// about six seconds before it reports NoAnswer.
constexpr int kWaitMs = 3000;

// Both copies build this path from the same folder, which is how the later copy finds the running
// one.
QString socketPath(const QString &folder) { return QDir(folder).filePath(QStringLiteral("Pelk.socket")); }

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder) {}

SingleInstance::~SingleInstance()
{
    // Closing the descriptor gives up the `flock` lock. A descriptor of -1 marks that no lock is
    // held.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::defaultFolder()
{
    // Per user and private to the user (XDG runtime folder, or Qt's 0700 fallback).
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::Result SingleInstance::acquire()
{
    // If the folder cannot be made, the open below fails and the call goes on the way a later copy
    // would.
    QDir().mkpath(m_folder);
    const QByteArray lockPath = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("Pelk.lock")));
    // `O_CREAT` without `O_TRUNC` reuses a file that is already there. The lock belongs to the
    // open descriptor, not to the file existing, and mode 0600 keeps the file to this user.
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // `LOCK_NB` makes the call fail at once when another process holds the lock, rather than
    // block.
    if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
        serve();
        return Result::First;
    }
    // A descriptor that was opened but not locked is closed here, and -1 keeps the destructor from
    // closing it again.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;

    QLocalSocket socket;
    socket.connectToServer(socketPath(m_folder));
    if (!socket.waitForConnected(kWaitMs))
        return Result::NoAnswer;
    // The request is the key in decimal plus a newline, for example "255\n", which the server
    // reads back with `readLine` and `toInt`.
    socket.write(QByteArray::number(kRestoreKey) + '\n');
    socket.flush();
    if (!socket.waitForReadyRead(kWaitMs) || !socket.readLine().startsWith("ok"))
        return Result::NoAnswer;
    return Result::HandedOver;
}

namespace {
constexpr qint64 kMaxRequestLine = 32;
} // namespace

void SingleInstance::serve()
{
    // Only the lock holder reaches this point, so any socket file left in place belongs to a copy
    // that no longer holds the lock.
    QLocalServer::removeServer(socketPath(m_folder));
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // If listening fails, acquire still reports First, and later copies then end with NoAnswer.
    if (!m_server->listen(socketPath(m_folder)))
        return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            // Each client object deletes itself once its peer disconnects.
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, client, [this, client] {
                // One readyRead may carry several lines, and each line is answered. A line that is
                // not a number still gets "ok" but is not passed to `onKeyUp`.
                while (client->canReadLine()) {
                    bool ok = false;
                    const int key = client->readLine(kMaxRequestLine + 1).trimmed().toInt(&ok);
                    // With no handler set, the key is dropped.
                    if (ok && onKeyUp)
                        onKeyUp(key);
                    client->write("ok\n");
                    client->flush();
                }
                // A request is a key number: a longer line is not one of ours.
                if (client->bytesAvailable() > kMaxRequestLine)
                    client->abort();
            });
        }
    });
}

QString defaultProfilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)).filePath(QStringLiteral("MdiPelk.INI"));
}

// Reads the profile into lines, finds the first `[Background]` header without regard to case, then
// replaces the first Hwnd key in that section or inserts one at the section's end. A missing
// section is appended with its key, and the result is written through `QSaveFile`.
void writeProfileHandle(const QString &iniPath, quint64 handle)
{
    QStringList lines;
    {
        // A profile that cannot be read is left as it is: written back, it would keep only the handle.
        QByteArray bytes;
        common::FaultableFile in(iniPath);
        // errno is cleared so that, when the open fails, only ENOENT from that open lets the write
        // go on from an empty profile.
        errno = 0;
        if (!common::paths::openRegularFile(in, iniPath)) {
            if (errno != ENOENT)
                return;
        } else if (!in.readToEnd(bytes)) {
            return;
        }
        bytes.replace("\r\n", "\n");
        lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        // Trailing empty lines are dropped so an appended section follows the last content. An
        // empty or missing file ends as "[Background]\nHwnd= 42\n" for handle 42.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    const QString entry = QStringLiteral("Hwnd= %1").arg(handle);
    int section = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().compare(QLatin1String("[Background]"), Qt::CaseInsensitive) == 0) {
            section = i;
            break;
        }
    }
    if (section < 0) {
        lines << QStringLiteral("[Background]") << entry;
    } else {
        int i = section + 1;
        for (; i < lines.size() && !lines[i].trimmed().startsWith(QLatin1Char('[')); ++i) {
            // The key is the text before the first '=', trimmed and compared without regard to
            // case, so "hwnd = 7" is replaced.
            if (lines[i].section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String("Hwnd"), Qt::CaseInsensitive) == 0) {
                lines[i] = entry;
                break;
            }
        }
        // After the loop, i is either the line just replaced, which is not a header, or the end of
        // the lines or the next header. For "[Background]", "a=1", "[Other]", i stops at 2 and the
        // entry goes in before "[Other]".
        if (i >= lines.size() || lines[i].trimmed().startsWith(QLatin1Char('[')))
            lines.insert(i, entry);
    }
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    // `QSaveFile` writes to a temporary file and replaces the profile only on commit. If the open
    // fails, nothing is written.
    QSaveFile out(iniPath);
    if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        out.commit();
    }
}

} // namespace shell
