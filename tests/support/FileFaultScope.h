#pragma once

#include "common/FileFaults.h"

namespace testing_support {

// Sets the file-fault hook for the life of the scope.
class FileFaultScope {
public:
    explicit FileFaultScope(common::FileFaultHook hook = {}) { common::setFileFaultHook(std::move(hook)); }
    ~FileFaultScope() { common::setFileFaultHook({}); }
    FileFaultScope(const FileFaultScope &) = delete;
    FileFaultScope &operator=(const FileFaultScope &) = delete;

    void set(common::FileFaultHook hook) { common::setFileFaultHook(std::move(hook)); }
    void clear() { common::setFileFaultHook({}); }
};

} // namespace testing_support
