/*
 * Builds a pair of record files in memory for import tests: an index of 10-byte records and a
 * companion of 46-byte records, each addressed from 1 and padded with zero bytes. The constructor
 * fills the companion's first 20 records, so text() appends from record 21. set() appends index
 * records that carry the numbers given to it, and write() saves both buffers under one base name.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace testing_support {

// Two bytes, least significant first: 258 becomes 02 01.
inline QByteArray int16(qint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<qint16>(v, b.data());
    return b;
}

// Pads with blanks to width, or cuts a longer text to width, then encodes as Latin-1.
inline QByteArray latin(const QString &s, int width) { return s.leftJustified(width, ' ', true).toLatin1(); }

inline const QString S(QChar(0xB0));

// An index file and its companion, built record by record.
struct VornFiles {
    QByteArray index, companion;
    VornFiles()
    {
        for (int n = 0; n < 20; ++n)
            dir(9, "", 0, 0, "");
    }
    // Record k starts at (k - 1) * length, so record 3 of length 10 starts at byte 20; the buffer
    // grows with zero bytes when needed.
    void put(QByteArray &file, qint64 k, const QByteArray &rec, int length)
    {
        const qint64 at = (k - 1) * length;
        if (file.size() < at + length)
            file.resize(at + length, '\0');
        file.replace(at, length, rec.leftJustified(length, '\0'));
    }
    void dir(qint16 kind, const QString &desc, qint16 cpi, qint16 lines, const QString &flags, int n = 0)
    {
        const QByteArray rec = int16(kind) + latin(desc, 30) + int16(cpi) + int16(lines) + latin(flags, 8);
        put(companion, n ? n : companion.size() / 46 + 1, rec, 46);
    }
    // Returns the new record's number, which is 21 for the first call after construction.
    qint16 text(qint16 lineNo, const QString &t, qint16 copies = 1)
    {
        put(companion, companion.size() / 46 + 1, int16(lineNo) + latin(t, 36) + int16(copies), 46);
        return static_cast<qint16>(companion.size() / 46);
    }
    qint64 rec(qint16 a, qint16 b, qint16 c)
    {
        put(index, index.size() / 10 + 1, int16(a) + int16(b) + int16(c), 10);
        return index.size() / 10;
    }
    // A set mark, its header record and one row record per companion record given.
    void set(qint16 d, const QList<qint16> &rowTexts)
    {
        rec(30000, d, 0);
        rec(static_cast<qint16>(rowTexts.size() + 1), 0, 1);
        for (int i = 0; i < rowTexts.size(); ++i)
            rec(0, rowTexts[i], i + 1 < rowTexts.size() ? static_cast<qint16>(i + 2) : 0);
    }
    // Writes LABELS.ind and LABELS.Set; returns the index path.
    QString write(const QString &folder, const QString &base = "LABELS") const
    {
        QFile i(folder + "/" + base + ".ind"), c(folder + "/" + base + ".Set");
        EXPECT_TRUE(i.open(QIODevice::WriteOnly) && c.open(QIODevice::WriteOnly));
        i.write(index);
        c.write(companion);
        return i.fileName();
    }
};

} // namespace testing_support
