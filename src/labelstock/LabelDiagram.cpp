/*
 * Holds the fixed geometry of the label-stock drawing as named line segments and letters in window
 * twips, maps each measure to the element names it reveals, and paints a widget that draws only
 * the elements named in its visible set. Element names follow the form "array(index)", so
 * dimensionElements can rebuild a measure's names from an array name and a count.
 * setElementVisible and setDimension edit the set and schedule a repaint. paintEvent converts
 * twips to widget pixels relative to the sheet's top-left corner, where the widget is placed.
 */
#include "labelstock/LabelDiagram.h"

#include <QPainter>
#include <array>
#include <tuple>

namespace labelstock {

namespace {

// Every twips value is divided by this with integer truncation; for example, 1455 / 15 = 97
// pixels.
constexpr int kTwipsPerPixel = 15;
// Length of each arrowhead stroke in twips; 120 / 15 gives 8 pixels.
constexpr int kHead = 120;
constexpr int kLabelWidth = 1455, kLabelHeight = 735;

enum class Dir { Left, Right, Up, Down };

// The two short strokes of an arrowhead whose point is at p.
std::pair<QLine, QLine> head(QPoint p, Dir d)
{
    // Each pair of strokes runs back from the point against the arrow's direction; a Left head
    // opens to +x, one stroke up and one down, forming "<".
    switch (d) {
    case Dir::Left:
        return {QLine(p, p + QPoint(kHead, -kHead)), QLine(p, p + QPoint(kHead, kHead))};
    case Dir::Right:
        return {QLine(p, p + QPoint(-kHead, -kHead)), QLine(p, p + QPoint(-kHead, kHead))};
    case Dir::Up:
        return {QLine(p, p + QPoint(-kHead, kHead)), QLine(p, p + QPoint(kHead, kHead))};
    case Dir::Down:
        return {QLine(p, p + QPoint(-kHead, -kHead)), QLine(p, p + QPoint(kHead, -kHead))};
    }
    return {};
}

// A head takes two consecutive indices, first and first + 1, so the index counts in
// dimensionElements must leave room for them.
void addHead(QList<DiagramLine> &out, const QString &array, int first, QPoint p, Dir d)
{
    const auto [a, b] = head(p, d);
    out.append({QStringLiteral("%1(%2)").arg(array).arg(first), a});
    out.append({QStringLiteral("%1(%2)").arg(array).arg(first + 1), b});
}

void add(QList<DiagramLine> &out, const QString &array, int i, QLine l, int width = 1)
{
    out.append({QStringLiteral("%1(%2)").arg(array).arg(i), l, width});
}

// Index layout per array: Linea and Lineb use 0 for the shaft, 1–2 for the head and 3 for the end
// tick (four elements). Linecol and lineRow use 0 and 1–2 (three). linee and linef use 0–1 for a
// head, 2 for the shaft and 3–4 for a head (five).
QList<DiagramLine> makeLines()
{
    QList<DiagramLine> l;
    l.append({QStringLiteral("linetop"), QLine(5220, 4380, 9780, 4380), 2});
    add(l, QStringLiteral("lineside"), 0, QLine(5220, 4380, 5220, 6780), 2);
    add(l, QStringLiteral("lineside"), 1, QLine(9780, 4380, 9780, 6780), 2);

    // Horizontal measures share the left end at x 5940, vertical ones the top end at y 4980.
    add(l, QStringLiteral("Linecol"), 0, QLine(5940, 4620, 5940, 4980));
    addHead(l, QStringLiteral("Linecol"), 1, {5940, 4740}, Dir::Left);
    // Each tuple is the name, where the shaft stops and where the head and tick sit; Linea's shaft
    // stops at 7140 while its head and tick are at 7380.
    const std::array<std::tuple<const char *, int, int>, 2> across{{{"Linea", 7140, 7380}, {"Lineb", 7620, 7620}}};
    for (const auto &[array, lineEnd, end] : across) {
        add(l, QLatin1String(array), 0, QLine(5940, 4740, lineEnd, 4740));
        addHead(l, QLatin1String(array), 1, {end, 4740}, Dir::Right);
        add(l, QLatin1String(array), 3, QLine(end, 4620, end, 4980));
    }
    add(l, QStringLiteral("lineRow"), 0, QLine(5580, 4980, 5940, 4980));
    addHead(l, QStringLiteral("lineRow"), 1, {5700, 4980}, Dir::Up);
    // linec runs down from y 4980 to 5700 and lined down to 5940, each ending in a head and a
    // horizontal tick at that depth.
    const std::array<std::pair<const char *, int>, 2> down{{{"linec", 5700}, {"lined", 5940}}};
    for (const auto &[array, end] : down) {
        add(l, QLatin1String(array), 0, QLine(5700, 4980, 5700, end));
        addHead(l, QLatin1String(array), 1, {5700, end}, Dir::Down);
        add(l, QLatin1String(array), 3, QLine(5580, end, 5940, end));
    }

    // Double-headed measure from the sheet's left edge at x 5220 to the first label's left edge at
    // 5940.
    addHead(l, QStringLiteral("linee"), 0, {5220, 5220}, Dir::Left);
    add(l, QStringLiteral("linee"), 2, QLine(5220, 5220, 5940, 5220));
    addHead(l, QStringLiteral("linee"), 3, {5940, 5220}, Dir::Right);

    // Double-headed measure from the top edge at y 4380 down to the first label's top at 4980.
    addHead(l, QStringLiteral("linef"), 0, {6300, 4380}, Dir::Up);
    add(l, QStringLiteral("linef"), 2, QLine(6300, 4380, 6300, 4980));
    addHead(l, QStringLiteral("linef"), 3, {6300, 4980}, Dir::Down);
    return l;
}

QStringList arrayElements(const QString &array, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1(%2)").arg(array).arg(i);
    return out;
}

// Subtracting the sheet origin matches the widget's placement; (5940, 4980) becomes ((5940 − 4980)
// / 15, (4980 − 4140) / 15) = (64, 56).
QPoint toPixels(QPoint twips)
{
    return {(twips.x() - LabelDiagram::kSheetLeft) / kTwipsPerPixel, (twips.y() - LabelDiagram::kSheetTop) / kTwipsPerPixel};
}

} // namespace

const QList<DiagramLine> &diagramLines()
{
    // Built on first call and shared by every later caller and every widget.
    static const QList<DiagramLine> lines = makeLines();
    return lines;
}

const QList<DiagramLetter> &diagramLetters()
{
    // paintEvent draws only the last character of each name, so "lblA" shows as "A".
    static const QList<DiagramLetter> letters{{QStringLiteral("lblA"), {6300, 4500}}, {QStringLiteral("lblB"), {6540, 4500}},
                                              {QStringLiteral("lblC"), {5460, 5220}}, {QStringLiteral("lblD"), {5460, 5340}},
                                              {QStringLiteral("lblE"), {5460, 4980}}, {QStringLiteral("lblF"), {6075, 4560}}};
    return letters;
}

// A and B share the Linecol elements, and C and D share lineRow, so hiding one of a pair also
// removes the shared part the other uses.
QStringList dimensionElements(Dimension d)
{
    switch (d) {
    case Dimension::A:
        return arrayElements(QStringLiteral("Linecol"), 3) + arrayElements(QStringLiteral("Linea"), 4) + QStringList{QStringLiteral("lblA")};
    case Dimension::B:
        return arrayElements(QStringLiteral("Linecol"), 3) + arrayElements(QStringLiteral("Lineb"), 4) + QStringList{QStringLiteral("lblB")};
    case Dimension::C:
        return arrayElements(QStringLiteral("lineRow"), 3) + arrayElements(QStringLiteral("linec"), 4) + QStringList{QStringLiteral("lblC")};
    case Dimension::D:
        return arrayElements(QStringLiteral("lineRow"), 3) + arrayElements(QStringLiteral("lined"), 4) + QStringList{QStringLiteral("lblD")};
    case Dimension::E:
        return arrayElements(QStringLiteral("linee"), 5) + QStringList{QStringLiteral("lblE")};
    case Dimension::F:
        return arrayElements(QStringLiteral("linef"), 5) + QStringList{QStringLiteral("lblF")};
    }
    // Reached only for a value outside the six enumerators.
    return {};
}

LabelDiagram::LabelDiagram(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Shape1"));
    // Placed over the sheet in pixels: 4980 / 15 = 332, 4140 / 15 = 276, and the size is 337 ×
    // 177.
    setGeometry(kSheetLeft / kTwipsPerPixel, kSheetTop / kTwipsPerPixel, kSheetWidth / kTwipsPerPixel,
                kSheetHeight / kTwipsPerPixel);
    // The sheet outline, its top edge and both sides, is visible from the start; the measures
    // appear only when shown.
    m_visible = {QStringLiteral("linetop"), QStringLiteral("lineside(0)"), QStringLiteral("lineside(1)")};
}

void LabelDiagram::setElementVisible(const QString &name, bool on)
{
    if (on)
        m_visible.insert(name);
    else
        m_visible.remove(name);
    // Repaints even when the set did not change.
    update();
}

void LabelDiagram::setDimension(Dimension d, bool on)
{
    for (const QString &name : dimensionElements(d))
        setElementVisible(name, on);
}

void LabelDiagram::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    // Shrinking by one pixel keeps the right and bottom border strokes inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setRenderHint(QPainter::Antialiasing);

