#pragma once

#include "common/RecordFile.h"
#include "import/TextLayouts.h"

#include <QList>
#include <QString>
#include <stdexcept>

namespace import {

class MarkerWriter;

// A foreign label database whose numbers do not hold together: the file is refused whole
// ("Illegal or empty import file") before anything is written.
class IllegalImportFile : public std::runtime_error {
public:
    explicit IllegalImportFile(const char *what) : std::runtime_error(what) {}
};

// The separator of the segments of a foreign text record (code 176).
constexpr char16_t kVornSeparator = 0x00B0;

// The companion of an index file: its name less the last three characters, followed by
// "Set", found whatever its letter case; empty when there is none.
QString vornCompanionPath(const QString &indexPath);

// What the display of a type 5 set shows.
struct VornSetFacts {
    QString description; // 30 characters as stored
    QString cpi, lines;  // 2 characters each
    int fileLines = 0;
    int across = 1;
    int longest = 0;
    bool dbl = false;
};

// "Other type 1": an index file of 10-byte records and its companion of 46-byte records,
// several sets, read one set at a time. Every record number and index taken from the files is
// checked; one outside the files raises IllegalImportFile.
class VornDatabase {
public:
    // Opens both files for reading; raises PelkError when one cannot be opened.
    VornDatabase(const QString &indexPath, const QString &companionPath);

    // The sets of the directory: the last record in use less one (-1 with none).
    int SetCount() const { return m_setCount; }
    // Directory entry n (1 to 20), 44 characters; empty when not in use.
    QString directoryEntry(int n) const;

    // Finds the next set (the first when setNo is 1); false when there is none or it is not
    // offered. Walks the set's rows, so a set shown can be written without a surprise.
    bool DsplVorn(int setNo, VornSetFacts &facts);
    // Writes the markers of the set the last DsplVorn offered: rows of facts.across markers
    // of out.labLines() lines. False when progress stopped it.
    bool VornImport(MarkerWriter &out, const Progress &progress);

private:
    struct IndexRecord {
        qint16 first = 0, second = 0, third = 0;
    };
    struct TextRecord {
        qint16 lineNo = 0;
        QString text;
        qint16 copies = 0;
    };
    IndexRecord indexRecord(qint64 k);
    TextRecord textRecord(qint64 k);
    // The record an index v of the set whose header record is p stands for.
    qint64 indexTarget(qint64 p, qint16 v) const;
    // The row records of the set whose header record is p, first row at index v.
    QList<IndexRecord> rows(qint64 p, qint16 v);
    void checkCompanion(qint64 k) const;

    common::RecordFile m_index, m_companion;
    qint64 m_indexCount = 0, m_companionCount = 0;
    QString m_dir[21];
    int m_setCount = -1;
    qint64 m_scanPos = 1;
    bool m_atEnd = false;
    qint64 m_markPos = 0; // the set mark of the set offered last
    int m_across = 1;
};

// Markers side by side of a row, from its first text record.
int vornAcross(QString text);
// Segment i (from 1) of a text record, trimmed; the last one repeats for a missing one.
QString vornSegment(QString text, int i);

// "Other type 2": a .dta file of one set, its lines fixed-length records.
class Other2File {
public:
    // Raises PelkError when the file cannot be opened, IllegalImportFile when it is shorter
    // than its two leading blocks or its numbers do not fit it.
    explicit Other2File(const QString &path);

    QString name, lpi, cpi;
    int lines = 0, maxLength = 0;

    // Writes the markers of out.labLines() lines. A marker the file ends inside is left out.
    bool Other2Import(MarkerWriter &out, const Progress &progress);

private:
    common::RecordFile m_file;
    qint64 m_size = 0;
};

} // namespace import
