#include "printing/SerialEngine.h"

#include "common/RecordFile.h"
#include "common/SetRecords.h"

namespace printing {

using sets::SerialField;
using sets::SerialGroup;

SerialScan FindSerialFields(const QStringList &lines, const sets::SerialPlaceholders &ph, const SerialGroups &groups)
{
    SerialScan scan;
    scan.SerFlds = sets::CountSerFields(lines, ph);
    for (int f = 0; f < scan.SerCount(); ++f) {
        const SerialGroup &g = groups[static_cast<size_t>(f)];
        if (!g.inUse())
            continue;
        auto &row = scan.LevTbl[static_cast<size_t>(g.Lev - 1)];
        size_t o = 0;
        while (row[o] != 0)
            ++o;
        if (o == 0)
            ++scan.LevelsUsed;
        row[o] = static_cast<qint16>(f + 1);
    }
    return scan;
}

QString serialText(const SerialField &field, const SerialGroup &group, int k, bool backwards)
{
    const qint64 start = backwards ? group.To : group.From;
    const qint64 step = backwards ? -qint64(group.Inc) : qint64(group.Inc);
    qint64 value = start + (qint64(k) - 1) * step;
    if (field.type == sets::kSerialNumeric) {
        const QString digits = QString::number(static_cast<qint32>(value));
        if (digits.size() >= field.width)
            return digits;
        return QString(std::min<qsizetype>(field.width - digits.size(), 6), QLatin1Char('0')) + digits;
    }
    // The six codes between "Z" and "a" are never letters of a field.
    constexpr qint64 afterZ = 91, firstSmall = 97;
    if (step > 0 && start < afterZ && value >= afterZ)
        value += 6;
    else if (step < 0 && start >= firstSmall && value < firstSmall)
        value -= 6;
    return QString(QChar(static_cast<char16_t>(std::clamp<qint64>(value, 0, 0xFFFF))));
}

namespace {

int leadingBlanks(const QString &s)
{
    int n = 0;
    while (n < s.size() && s.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

} // namespace

void SubstSerial(QStringList &Lev1Line, const QStringList &LoadLine, const SerialScan &scan, const SerialGroups &groups,
                 int f, int k1, bool backwards)
{
    const SerialField &field = scan.SerFlds[f];
    const auto text = [&](int g) {
        return serialText(scan.SerFlds[g], groups[static_cast<size_t>(g)], k1, backwards);
    };
    qsizetype pos = field.start - 1 + leadingBlanks(LoadLine.value(field.line));
    for (qint16 number : scan.LevTbl[0]) {
        if (number == 0 || number - 1 == f)
            break;
        const SerialField &before = scan.SerFlds[number - 1];
        if (before.line == field.line && before.start < field.start)
            pos += text(number - 1).size() - before.width;
    }
    QString &line = Lev1Line[field.line];
    line = line.left(pos) + text(f) + line.mid(pos + field.width);
}

qint64 markerLabels(const SerialScan &scan, const SerialGroups &groups)
{
    qint64 labels = 1;
    for (const auto &row : scan.LevTbl)
        if (row[0] != 0) {
            const int f = row[0] - 1;
            labels *= sets::serialPrintCount(groups[static_cast<size_t>(f)], scan.SerFlds[f].type);
        }
    return labels;
}

bool skipMarker(qint32 marker, int oddEvenChoice)
{
    const bool even = marker % 2 == 0;
    return (oddEvenChoice == 1 && even) || (oddEvenChoice == 2 && !even);
}

qint64 CountLabels(common::RecordFile &idx, common::RecordFile &mrk, const CountRequest &r)
{
    qint64 total = 0;
    QByteArray rec, lines;
    for (qint64 m = r.RunFrom; m <= r.RunTo; ++m) {
        if (r.oddEven && skipMarker(static_cast<qint32>(m), r.oddEvenChoice))
            continue;
        idx.read(m + common::kHeaderIndexRecords, rec);
        const common::MarkerIndexRecord mi = common::MarkerIndexRecord::decode(rec);
        QStringList text;
        const qint64 got = mrk.readMany(mi.MrkFirst, r.LabLines, lines);
        for (qint64 i = 0; i < r.LabLines; ++i)
            text.append(i < got ? common::MarkerLineRecord::decode(lines.mid(i * common::kMarkerLineLength,
                                                                              common::kMarkerLineLength))
                                      .Text
                                : QString());
        const SerialGroups groups = sets::serialGroups(mi);
        const SerialScan scan = FindSerialFields(text, r.placeholders, groups);
        const qint64 copies = mi.MrkCopies > 1 ? mi.MrkCopies : r.VarCopies;
        total += copies * markerLabels(scan, groups);
    }
    return total * r.RunCopies;
}

} // namespace printing
