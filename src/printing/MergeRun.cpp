/*
 * Collects merge records as CSV text and merges them a chunk at a time in a temporary folder. Each
 * chunk becomes a numbered CSV file that the label-design program turns into a PDF, while events
 * are pumped and cancellation and the time limit are checked. The PDF's page count is then
 * compared with what the record count requires. Callers call add for each record and then finish
 * once; finish merges the rest, joins several PDFs into one and sends one print job. Once a
 * failure or cancellation sets the stopped flag, add returns false and finish returns the stored
 * outcome.
 */
#include "printing/MergeRun.h"

#include "common/SharedRoutines.h"
#include "platform/PdfFiles.h"
#include "platform/PrinterObject.h"
#include "platform/Printers.h"
#include "printing/LabelDesign.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace printing {

MergeRun::MergeRun(LabelDesignProgram &program, platform::PrinterSystem &printers, Options options)
    : m_program(program), m_printers(printers), m_o(std::move(options)),
      m_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("pelk-labels-XXXXXX")))
{
    // A size of 0 or below would never equal the count in add, so every record would wait for
    // finish; a size of 1 merges each record alone.
    m_o.chunkSize = std::max(1, m_o.chunkSize);
    // A folder that could not be made stops the run before any record comes, so add returns false
    // and finish returns Failed.
    if (!m_dir.isValid())
        fail(QStringLiteral("No room for the merge files: %1").arg(m_dir.errorString()));
}

MergeRun::~MergeRun() = default;

// When Options::clock is set, it alone decides the batch time limit.
qint64 MergeRun::now() const { return m_o.clock ? m_o.clock() : common::monotonicMs(); }

// Returns false so callers can end with return fail(...); the stopped flag makes later add and
// finish calls report this failure.
bool MergeRun::fail(const QString &why)
{
    m_stopped = true;
    m_outcome = Outcome::Failed;
    m_error = why;
    return false;
}

bool MergeRun::add(const QStringList &values)
{
    if (m_stopped)
        return false;
    if (m_o.cancelled && m_o.cancelled()) {
        m_stopped = true;
        m_outcome = Outcome::Cancelled;
        return false;
    }
    // m_records is 0 both at the start and after each merge, so every chunk file begins with its
    // own header row.
    if (m_records == 0)
        m_csv = csvRecord(m_o.header);
    m_csv += csvRecord(values);
    // With chunkSize 200, the 200th record merges the chunk, and the 201st starts a new file with
    // the header.
    if (++m_records == m_o.chunkSize)
        return mergeChunk();
    return true;
}

bool MergeRun::mergeChunk()
{
    // The count and text are taken out first, so the buffer is empty whatever the merge's result.
    const int records = std::exchange(m_records, 0);
    const QByteArray csv = std::exchange(m_csv, QByteArray());
    // The counter numbers the files chunk-1, chunk-2 and so on, and is what mergeCalls reports.
    ++m_calls;
    const QString csvPath = m_dir.filePath(QStringLiteral("chunk-%1.csv").arg(m_calls));
    const QString pdfPath = m_dir.filePath(QStringLiteral("chunk-%1.pdf").arg(m_calls));
    {
        QFile f(csvPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size() || !f.flush())
            return fail(QStringLiteral("The merge file %1 could not be written: %2").arg(csvPath, f.errorString()));
    }
    // From here on, every return removes the CSV file; the PDF stays so that finish can join it.
    const auto dropCsv = qScopeGuard([&] { QFile::remove(csvPath); });

    std::unique_ptr<MergeBatch> batch = m_program.startMerge(m_o.templatePath, csvPath, pdfPath);
    if (!batch)
        return fail(kNotInstalledMsg);
    m_running = true;
    // Whatever the exit, including cancel and timeout, the batch is stopped and printing() turns
    // false.
    const auto ended = qScopeGuard([&] {
        batch->stop();
        m_running = false;
    });
    const qint64 started = now();
    while (!batch->finished()) {
        if (m_o.letEventsRun)
            m_o.letEventsRun();
        else
            QCoreApplication::processEvents();
        if (m_o.cancelled && m_o.cancelled()) {
            m_stopped = true;
            m_outcome = Outcome::Cancelled;
            return false;
        }
        // The limit counts from the start of this batch, not the whole run; the message shows
        // whole seconds, so 90500 ms reads 90.
        if (now() - started > m_o.batchLimitMs)
            return fail(QStringLiteral("gLabels did not finish %1 labels of %2 within %3 seconds.")
                            .arg(records)
                            .arg(QFileInfo(m_o.templatePath).fileName())
                            .arg(m_o.batchLimitMs / 1000));
    }
    if (!batch->exitedCleanly())
        return fail(QStringLiteral("gLabels failed on %1: %2").arg(QFileInfo(m_o.templatePath).fileName(), batch->errorText()));
    // The program says it succeeded even when the template or the merge file was unusable.
    const int perPage = std::max(1, m_o.tmpl.labelsPerPage);
    // Rounds up: with 30 labels per page, 61 records need (61 + 29) / 30 = 3 pages. A count per
    // page of 0 or less is taken as 1.
    const int expected = (records + perPage - 1) / perPage;
    const int pages = platform::pdfPageCount(pdfPath);
    // A negative count is shown as 0 in the message.
    if (pages != expected)
        return fail(QStringLiteral("gLabels made %1 of %2 pages from %3.")
                        .arg(std::max(pages, 0))
                        .arg(expected)
                        .arg(QFileInfo(m_o.templatePath).fileName()));
    m_pdfs.append(pdfPath);
    return true;
}

MergeRun::Outcome MergeRun::finish()
{
    // The result is not needed, because a failed merge sets m_stopped, which the next line checks.
    if (!m_stopped && m_records > 0)
        mergeChunk();
    // A second call to finish also returns here, because m_stopped is set below.
    if (m_stopped)
        return m_outcome;
    m_stopped = true;
    if (m_pdfs.isEmpty())
        return m_outcome = Outcome::Nothing;
    // A single PDF is printed as it is; several are first joined into labels.pdf in the same
    // folder.
    QString document = m_pdfs.first();
    if (m_pdfs.size() > 1) {
        document = m_dir.filePath(QStringLiteral("labels.pdf"));
        if (const QString why = platform::joinPdfs(m_pdfs, document); !why.isEmpty()) {
            fail(why);
            return m_outcome;
        }
    }
    try {
        // The job is one copy, at the template's page size in points.
        m_printers.printFile({m_o.queue, document, m_o.tmpl.pagePoints.width(), m_o.tmpl.pagePoints.height(), m_o.title, 1});
    } catch (const platform::PrinterError &e) {
        fail(QString::fromStdString(e.what()));
        return m_outcome;
    }
    return m_outcome = Outcome::Printed;
}

} // namespace printing
