#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

namespace entry {

// The designed inner area of the label entry window, below its menu bar, in twips.
constexpr int kInnerWidth = 17820;
constexpr int kInnerHeight = 8955;

// Where the sleeve (the picture of one label) sits in the label entry window, in twips.
constexpr int kSleeveLeft = 1020;
constexpr int kSleeveTop = 1320;
constexpr int kNumberLabelWidth = 615; // lblNxtLab and lblLabNo
constexpr int kCopiesLabelHeight = 255; // lblNxtCop
constexpr int kSlotLabelHeight = 195;   // lblLabCop and lblLabSer
constexpr int kTotalLabelWidth = 1320;  // lblTotLab
constexpr int kScrollTop = 1410;

// What the layout of the label entry window depends on.
struct LayoutInput {
    int labHt = 0;       // LabHt of the product
    int labWdth = 0;     // LabWdth of the product
    bool landscape = false;
    bool doubleSided = false;
    int linesPerSide = 1; // SetLines
    double fontPoints = 8; // screen font size of the grid
    int across = 1;       // CurAcross
    int innerWidth = 0;   // the window's inner size
    int innerHeight = 0;
};

// One preview slot: its label picture, its number, copies and serial labels, one rectangle
// per marker line, and for a double-sided set the "Side 2" label and the divider.
struct SlotPlace {
    QRect shape;   // ShpLab(j)
    QRect number;  // lblLabNo(j)
    QRect copies;  // lblLabCop(j)
    QRect serial;  // lblLabSer(j)
    std::vector<QRect> lines; // lblLab(j x LabLines + k)
    QRect side2;   // lblLabSid(j); empty for a single-sided set
    QRect divider; // linlab(j), from its left end, 2 twips high; empty for a single-sided set
};

// The grid and the preview of the label entry window, all in twips.
struct LabEntLayout {
    int labLines = 0;     // lines per marker, both sides
    int lineTwips = 0;    // printable length of a line
    int lineHeight = 0;   // H
    int gridHeight = 0;
    int sleeveHeight = 0;
    int sleeveWidth = 0;
    int topOffset = 0;
    int spaceBelow = 0;
    int widestBox = 0;
    int previewRows = 1;
    int slotCount = 0;
    int slotPitch = 0;

    QRect sleeve;           // lblSleeve
    int nxtLabTop = 0;      // lblNxtLab
    int nxtCopTop = 0;      // lblNxtCop
    int side2Top = -1;      // lbltxtSid, -1 when hidden
    std::vector<QRect> boxes; // txtLab(i)
    std::vector<SlotPlace> slotPlaces;
};

// Rounds to the nearest whole number, a half going to the even neighbour.
int roundEven(double value);

LabEntLayout layOutLabelEntry(const LayoutInput &in);

// Screen font of the grid for the set's font: "Courier" for a printer cpi font or
// "Courier New", otherwise the set's font.
QString gridFontName(const QString &setFont);

// The grid's font size for a point code. The printer's own cpi fonts have codes of 600 and
// above that are no size: they are shown as the Courier size whose pitch matches
// (120 / cpi points, that is the code less its base).
double gridFontPoints(float pointCode);

// The header row of label entry: "Label Entry - <folder>/<name>"; the folder gains its
// trailing separator (the caller keeps that too).
QString labelEntryCaption(const QString &title, QString &curDataDir, const QString &setName);
// " Prod: 68 - <desc>  Points: 10 ".
QString productPointText(qint16 prodCode, const QString &desc, float pointCode);


// Whether a key may join a grid line: the line with the character at its end must measure
// no more than 101 twips short of the line's printable length.
template <typename Measure>
bool keyFits(const QString &lineText, QChar key, int lineTwips, const Measure &widthTwips)
{
    return widthTwips(lineText + key) <= lineTwips - 101;
}

} // namespace entry
