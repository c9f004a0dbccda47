#pragma once

// The import dialog's header boxes without widgets: what the settings row proposes, what the
// product, point-code and font lists offer, and the checks of a press of Import.

#include "common/SetRecords.h"
#include "import/ImportRules.h"
#include "platform/TextMeasure.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace common::db {
class Recordset;
}

namespace import {

// What the settings row puts into the header boxes, and the options it sets.
struct ImportDefaults {
    QString prodText = QStringLiteral("68");
    QString pointText = QStringLiteral("10");
    QString font = QStringLiteral("Arial");
    int just = 2;
    // The double-sided and landscape boxes are offered.
    bool doubleSided = false;
    bool landscape = false;
    quint8 sort = 0, metric = 0, defaultFontOnly = 0, openImport = 0, overwrite = 1;
};
// settingsRow is positioned by OpenSettingsRow; without a row the defaults stay.
ImportDefaults readImportDefaults(const common::db::Recordset &settingsRow);

// The product list's entry of the current product row; byMetric takes the description in
// the units of the metric option.
QString productEntry(const common::db::Recordset &rsProd, quint8 metric, bool byMetric);

// Makes the product of the code current: false when the code is no whole number, names no
// product, or (with mustBeActive) an inactive one.
bool seekImportProduct(common::db::Recordset &rsProd, double code, bool mustBeActive);

// The label of the current product row; a sideways label prints along its length.
struct LabelSize {
    qint16 width = 0;
    qint16 height = 0;
    bool sideways = false;
};
LabelSize labelSizeOf(const common::db::Recordset &rsProd);

// The product list: the active products in the order of the sort option, and the entry and
// label of the wanted product, active or not. The product index is current afterwards.
struct ProductChoices {
    QStringList items;
    QString chosen;
    std::optional<LabelSize> chosenSize;
};
ProductChoices productChoices(common::db::Recordset &rsProd, quint8 sort, quint8 metric, double wanted);

// A list and the entry shown in its box (-1 for none).
struct ChoiceList {
    QStringList items;
    int selected = -1;
};
// The point-code list: every row but the fixed-pitch codes 600 to 699, the wanted one shown.
ChoiceList pointChoices(common::db::Recordset &rsStyle, float wanted);
// The font list from the printer fonts: names of 21 characters and more and PostScript
// fonts left out; with the default-font option only the wanted font (or, for a "cpi" font,
// the "cpi" fonts sharing its first six characters); sorted.
ChoiceList fontChoices(const QStringList &printerFonts, const QString &wanted, quint8 defaultFontOnly,
                       bool existingSet);

// The printer font the run measures lines in, from the font and point-code boxes.
platform::MeasureFont importFont(const QString &fontText, const QString &pointText);

// The point code a "cpi" font sets: none for another font, an empty text when the font gives
// no pitch.
std::optional<QString> cpiFontPoint(const QString &fontText);
// The printer font whose name, trailing blanks aside, is the font box's; none when no printer
// has it.
std::optional<QString> printerFontNamed(const QStringList &printerFonts, const QString &fontText);

// A "cpi" font against the point code: 0 when it passes (or is no "cpi" font), 93 when the
// font gives no pitch, 97 when the point code is not one of its pitch.
int cpiFontRefusal(const QString &fontText, const QString &pointText);

// The boxes that a refused press of Import sends the focus back to.
enum class ImportFocus { Product, Point, Font, Lines };
struct ImportRefusal {
    int message = 0;
    ImportFocus focus = ImportFocus::Product;
    // A box disabled by an append read-back cannot take the focus: Cancel takes it then.
    bool unlessDisabled = false;
};

// What the checks of a press of Import read.
struct ImportCheckFields {
    QString prodText, pointText, fontText, linesText;
    // Appending: the stored set's lines per side and sides hold.
    std::optional<qint16> storedLines;
    bool storedDoubleSided = false;
    bool doubleSided = false;
    // Lines per marker the file itself gives; 0 when it gives none.
    int fileLines = 0;
    // A delimited file in Marker mode holds one line per marker.
    bool oneLinePerMarker = false;
};

struct ImportCheckResult {
    std::optional<ImportRefusal> refusal;
    // Set once the product and point code were found.
    std::optional<qint16> maxLines;
    qint16 lines = 0;
    bool doubleSided = false;
};

// findProduct seeks the product of the box and gives its label height; findPoint seeks the
// point code of the box and gives its line height.
ImportCheckResult checkImportFields(const ImportCheckFields &f, const std::function<std::optional<int>()> &findProduct,
                                    const std::function<std::optional<int>()> &findPoint);

// What a delimited file gives the dialog: lines per marker (one in Marker mode), Marker
// mode's fields, and the line count shown, in which the copies field is no line.
struct DelimitedCounts {
    qint16 lines = 1;
    qint16 markerFields = 0;
    int shownLines = 1;
};
DelimitedCounts delimitedCounts(const ImportRequest &request);

// The width prompt's figures, shown for a workbook only: the length its widest line needs
// (inches) and the point size proposed, when one lets every line fit.
struct WidthOffer {
    bool figures = false;
    bool newSize = false;
    QString neededText, sizeText, sizeSentence;
};
WidthOffer widthOffer(int type, qint32 widestTwips, int proposedSize);

// How a press reads a text file: the chooser's options, the lines per marker in use (both
// sides), the scores the dialog shows (below 0 counts as 0) and Marker mode's most fields.
TextLayout importLayout(const ImportRequest &request, int lines, const QString &scores, int markerFields);

// What the boxes give the header of a new set.
struct ImportHeaderFields {
    QString name, description, prodText, fontText;
    float point = 0;
    qint16 lines = 0;
    bool doubleSided = false;
    bool landscape = false;
    int just = 2;
};
// The header the import writes: an append keeps the stored set's header but for its name,
// description, alignment and landscape.
common::SetHeader importHeader(const ImportHeaderFields &f, const common::SetHeader *stored);

// The stored alignment as the index of the alignment options.
int justIndex(const QString &setJust);

} // namespace import
