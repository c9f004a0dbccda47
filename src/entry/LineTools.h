#pragma once

#include "common/SetRecords.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace entry {

// The line tools of label entry as plain functions over the edit grid's lines. The window
// passes the grid (LabLines texts), CurLine and the previous marker's preview captions
// (escaped as the labels show them), and then acts on what a tool asks for next.

// What the window does after a tool has run.
enum class ToolNext {
    Nothing,            // the focus stays where it is
    FocusCurrent,       // the focus goes to the current line
    FocusCurrentAtEnd,  // the focus goes to the current line, caret behind its text
    FocusNext,          // CurLine has moved on by one: the focus goes to that line
    FocusFirst,         // the focus goes to line 0
    Accept,             // CurLine is the last line: press Accept
};

// A grid line holds at most this many characters; text set into it is cut there.
constexpr int kGridLineMax = common::kLineWidth;

// Line j of the previous marker from its preview caption: trimmed, "&&" back to "&".
QString previousLine(const QString &caption);

// After a tool has filled the current line: Accept on the last line, else on to the next.
ToolNext advanceFrom(qint16 &curLine, int labLines);

// The +1 at end text: the previous line with its trailing number (numeric mode) or letter
// (alpha mode) advanced by one; none when the line does not qualify or the result would
// not fit a grid line.
std::optional<QString> plusOneAtEnd(const QString &source, bool alpha);

// The tools. Each edits grid in place and returns what the window does next.
ToolNext AddOneAtEnd(QStringList &grid, qint16 &curLine, const QStringList &prevCaptions, bool alpha);
ToolNext DupLine(QStringList &grid, qint16 &curLine, const QStringList &prevCaptions);
ToolNext DupLab(QStringList &grid, qint16 &curLine, const QStringList &prevCaptions);
// wholeMarker: the "From Center" mode (MnuDrStndr); else the lines 2 and 3 mode.
ToolNext DupRev(QStringList &grid, qint16 &curLine, const QStringList &prevCaptions, bool wholeMarker);
ToolNext Fill(QStringList &grid, qint16 &curLine);
// widthTwips: the printer width of a text in the set's font; lineTwips the printable length.
ToolNext AddRight(QStringList &grid, qint16 &curLine, int lineTwips, const std::function<int(const QString &)> &widthTwips);
// Constant button index (0 to 3) appended to the current line.
ToolNext AppendConstant(QStringList &grid, qint16 curLine, const common::SetHeader &hdr, int index);

// Mirror settings copied when label entry opens.
struct MirrorSettings {
    QChar separator = QLatin1Char('/');
    bool withBlank = false;  // MirrorBlank = 1
    bool doubleSided = false; // MirrorDbl = 1 on a double-sided set (DblSided = -1)
};
// The mirrored text of a source line; none when it holds no separator before its end.
std::optional<QString> mirrorText(const QString &source, QChar separator, bool withBlank);
ToolNext MirrorLine(QStringList &grid, qint16 &curLine, const QStringList &prevCaptions, const MirrorSettings &m);

} // namespace entry
