#pragma once

#include "common/SetRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tools {

// Text without the blanks before and after it.
QString blanksTrimmed(const QString &text);

// Makes each of `count` line records (width + 2 bytes each, as the marker file holds them)
// what it stands for: its text blank-padded to the full width. Raises PelkError 59 for a
// record whose length word is out of range.
void padLineRecords(char *records, qsizetype count, int width = common::kLineWidth);

// Whether a stored marker line holds a text: anywhere in the whole line as stored, blank-padded
// to its width, compared exactly or with both sides upper-cased. An empty text is found nowhere.
class LineMatcher {
public:
    LineMatcher(const QString &text, bool caseSensitive, int width = common::kLineWidth);

    bool holds(const QString &storedLine) const;

    // The first of `count` padded line records (see padLineRecords) that holds the text, -1
    // when none does. A match never reaches over the end of a line into the next record.
    qsizetype firstHolding(const char *records, qsizetype count) const;

private:
    qsizetype firstHoldingOneByOne(const char *records, qsizetype count) const;
    // The first place where the text is, -1 for none, or -2 as soon as a byte `sharp` is met
    // (when watch is set): a character whose upper case is longer than itself.
    qsizetype firstCandidate(const unsigned char *s, qsizetype length, bool watch, unsigned char sharp) const;
    // The same 32 places at a time where the processor can, from p on; p ends where it stopped.
    qsizetype firstCandidateWide(const unsigned char *s, qsizetype length, qsizetype &p, bool watch,
                                 unsigned char sharp) const;
    bool matchesAt(const unsigned char *s, qsizetype at) const;

    QString m_text;      // as given, upper-cased when letter case does not count
    bool m_exact;
    int m_width, m_recordLength;
    bool m_never = false;       // nothing can hold the text
    bool m_oneByOne = false;    // every line compared as text, not as bytes
    QByteArray m_needle;        // the code-page bytes; their case keys when case does not count
    // Candidate filter on the first and the last byte: (byte | or) == value.
    unsigned char m_firstOr = 0, m_firstValue = 0, m_lastOr = 0, m_lastValue = 0;
};

// What the replacement does to one stored line.
struct LineReplacement {
    enum Change { Unchanged, Replaced, DoesNotFit };
    Change change = Unchanged;
    QString line; // the new line, blank-padded to the width, when replaced
};

// Replaces the first occurrence of search in a stored line: the line without its blanks before
// and after, the occurrence swapped for replacement, padded again. A line that holds search
// only together with its padding is unchanged; a result longer than the width does not fit.
LineReplacement replaceInLine(const QString &storedLine, const QString &search, const QString &replacement,
                              int width = common::kLineWidth);

// Why Move/Copy's OK refuses, and which box takes the focus.
struct MoveCopyRefusal {
    enum Box { From, To, MoveTo };
    int message = 0;
    Box focus = From;
};

// The OK checks in order: From or To empty (423), Move to empty (424), From outside the markers
// (425), To below From or past the markers (426), Move to past the new marker after the last,
// or below 1 (427).
std::optional<MoveCopyRefusal> checkMoveCopy(const QString &from, const QString &to, const QString &moveTo,
                                             qint32 mrkCount);

enum class MoveCopyKind { Move, Copy };

// Records of an index file, first to last; empty when first > last.
struct RecordRange {
    qint64 first = 1, last = 0;
    qint64 size() const { return last >= first ? last - first + 1 : 0; }
    bool operator==(const RecordRange &) const = default;
};

// The records of the new index in order, as ranges over the old one (records 1 to R, the header
// first), where a Copy's copies of markers a to e follow as records R + 1 on. The range of a
// Move that leaves every marker where it is (b from a to e + 1) is none at all.
QList<RecordRange> moveCopyRanges(MoveCopyKind kind, qint32 a, qint32 e, qint32 b, qint64 R);

} // namespace tools
