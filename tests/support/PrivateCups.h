#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

// A CUPS scheduler of the test's own, run as the current user in a short temporary folder
// and reached through a Unix socket only. Its queues hand every job to a small backend
// that writes the job's PDF as out/job-<id>.pdf. Starting it points CUPS_SERVER of this
// process at it, so it must start before anything asks for printers.
class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // Starts the scheduler; an empty string, or what went wrong.
    QString start();

    struct Queue {
        QString name, makeAndModel, description;
    };
    // Starts the scheduler with these queues and the named default; "" or what went wrong.
    QString startWith(const QList<Queue> &queues, const QString &defaultName);

    // Adds a queue whose driver calls itself makeAndModel; "" or the error.
    QString addQueue(const QString &name, const QString &makeAndModel, const QString &description);
    QString setDefault(const QString &name);
    // The default queue as the scheduler reports it ("" for none).
    QString defaultQueue() const;

    QString outDir() const;
    // The PDFs the queues have written, by name.
    QStringList jobFiles() const;
    // The copies the job asked the printer for; 0 when not known.
    int jobCopies(const QString &jobFile) const;

    // Runs a command-line client against this scheduler; its standard output.
    QString run(const QString &program, const QStringList &args, bool *ok = nullptr) const;

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QByteArray m_oldServer;
    bool m_hadServer = false;
};

} // namespace testing_support
