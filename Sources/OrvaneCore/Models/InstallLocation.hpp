#pragma once

#include "Platform/Files/MountTable.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Where the running program lies. Installed under a prefix (/usr, /opt, ~/.local) is `applications`; a
// removable drive is `diskImage`; a folder emptied when the computer restarts is `translocated`; anything
// else (a build tree, a folder in the home, a fixed disk under /mnt) is `elsewhere`.
enum class InstallLocation { applications, diskImage, translocated, elsewhere };

struct InstallAdvisory {
    std::string title;
    std::string detail;
    std::string actionTitle;
    bool operator==(const InstallAdvisory&) const = default;
};

// Classifies a resolved program path by what the mount table says of the file system that holds it.
// First match wins: emptied at restart (under /tmp, or on a file system held in memory), on a removable
// drive, under an install prefix, elsewhere.
InstallLocation installLocation(std::string_view path, std::string_view homeDirectory, MountTable& mounts);
// Whether what is set up now still holds at the next start from here: the location gate's condition.
bool permissionsStick(InstallLocation location);
std::optional<InstallAdvisory> advisory(InstallLocation location);
// The folder the location page opens for the user to install into: ~/.local/bin when it exists, else the home.
std::string installFolder(std::string_view homeDirectory, bool localBinExists);

std::string_view rawValue(InstallLocation location);

} // namespace orvane
