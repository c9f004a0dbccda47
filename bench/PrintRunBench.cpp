// Print runs of generated two-line sets drawn to PDF on a thermal label printer (offscreen,
// the count confirmed by script): through the label printing dialog's own run, through the
// print selection screen's batch run of the same labels in sets of 5,000, beside
// glabels-3-batch printing the same labels and the dialog's run through gLabels; and the batch
// run of a list of many distinct one-marker sets. Run one size per process. Each run reports its own peak (the growth of the resident set over the run,
// the peak reset when it starts) and the process's peak while it ran.
#include "BenchSets.h"
#include "Usage.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "platform/PrinterFonts.h"
#include "platform/PrinterObject.h"
#include "platform/Programs.h"
#include "batchprint/frmprint.h"
#include "printing/frmLabprt.h"
#include "sets/SetFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int kLines = 2;
constexpr int kGlabelsCall = 200; // labels per call: its cost grows fast with the records of one call
constexpr int kBatchSet = 5000;   // markers of each set of the batch run
const QString kQueue = QStringLiteral("PELK-T1_Thermal");

class OneLabelPrinter : public platform::PrinterSystem {
public:
    explicit OneLabelPrinter(QString pdf) : m_pdf(std::move(pdf)) {}
    std::optional<QList<platform::PrinterInfo>> printers() override
    {
        return QList<platform::PrinterInfo>{{kQueue, QStringLiteral("usb"), QStringLiteral("Thermal labels"),
                                             QStringLiteral("PELK-T1 Thermal Label Printer")}};
    }
    QString systemDefaultPrinter() override { return kQueue; }
    // A finished document (the label-design run's) is kept where the drawn ones go.
    void printFile(const platform::PdfJob &job) override
    {
        QFile::remove(m_pdf);
        if (!QFile::copy(job.file, m_pdf))
            throw platform::PrinterError("the document could not be kept");
    }

private:
    QString m_pdf;
};

// The count is confirmed; any other box means the run went wrong.
class ConfirmingUi : public bench::BenchUi {
public:
    using UiServices::messageBox;
    int messageBox(const common::MessageBoxSpec &request) override
    {
        if (request.buttons == common::MsgButtons::OKCancel)
            return common::vbOK;
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(request.text));
        std::abort();
    }
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const std::string &field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stol(line.substr(field.size() + 1));
    return 0;
}

// The resident peak of the whole process, over the resets of PeakWatch.
long g_processPeakKb = 0;

long processPeakKb() { return std::max(g_processPeakKb, statusKb("VmHWM")); }

// The resident peak of the part of the process in between. It starts from a trimmed heap,
// so that what an earlier run left in the heap does not hide this one's growth.
class PeakWatch {
public:
    PeakWatch()
    {
        g_processPeakKb = processPeakKb();
        malloc_trim(0);
        // Writing 5 resets the process's resident peak to what it holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        m_startKb = statusKb("VmRSS");
    }
    long processKb() const { return statusKb("VmHWM"); }
    long ownKb() const { return std::max(0L, processKb() - m_startKb); }

private:
    long m_startKb = 0;
};

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(-1);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

struct Figures {
    double seconds = 0;
    double cpuSeconds = 0; // of this process: a fairer figure on a loaded machine
    int labels = 0;
    long ownKb = 0;     // the run's own: growth of the resident set over it
    long processKb = 0; // the whole process while it ran
};
std::map<std::string, Figures> g_figures;

void writeTemplate(const QString &path, const QString &csv);

// A program folder of its own in which the settings ask for advanced templates and product
// 68 has one, so that OK prints through gLabels.
void useLabelDesign(common::AppState &st, const QString &folder)
{
    const QString shipped = st.AppDir;
    st.AppDir = folder + QLatin1Char('/');
    const QString db = QString::fromLatin1(common::db::Database::FileName);
    for (const QString &name : {db, QString(platform::kResidentFontsFile)})
        if (!QFile::copy(shipped + name, st.AppDir + name))
            std::abort();
    common::db::Database database;
    database.Open(st.AppDir + db);
    auto rs = database.OpenRecordset(QStringLiteral("tblDeflt"));
    rs->setIndex(QStringLiteral("IdxRec"));
    rs->Seek(QStringLiteral("="), 1);
    if (rs->NoMatch()) {
        rs->AddNew();
        rs->setValue(QStringLiteral("DRecNo"), 1);
    } else {
        rs->Edit();
    }
    rs->setValue(QStringLiteral("UseGraphics"), 1);
    rs->Update();
    writeTemplate(st.AppDir + QStringLiteral("68.glabels"), st.AppDir + QStringLiteral("unused.csv"));
}

