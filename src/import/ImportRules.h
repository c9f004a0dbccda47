#pragma once

#include "import/SpreadsheetImport.h"
#include "import/TextLayouts.h"

#include <QString>
#include <optional>

namespace import {

// What the chooser hands to the import dialog.
struct ImportRequest {
    QString path;    // the chosen file
    int type = kStraight;
    QString caption; // the chooser's caption
    // Delimited files: the chooser's options, the number of scores and the pre-scan.
    QChar delim = QLatin1Char(',');
    bool linesMode = false;
    bool copiesField = false;
    QString scores = QStringLiteral("0");
    PreScan scan;
    // Workbooks: the chosen worksheets and columns.
    SpreadsheetHandOver workbook;
};

// Types whose files are pre-scanned at load and read without a measuring pass.
bool isSetLayout(int type);

// The chooser's name test of a type on the chosen path.
bool nameTestPasses(int type, const QString &path);

// The index file of a version ("00", "01", ...) of the set in the folder: the one spelled as the
// name is given, else one in another letter case; none when there is no such file. The folder's
// entries, when the caller has just listed it, spare the listing.
std::optional<QString> existingVersion(const QString &folder, const QString &name, const QString &version,
                                       const QStringList *listed = nullptr);

// Characters per inch read from a "cpi" font name: the characters before the first "cpi",
// trailing blanks removed; by the font rule its last 3 when it holds a "." else its last 2; by
// the point-code rule its last 2, or its last 1 when the one before is a blank. 0 when the name
// gives none.
float fontCpi(const QString &fontName);
float pointCodeCpi(const QString &fontName);
bool isCpiFont(const QString &fontName);

// Whether a point code fits a fixed-pitch font of this code-per-inch value (120 / cpi): the
// code itself or with 600, 700 or 800 added.
bool fixedPitchFits(float pointCode, float cpiPoint);

// Characters that fit one line, as the dialog shows them (" 25 ").
QString charsPerLineText(float pointCode, int labelWidth, bool landscape);

// Lines a label side holds at a line height: Int(height / linPinch), 0 without a height.
int maxLinesFor(int heightTwips, int linPinch);

// The import's lines check: the message refusing the text (87 or 88), 0 when it passes and
// then lines holds the count.
int checkImportLines(const QString &text, int maxLines, qint16 &lines);

// The default set name from a file path: the file name before ".xls" for a workbook, else
// empty.
QString defaultSetName(const QString &path);

} // namespace import
