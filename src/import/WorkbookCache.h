#pragma once

#include "import/SpreadsheetReader.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace common {
struct AppState;
}

namespace import {

// The workbook of one import, read once: the reader, with every worksheet it has read, is
// kept while the file's size and modification time stay those it had when it was read.
class WorkbookCache {
public:
    using Opener = std::function<std::unique_ptr<SpreadsheetReader>(const QString &path, const ReadProgress &progress)>;
    // The opener reads a workbook; by default SpreadsheetReader::open with its limits.
    explicit WorkbookCache(Opener open = {});

    // The reader of the workbook at path, read again only when it is another file or the file
    // changed. Throws WorkbookError. Holding the result keeps it alive even after a newer
    // reading replaced it here.
    std::shared_ptr<SpreadsheetReader> book(const QString &path, const ReadProgress &progress = {});
    // Lets the reading go: the next call reads the workbook again.
    void forget();

private:
    friend bool readWorkbook(common::AppState &, WorkbookCache &, const std::function<void()> &,
                             const std::function<void(const QString &)> &, const std::function<void()> &);
    Opener m_open;
    QString m_path;
    qint64 m_size = -1;
    QDateTime m_modified;
    std::shared_ptr<SpreadsheetReader> m_reader;
    // A reading runs; window events that run meanwhile start no other.
    bool m_reading = false;
};

// Runs one reading of a workbook through books. A workbook it cannot read is told through say,
// running out of memory is the error box, a reading stopped by its progress function ends
// without a word; failed runs first then, and the cache lets go of what the reading held.
// False after any of them, and at once while another reading runs.
bool readWorkbook(common::AppState &st, WorkbookCache &books, const std::function<void()> &read,
                  const std::function<void(const QString &)> &say, const std::function<void()> &failed = {});

} // namespace import