// The program state for printing on the thermal label printer (product 68 in slot 1), its
// documents drawn into pdf.
void usePrinter(common::AppState &st, const QString &pdf)
{
    st.setPrinterSystem(std::make_unique<OneLabelPrinter>(pdf));
    st.PrinterNames[0] = st.PrinterNames[1] = kQueue;
    st.PrinterCodes[1] = 68;
    st.WinPrinterName = kQueue;
    st.WinPrinterIndex = 0;
    st.PrinterObjectFor = [&st, pdf](const QString &) {
        return std::shared_ptr<platform::PrinterObject>(platform::makeQtPrinter(st.AppDir, {{}, pdf}));
    };
}

// Presses the button of a run and times it, with the run's peaks.
Figures timedClick(QPushButton *button, int labels)
{
    const PeakWatch peak;
    const double cpu = bench::cpuSeconds(RUSAGE_SELF);
    QElapsedTimer t;
    t.start();
    button->click();
    Figures f;
    f.seconds = t.nsecsElapsed() / 1e9;
    f.cpuSeconds = bench::cpuSeconds(RUSAGE_SELF) - cpu;
    f.labels = labels;
    f.ownKb = peak.ownKb();
    f.processKb = peak.processKb();
    return f;
}

Figures printRun(int markers, const QString &pdf, const QString &labelDesignFolder = {})
{
    // The set is on disk only: the process holds no copy of it.
    bench::GeneratedSet set(markers, kLines, bench::GeneratedSet::Copy::None);
    ConfirmingUi ui;
    common::AppState st{ui};
    set.openInto(st);
    if (!labelDesignFolder.isEmpty())
        useLabelDesign(st, labelDesignFolder);
    st.SetHdr = sets::readSetHeader(set.idxPath());
    usePrinter(st, pdf);
    printing::registerWindows(st);
    auto *dlg = qobject_cast<printing::frmLabprt *>(st.windows.show(st, QStringLiteral("frmLabprt")));
    if (!dlg)
        std::abort();
    const Figures f = timedClick(dlg->cmdOk, markers);
    dlg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sets::closeSetFiles(st);
    return f;
}

// A list of sets printed whole through the print selection screen, the data folder's.
Figures printList(const QString &dataFolder, const QStringList &idxPaths, int labels, const QString &pdf)
{
    ConfirmingUi ui;
    common::AppState st{ui};
    st.AppDir = QStringLiteral(PELK_PROGRAM_DIR "/");
    common::OpenLanguageFile(st, QStringLiteral("eng"));
    st.AccessLevel = 1;
    st.CurDataDir = dataFolder;
    usePrinter(st, pdf);
    batchprint::registerWindows(st);
    QPointer<batchprint::frmprint> screen =
        qobject_cast<batchprint::frmprint *>(st.windows.show(st, QStringLiteral("frmprint")));
    if (!screen)
        std::abort();
    for (const QString &path : idxPaths)
        screen->lstPrint->addItem(QStringLiteral("068 - ") + path);
    const Figures f = timedClick(screen->cmdprint, labels);
    // A finished run closes the screen.
    if (screen && screen->isVisible())
        std::abort();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f;
}

// The same labels through the print selection screen: sets of kBatchSet markers of the
// product, the list printed whole.
Figures batchRun(int markers, const QString &pdf)
{
    std::vector<std::unique_ptr<bench::GeneratedSet>> sets;
    QStringList paths;
    for (int first = 1; first <= markers; first += kBatchSet) {
        sets.push_back(std::make_unique<bench::GeneratedSet>(std::min(kBatchSet, markers - first + 1), kLines,
                                                              bench::GeneratedSet::Copy::None, first));
        // The list sorts by its entries, so the sets are named in their order.
        paths.append(sets.back()->idxPath());
    }
    return printList(sets.front()->folder(), paths, markers, pdf);
}

