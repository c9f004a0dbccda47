/*
 * Reports the NT family, so platformName always gives "Win NT/2000 ".
 */
#include "platform/Version.h"

namespace platform {

PlatformId platformId() { return PlatformId::WindowsNT; }

QString platformName()
{
    return platformId() == PlatformId::WindowsNT ? QStringLiteral("Win NT/2000 ") : QStringLiteral("Win 9x ");
}

} // namespace platform
