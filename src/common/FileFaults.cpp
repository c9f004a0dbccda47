#include "common/FileFaults.h"

#include "common/Errors.h"

#include <cerrno>

namespace common {

namespace {
FileFaultHook &hook()
{
    static FileFaultHook h;
    return h;
}
} // namespace

void setFileFaultHook(FileFaultHook h) { hook() = std::move(h); }

void beforeFileStep(FileStep step, const QString &path)
{
    if (hook())
        hook()(step, path);
}

qint64 FaultableFile::readData(char *data, qint64 maxSize)
{
    try {
        beforeFileStep(FileStep::Read, m_path);
    } catch (const PelkError &) {
        setErrorString(qt_error_string(EIO));
        return -1;
    }
    return QFile::readData(data, maxSize);
}

} // namespace common
