/*
 * Works out in twips where label entry places its sleeve, edit grid and preview slots, from the
 * product's label size, orientation, sides, lines per side, grid font size and count across.
 * layOutLabelEntry only does arithmetic and leaves placing the widgets to its caller. The helpers
 * below pick the grid's screen font and size and build the caption and product text.
 */
#include "entry/LabEntLayout.h"

#include "common/Paths.h"
#include "sets/PointRules.h"

#include <algorithm>
#include <cmath>

namespace entry {

// nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5 gives 2
// and 3.5 gives 4.
int roundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

LabEntLayout layOutLabelEntry(const LayoutInput &in)
{
    LabEntLayout l;
    // At least one line per side, so the grid and slots never come out empty.
    const int S = std::max(1, in.linesPerSide);
    l.labLines = in.doubleSided ? 2 * S : S;

    // A landscape line runs along the label's height.
    if (in.landscape) {
        // In landscape the height follows the label's width: a LabWdth of 2000 gives 2000 × 1.1 +
        // 60 = 2260.
        l.gridHeight = roundEven(in.labWdth * 1.1 + 60);
        l.sleeveHeight = roundEven(in.labWdth * 1.1 + 120);
        l.sleeveWidth = in.labHt + 90;
        l.lineTwips = in.labHt;
    } else {
        l.gridHeight = roundEven(in.labHt * 1.1 + 60);
        // 2 is the width of the divider line between the sides.
        l.sleeveHeight = in.doubleSided ? roundEven((2.0 * in.labHt + 2 + 20) * 1.1 + 60)
                                        : roundEven(in.labHt * 1.1 + 60);
        l.sleeveWidth = in.labWdth + 65;
        l.lineTwips = in.labWdth;
    }
    // 20 twips to a point: 8 points gives 160.
    const int H = roundEven(in.fontPoints / 72.0 * 1440.0);
    l.lineHeight = H;
    l.sleeve = QRect(kSleeveLeft, kSleeveTop, l.sleeveWidth, l.sleeveHeight);

    // Centres one side's lines (S, not labLines) in the grid: a grid of 1160 with 4 lines of 160
    // gives (1160 − 640) / 2 = 260.
    l.topOffset = roundEven((l.gridHeight - S * H) / 2.0);
    l.spaceBelow = roundEven(in.innerHeight - (kSleeveTop + 30) - (H * l.labLines + 125));
    l.widestBox = in.innerWidth - (1050 + 35);
    // Counts rows as sleeve plus copies label plus 30.
    const int rows = static_cast<int>(std::floor(static_cast<double>(l.spaceBelow) /
                                                 (l.sleeveHeight + kCopiesLabelHeight + 30)));
    l.nxtCopTop = kSleeveTop + l.sleeveHeight + 15;
    // That count reckons a row shorter than its slots, whose copies and serial labels hang
    // below the picture: rows that would reach past the window's bottom edge are left out.
    const int firstRowTop = l.nxtCopTop + kCopiesLabelHeight + 15;
    const int slotHeight = l.sleeveHeight + 15 + 2 * kSlotLabelHeight + 15;
    const int rowPitch = slotHeight + 30;
    // With the designed height 8955 and a sleeve 1160 high: first row top 2765, slot 1580, pitch
    // 1610, so (8955 − 2765 − 1580) / 1610 + 1 = 3 rows.
    const int rowsFitting = (in.innerHeight - firstRowTop - slotHeight) / rowPitch + 1;
    // Never fewer than one row, even when none would fit.
    l.previewRows = std::max(1, std::min(rows, rowsFitting));
    const int across = std::max(1, in.across);
    l.slotCount = across * l.previewRows;

    // The edit grid.
    l.nxtLabTop = kSleeveTop + 60;
    // Boxes are 10 twips longer than the line, but no wider than the window allows.
    const int boxWidth = std::min(l.lineTwips + 10, l.widestBox);
    int top = kSleeveTop + l.topOffset;
    for (int i = 0; i < l.labLines; ++i) {
        if (i > 0) {
            top += H;
            // The first line of side 2 drops a further 10 twips, and the "Side 2" label sits 5
            // below that top.
            if (in.doubleSided && i == l.labLines / 2) {
                top += 10;
                l.side2Top = top + 5;
            }
        }
        l.boxes.emplace_back(kSleeveLeft + 30, top, boxWidth, H);
    }

    // The preview: slot 0 at the right end of the top row, rows running down.
    l.slotPitch = kNumberLabelWidth + l.sleeveWidth + 240;
    int rowTop = l.nxtCopTop + kCopiesLabelHeight + 15;
    for (int j = 0; j < l.slotCount; ++j) {
        const int c = j % across;
        // Columns are mirrored: with 3 across, slot 0 has p 2 and sits at the right end.
        const int p = across - 1 - c;
        SlotPlace s;
        s.shape = QRect(kSleeveLeft + p * l.slotPitch, rowTop, l.sleeveWidth, l.sleeveHeight);
        s.number = QRect(330 + p * l.slotPitch, rowTop + 30, kNumberLabelWidth, 255);
        s.copies = QRect(s.shape.left(), rowTop + l.sleeveHeight + 15, 1995, kSlotLabelHeight);
        s.serial = QRect(s.shape.left(), s.copies.top() + kSlotLabelHeight + 15, 8295, kSlotLabelHeight);
        int y = rowTop + l.topOffset;
        for (int k = 0; k < l.labLines; ++k) {
            const bool firstOfSide2 = in.doubleSided && k == l.labLines / 2;
            if (firstOfSide2) {
                s.side2 = QRect(360 + p * l.slotPitch, y + 5, 585, 255);
                s.divider = QRect(990 + p * l.slotPitch, y, boxWidth, 2);
            }
            s.lines.emplace_back(s.shape.left() + 30, y, boxWidth, H);
            // Two extra twips after the first line of side 2 make room for the divider.
            y += firstOfSide2 ? H + 2 : H;
        }
        // Only after the last column is filled does the next row start, 30 twips below this row's
        // serial label.
        if (c == across - 1)
            rowTop = s.serial.top() + kSlotLabelHeight + 30;
        l.slotPlaces.push_back(std::move(s));
    }
    return l;
}

QString gridFontName(const QString &setFont)
{
    // Any name containing "cpi" counts as a printer cpi font.
    if (setFont.contains(QLatin1String("cpi")) || setFont.trimmed() == QLatin1String("Courier New"))
        return QStringLiteral("Courier");
    return setFont.trimmed();
}

double gridFontPoints(float pointCode)
{
    const float base = sets::pointBase(pointCode);
    // A code with no base is the size itself.
    if (base == 0)
        return pointCode;
    const float size = pointCode - base;
    // A size of zero or less falls back to 12 points.
    return size > 0 ? size : 12;
}

QString labelEntryCaption(const QString &title, QString &curDataDir, const QString &setName)
{
    // The caller's folder is changed in place to keep its trailing separator.
    curDataDir = common::paths::withTrailingSep(curDataDir);
    QString name = setName;
    // Only the set name's trailing spaces are dropped, not its leading ones.
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return title + QStringLiteral(" - ") + curDataDir + name;
}

QString productPointText(qint16 prodCode, const QString &desc, float pointCode)
{
    return QStringLiteral(" Prod: %1 - %2  Points: %3 ").arg(prodCode).arg(desc, sets::singleText(pointCode));
}

} // namespace entry
