/*
 * Keeps the one process-wide fault hook and runs it before file steps. FaultableFile sends each of
 * its reads through that hook, so a test can make a read fail as a failing disk would.
 */
#include "common/FileFaults.h"

#include "common/Errors.h"

#include <cerrno>

namespace common {

namespace {
FileFaultHook &hook()
{
    // A function-local static, so the hook exists before any caller can use it.
    static FileFaultHook h;
    return h;
}
} // namespace

void setFileFaultHook(FileFaultHook h) { hook() = std::move(h); }

void beforeFileStep(FileStep step, const QString &path)
{
    // An unset std::function tests false; calling it would throw instead.
    if (hook())
        hook()(step, path);
}

qint64 FaultableFile::readData(char *data, qint64 maxSize)
{
    try {
        beforeFileStep(FileStep::Read, m_path);
    } catch (const PelkError &) {
        // Turns the hook's PelkError into an ordinary QIODevice failure: -1, with EIO's text as
        // the error string.
        setErrorString(qt_error_string(EIO));
        return -1;
    }
    return QFile::readData(data, maxSize);
}

bool FaultableFile::readToEnd(QByteArray &out)
{
    out.clear();
    char buf[4096];
    for (;;) {
        // A failed read does not move on: read again, it would fail for ever.
        const qint64 got = read(buf, sizeof buf);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        out.append(buf, got);
    }
}

} // namespace common
