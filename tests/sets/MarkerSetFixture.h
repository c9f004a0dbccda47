#pragma once

#include "common/Database.h"
#include "common/Errors.h"
#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "sets/SetFiles.h"

#include <QFile>
#include <QStringList>
#include <array>
#include <tuple>

namespace testing_support {

// A marker as a fixture writes it.
struct FixtureMarker {
    QStringList lines;
    qint32 copies = 1;
    QString flags = QStringLiteral("      ");
    qint16 ser1Lev = 0;
    // From, To, Inc and Lev of serial groups 1 to 3; when given, these replace ser1Lev.
    QList<std::array<qint16, 4>> groups{};
};

inline common::SetHeader fixtureHeader(qint16 setLines, bool doubleSided = false)
{
    common::SetHeader h;
    h.SetDsc = QStringLiteral("Fixture");
    h.SetProd = 68;
    h.SetPoint = 10;
    h.SetJust = QStringLiteral("0");
    h.SetLines = setLines;
    h.SetDbl = doubleSided ? -1 : 0;
    h.SetFont = QStringLiteral("Arial");
    h.SetStamp = common::kCurrentSetStamp;
    return h;
}

// Writes a set in the current layout: markers in order with compact lines, each line padded
// to 122 as label entry stores it. The marker file is spelled as Set Entry spells it unless
// another spelling is given.
inline void writeFixtureSet(const QString &idxPath, const common::SetHeader &h, const QList<FixtureMarker> &markers,
                            QString mrkPath = {})
{
    if (mrkPath.isEmpty())
        mrkPath = sets::markerPathFor(idxPath);
    QFile::remove(idxPath);
    QFile::remove(mrkPath);
    sets::writeSetHeader(idxPath, h);
    common::RecordFile idx(idxPath, common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite);
    common::RecordFile mrk(mrkPath, common::kMarkerLineLength, common::RecordFile::Mode::ReadWrite);
    const int lines = sets::labLinesFor(h);
    for (int k = 0; k < markers.size(); ++k) {
        common::MarkerIndexRecord r;
        r.MrkFirst = k * lines + 1;
        r.MrkCopies = markers[k].copies;
        r.Ser1Lev = markers[k].ser1Lev;
        const auto &g = markers[k].groups;
        if (g.size() > 0)
            std::tie(r.Ser1Frm, r.Ser1To, r.Ser1Inc, r.Ser1Lev) = std::tuple(g[0][0], g[0][1], g[0][2], g[0][3]);
        if (g.size() > 1)
            std::tie(r.Ser2Frm, r.Ser2To, r.Ser2Inc, r.Ser2Lev) = std::tuple(g[1][0], g[1][1], g[1][2], g[1][3]);
        if (g.size() > 2)
            std::tie(r.Ser3Frm, r.Ser3To, r.Ser3Inc, r.Ser3Lev) = std::tuple(g[2][0], g[2][1], g[2][2], g[2][3]);
        r.MrkFlags = markers[k].flags;
        idx.write(k + 6, r.encode());
        for (int i = 0; i < lines; ++i)
            mrk.write(r.MrkFirst + i,
                      common::MarkerLineRecord{markers[k].lines.value(i).leftJustified(common::kLineWidth)}.encode());
    }
}

// Makes product 68 a label of 2 by 1 inches, on which a set of the older layout at point 10
// holds 24 characters a line.
inline void makeProduct68TwoByOneInches(common::db::Recordset &rsProd)
{
    rsProd.setIndex("ProdIdx");
    rsProd.Seek("=", 68);
    if (rsProd.NoMatch())
        throw common::PelkError(common::ErrNoCurrentRecord);
    rsProd.Edit();
    rsProd.setValue("LabWdth", 2880);
    rsProd.setValue("LabHt", 1440);
    rsProd.Update();
}

// Writes a set in the older layout, as a label of 2 by 1 inches at point 10 holds it (see
// makeProduct68TwoByOneInches): a 192-byte header without a stamp, 32-byte index records and
// line records of 26 bytes.
inline void writeOldFixtureSet(const QString &idxPath, const common::SetHeader &h, const QList<FixtureMarker> &markers)
{
    const QString mrkPath = sets::markerPathFor(idxPath);
    QFile::remove(idxPath);
    QFile::remove(mrkPath);
    common::RecordFile idx(idxPath, 32, common::RecordFile::Mode::ReadWrite);
    common::RecordFile mrk(mrkPath, 26, common::RecordFile::Mode::ReadWrite);
    const QByteArray head = h.encode().left(188) + QByteArray(4, '\0');
    for (int k = 0; k < 6; ++k)
        idx.write(k + 1, head.mid(k * 32, 32));
    const int lines = sets::labLinesFor(h);
    for (int k = 0; k < markers.size(); ++k) {
        common::MarkerIndexRecord r;
        r.MrkFirst = k * lines + 1;
        r.MrkCopies = markers[k].copies;
        idx.write(k + 7, r.encode().left(32));
        for (int i = 0; i < lines; ++i)
            mrk.write(r.MrkFirst + i, common::MarkerLineRecord{markers[k].lines.value(i)}.encode(26));
    }
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline common::MarkerIndexRecord indexRecordAt(const QString &idxPath, qint64 marker)
{
    common::RecordFile f(idxPath, common::kMarkerIndexLength, common::RecordFile::Mode::Read);
    QByteArray b;
    f.read(marker + common::kHeaderIndexRecords, b);
    return common::MarkerIndexRecord::decode(b);
}

// Line record k of a marker file, trimmed; the length word in length.
inline QString lineAt(const QString &mrkPath, qint64 k, int *length = nullptr)
{
    common::RecordFile f(mrkPath, common::kMarkerLineLength, common::RecordFile::Mode::Read);
    QByteArray b;
    f.read(k, b);
    const common::MarkerLineRecord r = common::MarkerLineRecord::decode(b);
    if (length)
        *length = static_cast<int>(r.Text.size());
    return r.Text.trimmed();
}

inline qint64 markerCountOf(const QString &idxPath)
{
    return sets::markerCountForLength(QFile(idxPath).size());
}

} // namespace testing_support
