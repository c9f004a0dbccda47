#pragma once

#include "common/Errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

namespace import {

// Raised when a progress function stops a read: LineReader::next's, or a workbook's notice.
struct ReadCancelled {};

// Raised when a read of a file fails; its words name the file.
class SourceReadFailed : public common::PelkError {
public:
    using PelkError::PelkError;
};

// Lines of a text file to import. A line ends at a carriage return, a carriage return and line
// feed, or a line feed alone; the last line needs no end. Each line decodes as UTF-8 when it
// is valid UTF-8, else as Windows-1252; a UTF-8 byte-order mark at the start is dropped.
// A file that starts with a UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian),
// as spreadsheet programs save "Unicode text", is UTF-16 throughout: its line ends are those
// characters in two bytes each, and a lone byte at its end decodes as a replacement character.
// Programs that write text in pieces repeat the mark (U+FEFF) inside the text; wherever it
// stands it is dropped, as if the file were without it: a CR and an LF with marks between
// them are one line end, and marks after the last line end make no line.
// A line keeps at most its first kMaxLineBytes bytes, or as many two-byte characters of a
// UTF-16 file (no layout stores more), and the reading goes on to its end, so that memory
// stays small whatever the file.
class LineReader {
public:
    // Room for the most fields a row can give (32767), each longer than a stored line.
    static constexpr qsizetype kMaxLineBytes = qsizetype(1) << 22;

    // Reads a regular file, never waiting on it; raises PelkError when it cannot be opened or
    // is a pipe, device or folder.
    explicit LineReader(const QString &path);
    // Reads bytes held in memory.
    explicit LineReader(const QByteArray &bytes);
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // The next line; false at the end of the text. Raises SourceReadFailed when a read fails.
    bool next(QString &line);
    // Back to the first line.
    void rewind();

    // Called as the reading gets on, with the bytes read so far and the file's size; false
    // stops the read: next() then raises ReadCancelled.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

private:
    enum class Encoding { Bytes, Utf16LE, Utf16BE };

    bool fill();
    void readMark();
    // Bytes of one character unit: 1, or 2 for UTF-16.
    qsizetype unit() const { return m_encoding == Encoding::Bytes ? 1 : 2; }
    char16_t unitAt(qsizetype at) const;
    // The first line end among the whole units in [from, to), or to.
    qsizetype lineEnd(qsizetype from, qsizetype to) const;
    // Bytes of a byte-order mark read whole at `at`, else 0.
    qsizetype markAt(qsizetype at) const;
    // Where the next line starts after the line end at `end`; may read on.
    qsizetype afterLineEnd(qsizetype end);
    // Where a line at m_pos longer than the cap is cut, never inside a character.
    qsizetype capCut() const;
    // The bytes of the line at m_pos to decode, given its length up to its end.
    qsizetype keptLength(qsizetype length);
    QString decode(qsizetype length) const;

    std::unique_ptr<QFile> m_file;
    QString m_path;
    Encoding m_encoding = Encoding::Bytes;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    // The kept length of the line being read once it passed the cap; -1 before.
    qsizetype m_kept = -1;
    qint64 m_read = 0;
    qint64 m_size = 0;
    bool m_eof = false;
    bool m_started = false;
    Progress m_progress;
};

// Decodes one line's bytes as LineReader does.
QString decodeImportLine(const QByteArray &bytes);

} // namespace import
