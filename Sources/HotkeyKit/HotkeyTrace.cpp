/*
 * Turns an environment value into an optional log path and appends timestamped lines to it.
 * Without a path a write returns at once. Each write opens the file anew, so a log deleted while
 * the process runs is created again by the next message.
 */
#include "HotkeyKit/HotkeyTrace.hpp"

#include "Base/FileDescriptor.hpp"

#include "Base/ProductFolder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>

namespace orvane {

std::optional<std::filesystem::path> HotkeyTrace::pathFromEnvironment(const char* value,
                                                                      const std::filesystem::path& privateFolder)
{
    if (!value || !*value || std::string_view(value) == "0")
        return std::nullopt;
    if (std::string_view(value) == "1")
        return privateFolder / "orvane-hotkey.log";
    // Used as written: "true" names a file called true in the working directory.
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> HotkeyTrace::processPath()
{
    // Later changes to the variable have no effect, as the static is filled once.
    static const std::optional<std::filesystem::path> path = [] {
        const char* value = std::getenv("ORVANE_HOTKEY_TRACE");
        if (!value || !*value || std::string_view(value) == "0")
            return std::optional<std::filesystem::path>();
        // The shared temporary folder is readable by others; the runtime folder is the user's own.
        auto env = FolderEnvironment::current();
        // A relative runtime folder is passed over for the product folder, since it would depend
        // on the working directory.
        std::filesystem::path folder = env.xdgRuntimeDir && std::filesystem::path(*env.xdgRuntimeDir).is_absolute()
                                           ? std::filesystem::path(*env.xdgRuntimeDir)
                                           : productFolder(env);
        return pathFromEnvironment(value, folder);
    }();
    return path;
}

void HotkeyTrace::write(std::string_view message)
{
    if (!path_)
        return;
    double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The shortest form of a double takes at most 24 characters, so 32 are always enough.
    char number[32];
    auto end = std::to_chars(number, number + sizeof number, seconds).ptr;
    std::string line(number, end);
    line += ' ';
    line += message;
    line += '\n';

    // Keeps lines from two threads apart even when one line needs several writes.
    std::lock_guard lock(mutex_);
    FileDescriptor file(::open(path_->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file)
        return;
    std::string_view rest = line;
    // A write may take only part of the line, so the loop goes on with the remainder; an error
    // drops the rest.
    while (!rest.empty()) {
        auto written = ::write(file.get(), rest.data(), rest.size());
        if (written <= 0)
            break;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace orvane
