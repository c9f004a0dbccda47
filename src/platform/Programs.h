#pragma once

#include <QString>

namespace platform {

// The full path of an executable program of that name in a folder of PATH; empty when
// there is none. Only absolute folders count, so neither the current folder nor the data
// folder can put a program of the same name in the way.
QString findOnPath(const QString &program);

} // namespace platform
