#pragma once

#include <QFile>
#include <QString>
#include <functional>

namespace common {

// The file steps of the record-file and set-file layers, and the reads of a FaultableFile. Wait: a
// read or a write in place finds the bytes it takes held by another open file (see
// RecordFile::setReadsLocked), and waits. Stat: a reader asks where a name leads (RecordFile::isFileAt);
// a PelkError raised there fails that look-up as a failing disk does.
enum class FileStep { Open, Write, Sync, Rename, Delete, Lock, Read, Wait, Stat };

// A test seam: when set, it runs before each open, read, write, sync, rename, delete, lock, wait and stat
// of those layers with the step and the path, and may raise PelkError to act out a failing disk
// or end the process to act out a crash. Never set in the programs.
using FileFaultHook = std::function<void(FileStep step, const QString &path)>;
void setFileFaultHook(FileFaultHook hook);
void beforeFileStep(FileStep step, const QString &path);

// A file read through QIODevice whose each read first passes the hook as FileStep::Read: a
// PelkError raised there fails that read as a failing disk does (read() returns -1).
class FaultableFile : public QFile {
public:
    explicit FaultableFile(const QString &path) : QFile(path), m_path(path) {}

    // Reads from where the file stands to its end into out; false when a read failed, with out
    // holding what came before it. QFile::readAll takes a failed read for the end of the file.
    bool readToEnd(QByteArray &out);

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    QString m_path;
};

} // namespace common
