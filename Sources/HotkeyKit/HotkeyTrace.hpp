#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The hotkey's diagnostic trace file. The tap sees every key the user types, so callers write only
// the bound key's own events and the machine's decisions. Every failure is ignored.
class HotkeyTrace {
public:
    // Off, "orvane-hotkey.log" in the user's private runtime folder, or the given path, chosen by
    // the value of ORVANE_HOTKEY_TRACE: unset, empty or "0"; "1"; anything else.
    static std::optional<std::filesystem::path> pathFromEnvironment(const char* value,
                                                                    const std::filesystem::path& privateFolder);
    // The path for this process, from the environment read once.
    static std::optional<std::filesystem::path> processPath();

    explicit HotkeyTrace(std::optional<std::filesystem::path> path) : path_(std::move(path)) {}

    bool isOn() const { return path_.has_value(); }
    // Appends "<seconds since 1970> <message>\n"; the file is created with mode 0600 and a symbolic
    // link in its place is refused.
    void write(std::string_view message);

private:
    std::optional<std::filesystem::path> path_;
    std::mutex mutex_;
};

} // namespace orvane
