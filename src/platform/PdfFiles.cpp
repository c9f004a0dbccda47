/*
 * Runs outside PDF programs found on the path to count a file's pages and to join several files
 * into one. Both public functions go through runTool, which turns each run into a success flag,
 * its standard output and an error text, and kills a tool that runs too long.
 */
#include "platform/PdfFiles.h"

#include "platform/Programs.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace platform {

namespace {

// Two minutes; a tool still running then is killed and reported as not finished.
constexpr int kToolMs = 120000;

struct ToolRun {
    bool ok = false;
    QString output;
    QString error;
};

ToolRun runTool(const QString &program, const QStringList &args)
{
    // An empty path means the program was not found, so nothing is started.
    const QString path = findOnPath(program);
    if (path.isEmpty())
        return {false, {}, QStringLiteral("%1 is not installed (Debian package poppler-utils).").arg(program)};
    QProcess p;
    p.start(path, args);
    if (!p.waitForFinished(kToolMs)) {
        p.kill();
        // Waits again after the kill so the process has ended before the QProcess is destroyed.
        p.waitForFinished();
        return {false, {}, QStringLiteral("%1 did not finish.").arg(program)};
    }
    ToolRun r;
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    // Success needs both a normal exit and exit code 0; a crash counts as failure even when output
    // was read.
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.ok)
        r.error = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return r;
}

} // namespace

int pdfPageCount(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return -1;
    const ToolRun r = runTool(QStringLiteral("pdfinfo"), {file});
    if (!r.ok)
        return -1;
    // Matches a whole line such as "Pages:   12", giving 12; MultilineOption lets ^ and $ match at
    // each line of the report, and without such a line the result is -1.
    static const QRegularExpression pages(QStringLiteral(R"(^Pages:\s+(\d+)\s*$)"), QRegularExpression::MultilineOption);
    const auto m = pages.match(r.output);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString joinPdfs(const QStringList &files, const QString &out)
{
    if (files.isEmpty())
        return QStringLiteral("No pages to join.");
    // The output path goes last, after the inputs in their given order.
    const ToolRun r = runTool(QStringLiteral("pdfunite"), QStringList(files) << out);
    if (!r.ok)
        return r.error;
    // A zero exit alone is not enough: the output must also exist as a regular file.
    if (!QFileInfo(out).isFile())
        return QStringLiteral("pdfunite wrote no file.");
    return {};
}

} // namespace platform
