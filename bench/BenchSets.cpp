/*
 * Helpers the benchmarks share. A UiServices answers Yes/No boxes with Yes and aborts on any other
 * box, file openers abort when they fail, and GeneratedSet writes a set header and markers into a
 * temporary folder and can put the files back from in-memory copies between runs. openSetInto
 * prepares an AppState the way label entry holds a set open, and standardSet builds the shared set
 * once.
 */
#include "BenchSets.h"

#include "common/MessageTable.h"
#include "common/SetRecords.h"
#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace bench {

// Aborting rather than returning ends the whole run, so a benchmark that hits an unexpected box is
// never timed along the wrong path.
int BenchUi::messageBox(const common::MessageBoxSpec &request)
{
    if (request.buttons == common::MsgButtons::YesNo)
        return common::vbYes;
    std::fprintf(stderr, "unexpected box: %s\n", qPrintable(request.text));
    std::abort();
}

std::FILE *openOrDie(const QString &path, const char *mode)
{
    std::FILE *f = std::fopen(QFile::encodeName(path).constData(), mode);
    if (!f) {
        std::perror(qPrintable(path));
        std::abort();
    }
    return f;
}

QStringList markerText(int marker, int lines)
{
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out.append(QStringLiteral("W%1-%2 TB%3").arg(marker).arg(i).arg(marker % 97));
    return out;
}

namespace {

void writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

QByteArray readWhole(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, which restore() and restoreWhole() then treat
    // as a set generated without a copy and abort.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

GeneratedSet::GeneratedSet(int markers, int lines, Copy copy, int firstText) : m_lines(lines)
{
    m_idx = m_dir.filePath(QStringLiteral("BENCH.i00"));
    m_mrk = sets::markerPathFor(m_idx);
    common::SetHeader h;
    h.SetDsc = QStringLiteral("Generated");
    h.SetProd = 68;
    h.SetPoint = 10;
    h.SetJust = QStringLiteral("0");
    h.SetLines = static_cast<qint16>(lines);
    h.SetFont = QStringLiteral("Arial");
    h.SetStamp = common::kCurrentSetStamp;
    sets::writeSetHeader(m_idx, h);
    {
        common::RecordFile idx(m_idx, common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite);
        common::RecordFile mrk(m_mrk, common::kMarkerLineLength, common::RecordFile::Mode::ReadWrite);
        sets::MarkerAppender appender(idx, mrk);
        for (int k = 1; k <= markers; ++k) {
            QByteArray records;
            for (const QString &line : markerText(firstText + k - 1, lines))
                records += common::MarkerLineRecord{line.leftJustified(common::kLineWidth)}.encode();
            common::MarkerIndexRecord rec;
            rec.MrkCopies = 1;
            rec.MrkFlags = QStringLiteral("      ");
            appender.append(records, rec);
        }
        appender.commit();
    }
    if (copy == Copy::None)
        return;
    m_idxBytes = readWhole(m_idx);
    m_mrkBytes = readWhole(m_mrk);
}

void GeneratedSet::restore()
{
    if (m_idxBytes.isEmpty())
        std::abort(); // generated without a copy
    writeWhole(m_idx, m_idxBytes);
    QFile mrk(m_mrk);
    // Only the first 64 KiB of the marker file is rewritten; resize sets the length back to the
    // generated size, dropping records appended since, and bytes past the head are left as they
    // are.
    const QByteArray head = m_mrkBytes.left(1 << 16);
    if (!mrk.open(QIODevice::ReadWrite) || !mrk.resize(m_mrkBytes.size()) || mrk.write(head) != head.size()) {
        std::fprintf(stderr, "cannot restore %s\n", qPrintable(m_mrk));
        std::abort();
    }
}

void GeneratedSet::restoreWhole() const
{
    if (m_idxBytes.isEmpty())
        std::abort();
    writeWhole(m_idx, m_idxBytes);
    writeWhole(m_mrk, m_mrkBytes);
}

void openSetInto(common::AppState &st, const QString &idxPath, int lines)
{
    // The trailing slash lets file names be appended directly. The language file is opened only
    // when this AppState does not already have it open.
    st.AppDir = QStringLiteral(PELK_PROGRAM_DIR "/");
    if (!st.Lang.isOpen())
        common::OpenLanguageFile(st, QStringLiteral("eng"));
    st.AccessLevel = 1;
    st.IdxPath = idxPath;
    st.MrkPath = sets::markerPathFor(idxPath);
    st.LabLines = static_cast<qint16>(lines);
    st.LineWdth = common::kLineWidth;
    sets::openSetFiles(st);
    // Counted after openSetFiles, since it reads the index that call opened.
    st.MrkCount = sets::markersInOpenIndex(st);
}

GeneratedSet &standardSet()
{
    // A function-local static: it is built on the first call, reused by every later benchmark in
    // the run, and destroyed with its temporary folder at exit.
    static GeneratedSet set(kStandardMarkers, kStandardLines);
    return set;
}

void GeneratedSet::openInto(common::AppState &st) const { openSetInto(st, m_idx, m_lines); }

} // namespace bench
