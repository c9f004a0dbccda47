#pragma once

#include <QLine>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace labelstock {

// The drawing of a label stock in the lower right of the product window: a sheet with two
// columns of labels, its top and side edges, and one arrow per measure that shows while
// that measure is being entered. Positions are window twips.
enum class Dimension { A, B, C, D, E, F };

struct DiagramLine {
    QString name; // "Linea(0)"
    QLine twips;
    int widthPx = 1;
};

struct DiagramLetter {
    QString name; // "lblA"
    QPoint twips;
};

// Every line of the drawing, the fixed ones and those of the six measures.
const QList<DiagramLine> &diagramLines();
const QList<DiagramLetter> &diagramLetters();
// What showing a measure makes visible, in the order it is shown: its lines, then its letter.
QStringList dimensionElements(Dimension d);

class LabelDiagram : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSheetLeft = 4980, kSheetTop = 4140, kSheetWidth = 5055, kSheetHeight = 2655;

    explicit LabelDiagram(QWidget *parent = nullptr);

    void showDimension(Dimension d) { setDimension(d, true); }
    void hideDimension(Dimension d) { setDimension(d, false); }
    void setElementVisible(const QString &name, bool on);
    bool isElementVisible(const QString &name) const { return m_visible.contains(name); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void setDimension(Dimension d, bool on);
    QSet<QString> m_visible;
};

} // namespace labelstock