// A list of `entries` distinct sets of one marker each, all in one data folder as an operator
// keeps them.
Figures batchRunDistinctSets(int entries, const QString &pdf)
{
    const bench::GeneratedSet one(1, kLines, bench::GeneratedSet::Copy::None);
    QTemporaryDir folder;
    QStringList paths;
    for (int i = 1; i <= entries; ++i) {
        const QString idx = folder.filePath(QStringLiteral("S%1.i00").arg(i, 5, 10, QLatin1Char('0')));
        if (!QFile::copy(one.idxPath(), idx) || !QFile::copy(one.mrkPath(), sets::markerPathFor(idx)))
            std::abort();
        paths.append(idx);
    }
    return printList(folder.path(), paths, entries, pdf);
}

// One run of state.range(0) markers into a PDF, kept under `name` for the table.
void timedRun(benchmark::State &state, const std::string &name, Figures (*run)(int markers, const QString &pdf))
{
    const int markers = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("run.pdf"));
    Figures f;
    for (auto _ : state) {
        f = run(markers, pdf);
        state.SetIterationTime(f.seconds);
    }
    if (pdfPages(pdf) != markers)
        state.SkipWithError("the PDF does not hold one page per label");
    state.counters["labels_per_s"] = markers / f.seconds;
    state.counters["run_peak_MB"] = f.ownKb / 1024.0;
    state.counters["process_peak_MB"] = f.processKb / 1024.0;
    g_figures[name + "/" + std::to_string(markers)] = f;
}

void BM_PrintRun(benchmark::State &state)
{
    timedRun(state, "pelk", [](int markers, const QString &pdf) { return printRun(markers, pdf); });
}

void BM_BatchRun(benchmark::State &state) { timedRun(state, "pelk-batch", batchRun); }
void BM_BatchRunDistinctSets(benchmark::State &state) { timedRun(state, "pelk-batch-sets", batchRunDistinctSets); }

// The gLabels template of the same label (1.5 x 0.75 in, two lines of 10 points) merging
// the lines of a CSV file.
void writeTemplate(const QString &path, const QString &csv)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&f);
    out << R"(<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="Pelk" part="68" size="Other" width="1.5in" height="0.75in" description="Thermal 1-Up">
    <Meta category="label"/>
    <Label-rectangle id="0" width="1.5in" height="0.75in" round="0in" x_waste="0in" y_waste="0in">
      <Markup-margin size="0in"/>
      <Layout nx="1" ny="1" x0="0in" y0="0in" dx="1.5in" dy="0.75in"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
)";
    for (int i = 1; i <= kLines; ++i)
        out << QStringLiteral("    <Object-text x=\"0.0625in\" y=\"%1in\" w=\"1.4in\" h=\"0.17in\" justify=\"Left\" "
                              "valign=\"Top\" auto_shrink=\"False\" a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\"><Span font_family=\"Arial\" font_size=\"10\" "
                              "font_weight=\"Regular\" font_italic=\"False\" color=\"0x000000ff\" "
                              "line_spacing=\"1\"><Field name=\"line%2\"/></Span></Object-text>\n")
                   .arg(0.02 + (i - 1) * 1.0 / 6, 0, 'f', 4)
                   .arg(i);
    out << "  </Objects>\n  <Merge type=\"Text/Comma/Line1Keys\" src=\"" << csv << "\"/>\n</Glabels-document>\n";
}

