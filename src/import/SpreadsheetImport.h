#pragma once

// The rules of the spreadsheet import without windows: column letters, the chooser's lines
// box and its worksheet and column checks, the preview grid, and in the import dialog the
// measuring pass, the font fit and the rows turned into markers.

#include "import/SpreadsheetReader.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace import {

class MarkerWriter;
class WorkbookCache;
struct LineFit;

// A column box's column: the code of its first character less 64 ("A" 1, "[" 27); the
// no-column mark "@" gives 0, an empty box 0, a character before "@" a negative number.
int columnOfBox(const QString &box);
// The column letter shown for column c: the character of code 64 + c.
QString letterOfColumn(int column);
// A text's numeric value: the number it starts with, as a whole number (0 when none).
int wholeValueOf(const QString &text);

// The chooser's spreadsheet boxes.
struct WorksheetBoxes {
    QString copies = QStringLiteral("0");   // txtXlColCopy
    QString exclude = QStringLiteral("0");  // txtExcludeRows
    QString lines = QStringLiteral("0");    // txtXlNoLines
    std::array<QString, 5> columns;         // txtImpColmn(0..4)
    bool consecutive = false;               // First_Column not 0
};

// The lines box losing the focus: at most 5, boxes 1..N get a letter when blank ("A" for
// box 1, then the character after the box before), boxes beyond N are emptied. Returns true
// when the value was above 5 (the caller shows its message).
bool applyLinesBox(WorksheetBoxes &boxes);
// The copies box losing the focus: blank or "0" becomes "0", anything else upper case.
QString normalisedCopiesBox(const QString &text);

// What the worksheet checks measure: the used range's row count and LastCol.
struct SheetMeasure {
    int rowCount = 0;
    int lastCol = 0;
};
SheetMeasure measureSheet(const Worksheet &sheet);

enum class ChoiceRefusal {
    None,
    ImproperCopies,     // improper copies or column letters, focus to the copies box
    ImproperColumns,    // the same message, focus left where it is
    ImproperColumnBox,  // a column box empty or beyond LastCol, focus to that box
    ExcludeExceedsRows, // focus to the rows box
};
struct ChoiceCheck {
    ChoiceRefusal refusal = ChoiceRefusal::None;
    int box = -1; // 0..4 for ImproperColumnBox
    QString message;
};
// The column and row checks of Accept once the worksheet is measured. The copies box becomes
// "0" when blank; with a copies column the column boxes beyond the number of lines get the
// no-column mark.
ChoiceCheck checkWorksheetChoice(WorksheetBoxes &boxes, const SheetMeasure &measure);

// The preview grid: at most 40 rows, the columns up to the right-most holding a non-blank
// cell within the used width plus 5.
struct PreviewGrid {
    int rows = 0;
    int columns = 0;
    std::vector<QString> cells; // rows x columns, row by row, as the cells hold them
    const QString &cell(int row, int column) const { return cells[std::size_t((row - 1) * columns + column - 1)]; }
};
PreviewGrid previewOf(const Worksheet &sheet);

// The import dialog's hand-over members.
struct SpreadsheetHandOver {
    QString copies;                 // lblExcelInfo(0)
    QString exclude;                // lblExcelInfo(1)
    std::array<QString, 5> lineSlots;   // lblExcelInfo(2..6)
    QString lines;                  // lblExcelInfo(7)
    QString consecutive;            // lblConsecutive
    QStringList sheets;             // ListSheets
    QString path;                   // lblimpSet
    // The chooser's reading of the workbook, so that the import reads it no more.
    std::shared_ptr<WorkbookCache> books;

    int copiesColumn() const;       // 0 for none
    bool isConsecutive() const;
    int firstRow() const;           // rows to exclude + 1
    // The column line i (from 1) comes from; 0 for a blank line.
    int lineColumn(int line) const;
};

// The message for a worksheet name the workbook does not have.
QString noWorksheetMessage(const QString &name);

// Every worksheet named in the hand-over, as the reader has them; a name that is not a
// worksheet of the workbook throws WorkbookError.
std::vector<const Worksheet *> chosenSheets(SpreadsheetReader &reader, const SpreadsheetHandOver &handOver,
                                            const ReadProgress &progress = {});

// The measuring pass: the widest printed width of the measured cells and the line count.
struct Measurement {
    int widest = 0;
    int lineCount = 0;
};
using TextWidth = std::function<int(const QString &)>;
Measurement measureCells(const std::vector<const Worksheet *> &sheets, const SpreadsheetHandOver &handOver,
                         const TextWidth &width);

// The font fit: the largest size from currentSize - 1 down to 5 at which the widest measured
// cell fits the label width, or 0. Each distinct text is measured once per size.
using SizedTextWidth = std::function<int(const QString &, int pointSize)>;
int fitFontSize(const std::vector<const Worksheet *> &sheets, const SpreadsheetHandOver &handOver, int labelWidth,
                int currentSize, const SizedTextWidth &width);

// The reader's rows as markers: trimmed line texts for lines 1..labLines and the copies, for
// every row from the first after the excluded ones to the last with a non-blank line cell,
// sheet after sheet.
struct SheetMarker {
    QStringList lines;
    int copies = 1;
};
void forEachMarker(const std::vector<const Worksheet *> &sheets, const SpreadsheetHandOver &handOver, int labLines,
                   const std::function<void(const SheetMarker &)> &marker);

// The reader: every marker of the chosen sheets written through out, each line trimmed and
// cut by fit, the lines per marker being the writer's. progress gets each marker's running
// number before it is written; false from it stops (the result is then false).
bool ExcelImport(const std::vector<const Worksheet *> &sheets, const SpreadsheetHandOver &handOver, const LineFit &fit,
                 MarkerWriter &out, const std::function<bool(qint64)> &progress);

// The import dialog's display of the measuring pass: lblLen (the caption, a blank and the
// width in inches to two places) and lblOLines.
QString maxLenText(const QString &caption, int widestTwips);
QString lineCountText(int lineCount);

} // namespace import