    // Top-left corners of four labels in twips: two columns at x 5940 and 7590, two rows.
    const QList<QPoint> labels{{5940, 4980}, {5940, 5940}, {7590, 4980}, {7590, 5910}};
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    for (const QPoint &at : labels)
        p.drawRoundedRect(QRect(toPixels(at), QSize(kLabelWidth / kTwipsPerPixel, kLabelHeight / kTwipsPerPixel)), 6, 6);

    for (const DiagramLine &line : diagramLines()) {
        if (!m_visible.contains(line.name))
            continue;
        p.setPen(QPen(Qt::black, line.widthPx));
        p.drawLine(toPixels(line.twips.p1()), toPixels(line.twips.p2()));
    }

    QFont letterFont = font();
    letterFont.setPointSize(12);
    p.setFont(letterFont);
    const QFontMetrics fm(letterFont);
    for (const DiagramLetter &letter : diagramLetters()) {
        if (!m_visible.contains(letter.name))
            continue;
        const QString text = letter.name.right(1);
        // The box is two pixels wider than the letter and filled white, so the letter stands clear
        // of any line beneath it.
        const QRect box(toPixels(letter.twips), QSize(fm.horizontalAdvance(text) + 2, fm.height()));
        p.fillRect(box, Qt::white);
        p.drawText(box, Qt::AlignCenter, text);
    }
}

} // namespace labelstock
