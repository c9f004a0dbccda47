#pragma once

// What the import benchmarks share: the set they import into (product 68, point 10, Arial)
// and the measuring of texts with the program's own fonts.
#include "common/SetRecords.h"
#include "import/TextLayouts.h"
#include "platform/TextMeasure.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace importbench {

constexpr int kProduct68Width = 2150;

inline common::SetHeader setHeader(int lines)
{
    common::SetHeader h;
    h.SetNme = QStringLiteral("bench");
    h.SetProd = 68;
    h.SetPoint = 10;
    h.SetJust = QStringLiteral("2");
    h.SetLines = static_cast<qint16>(lines);
    h.SetFont = QStringLiteral("Arial");
    h.SetStamp = common::kCurrentSetStamp;
    return h;
}

struct Measuring {
    Measuring() = default;
    Measuring(const Measuring &) = delete;
    Measuring &operator=(const Measuring &) = delete;

    platform::PrinterTextMeasure measure{QStringLiteral(PELK_PROGRAM_DIR), {QStringLiteral("Arial"), 10, false, 0}};
    import::WidthFn width = [this](const QString &t) { return measure.widthTwips(t); };

    // The fit the measuring pass decides, given the widest text it found.
    import::LineFit fit(qint32 widest) const
    {
        import::LineFit f;
        f.width = width;
        f.labelWidth = kProduct68Width;
        f.allFit = widest <= kProduct68Width;
        return f;
    }
};

// The measuring pass needs the fonts of a GUI application.
inline int runBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace importbench
