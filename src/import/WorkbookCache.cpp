#include "import/WorkbookCache.h"

#include "common/Errors.h"
#include "common/SharedRoutines.h"

#include <QFileInfo>
#include <new>

namespace import {

WorkbookCache::WorkbookCache(Opener open) : m_open(std::move(open))
{
    if (!m_open)
        m_open = [](const QString &path, const ReadProgress &progress) {
            return SpreadsheetReader::open(path, ReaderLimits{}, progress);
        };
}

std::shared_ptr<SpreadsheetReader> WorkbookCache::book(const QString &path, const ReadProgress &progress)
{
    // Taken before the reading, so that a change made during it shows at the next call.
    const QFileInfo info(path);
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    if (m_reader && path == m_path && size == m_size && modified == m_modified)
        return m_reader;
    m_reader.reset();
    std::shared_ptr<SpreadsheetReader> reader = m_open(path, progress);
    m_path = path;
    m_size = size;
    m_modified = modified;
    m_reader = reader;
    return reader;
}

bool readWorkbook(common::AppState &st, const std::function<void()> &read,
                  const std::function<void(const QString &)> &say, const std::function<void()> &failed)
{
    try {
        read();
        return true;
    } catch (const WorkbookError &e) {
        if (failed)
            failed();
        say(e.message());
    } catch (const std::bad_alloc &) {
        if (failed)
            failed();
        common::ShowErrorBox(st, common::PelkError(common::ErrOutOfMemory));
    }
    return false;
}

} // namespace import
