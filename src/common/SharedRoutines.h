#pragma once

#include "common/Errors.h"

#include <QtGlobal>
#include <functional>

namespace common {

struct AppState;

// "Error <n> = <description>" with an OK button.
void ShowErrorBox(AppState &st, const PelkError &err);

// Milliseconds of a clock that never goes back.
using MonotonicClock = std::function<qint64()>;
qint64 monotonicMs();

// Returns once the clock's whole seconds have advanced by n, letting window events run
// meanwhile: after more than n - 1 and at most n seconds. Events run at least once.
void WaitSeconds(qint16 n, const MonotonicClock &clock = monotonicMs);

} // namespace common
