#pragma once

#include "sets/SerialFields.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace tools {

// One row of the serialisation dialog: its four boxes as typed and its field's type.
struct SerRow {
    QString From, To, Inc, Lev;
    int type = sets::kSerialNumeric;

    bool numeric() const { return type == sets::kSerialNumeric; }
};

enum class SerBox { From, To, Inc, Lev };

// Keys the boxes let through (a key-press code; control codes below 32 included).
bool fromToKeyAllowed(int keyAscii, int type);
bool incKeyAllowed(int keyAscii);

// The rules of a box that loses the focus. From and To: empty becomes "1" (numeric) or
// "A" (letters). Inc: empty, "-" or a value of 0 becomes "1". Lev: empty becomes "1"; a
// value outside 1 to 3 is refused (message 211) and returns false.
QString fromToLeft(const QString &text, int type);
QString incLeft(const QString &text);
bool levLeft(QString &text);

// A row at its defaults: From and To "1" or "A", Inc and Level "1".
void resetRow(SerRow &row);

// The group a row stands for: numbers, or the character codes of the letters.
sets::SerialGroup groupOf(const SerRow &row);

// The dialog's own count of a row: Int(|To - From| / |Inc|) + 1 on the raw numbers or
// character codes (the six codes between "Z" and "a" count). 0 for a step of 0.
int serDialogCount(const sets::SerialGroup &g);

// What Accept found: the first refusal (message, row, box) or none, and the groups of
// the rows that passed before it.
struct SerAcceptResult {
    struct Refusal {
        int message = 0;
        int row = 0;
        std::optional<SerBox> focus; // none: the focus stays where it is (212)
    };
    std::optional<Refusal> refusal;
    QList<sets::SerialGroup> passed;
};

// Accept's walk over the shown rows: empty boxes (216), order (214, 215), increment (217),
// the level sequences and equal counts of rows of one level (212, 216). A zero increment
// counts as 1 and a level outside 1 to 3 is refused with 211, so neither reaches the counts.
SerAcceptResult serAccept(QList<SerRow> &rows);

// Cancel's walk: every row Accept would refuse is reset to its defaults instead; returns
// the group of every row as it then stands.
QList<sets::SerialGroup> serCancel(QList<SerRow> &rows);

// The summary written into label entry: "1 Copies - #1(Frm: 007 To: 010 Inc: 1 Lev: 1)".
QString serSummary(qint32 copies, const QList<SerRow> &rows, const sets::SummaryWords &w);

// Writes groups 1 to n of the index record; with zeroRest the groups after them become 0.
void writeSerialGroups(common::MarkerIndexRecord &rec, const QList<sets::SerialGroup> &groups, bool zeroRest);

} // namespace tools
