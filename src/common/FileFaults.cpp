#include "common/FileFaults.h"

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

} // namespace common
