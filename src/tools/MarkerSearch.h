#pragma once

#include "common/Errors.h"
#include "common/RecordFile.h"
#include "tools/SearchRules.h"

#include <QString>
#include <optional>

namespace tools {

// The open set as the search dialogs read it: the index file, the marker file and the lines a
// marker has.
struct OpenSet {
    common::RecordFile &index;
    common::RecordFile &markers;
    int lines;
};

// The first marker from first to last one of whose lines holds the matcher's text; none when
// no marker does. Reads many markers at a time. Raises PelkError.
std::optional<qint32> findMarker(const OpenSet &set, const LineMatcher &matcher, qint32 first, qint32 last);

// Replaces search in each of a marker's lines (their records in lineRecords, padded) and writes
// the lines in one write when any changed, setting *wrote. Returns the lines that did not fit.
// Raises PelkError.
int replaceInMarker(const OpenSet &set, qint32 mrkFirst, const QByteArray &lineRecords, const QString &search,
                    const QString &replacement, bool *wrote = nullptr);

// The padded lines of a marker (its index record in rec, its number for the error). Raises
// PelkError.
QByteArray readMarkerLines(const OpenSet &set, const common::MarkerIndexRecord &rec, qint32 marker);

// The replacement over markers 1 to count: how many lines did not fit, the markers written, and
// the failure that stopped it (markers before the failing one keep what was written).
struct ReplaceAllOutcome {
    qint64 notFit = 0;
    qint64 replaced = 0;
    std::optional<common::PelkError> failure;
};
ReplaceAllOutcome replaceInAllMarkers(const OpenSet &set, const QString &search, const QString &replacement,
                                      qint32 count);

} // namespace tools
