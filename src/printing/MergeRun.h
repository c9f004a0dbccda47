#pragma once

#include "printing/LabelTemplate.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace platform {
class PrinterSystem;
}

namespace printing {

class LabelDesignProgram;
class MergeBatch;

// The labels of one run through the label-design program: records gathered into merge files
// of at most chunkSize records (the program's time and memory grow much faster than the
// count), each merged while window events run, its PDF checked page by page, and the whole
// joined and handed to the print queue as one job. Everything lives in a temporary folder
// that goes with the object, so a cancelled or failed run leaves no file and sends nothing.
class MergeRun {
public:
    struct Options {
        QString templatePath;
        LabelTemplate tmpl;
        QStringList header; // the merge fields, in record order
        QString queue;
        QString title;
        int chunkSize = 200;
        qint64 batchLimitMs = 600000;
        std::function<qint64()> clock;     // empty: the monotonic clock
        std::function<bool()> cancelled;   // asked while a merge runs and before each record
        std::function<void()> letEventsRun; // empty: the application's events
    };
    enum class Outcome { Printed, Nothing, Cancelled, Failed };

    MergeRun(LabelDesignProgram &program, platform::PrinterSystem &printers, Options options);
    ~MergeRun();
    MergeRun(const MergeRun &) = delete;
    MergeRun &operator=(const MergeRun &) = delete;

    // Adds one record, merging a full chunk; false once the run has stopped.
    bool add(const QStringList &values);
    // Merges the rest and prints the whole; Nothing when no record came.
    Outcome finish();

    Outcome outcome() const { return m_outcome; }
    // Why the run failed, naming the program and the template.
    QString error() const { return m_error; }
    // A merge is running (so the program is "printing").
    bool printing() const { return m_running; }
    int mergeCalls() const { return m_calls; }

private:
    bool mergeChunk();
    bool fail(const QString &why);
    qint64 now() const;

    LabelDesignProgram &m_program;
    platform::PrinterSystem &m_printers;
    Options m_o;
    QTemporaryDir m_dir;
    QByteArray m_csv;
    int m_records = 0;
    QStringList m_pdfs;
    int m_calls = 0;
    bool m_running = false;
    bool m_stopped = false;
    Outcome m_outcome = Outcome::Nothing;
    QString m_error;
};

} // namespace printing
