#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace common {

namespace db {
class Recordset;
}

// Record lengths of the two set files.
constexpr int kSetHeaderLength = 190;       // the header, record 1 at this length
constexpr int kMarkerIndexLength = 38;      // one per marker; the header covers records 1-5
constexpr int kHeaderIndexRecords = kSetHeaderLength / kMarkerIndexLength;
constexpr qint16 kLineWidth = 122;          // characters of a stored marker line
constexpr int kMarkerLineLength = kLineWidth + 2;
// The stamp that new headers carry; a stamp below kFirstCurrentStamp marks the older layout.
constexpr qint16 kCurrentSetStamp = 32149;
constexpr qint16 kFirstCurrentStamp = 3287;

inline bool isOlderLayout(qint16 stamp) { return stamp < kFirstCurrentStamp; }

// The set header, bytes 0-189 of the set index file.
struct SetHeader {
    QString SetNme;   // 25
    QString SetDsc;   // 50
    qint16 SetProd = 0;
    float SetPoint = 0;
    QString SetJust;  // a counted text; writers store exactly one character
    qint16 SetLines = 0;
    qint16 SetDbl = 0;
    qint16 SetLand = 0;
    QString SetFont;  // 20
    QString SetCon1;  // 20
    QString SetCon2;  // 20
    QString SetCon3;  // 20
    QString SetCon4;  // 18
    qint16 SetStamp = 0;

    // The header's bytes: 190 when SetJust has one character. The record file refuses a
    // longer result (59).
    QByteArray encode() const;
    // Reads a header record; a justification length that runs past the record raises 59.
    static SetHeader decode(const QByteArray &record);
};

// One marker's index record, 38 bytes.
struct MarkerIndexRecord {
    qint32 MrkFirst = 0; // first line record; 0 for a dead entry
    qint32 MrkCopies = 0;
    qint16 Ser1Frm = 0, Ser1To = 0, Ser1Inc = 0, Ser1Lev = 0;
    qint16 Ser2Frm = 0, Ser2To = 0, Ser2Inc = 0, Ser2Lev = 0;
    qint16 Ser3Frm = 0, Ser3To = 0, Ser3Inc = 0, Ser3Lev = 0;
    QString MrkFlags; // 6; first character "S" selects the marker for printing

    QByteArray encode() const;
    static MarkerIndexRecord decode(const QByteArray &record);
};

// One marker line record: a counted text in a record of LineWdth + 2 bytes.
struct MarkerLineRecord {
    QString Text;

    // A text longer than the record holds raises 59.
    QByteArray encode(int recordLength = kMarkerLineLength) const;
    // A length word that runs past the record (or is negative) raises 59.
    static MarkerLineRecord decode(const QByteArray &record);
};

// A marker line as it is stored from outside text (an import, pasted text): every control
// character (below 32: tab, line feed, NUL...) a blank, so that no stored line breaks or
// prints a box. The same string when it holds none.
QString blankControls(const QString &line);

// The text bytes of a stored marker line record, as decode reads them (59 as there).
QByteArrayView storedLineText(QByteArrayView record);

// What the window that opened a set hands to label entry with the open files and buffers.
struct LabelEntryHandOver {
    QString Kind;                  // "S" standard, "Q" quick, "I" imported
    bool HideSave = false;         // the quick set has no Save command
    QStringList ConstantCaptions;  // captions of the constant buttons, in order
    // The printer font the set is measured and printed with.
    QString FontName;
    float FontSize = 0;
    bool FontBold = false;
    // Positioned on the set's product row and point-code row; valid during the call only.
    db::Recordset *rsProd = nullptr;
    db::Recordset *rsStyle = nullptr;
};

} // namespace common
