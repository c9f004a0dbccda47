#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace import {

// A workbook that cannot be used, with the message the operator sees.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// One worksheet's values, read whole and kept for the operation that asked for it.
class Worksheet {
public:
    // The last row and column holding a value, counted from A1; 0 for a blank sheet.
    int usedRows() const { return m_usedRows; }
    int usedColumns() const { return m_usedColumns; }
    // The cell's value as text, untrimmed; empty for an empty cell, an error cell or a
    // position outside the sheet. Rows and columns from 1.
    QString cellText(int row, int column) const;
    // The right-most column up to `width` holding a cell that is not blank once trimmed; 0
    // when there is none.
    int lastNonBlankColumn(int width) const;

private:
    friend class SheetBuilder;
    int m_usedRows = 0;
    int m_usedColumns = 0;
    // Cells sorted by row, then column; m_rowStart[r] is the first cell of row r.
    std::vector<std::uint32_t> m_rowStart;
    std::vector<std::uint16_t> m_columns;
    std::vector<QString> m_texts;
};

struct ReaderLimits {
    std::int64_t partBytes = 256LL << 20;     // inflated size of one zip part
    std::int64_t workbookBytes = 512LL << 20; // inflated size of all parts read
    std::size_t storedCells = 5000000;
    // The .xls converter: empty finds ssconvert in the absolute folders of PATH.
    QString converterPath;
    std::int64_t converterAddressSpace = 1LL << 30;
    int converterCpuSeconds = 30;
    int converterWallMilliseconds = 60000;
    std::int64_t converterOutputBytes = 256LL << 20;
};

// Called now and then while a workbook is read, so that a window can show that work goes on.
using ReadProgress = std::function<void()>;

// A workbook opened for reading: .xlsx/.xlsm (a zip package) read here, .xls (an OLE2
// compound file) converted to a package by Gnumeric's ssconvert in a child process under
// limits and then read the same way. The format comes from the file's content, never its
// name. Nothing is ever written to the workbook. Every failure throws WorkbookError; a sheet
// is used only when it was read completely.
class SpreadsheetReader {
public:
    ~SpreadsheetReader();
    SpreadsheetReader(const SpreadsheetReader &) = delete;
    SpreadsheetReader &operator=(const SpreadsheetReader &) = delete;

    static std::unique_ptr<SpreadsheetReader> open(const QString &path, const ReaderLimits &limits = {},
                                                   const ReadProgress &progress = {});
    // A zip package held in memory, named for the messages.
    static std::unique_ptr<SpreadsheetReader> openZipBytes(const QByteArray &bytes, const QString &name,
                                                           const ReaderLimits &limits = {});

    // Worksheets (never chart sheets) in workbook order, from 0.
    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int index) const;
    // The worksheet of that name in any case, read on first use and kept; nullptr when there
    // is none.
    const Worksheet *sheet(const QString &name, const ReadProgress &progress = {});

    // The message for a file that is neither kind of workbook.
    static QString notWorkbookMessage();
    // The message for an .xls workbook on a machine without the converter.
    static QString converterMissingMessage(const QString &name);

    class Zip;

private:
    struct SheetEntry {
        QString name;
        QString part;
        std::unique_ptr<Worksheet> data;
    };
    SpreadsheetReader(const QString &name, const ReaderLimits &limits);
    void openZip();
    void loadXlsx(SheetEntry &entry, const ReadProgress &progress);
    QByteArray convertXls(const ReadProgress &progress);
    [[noreturn]] void fail(const QString &reason, const QString &detail = {}) const;

    QString m_path;
    QString m_name;
    ReaderLimits m_limits;
    std::unique_ptr<Zip> m_zip;
    std::vector<SheetEntry> m_sheets;
    // Shared parts of a package, read when the first sheet is.
    bool m_sharedLoaded = false;
    QString m_sharedStringsPart;
    QString m_stylesPart;
    bool m_date1904 = false;
    std::vector<QString> m_sharedStrings;
    std::vector<std::uint8_t> m_styleIsDate; // per cell format: 0 no, 1 date, 2 time only
};

} // namespace import
