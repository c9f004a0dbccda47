#pragma once

#include "setops/RewriteSet.h"
#include "sets/PointRules.h"

#include <QString>

namespace common::db {
class Recordset;
}

namespace setops {

// The product list's form of the current row of rsProd: "Desc_1 - Desc_2m = ProdCode", with
// Desc_2 in place of Desc_2m when metric is 0.
QString productListText(const common::db::Recordset &rsProd, quint8 metric);

// The stored product as the window shows it: "Desc_1 - Desc_2 = ProdCode".
QString storedProductText(const common::db::Recordset &rsProd);

// Lines that fit the label of the current row of rsProd at a point code: along the width of a
// landscape set, else along the height; never more than a set may have.
qint16 linesThatFit(const common::db::Recordset &rsProd, const sets::StyleRow &style, bool landscape);

// Accept's line count check: message 87 or 88, else the new count.
struct LinesVerdict {
    int message = 0;
    qint16 lines = 0;
};
LinesVerdict checkNewLines(const QString &linesText, qint16 maxLines);

// The edited header fields; justification -1 keeps the stored code.
struct HeaderChange {
    QString name, description, font;
    qint16 product = 0;
    float point = 0;
    int justification = -1;
    qint16 lines = 0;
};
void applyHeaderChange(common::SetHeader &header, const HeaderChange &change);

// Rewrites each marker with newLines lines a side: every line trimmed and re-padded, a side cut
// or filled with blank lines on its own, so no line changes sides.
MarkerStep changeLinesStep(int storedLines, int newLines, bool doubleSided);

} // namespace setops
