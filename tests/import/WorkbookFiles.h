#pragma once

// Workbook files for the reader tests: zip packages written byte by byte (so a test can
// damage exactly one field), minimal workbooks from sheet XML, and files on disk.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <optional>
#include <vector>

namespace importtest {

struct ZipEntry {
    QString name;
    QByteArray content;                  // inflated bytes, deflated by the writer
    std::optional<QByteArray> deflated;  // raw deflate data given as is (content unused)
    std::uint32_t crc = 0;               // with `deflated`: the real CRC-32
    std::uint64_t size = 0;              // with `deflated`: the real inflated size
    std::optional<std::uint32_t> claimedCrc;
    std::optional<std::uint32_t> claimedSize;
};

inline ZipEntry entry(const QString &name, const QByteArray &content)
{
    ZipEntry e;
    e.name = name;
    e.content = content;
    return e;
}

QByteArray zipPackage(const std::vector<ZipEntry> &entries);

// The parts of a workbook whose worksheets hold the given sheetData contents ("<row ...>").
// Sheets are named "Sheet1", "Sheet2"...; `sharedStrings` and `styles` are added when given.
std::vector<ZipEntry> workbookParts(const std::vector<QByteArray> &sheetData, const QByteArray &sharedStrings = {},
                                    const QByteArray &styles = {});

// An entry whose part inflates to `size` blanks, following `prefix`, from about size/1000
// deflated bytes.
ZipEntry blankBomb(const QString &name, const QByteArray &prefix, std::uint64_t size);

// sheetData rows from texts: one text per row, cells separated by "|", written as inline
// strings from column A; an empty cell is left out.
QByteArray sheetRows(const QStringList &rows);

// A workbook package of sheets made by sheetRows, with extra sheetData XML after the rows of
// the last sheet.
QByteArray bookPackage(const std::vector<QStringList> &sheets, const QByteArray &extraRows = {});

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

} // namespace importtest
