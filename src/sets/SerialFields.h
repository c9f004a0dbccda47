#pragma once

#include "common/SetRecords.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace sets {

// A marker carries at most this many serial fields; further runs print as typed.
constexpr int kMaxSerialFields = 3;

// Field types as the scan reports them.
constexpr int kSerialAlpha = 0;
constexpr int kSerialNumeric = 1;

// The placeholder characters of the settings row (DSerNum, DSerAlpha). An empty setting
// gives a null character, which never matches.
struct SerialPlaceholders {
    QChar numeric = QLatin1Char('$');
    QChar alpha = QLatin1Char('!');
};

// One run of a placeholder in a marker line.
struct SerialField {
    int type = kSerialNumeric; // kSerialNumeric or kSerialAlpha
    int line = 0;              // the marker line, 0 for the first
    int start = 0;             // column of the run's first character, from 1, in the trimmed line
    int width = 0;
};

// CountSerFields: the runs of the marker's lines in scan order (line by line, left-most
// first), at most three. When both placeholders are the same character every run is alpha.
QList<SerialField> CountSerFields(const QStringList &lines, const SerialPlaceholders &ph = {});

// One serial group of an index record: From, To, Inc, Lev.
struct SerialGroup {
    qint16 From = 0, To = 0, Inc = 0, Lev = 0;
    // Levels 1 to 3 are in use; 0, and anything outside the map, is not.
    bool inUse() const { return Lev >= 1 && Lev <= 3; }
};
std::array<SerialGroup, kMaxSerialFields> serialGroups(const common::MarkerIndexRecord &rec);

// The print count of a field: Int((To - From + Inc) / Inc), the six codes between "Z" and
// "a" left out of an alphabetic span that crosses them. A step of 0 counts as 1; a range
// the step never reaches counts 0.
int serialPrintCount(const SerialGroup &g, int type);

// The caption words of the summaries (messages 142 and 144 to 147).
struct SummaryWords {
    QString CapCopies, CapFrm, CapTo, CapInc, CapLev;
};

// A From or To value as the summaries show it: an alphabetic field's code as its letter, a
// code no letter has as the number.
QString serialValueText(qint16 v, bool numeric);

// "5 Copies".
QString copiesText(qint32 copies, const SummaryWords &w);

// ShowSerSummary for the edit grid: lblNxtCop (copies text, then " (1 - 10 by 1 Lev: 1)" and
// " / (...)" for each further group in use) and lblNcopies (the copies as digits).
struct GridSummary {
    QString lblNxtCop;
    QString lblNcopies;
};
GridSummary gridSerSummary(const common::MarkerIndexRecord &rec, const QList<SerialField> &fields,
                           const SummaryWords &w);

// ShowSerSummary for a preview slot: lblLabCop and lblLabSer; groups after the first only
// when a single marker stands across the stock.
struct SlotSummary {
    QString lblLabCop;
    QString lblLabSer;
};
SlotSummary slotSerSummary(const common::MarkerIndexRecord &rec, const QList<SerialField> &fields, int curAcross,
                           const SummaryWords &w);

// SerDetailText: "Ser #1(Frm: 1 To: 10 Inc: 1 Lev: 1) -  Ser #2(...)", blank-filled to 150.
QString SerDetailText(const common::MarkerIndexRecord &rec, const QList<SerialField> &fields, const SummaryWords &w);

} // namespace sets
