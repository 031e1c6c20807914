#include "OrvaneCore/Models/InstallLocation.hpp"

#include "Base/Text.hpp"

#include <filesystem>
#include <system_error>

namespace orvane {

InstallLocation currentInstallLocation()
{
    static const InstallLocation location = [] {
        std::error_code error;
        const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            return InstallLocation::elsewhere;
        const auto folder = executable.parent_path();
        if (folder.filename() == "bin" && std::filesystem::is_directory(folder.parent_path() / "share", error))
            return InstallLocation::applications;
        return InstallLocation::elsewhere;
    }();
    return location;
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
