/*
 * Works out where the program keeps its data and its diagnostic reports, reading the environment
 * through one snapshot structure. The path functions try their candidates in falling order and
 * create nothing; the folder functions resolve the same path and then hand it to
 * ensurePrivateDirectory. The overloads without an argument take a new snapshot on each call, so a
 * changed environment variable can change their result.
 */
#include "Base/ProductFolder.hpp"

#include "Base/AtomicFile.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace orvane {

namespace {

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

// Relative or empty values are ignored, as the base-directory convention asks.
std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value)
{
    if (!value || value->empty() || value->front() != '/')
        return std::nullopt;
    return std::filesystem::path(*value);
}

bool isFolder(const std::filesystem::path& path)
{
    // The error_code overload does not throw; a path that is missing or cannot be examined counts
    // as no folder.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::filesystem::path privateRuntimeFolder(const FolderEnvironment& env)
{
    if (auto runtime = absolute(env.xdgRuntimeDir))
        return *runtime;
    return std::filesystem::path("/run/user") / std::to_string(env.uid);
}

} // namespace

FolderEnvironment FolderEnvironment::current()
{
    FolderEnvironment env;
    env.home = environmentValue("HOME");
    env.xdgDataHome = environmentValue("XDG_DATA_HOME");
    env.xdgStateHome = environmentValue("XDG_STATE_HOME");
    env.xdgRuntimeDir = environmentValue("XDG_RUNTIME_DIR");
    env.uid = ::getuid();
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, so a size of 16384 bytes stands in.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry and then leaves found null, hence both
    // tests. pw_dir points into buffer, so the name is copied before buffer goes away.
    if (::getpwuid_r(env.uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        env.passwordHome = std::string(found->pw_dir);
    return env;
}

std::optional<std::filesystem::path> homeFolder(const FolderEnvironment& env)
{
    // A $HOME that is absolute but names no existing folder falls through to the password entry.
    for (const auto* candidate : {&env.home, &env.passwordHome}) {
        if (auto path = absolute(*candidate); path && isFolder(*path))
            return path;
    }
    return std::nullopt;
}

std::filesystem::path productFolderPath(const FolderEnvironment& env)
{
    // Unlike a home folder, this one need not exist yet: "/data" gives "/data/Orvane".
    if (auto data = absolute(env.xdgDataHome))
        return *data / "Orvane";
    if (auto home = homeFolder(env))
        return *home / ".local" / "share" / "Orvane";
    return privateRuntimeFolder(env) / "Orvane";
}

std::filesystem::path diagnosticReportsFolderPath(const FolderEnvironment& env)
{
    if (auto state = absolute(env.xdgStateHome))
        return *state / "Orvane" / "DiagnosticReports";
    if (auto home = homeFolder(env))
        return *home / ".local" / "state" / "Orvane" / "DiagnosticReports";
    return privateRuntimeFolder(env) / "Orvane" / "DiagnosticReports";
}

std::filesystem::path productFolder(const FolderEnvironment& env)
{
    auto folder = productFolderPath(env);
    ensurePrivateDirectory(folder);
    return folder;
}

std::filesystem::path productFolder() { return productFolder(FolderEnvironment::current()); }

std::filesystem::path diagnosticReportsFolder(const FolderEnvironment& env)
{
    auto folder = diagnosticReportsFolderPath(env);
    ensurePrivateDirectory(folder);
    return folder;
}

std::filesystem::path diagnosticReportsFolder() { return diagnosticReportsFolder(FolderEnvironment::current()); }

} // namespace orvane
