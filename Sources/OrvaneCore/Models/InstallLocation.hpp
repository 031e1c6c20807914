#pragma once

#include <string_view>

namespace orvane {

// Where the running program was installed from.
enum class InstallLocation { applications, diskImage, translocated, elsewhere };

// Installed under a system or user prefix (…/bin beside …/share) counts as applications.
InstallLocation currentInstallLocation();
std::string_view rawValue(InstallLocation location);

} // namespace orvane
