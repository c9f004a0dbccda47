/*
 * Turns the spreadsheet chooser's boxes and the import dialog's hand-over into column numbers,
 * checks them against a measured worksheet, and walks the chosen sheets' rows as markers. A column
 * box holds one character, and its code less NoColumnMark is the column number, so letterOfColumn
 * and columnOfBox undo each other. The hand-over's copiesColumn, firstRow and lineColumn feed
 * measureCells, fitFontSize and forEachMarker. ExcelImport reads rows through forEachMarker and
 * writes each one, its lines cut by the line fit, through a MarkerWriter.
 */
#include "import/SpreadsheetImport.h"

#include "common/Numbers.h"
#include "common/SetRecords.h"
#include "import/SetWriter.h"
#include "import/TextLayouts.h"

#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace import {

namespace {
constexpr int NoColumnMark = 64; // "@"

QString improperColumnsMessage()
{
    return QStringLiteral("You have entered an improper 'Columns for copies' or '1st, 2nd, 3rd, 4th or 5th import column'.");
}

// A box that starts with the no-column mark or a later character.
bool startsAtOrAfterMark(const QString &box) { return !box.isEmpty() && box.at(0).unicode() >= NoColumnMark; }

// The positions the measuring pass and the font fit look at: five, the copies column left out.
std::array<int, 5> measuredColumns(const SpreadsheetHandOver &h)
{
    // Example: consecutive mode with copies in column 2 gives {1, 0, 3, 4, 5}; the measuring walk
    // skips a 0 entry.
    std::array<int, 5> columns{};
    const int copies = h.copiesColumn();
    for (int i = 0; i < 5; ++i) {
        const int column = h.isConsecutive() ? i + 1 : h.lineColumn(i + 1);
        columns[std::size_t(i)] = column == copies ? 0 : column;
    }
    return columns;
}

template <typename Visit>
void forEachMeasuredText(const std::vector<const Worksheet *> &sheets, const SpreadsheetHandOver &h, Visit visit)
{
    // Texts are visited sheet by sheet and row by row from the first row after the excluded ones,
    // once per measured column, with control characters blanked and the result trimmed.
    const std::array<int, 5> columns = measuredColumns(h);
    for (const Worksheet *sheet : sheets)
        for (int r = h.firstRow(); r <= sheet->usedRows(); ++r)
            for (int column : columns)
                if (column > 0)
                    visit(common::blankControls(sheet->cellText(r, column)).trimmed());
}
} // namespace

int columnOfBox(const QString &box) { return box.isEmpty() ? 0 : int(box.at(0).unicode()) - NoColumnMark; }

QString letterOfColumn(int column) { return QString(QChar(char16_t(NoColumnMark + column))); }

int wholeValueOf(const QString &text) { return common::wholeNumberOf<int>(text); }

bool applyLinesBox(WorksheetBoxes &boxes)
{
    bool tooMany = false;
    // A value above 5 is cut to 5 in the box itself; a negative or non-numeric value clamps to 0
    // and empties every column box.
    if (wholeValueOf(boxes.lines) > 5) {
        tooMany = true;
        boxes.lines = QStringLiteral("5");
    }
    const int n = std::clamp(wholeValueOf(boxes.lines), 0, 5);
    for (int i = 0; i < n; ++i) {
        QString &box = boxes.columns[std::size_t(i)];
        if (!box.trimmed().isEmpty())
            continue;
        if (i == 0) {
            box = QStringLiteral("A");
        } else {
            const QString &before = boxes.columns[std::size_t(i - 1)];
            box = before.isEmpty() ? QStringLiteral("A") : QString(QChar(char16_t(before.at(0).unicode() + 1)));
        }
    }
    for (int i = n; i < 5; ++i)
        boxes.columns[std::size_t(i)].clear();
    return tooMany;
}

QString normalisedCopiesBox(const QString &text)
{
    // A box that is blank after trimming, or is exactly "0", becomes "0"; anything else is
    // returned upper-cased with its blanks kept.
    const QString t = text.trimmed();
    return t.isEmpty() || text == QLatin1String("0") ? QStringLiteral("0") : text.toUpper();
}

SheetMeasure measureSheet(const Worksheet &sheet)
{
    SheetMeasure m;
    m.rowCount = sheet.usedRows();
    // LastCol is the right-most column with a non-blank cell, or the whole used width when every
    // cell is blank.
    const int last = sheet.lastNonBlankColumn(sheet.usedColumns());
    m.lastCol = last > 0 ? last : sheet.usedColumns();
    return m;
}

