/*
 * Rules without state for the import dialog: which types are pre-scanned set layouts, the
 * chooser's file-name test, finding the index file of a set version, reading characters per inch
 * from a "cpi" font name, fitting a point code to that pitch, characters per line, the line-count
 * check and the default set name. Each function works only on its arguments and on the sets and
 * paths helpers it calls.
 */
#include "import/ImportRules.h"

#include "common/Paths.h"
#include "sets/PointRules.h"
#include "sets/SetFiles.h"

#include <QFileInfo>
#include <cmath>

namespace import {

bool isSetLayout(int type) { return type == kOtherType1 || type == kOtherType2 || type == kXmt; }

bool nameTestPasses(int type, const QString &path)
{
    const QString lower = path.toLower();
    if (type == kWorkbook)
        return lower.contains(QLatin1String(".xls"));
    // The endings are indexed by type - kOtherType1, so the types from kOtherType1 to kOtherComma
    // must be four consecutive values in this order.
    static const char *const endings[] = {".ind", ".dta", ".xmt", ".txt"};
    if (type >= kOtherType1 && type <= kOtherComma) {
        QString t = lower;
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        // Trailing blanks are removed before the test, so "data.DTA  " passes for other type 2.
        return t.right(4) == QLatin1String(endings[type - kOtherType1]);
    }
    // Every other type passes whatever the name.
    return true;
}

std::optional<QString> existingVersion(const QString &folder, const QString &name, const QString &version,
                                       const QStringList *listed)
{
    for (const QString &file : sets::findSetIndexFiles(folder, name, listed))
        if (file.right(2) == version)
            return common::paths::join(folder, file);
    return std::nullopt;
}

namespace {
QString beforeCpi(const QString &fontName)
{
    const qsizetype at = fontName.toLower().indexOf(QLatin1String("cpi"));
    // Without "cpi", indexOf gives -1 and the head is empty, so both cpi rules give 0.
    QString head = fontName.left(std::max<qsizetype>(at, 0));
    while (head.endsWith(QLatin1Char(' ')))
        head.chop(1);
    return head;
}

float positive(double v) { return v > 0 && std::isfinite(v) ? static_cast<float>(v) : 0.0f; }
} // namespace

bool isCpiFont(const QString &fontName) { return fontName.toLower().contains(QLatin1String("cpi")); }

float fontCpi(const QString &fontName)
{
    const QString head = beforeCpi(fontName);
    return positive(sets::numberOfText(head.right(head.contains(QLatin1Char('.')) ? 3 : 2)));
}

float pointCodeCpi(const QString &fontName)
{
    const QString head = beforeCpi(fontName);
    // "Draft 5 cpi" gives the head "Draft 5"; the character before its last is a blank, so only
    // "5" is read.
    const bool oneDigit = head.size() >= 2 && head.at(head.size() - 2) == QLatin1Char(' ');
    return positive(sets::numberOfText(head.right(oneDigit ? 1 : 2)));
}

bool fixedPitchFits(float pointCode, float cpiPoint)
{
    // Exact float equality: a point code of 12 fits a cpiPoint of 12, and so do 612, 712 and 812.
    for (float base : {0.0f, 600.0f, 700.0f, 800.0f})
        if (pointCode == cpiPoint + base)
            return true;
    return false;
}

QString charsPerLineText(float pointCode, int labelWidth, bool landscape)
{
    const float pitch = sets::CalcPitch(pointCode);
    float point = pointCode;
    // Removes the fixed-pitch base: 712 becomes 12.
    if (point > 800)
        point -= 800;
    else if (point > 700)
        point -= 700;
    else if (point > 600)
        point -= 600;
    const double inches = labelWidth / 1440.0;
    // Portrait uses the pitch: 2880 twips is 2 inches, and at a pitch of 12 that gives 24, shown
    // as " 24 ".
    const double n = landscape ? (point > 0 ? 72.0 / point * inches : 0) : inches * pitch;
    const long whole = static_cast<long>(std::floor(n));
    // Only a count of 0 or more gets the leading blank.
    return (whole >= 0 ? QStringLiteral(" ") : QString()) + QString::number(whole) + QLatin1Char(' ');
}

int maxLinesFor(int heightTwips, int linPinch) { return linPinch > 0 ? heightTwips / linPinch : 0; }

int checkImportLines(const QString &text, int maxLines, qint16 &lines)
{
    const double value = sets::numberOfText(text);
    const qint16 n = sets::toWholeNumber(value);
    // The rounded count must be at least 1, but the upper test uses the unrounded value, so 6.4
    // against a maximum of 6 gives 88.
    if (n < 1)
        return 87;
    if (value > maxLines || value > sets::kMaxSetLines)
        return 88;
    lines = n;
    return 0;
}

QString defaultSetName(const QString &path)
{
    const QString file = QFileInfo(path).fileName();
    const qsizetype at = file.toLower().indexOf(QLatin1String(".xls"));
    // The match ignores letter case, so "Book.XLSX" gives "Book"; a name without ".xls" gives an
    // empty name.
    return at >= 0 ? file.left(at) : QString();
}

} // namespace import
