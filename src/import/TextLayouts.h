#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

namespace import {

class LineReader;
class MarkerWriter;

// The import type codes.
enum ImportType { kStraight = 1, kDelimited = 2, kColumns78 = 3, kWorkbook = 4, kOtherType1 = 5,
                  kOtherType2 = 6, kXmt = 7, kOtherComma = 8 };

// Printed width of a text in twips, in the set's font and size.
using WidthFn = std::function<int(const QString &)>;

// Called before each marker (or row) with the running number to show; false stops the read.
using Progress = std::function<bool(qint64 shown)>;

// How a text file is cut into markers.
struct TextLayout {
    int type = kStraight;
    int lines = 1;            // lines per marker in use: both sides of a double-sided set
    QChar delim = QLatin1Char(',');
    bool linesMode = true;    // delimited: the fields of a row are the lines of a marker
    bool copiesField = false; // delimited: the last field of a row holds the copies
    int scores = 0;           // delimited, Lines mode: a row holds scores + 1 markers
    int markerFields = 0;     // delimited, Marker mode: the pre-scan's most fields on a row
};

// Fits a stored line to the label: blanks around it removed; while it prints wider than the
// label one character goes from its end (or its start); then at most 122 characters stay,
// the first ones (or the last ones); blanks that a cut leaves at an end go too.
struct LineFit {
    WidthFn width;
    int labelWidth = 0;
    bool cutLeft = false;
    bool keepEnd = false;
    // The measuring pass found every line within the label: nothing needs measuring again.
    bool allFit = false;
    QString fit(const QString &line) const;
    QString fitStored(const QString &line) const; // only the 122-character rule
};

// Blanks (spaces) removed at both ends.
QString trimBlanks(const QString &text);
// A delimited field: blanks removed, then one pair of surrounding double quotes and blanks
// again.
QString delimitedField(const QString &field);
// The numeric value of a text as a copy count: blanks, tabs and line feeds ignored, rounded
// half to even, held within 32 bits.
qint32 copiesOf(const QString &text);

// The delimited pre-scan: the most fields on one line and the longest field.
struct PreScan {
    int fields = 0;
    int longest = 0;
};
PreScan ReadImpFil(LineReader &reader, QChar delim);

// The widest printed line the reader of the layout will store, in twips (0 for a file
// without lines). Type 8 has no measuring pass.
qint32 measureText(const TextLayout &layout, LineReader &reader, const WidthFn &width);

// Reads the file into markers by the layout; false when progress stopped it.
bool readText(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
              const Progress &progress);

// The readers behind readText, one per layout.
bool AscStraight(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                 const Progress &progress);
bool AscDelLines(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                 const Progress &progress);
bool AscDelScores(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                  const Progress &progress);
bool AscDelMarker(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                  const Progress &progress);
bool AsciiOther(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                const Progress &progress);

// Type 8's line from two fields: spread apart to fill the label, or the first field followed
// by as much of the second as fits; the first alone when the second is empty.
QString spreadFields(const QString &first, const QString &second, const LineFit &fit);

} // namespace import