ChoiceCheck checkWorksheetChoice(WorksheetBoxes &boxes, const SheetMeasure &measure)
{
    ChoiceCheck result;
    auto refuse = [&](ChoiceRefusal why, QString message, int box = -1) {
        result.refusal = why;
        result.message = std::move(message);
        result.box = box;
        return result;
    };
    if (boxes.copies.trimmed().isEmpty() || boxes.copies.trimmed() == QLatin1String("0"))
        boxes.copies = QStringLiteral("0");
    const bool copiesGiven = boxes.copies != QLatin1String("0");
    // First-and-consecutive mode tests no column box.
    const int lines = boxes.consecutive ? 0 : std::clamp(wholeValueOf(boxes.lines), 0, 5);
    // With a copies column, the column boxes need only start at or after the mark, and only the
    // copies column is tested against LastCol; outside consecutive mode, unused boxes become the
    // no-column mark.
    if (copiesGiven) {
        if (!startsAtOrAfterMark(boxes.copies))
            return refuse(ChoiceRefusal::ImproperCopies, improperColumnsMessage());
        for (int i = 0; i < lines; ++i)
            if (!startsAtOrAfterMark(boxes.columns[std::size_t(i)]))
                return refuse(ChoiceRefusal::ImproperColumns, improperColumnsMessage());
        for (int i = lines; i < 5 && !boxes.consecutive; ++i)
            boxes.columns[std::size_t(i)] = letterOfColumn(0);
        if (columnOfBox(boxes.copies) > measure.lastCol)
            return refuse(ChoiceRefusal::ImproperCopies, improperColumnsMessage());
    } else {
        // Without a copies column, each of the first lines boxes must be non-empty and within
        // LastCol, and the first one that fails names its box.
        for (int i = 0; i < lines; ++i) {
            const QString &box = boxes.columns[std::size_t(i)];
            if (box.isEmpty() || columnOfBox(box) > measure.lastCol)
                return refuse(ChoiceRefusal::ImproperColumnBox,
                              QStringLiteral("You have entered an improper Columns %1 to import.").arg(i + 1), i);
        }
    }
    // Rows to exclude may equal the row count but not exceed it.
    if (wholeValueOf(boxes.exclude) > measure.rowCount)
        return refuse(ChoiceRefusal::ExcludeExceedsRows, QStringLiteral("Rows to exclude exceed Rows in import file"));
    return result;
}

PreviewGrid previewOf(const Worksheet &sheet)
{
    PreviewGrid grid;
    // Example: 3 used columns that are all blank give a grid of 8 columns; cells beyond the used
    // range come back empty.
    const int scanWidth = sheet.usedColumns() + 5;
    const int last = sheet.lastNonBlankColumn(scanWidth);
    grid.columns = last > 0 ? last : scanWidth;
    grid.rows = std::min(sheet.usedRows(), 40);
    grid.cells.reserve(std::size_t(grid.rows * grid.columns));
    for (int r = 1; r <= grid.rows; ++r)
        for (int c = 1; c <= grid.columns; ++c)
            grid.cells.push_back(sheet.cellText(r, c));
    return grid;
}

int SpreadsheetHandOver::copiesColumn() const
{
    // A box before the no-column mark gives a negative column, which is read as none.
    if (copies == QLatin1String("0"))
        return 0;
    return std::max(columnOfBox(copies), 0);
}

bool SpreadsheetHandOver::isConsecutive() const { return wholeValueOf(consecutive) != 0; }

// A negative or non-numeric exclude count starts at row 1.
int SpreadsheetHandOver::firstRow() const { return std::max(wholeValueOf(exclude), 0) + 1; }

int SpreadsheetHandOver::lineColumn(int line) const
{
    // Consecutive lines come from columns 1, 2, 3 and on, with no upper bound.
    if (isConsecutive())
        return line;
    if (line < 1 || line > 5)
        return 0;
    return std::max(columnOfBox(lineSlots[std::size_t(line - 1)]), 0);
}

QString noWorksheetMessage(const QString &name) { return QStringLiteral("The workbook has no worksheet %1").arg(name); }

std::vector<const Worksheet *> chosenSheets(SpreadsheetReader &reader, const SpreadsheetHandOver &handOver,
                                            const ReadProgress &progress)
{
    std::vector<const Worksheet *> sheets;
    for (const QString &name : handOver.sheets) {
        const Worksheet *sheet = reader.sheet(name, progress);
        // The reader loads a sheet when it is first asked for it, so this is where a worksheet's
        // cells get read.
        if (!sheet)
            throw WorkbookError(noWorksheetMessage(name));
        sheets.push_back(sheet);
    }
    return sheets;
}

