#pragma once

#include "common/Errors.h"

#include <functional>

namespace testing_support {

// The number of the PelkError that f raises; 0 when it raises none.
inline int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const common::PelkError &e) {
        return e.number();
    }
    return 0;
}

} // namespace testing_support
