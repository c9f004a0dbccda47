/*
 * Wraps the outside label-design program. makeGlabels looks up both its batch and editor
 * executables on PATH. It returns either a program that runs merges as child processes or one that
 * only reports it is not installed. A caller polls a merge's finished() until it is true, then
 * reads exitedCleanly() and errorText(). Destroying a merge kills a process still running.
 * labelDesignProgram prefers the program held in the app state.
 */
#include "printing/LabelDesign.h"

#include "common/AppState.h"
#include "platform/Programs.h"

#include <QProcess>

namespace printing {

namespace {

const QString kBatch = QStringLiteral("glabels-3-batch");
const QString kEditor = QStringLiteral("glabels-3");

class ProcessBatch final : public MergeBatch {
public:
    ProcessBatch(const QString &program, const QStringList &args)
    {
        // Standard output is discarded; only standard error is kept, for errorText.
        m_proc.setStandardOutputFile(QProcess::nullDevice());
        m_proc.start(program, args);
    }
    ~ProcessBatch() override { stop(); }

    bool finished() override
    {
        // Waits at most 20 ms per call, so the caller's polling keeps control. Standard error is
        // gathered on every call, the last included, so errorText sees all of it.
        if (m_proc.state() != QProcess::NotRunning)
            m_proc.waitForFinished(20);
        m_stderr += m_proc.readAllStandardError();
        return m_proc.state() == QProcess::NotRunning;
    }
    bool exitedCleanly() const override
    {
        // A process that never started has no meaningful exit status or code, so that case is
        // ruled out first.
        return m_proc.error() != QProcess::FailedToStart && m_proc.exitStatus() == QProcess::NormalExit &&
               m_proc.exitCode() == 0;
    }
    QString errorText() const override
    {
        // Checked in the same order as exitedCleanly, so the text matches the first condition that
        // failed.
        if (m_proc.error() == QProcess::FailedToStart)
            return QStringLiteral("%1 could not be started: %2").arg(kBatch, m_proc.errorString());
        if (m_proc.exitStatus() != QProcess::NormalExit)
            return QStringLiteral("%1 ended abnormally.").arg(kBatch);
        return QStringLiteral("%1 ended with code %2: %3")
            .arg(kBatch)
            .arg(m_proc.exitCode())
            .arg(QString::fromLocal8Bit(m_stderr).trimmed());
    }
    void stop() override
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        // Kills, then waits without limit, so nothing is left running once the batch is destroyed.
        m_proc.kill();
        m_proc.waitForFinished(-1);
    }

private:
    QProcess m_proc;
    QByteArray m_stderr;
};

class Glabels final : public LabelDesignProgram {
public:
    Glabels(QString batch, QString editor) : m_batch(std::move(batch)), m_editor(std::move(editor)) {}

    // Only built by makeGlabels after both executables were found.
    bool installed() const override { return true; }
    std::unique_ptr<MergeBatch> startMerge(const QString &templatePath, const QString &csvPath,
                                           const QString &pdfPath) override
    {
        // Runs the batch program as: -o pdf -i csv template.
        return std::make_unique<ProcessBatch>(m_batch,
                                              QStringList{QStringLiteral("-o"), pdfPath, QStringLiteral("-i"), csvPath, templatePath});
    }
    bool startEditor(const QString &templatePath) override
    {
        // Detached, so the editor outlives this object. Returns false when it cannot be started.
        return !m_editor.isEmpty() && QProcess::startDetached(m_editor, {templatePath});
    }

private:
    QString m_batch, m_editor;
};

class NotInstalled final : public LabelDesignProgram {
public:
    bool installed() const override { return false; }
    std::unique_ptr<MergeBatch> startMerge(const QString &, const QString &, const QString &) override
    {
        return nullptr;
    }
    bool startEditor(const QString &) override { return false; }
};

} // namespace

std::unique_ptr<LabelDesignProgram> makeGlabels()
{
    const QString batch = platform::findOnPath(kBatch);
    const QString editor = platform::findOnPath(kEditor);
    // Both executables are required; if either is missing, the whole program counts as not
    // installed.
    if (batch.isEmpty() || editor.isEmpty())
        return makeNotInstalled();
    return std::make_unique<Glabels>(batch, editor);
}

std::unique_ptr<LabelDesignProgram> makeNotInstalled() { return std::make_unique<NotInstalled>(); }

std::shared_ptr<LabelDesignProgram> labelDesignProgram(common::AppState &st)
{
    // Nothing is cached here: each call without a stored program builds a new one from PATH.
    if (st.LabelDesign)
        return st.LabelDesign;
    return makeGlabels();
}

} // namespace printing