Measurement measureCells(const std::vector<const Worksheet *> &sheets, const SpreadsheetHandOver &handOver,
                         const TextWidth &width)
{
    Measurement m;
    for (const Worksheet *sheet : sheets) {
        // Each sheet overwrites lineCount, so the last sheet decides; in consecutive mode it is
        // that sheet's used width, plus one when there is a copies column.
        if (handOver.isConsecutive())
            m.lineCount = sheet->usedColumns() + (handOver.copiesColumn() ? 1 : 0);
        else
            m.lineCount = wholeValueOf(handOver.lines);
    }
    // Widths are cached per distinct text, so repeated cells cost one width call.
    std::unordered_map<QString, int> seen;
    forEachMeasuredText(sheets, handOver, [&](const QString &text) {
        const auto [it, fresh] = seen.try_emplace(text, 0);
        if (fresh)
            it->second = width(text);
        m.widest = std::max(m.widest, it->second);
    });
    return m;
}

int fitFontSize(const std::vector<const Worksheet *> &sheets, const SpreadsheetHandOver &handOver, int labelWidth,
                int currentSize, const SizedTextWidth &width)
{
    // Sizes below 5 are never tried, so a current size of 5 or less gives 0 at once.
    if (currentSize - 1 < 5)
        return 0;
    QSet<QString> distinct;
    forEachMeasuredText(sheets, handOver, [&](const QString &text) { distinct.insert(text); });
    for (int size = currentSize - 1; size >= 5; --size) {
        int widest = 0;
        for (const QString &text : distinct) {
            widest = std::max(widest, width(text, size));
            // Measuring for this size stops at the first text that is too wide.
            if (widest > labelWidth)
                break;
        }
        if (widest <= labelWidth)
            return size;
    }
    return 0;
}

void forEachMarker(const std::vector<const Worksheet *> &sheets, const SpreadsheetHandOver &handOver, int labLines,
                   const std::function<void(const SheetMarker &)> &marker)
{
    const int copiesColumn = handOver.copiesColumn();
    std::vector<int> columns;
    for (int i = 1; i <= labLines; ++i)
        columns.push_back(handOver.lineColumn(i));
    for (const Worksheet *sheet : sheets) {
        const int first = handOver.firstRow();
        // Trailing rows whose every line cell is blank are dropped, while blank rows between
        // filled ones still become markers. With no line column at all, every row counts as blank
        // and nothing is produced.
        int last = sheet->usedRows();
        auto blankRow = [&](int r) {
            return std::all_of(columns.begin(), columns.end(),
                               [&](int c) { return c <= 0 || sheet->cellText(r, c).trimmed().isEmpty(); });
        };
        while (last >= first && blankRow(last))
            --last;
        for (int r = first; r <= last; ++r) {
            SheetMarker m;
            // Copies is the cell's whole value but at least 1, so a blank, zero or text cell gives
            // one copy; without a copies column it is 1.
            m.copies = copiesColumn ? std::max(wholeValueOf(sheet->cellText(r, copiesColumn).trimmed()), 1) : 1;
            for (int c : columns)
                m.lines << (c > 0 ? sheet->cellText(r, c).trimmed() : QString());
            marker(m);
        }
    }
}

bool ExcelImport(const std::vector<const Worksheet *> &sheets, const SpreadsheetHandOver &handOver, const LineFit &fit,
                 MarkerWriter &out, const std::function<bool(qint64)> &progress)
{
    qint64 shown = 0;
    bool going = true;
    QStringList records;
    forEachMarker(sheets, handOver, out.labLines(), [&](const SheetMarker &m) {
        // Once progress returns false, the walk still visits the remaining rows but writes nothing
        // more, and going carries the false out.
        if (!going || !(going = progress(++shown)))
            return;
        records.clear();
        for (const QString &line : m.lines)
            records << fit.fit(line);
        out.writeMarker(records, m.copies);
    });
    return going;
}

QString maxLenText(const QString &caption, int widestTwips)
{
    // 1440 twips make an inch, so 2880 twips show as 2.00.
    return caption + QLatin1Char(' ') + QString::number(widestTwips / 1440.0, 'f', 2);
}

QString lineCountText(int lineCount) { return QStringLiteral(" No. of lines: ") + QString::number(lineCount); }

} // namespace import
