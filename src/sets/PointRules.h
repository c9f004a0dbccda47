#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace common::db {
class Recordset;
}

namespace sets {

// The number a text begins with: leading blanks skipped, read as far as it forms a number,
// 0 when there is none.
double numberOfText(const QString &text);

// The nearest whole number, a half going to the even neighbour; held within 16 bits.
qint16 toWholeNumber(double value);

// A single-precision value in its shortest decimal form ("612", "607.0588").
QString singleText(float value);

// 600, 700 or 800 for the fixed-pitch printer font codes, else 0.
float pointBase(float code);

// Characters per inch of a point code; 0 for a code equal to its base, which has none.
float CalcPitch(float code);

// Position (from 1) of the lower-case "cpi" in a font name, 0 when there is none.
int cpiPosition(const QString &fontText);

// Characters per inch written just before "cpi" in a font name (cpiPos from cpiPosition).
float CharPerInch(const QString &fontText, int cpiPos);

// Point code text of a cpi font: 600 + 120 / cpi ("612" for 10 cpi); none when the font
// gives no characters per inch.
std::optional<QString> cpiPointText(float fontCpi);

// Whether a point code belongs to the cpi font named in the font field: any code passes for
// a font without the lower-case "cpi"; for a cpi font the code less its base (700 above 700,
// else 600), rounded, must equal 120 / cpi exactly.
bool cpiPointFits(const QString &fontText, float pointCode);

// Set Entry's check: codes strictly between 600 and 800 belong to the printer's own fonts.
bool isReservedPointCode(float code);

// Change Set's check: the message it refuses with (597 or 598), 0 when the code passes.
int chkfontpointForChangeSet(float code, const QString &fontText);

// "PointSiz - Desc", as the point list shows a row.
QString pointRowText(float pointSiz, const QString &desc);
// The point code a point-list row begins with, as a number and as the point box shows it.
float pointOfRow(const QString &row);
QString pointCodeOfRow(const QString &row);

// A point-code row of the point-size table.
struct StyleRow {
    float PointSiz = 0;
    QString Desc;
    qint16 LinPinch = 0;
};

// Seeks the point code of a text in tblStyle (rsStyle is left on the row found).
std::optional<StyleRow> getstyle(common::db::Recordset &rsStyle, const QString &pointText);
StyleRow currentStyleRow(const common::db::Recordset &rsStyle);

// The approximate characters per line and the label that shows them.
int approxChars(float curPitch, int widthTwips);
QString ShowApproxChars(float curPitch, qint16 prodWidth, qint16 prodHeight, bool landscape,
                        const QString &chrsCaption);

// Lines that fit a label dimension: whole part of dim / LinPinch; 0 without a line height.
int lineCapacity(int dimTwips, int linPinch);
// The capacity of a label side as the fields show it: 0 to 17.
constexpr int kMostLinesPerSide = 17;
qint16 clampedCapacity(int capacity);

// DsplLines: MaxLines for the product and point code of the fields, and the lines field's
// text afterwards. None when the product or the point code is not in its table, which
// leaves the capacity and the field as they were.
struct LinesFit {
    qint16 maxLines = 0;
    QString linesText;
};
std::optional<LinesFit> DsplLines(common::db::Recordset &rsProd, common::db::Recordset &rsStyle,
                                  const QString &prodText, const QString &pointText, bool landscape,
                                  const QString &linesText);
// The last rule of DsplLines on its own: a lines text over the capacity, or blank, becomes
// the capacity.
QString fitLinesText(const QString &linesText, qint16 maxLines);

// The font list of the Set Entry screen from the current printer's fonts.
struct FontChoice {
    QStringList items; // sorted
    QString text;      // the list's text; empty when none was chosen
};
FontChoice GetFontsForPrinter(const QStringList &printerFonts, quint8 DFontYN, qint16 Dfltint,
                              const QString &fontFieldText, const QString &defaultFontName, qint16 existingSet);

} // namespace sets
