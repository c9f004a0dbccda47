/*
 * Converts the set files' fixed-length records to and from their structs: the set header, a
 * marker's index record and a marker line record. Each encode writes the fields in stored order
 * through a RecordWriter sized to the record, and each decode reads them back in the same order
 * through a RecordReader, so the two sequences of a struct must stay in step. Counted texts (the
 * header's justification and a line's text) carry a 16-bit length word before their characters,
 * and a length that cannot fit raises ErrBadRecordLength.
 */
#include "common/SetRecords.h"

#include "common/Cp1252.h"
#include "common/Errors.h"
#include "common/RecordFile.h"

#include <QtEndian>
#include <algorithm>

namespace common {

namespace {

// Bytes of the header that follow the justification text.
constexpr int kAfterJust = 2 + 2 + 2 + 20 + 20 + 20 + 20 + 18 + 2;
// Offset of the justification length word: 25 + 50 + 2 + 4 = 81. Together with kAfterJust (106
// bytes), a one-character justification fills 81 + 2 + 1 + 106 = 190 bytes, kSetHeaderLength.
constexpr int kJustLengthOffset = 81;

} // namespace

QByteArray SetHeader::encode() const
{
    RecordWriter w(kSetHeaderLength);
    w.text(SetNme, 25).text(SetDsc, 50).int16(SetProd).float32(SetPoint);
    // The length word comes first, then exactly that many characters, so decode can find where the
    // later fields start.
    w.int16(static_cast<qint16>(SetJust.size())).text(SetJust, SetJust.size());
    w.int16(SetLines).int16(SetDbl).int16(SetLand);
    w.text(SetFont, 20).text(SetCon1, 20).text(SetCon2, 20).text(SetCon3, 20).text(SetCon4, 18);
    w.int16(SetStamp);
    return w.bytes();
}

SetHeader SetHeader::decode(const QByteArray &record)
{
    RecordReader r(record);
    SetHeader h;
    h.SetNme = r.text(25);
    h.SetDsc = r.text(50);
    h.SetProd = r.int16();
    h.SetPoint = r.float32();
    const qint16 n = r.int16();
    // Rejected before any text is read: a length of 5 needs 81 + 2 + 5 + 106 = 194 bytes, which
    // raises unless the record is at least that long.
    if (n < 0 || kJustLengthOffset + 2 + n + kAfterJust > qMax<int>(record.size(), kSetHeaderLength))
        throw PelkError(ErrBadRecordLength);
    h.SetJust = r.text(n);
    h.SetLines = r.int16();
    h.SetDbl = r.int16();
    h.SetLand = r.int16();
    h.SetFont = r.text(20);
    h.SetCon1 = r.text(20);
    h.SetCon2 = r.text(20);
    h.SetCon3 = r.text(20);
    h.SetCon4 = r.text(18);
    h.SetStamp = r.int16();
    return h;
}

QByteArray MarkerIndexRecord::encode() const
{
    RecordWriter w(kMarkerIndexLength);
    w.int32(MrkFirst).int32(MrkCopies);
    w.int16(Ser1Frm).int16(Ser1To).int16(Ser1Inc).int16(Ser1Lev);
    w.int16(Ser2Frm).int16(Ser2To).int16(Ser2Inc).int16(Ser2Lev);
    w.int16(Ser3Frm).int16(Ser3To).int16(Ser3Inc).int16(Ser3Lev);
    w.text(MrkFlags, 6);
    return w.bytes();
}

MarkerIndexRecord MarkerIndexRecord::decode(const QByteArray &record)
{
    RecordReader r(record);
    MarkerIndexRecord m;
    m.MrkFirst = r.int32();
    m.MrkCopies = r.int32();
    // Reads the twelve series words in declared order; 4 + 4 + 24 + 6 makes the 38-byte record.
    for (qint16 *f : {&m.Ser1Frm, &m.Ser1To, &m.Ser1Inc, &m.Ser1Lev, &m.Ser2Frm, &m.Ser2To, &m.Ser2Inc, &m.Ser2Lev,
                      &m.Ser3Frm, &m.Ser3To, &m.Ser3Inc, &m.Ser3Lev})
        *f = r.int16();
    m.MrkFlags = r.text(6);
    return m;
}

QByteArray MarkerLineRecord::encode(int recordLength) const
{
    // The two-byte length word plus the text must fit: the default 124-byte record holds up to 122
    // characters.
    if (2 + Text.size() > recordLength)
        throw PelkError(ErrBadRecordLength);
    RecordWriter w(recordLength);
    w.int16(static_cast<qint16>(Text.size())).text(Text, Text.size());
    return w.bytes();
}

MarkerLineRecord MarkerLineRecord::decode(const QByteArray &record)
{
    return MarkerLineRecord{decodeCp1252(storedLineText(record).toByteArray())};
}

QByteArrayView storedLineText(QByteArrayView record)
{
    if (record.size() < 2)
        throw PelkError(ErrBadRecordLength);
    // The length word is little-endian at the start of the record; a length of 130 in a 124-byte
    // record needs 132 bytes and raises.
    const qint16 n = qFromLittleEndian<qint16>(record.data());
    if (n < 0 || 2 + n > record.size())
        throw PelkError(ErrBadRecordLength);
    return record.sliced(2, n);
}

QString blankControls(const QString &line)
{
    const auto control = [](QChar c) { return c.unicode() < 32; };
    // A string without control characters is returned as it is, with no copy; otherwise
    // replacement starts at the first one found.
    const auto first = std::find_if(line.cbegin(), line.cend(), control);
    if (first == line.cend())
        return line;
    QString out = line;
    for (qsizetype i = first - line.cbegin(); i < out.size(); ++i)
        if (control(out.at(i)))
            out[i] = QLatin1Char(' ');
    return out;
}

} // namespace common
