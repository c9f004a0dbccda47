#pragma once

#include <QFontMetricsF>
#include <QString>
#include <optional>

namespace platform {

// A printer font as the printer layer measures text in it.
struct MeasureFont {
    QString name;      // as the set names it: "Arial", "Courier 10cpi"
    double points = 0; // size in points
    bool bold = false;
    double pitch = 0;  // characters per inch of a fixed-pitch printer code; 0 for a point size
};

// Measures text as the printer prints it, in twips (1440 per inch), to the nearest twip. A
// fixed pitch (or a resident cpi font) gives characters x 1440 / pitch; any other font is
// measured with its installed drawing family. A line is as high as the drawing family's
// ascent and descent, whatever the pitch.
class PrinterTextMeasure {
public:
    PrinterTextMeasure(const QString &programDir, const MeasureFont &font);
    int widthTwips(const QString &text) const;
    int heightTwips() const;
    double ascentTwips() const { return m_metrics ? m_metrics->ascent() : 0; }
    double pitch() const { return m_pitch; }

private:
    double m_pitch = 0;
    std::optional<QFontMetricsF> m_metrics;
};

} // namespace platform
