/*
 * Keeps one opened workbook per cache and lets only one reading run at a time. book opens again
 * only when the path, size or modification time differs from the last successful open, and forget
 * drops the reader. readWorkbook marks a reading as running and runs read. On a workbook error, a
 * cancel or running out of memory it calls failed, empties the cache and hands freed heap back to
 * the system.
 */
#include "import/WorkbookCache.h"

#include "common/Errors.h"
#include "common/SharedRoutines.h"
#include "import/LineReader.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <new>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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
    // Released first, so the old reading's memory can go before the new one is built unless a
    // caller still holds it. If the opener throws, the cache stays empty.
    m_reader.reset();
    std::shared_ptr<SpreadsheetReader> reader = m_open(path, progress);
    m_path = path;
    m_size = size;
    m_modified = modified;
    m_reader = reader;
    return reader;
}

void WorkbookCache::forget()
{
    m_reader.reset();
    m_path.clear();
}

namespace {
// Freed memory goes back to the system: a refused workbook leaves millions of small blocks
// that the allocator would otherwise keep.
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
} // namespace

bool readWorkbook(common::AppState &st, WorkbookCache &books, const std::function<void()> &read,
                  const std::function<void(const QString &)> &say, const std::function<void()> &failed)
{
    if (books.m_reading)
        return false;
    books.m_reading = true;
    // Resets the flag on every way out, including exceptions that pass through uncaught.
    const auto done = qScopeGuard([&books] { books.m_reading = false; });
    const auto letGo = [&] {
        if (failed)
            failed();
        books.forget();
        returnFreedMemory();
    };
    try {
        read();
        return true;
    } catch (const WorkbookError &e) {
        letGo();
        say(e.message());
    } catch (const ReadCancelled &) {
        letGo();
    } catch (const std::bad_alloc &) {
        letGo();
        common::ShowErrorBox(st, common::PelkError(common::ErrOutOfMemory));
    }
    return false;
}

} // namespace import
