#pragma once

#include <QString>

namespace platform {

// Platform families as the version query reports them. Linux behaves as the NT family.
enum class PlatformId { Win32s = 0, Windows9x = 1, WindowsNT = 2 };

PlatformId platformId();

// "Win 9x " or "Win NT/2000 ", the text the print windows show for the platform.
QString platformName();

} // namespace platform