void BM_GLabels(benchmark::State &state)
{
    const int labels = static_cast<int>(state.range(0));
    const QString batch = QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch"));
    if (batch.isEmpty()) {
        state.SkipWithError("glabels-3-batch is not installed");
        for (auto _ : state) {
        }
        return;
    }
    QTemporaryDir dir;
    QStringList parts;
    for (int first = 1; first <= labels; first += kGlabelsCall) {
        const QString csv = dir.filePath(QStringLiteral("part%1.csv").arg(first));
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        QTextStream out(&f);
        out << "line1,line2\n";
        for (int k = first; k < first + kGlabelsCall && k <= labels; ++k)
            out << bench::markerText(k, kLines).join(QLatin1Char(',')) << '\n';
        parts << csv;
    }
    int pages = 0;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        pages = 0;
        for (const QString &csv : parts) {
            const QString glabels = csv + QStringLiteral(".glabels"), pdf = csv + QStringLiteral(".pdf");
            writeTemplate(glabels, csv);
            QProcess p;
            p.start(batch, {QStringLiteral("-o"), pdf, QStringLiteral("-i"), csv, glabels});
            p.waitForFinished(-1);
            pages += pdfPages(pdf);
        }
        seconds = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
    }
    if (pages != labels)
        state.SkipWithError("glabels-3-batch did not print one page per label");
    state.counters["labels_per_s"] = labels / seconds;
    state.counters["peak_MB"] = bench::peakKb(RUSAGE_CHILDREN) / 1024.0;
    if (pages == labels)
        g_figures["glabels/" + std::to_string(labels)] = {.seconds = seconds,
                                                          .labels = labels,
                                                          .ownKb = bench::peakKb(RUSAGE_CHILDREN),
                                                          .processKb = bench::peakKb(RUSAGE_CHILDREN)};
}

// The same markers through the dialog's label-design run: the product's gLabels template
// merged 200 labels a call, joined and handed to the queue.
void BM_PrintRunGLabels(benchmark::State &state)
{
    const int markers = static_cast<int>(state.range(0));
    if (platform::findOnPath(QStringLiteral("glabels-3-batch")).isEmpty()) {
        state.SkipWithError("glabels-3-batch is not installed");
        for (auto _ : state) {
        }
        return;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("run.pdf"));
    Figures f;
    for (auto _ : state) {
        QTemporaryDir program;
        f = printRun(markers, pdf, program.path());
        state.SetIterationTime(f.seconds);
    }
    if (pdfPages(pdf) != markers)
        state.SkipWithError("the label-design run did not print one page per label");
    // The merges run in child processes: the largest of them beside this process's own.
    f.ownKb = std::max(f.ownKb, bench::peakKb(RUSAGE_CHILDREN));
    f.processKb = std::max(f.processKb, bench::peakKb(RUSAGE_CHILDREN));
    state.counters["labels_per_s"] = markers / f.seconds;
    state.counters["peak_MB"] = f.processKb / 1024.0;
    g_figures["pelk-glabels/" + std::to_string(markers)] = f;
}

BENCHMARK(BM_PrintRun)->Arg(3000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BatchRun)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BatchRunDistinctSets)->Arg(2000)->Arg(5000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_GLabels)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_PrintRunGLabels)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    platform::tunePdfHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-20s %8s %8s %8s %10s %12s %16s\n", "print run", "labels", "seconds", "cpu s", "labels/s",
                "run peak MB", "process peak MB");
    for (const auto &[name, f] : g_figures)
        std::printf("%-20s %8d %8.2f %8.2f %10.0f %12.1f %16.1f\n", name.c_str(), f.labels, f.seconds, f.cpuSeconds,
                    f.labels / f.seconds, f.ownKb / 1024.0, f.processKb / 1024.0);
    const auto pelk = g_figures.find("pelk/3000"), glabels = g_figures.find("glabels/3000");
    if (pelk != g_figures.end() && glabels != g_figures.end())
        std::printf("3,000 labels: %.0f times as fast as glabels-3-batch\n", glabels->second.seconds / pelk->second.seconds);
    for (const auto &[name, f] : g_figures)
        if (name.rfind("pelk-batch/", 0) == 0)
            if (const auto dialog = g_figures.find("pelk/" + name.substr(11)); dialog != g_figures.end())
                std::printf("%d labels: the batch run takes %.2f times the dialog's run (%.2f times its cpu time)\n",
                            f.labels, f.seconds / dialog->second.seconds, f.cpuSeconds / dialog->second.cpuSeconds);
    std::printf("whole process peak: %.1f MB\n", processPeakKb() / 1024.0);
    return 0;
}
