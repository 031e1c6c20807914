#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Where the running program lies. Installed under a prefix (/usr, /opt, ~/.local) is `applications`; a
// removable drive is `diskImage`; a temporary folder is `translocated`; anything else (a build tree, a folder
// in the home) is `elsewhere`.
enum class InstallLocation { applications, diskImage, translocated, elsewhere };

struct InstallAdvisory {
    std::string title;
    std::string detail;
    std::string actionTitle;
    bool operator==(const InstallAdvisory&) const = default;
};

// Classifies a resolved program path; tempDirectory is $TMPDIR when set. First match wins: temporary,
// removable, prefix, elsewhere.
InstallLocation installLocation(std::string_view path, std::string_view homeDirectory,
                                std::string_view tempDirectory = {});
// The running program's location, read afresh on every call.
InstallLocation currentInstallLocation();
// Whether what is set up now still holds at the next start from here: the location gate's condition.
bool permissionsStick(InstallLocation location);
std::optional<InstallAdvisory> advisory(InstallLocation location);
// The folder the location page opens for the user to install into: ~/.local/bin when it exists, else the home.
std::string installFolder(std::string_view homeDirectory, bool localBinExists);
// That folder for this user, read afresh.
std::string installFolder();

std::string_view rawValue(InstallLocation location);

} // namespace orvane
