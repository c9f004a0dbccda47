// Print runs of generated two-line sets drawn to PDF through the label printing dialog's own
// run (offscreen, the count confirmed by script) on a thermal label printer, beside
// glabels-3-batch printing the same labels. Run one size per process, so that the peak
// memory is that size's own.
#include "BenchSets.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "platform/PrinterObject.h"
#include "printing/frmLabprt.h"
#include "sets/SetFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <sys/resource.h>

namespace {

constexpr int kLines = 2;
constexpr int kGlabelsCall = 200; // labels per call: its cost grows fast with the records of one call
const QString kQueue = QStringLiteral("PELK-T1_Thermal");

class OneLabelPrinter : public platform::PrinterSystem {
public:
    std::optional<QList<platform::PrinterInfo>> printers() override
    {
        return QList<platform::PrinterInfo>{{kQueue, QStringLiteral("usb"), QStringLiteral("Thermal labels"),
                                             QStringLiteral("PELK-T1 Thermal Label Printer")}};
    }
    QString systemDefaultPrinter() override { return kQueue; }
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

long peakKb(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_maxrss;
}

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
    int labels = 0;
    long peakKb = 0;
};
std::map<std::string, Figures> g_figures;

double printRun(int markers, const QString &pdf)
{
    bench::GeneratedSet set(markers, kLines);
    ConfirmingUi ui;
    common::AppState st{ui};
    set.openInto(st);
    st.SetHdr = sets::readSetHeader(set.idxPath());
    st.setPrinterSystem(std::make_unique<OneLabelPrinter>());
    st.PrinterNames[0] = st.PrinterNames[1] = kQueue;
    st.PrinterCodes[1] = 68;
    st.WinPrinterName = kQueue;
    st.WinPrinterIndex = 0;
    st.PrinterObjectFor = [&](const QString &) {
        return std::shared_ptr<platform::PrinterObject>(platform::makeQtPrinter(st.AppDir, {{}, pdf}));
    };
    printing::registerWindows(st);
    auto *dlg = qobject_cast<printing::frmLabprt *>(st.windows.show(st, QStringLiteral("frmLabprt")));
    if (!dlg)
        std::abort();
    QElapsedTimer t;
    t.start();
    dlg->cmdOk->click();
    const double seconds = t.nsecsElapsed() / 1e9;
    dlg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sets::closeSetFiles(st);
    return seconds;
}

void BM_PrintRun(benchmark::State &state)
{
    const int markers = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("run.pdf"));
    double seconds = 0;
    for (auto _ : state) {
        seconds = printRun(markers, pdf);
        state.SetIterationTime(seconds);
    }
    const int pages = pdfPages(pdf);
    if (pages != markers)
        state.SkipWithError("the PDF does not hold one page per label");
    state.counters["labels_per_s"] = markers / seconds;
    state.counters["peak_MB"] = peakKb(RUSAGE_SELF) / 1024.0;
    g_figures["pelk/" + std::to_string(markers)] = {seconds, markers, peakKb(RUSAGE_SELF)};
}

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
    state.counters["peak_MB"] = peakKb(RUSAGE_CHILDREN) / 1024.0;
    if (pages == labels)
        g_figures["glabels/" + std::to_string(labels)] = {seconds, labels, peakKb(RUSAGE_CHILDREN)};
}

BENCHMARK(BM_PrintRun)->Arg(3000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_GLabels)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // As the program does at start. Drawing a page to PDF allocates and frees its large buffers each time. Setting any of
    // these fixes glibc's thresholds, so all three are set: big buffers from the heap rather
    // than their own mappings, which it grows by a large pad and never trims per page.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-16s %10s %10s %14s %10s\n", "print run", "labels", "seconds", "labels/s", "peak MB");
    for (const auto &[name, f] : g_figures)
        std::printf("%-16s %10d %10.2f %14.0f %10.1f\n", name.c_str(), f.labels, f.seconds, f.labels / f.seconds,
                    f.peakKb / 1024.0);
    const auto pelk = g_figures.find("pelk/3000"), glabels = g_figures.find("glabels/3000");
    if (pelk != g_figures.end() && glabels != g_figures.end())
        std::printf("3,000 labels: %.0f times as fast as glabels-3-batch\n", glabels->second.seconds / pelk->second.seconds);
    return 0;
}
