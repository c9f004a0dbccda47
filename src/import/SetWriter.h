#pragma once

#include "common/FileLock.h"
#include "common/RecordFile.h"
#include "common/SetRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace sets {
class SetRewrite;
struct SetAsSeen;
}

namespace import {

// Where a reader puts the markers it reads. Each marker's records are its stored lines in
// order, already trimmed and cut to the label; a marker with fewer records than the set's
// lines per marker gets blank ones for the rest.
class MarkerWriter {
public:
    virtual ~MarkerWriter() = default;
    virtual void writeMarker(const QStringList &records, qint32 copies) = 0;
    // Lines per marker of the set as stored (both sides of a double-sided set).
    virtual int labLines() const = 0;
};

// Markers kept in memory (the fuzz target and tests read them back).
class MemoryWriter : public MarkerWriter {
public:
    explicit MemoryWriter(int labLines) : m_labLines(labLines) {}
    struct Marker {
        QStringList records;
        qint32 copies = 0;
        qint32 first = 0; // first line record, numbered as the set writer numbers it
    };
    void writeMarker(const QStringList &records, qint32 copies) override;
    int labLines() const override { return m_labLines; }
    QList<Marker> markers;

private:
    int m_labLines;
    qint32 m_nextRecord = 1;
};

// The one way a set is written by an import. The new index and marker files are built beside
// the set; appending first copies the set's markers into them. Nothing of the set changes
// until commit(), which swaps both new files in; a writer destroyed without commit (a
// failure, Cancel) removes its new files and leaves the set as it was. The set is locked
// while the writer lives.
class SetWriter : public MarkerWriter {
public:
    // header is written as the set's header (its lines per side and sides decide the lines
    // per marker). Raises PelkError when the set is in use or cannot be read or written, and
    // sets::SetChangedMeanwhile when it is no longer as seen (when given).
    SetWriter(const QString &idxPath, const QString &mrkPath, const common::SetHeader &header, bool append,
              const sets::SetAsSeen *seen = nullptr);
    ~SetWriter() override;
    SetWriter(const SetWriter &) = delete;
    SetWriter &operator=(const SetWriter &) = delete;

    void writeMarker(const QStringList &records, qint32 copies) override;
    int labLines() const override { return m_labLines; }
    // Markers in the set so far, those copied by an append included.
    qint64 markerCount() const { return m_markers; }
    void commit();

    // Test seam: runs before each line record this writer adds (numbered from 1 for the
    // writer's first); may raise PelkError.
    static std::function<void(qint64 record)> beforeRecord;

private:
    void copyExisting(const QString &idxPath, const QString &mrkPath);

    int m_labLines;
    common::FileLock m_lock;
    std::unique_ptr<sets::SetRewrite> m_rewrite;
    std::unique_ptr<common::RecordAppender> m_idx, m_mrk;
    qint64 m_markers = 0;
    qint64 m_added = 0;
};

} // namespace import
