/*
 * Resolves the running executable through /proc and has it judged against the home folder and the
 * mount table; a path that cannot be resolved counts as elsewhere.
 */
#include "OrvaneCore/Clients/InstallLocationClient.hpp"

#include "Platform/Files/SystemMountTable.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvane {

namespace {

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    // An unset HOME becomes an empty string, since a std::string must not be built from null.
    return home ? home : "";
}

} // namespace

InstallLocation currentInstallLocation()
{
    std::error_code error;
    const auto executable = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return InstallLocation::elsewhere;
    SystemMountTable mounts;
    return installLocation(executable.string(), homeDirectory(), mounts);
}

std::string installFolder()
{
    const std::string home = homeDirectory();
    std::error_code error;
    // With an empty home the path would become /.local/bin at the root, so the home is tested
    // first.
    return installFolder(home, !home.empty() && std::filesystem::is_directory(home + "/.local/bin", error));
}

} // namespace orvane
