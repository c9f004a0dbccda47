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

private:
    Opener m_open;
    QString m_path;
    qint64 m_size = -1;
    QDateTime m_modified;
    std::shared_ptr<SpreadsheetReader> m_reader;
};

// Runs one reading of a workbook. A workbook it cannot read is told through say, running out
// of memory is the error box; failed runs first then. False after either.
bool readWorkbook(common::AppState &st, const std::function<void()> &read,
                  const std::function<void(const QString &)> &say, const std::function<void()> &failed = {});

} // namespace import
