#pragma once

#include "common/SetRecords.h"
#include "sets/MarkerFile.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"

#include <QList>
#include <QStringList>
#include <ostream>
#include <gtest/gtest.h>

namespace testing_support {

// A marker as an operator sees it: the lines, copies and flags.
struct Marker {
    QStringList lines;
    qint32 copies = 1;
    QString flags = QStringLiteral("      ");
    bool operator==(const Marker &) const = default;
};

using Markers = QList<Marker>;

// Failures show the first markers, not the bytes of a list.
inline void PrintTo(const Markers &ms, std::ostream *os)
{
    *os << ms.size() << " markers";
    for (qsizetype k = 0; k < qMin<qsizetype>(ms.size(), 6); ++k)
        *os << " [" << ms[k].lines.join('|').toStdString() << " x" << ms[k].copies << "]";
}

// The markers of a set in the current layout, read as label entry reads them: through the
// marker file given, or the one the index takes. A line past the end of the marker file fails
// the test and reads as "<missing>".
inline Markers readMarkers(const QString &idxPath, QString mrkPath = {})
{
    const common::SetHeader h = sets::readSetHeader(idxPath);
    const int lines = sets::labLinesFor(h);
    if (mrkPath.isEmpty())
        mrkPath = sets::markerFileOf(idxPath).path;
    const QByteArray idx = fileBytes(idxPath), mrk = fileBytes(mrkPath);
    Markers out;
    const qint64 count = idx.size() / common::kMarkerIndexLength - common::kHeaderIndexRecords;
    for (qint64 k = 1; k <= count; ++k) {
        const auto rec = common::MarkerIndexRecord::decode(
            idx.mid((k + common::kHeaderIndexRecords - 1) * common::kMarkerIndexLength, common::kMarkerIndexLength));
        Marker m{{}, rec.MrkCopies, rec.MrkFlags};
        for (int i = 0; i < lines; ++i) {
            const qint64 at = (static_cast<qint64>(rec.MrkFirst) + i - 1) * common::kMarkerLineLength;
            const bool inFile = at >= 0 && at + common::kMarkerLineLength <= mrk.size();
            EXPECT_TRUE(inFile) << "marker " << k << " line " << i;
            m.lines.append(inFile
                               ? common::MarkerLineRecord::decode(mrk.mid(at, common::kMarkerLineLength)).Text.trimmed()
                               : QStringLiteral("<missing>"));
        }
        out.append(m);
    }
    return out;
}

} // namespace testing_support
