#pragma once

#include "common/Errors.h"

#include <QtGlobal>
#include <functional>

namespace common {

struct AppState;

// "Error <n> = <description>", or the description alone of an error that says itself what to do.
QString errorBoxText(const PelkError &err);
// errorBoxText with an OK button.
void ShowErrorBox(AppState &st, const PelkError &err);

// What the operator should know of a step that went otherwise than asked, in an OK box with
// the exclamation icon; an empty notice shows nothing.
void ShowNotice(AppState &st, const QString &notice);

// Milliseconds of a clock that never goes back.
using MonotonicClock = std::function<qint64()>;
qint64 monotonicMs();

// Returns once the clock's whole seconds have advanced by n, letting window events run
// meanwhile: after more than n - 1 and at most n seconds. Events run at least once.
void WaitSeconds(qint16 n, const MonotonicClock &clock = monotonicMs);

} // namespace common
