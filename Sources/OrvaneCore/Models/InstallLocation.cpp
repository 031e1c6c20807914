/*
 * Judges where the running program lies and what that means for setting it up. installLocation
 * picks the class from the path and its mount, permissionsStick reduces the class to a yes or no,
 * and advisory holds the words shown for the two classes that answer no. Those two switch points
 * must agree, so a new class needs a decision in both.
 */
#include "OrvaneCore/Models/InstallLocation.hpp"


namespace orvane {

namespace {

bool under(std::string_view path, std::string_view folder)
{
    // An empty folder or the root would hold nearly any path, so neither counts as a match.
    if (folder.empty() || folder == "/") return false;
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    // The slash after the prefix keeps "/usrlocal/app" out of "/usr". The folder itself is not
    // under itself, and the size test first keeps the index in range.
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

} // namespace

InstallLocation installLocation(std::string_view path, std::string_view homeDirectory, MountTable& mounts)
{
    // /tmp is the folder the system may empty at every start (Debian does); /var/tmp is kept across
    // restarts, and so is a $TMPDIR on a disk. What lies in memory is gone at a restart wherever it is.
    const auto mount = mounts.mountOf(path);
    // Tested before the install prefixes, so a program under /opt on a file system in memory is
    // still translocated. When no mount is found, the path alone decides.
    if (under(path, "/tmp") || (mount && mount->inMemory())) return InstallLocation::translocated;
    if (mount && mount->removable) return InstallLocation::diskImage;
    for (std::string_view prefix : {"/usr", "/opt"})
        if (under(path, prefix)) return InstallLocation::applications;
    // With an empty home the prefix would become "/.local", a folder at the root, so the test is
    // skipped.
    if (!homeDirectory.empty() && under(path, std::string(homeDirectory) + "/.local"))
        return InstallLocation::applications;
    return InstallLocation::elsewhere;
}

bool permissionsStick(InstallLocation location)
{
    return location == InstallLocation::applications || location == InstallLocation::elsewhere;
}

std::optional<InstallAdvisory> advisory(InstallLocation location)
{
    switch (location) {
    case InstallLocation::diskImage:
        return InstallAdvisory{
            "Install Orvane Dazav before you set it up",
            "It is running from a removable drive, which may not be there next time \u2014 so what you set up now "
            "would point nowhere. Install it (its package, or copy it into ~/.local/bin), open it from there, and "
            "this goes away.",
            "Open Install Folder"};
    case InstallLocation::translocated:
        return InstallAdvisory{
            "Install Orvane Dazav before you set it up",
            "It is running from a temporary folder, which is emptied when the computer restarts \u2014 so nothing set "
            "up now can stick. Install it (its package, or copy it into ~/.local/bin) and open it from there.",
            "Open Install Folder"};
    case InstallLocation::applications:
    case InstallLocation::elsewhere: break;
    }
    return std::nullopt;
}

std::string installFolder(std::string_view home, bool localBinExists)
{
    // Without a home there is no folder to build on, so the root is given, whatever localBinExists
    // says.
    if (home.empty()) return "/";
    return localBinExists ? std::string(home) + "/.local/bin" : std::string(home);
}

std::string_view rawValue(InstallLocation location)
{
    switch (location) {
    case InstallLocation::applications: return "applications";
    case InstallLocation::diskImage: return "diskImage";
    case InstallLocation::translocated: return "translocated";
    case InstallLocation::elsewhere: return "elsewhere";
    }
    return "elsewhere";
}

} // namespace orvane
