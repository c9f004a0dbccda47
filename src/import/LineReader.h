#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace import {

// Lines of a text file to import. A line ends at a carriage return, a carriage return and line
// feed, or a line feed alone; the last line needs no end. Each line decodes as UTF-8 when it
// is valid UTF-8, else as Windows-1252; a UTF-8 byte-order mark at the start is dropped.
class LineReader {
public:
    // Reads a file; raises PelkError when it cannot be opened.
    explicit LineReader(const QString &path);
    // Reads bytes held in memory.
    explicit LineReader(const QByteArray &bytes);
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // The next line; false at the end of the text.
    bool next(QString &line);
    // Back to the first line.
    void rewind();

private:
    bool fill();

    std::unique_ptr<QFile> m_file;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_started = false;
};

// Decodes one line's bytes as LineReader does.
QString decodeImportLine(const QByteArray &bytes);

} // namespace import
