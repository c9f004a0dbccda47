/*
 * Builds a measure for one printer font. The pitch comes from the font itself or, failing that,
 * from the resident font list. A positive point size also gets font metrics, scaled so that they
 * read in twips.
 */
#include "platform/TextMeasure.h"

#include "platform/PrinterFonts.h"

#include <QDir>
#include <QFont>
#include <algorithm>
#include <cmath>

namespace platform {

PrinterTextMeasure::PrinterTextMeasure(const QString &programDir, const MeasureFont &font)
{
    m_pitch = font.pitch;
    const QString name = font.name.trimmed();
    // Only a font without a pitch of its own consults the resident list. If several entries share
    // the name, the last one wins.
    if (m_pitch <= 0)
        for (const ResidentFont &r : loadResidentFonts(QDir(programDir).filePath(kResidentFontsFile)))
            if (r.name == name)
                m_pitch = r.cpi;
    if (font.points <= 0)
        return;
    // One pixel stands for one twip (20 to the point), so the screen's resolution plays no part.
    QFont f(drawingFamily(programDir, name));
    // A size of 10 points gives a pixel size of 200, so metrics come out in twips. The size is at
    // least 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.points * 20.0))));
    f.setBold(font.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    m_metrics.emplace(f);
}

int PrinterTextMeasure::widthTwips(const QString &text) const
{
    // Pitch wins over metrics: 12 characters at 10 cpi give 12 × 1440 / 10 = 1728 twips.
    if (m_pitch > 0)
        return static_cast<int>(std::lround(static_cast<double>(text.size()) * 1440.0 / m_pitch));
    // With no point size there are no metrics, so widths are 0.
    if (!m_metrics)
        return 0;
    return static_cast<int>(std::lround(m_metrics->horizontalAdvance(text)));
}

int PrinterTextMeasure::heightTwips() const
{
    return m_metrics ? static_cast<int>(std::lround(m_metrics->ascent() + m_metrics->descent())) : 0;
}

} // namespace platform
