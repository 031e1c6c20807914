/*
 * Opens the settings page for a permission by trying a fixed list of desktop programs. The first
 * one listed for the pane and found on the PATH is started without waiting for it; when none fits
 * or the start fails, the callback for the app's own settings runs instead.
 */
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

extern char** environ;

namespace orvane {

namespace {

using Pane = PermissionAdvisory::SettingsPane;

struct Candidate {
    Pane pane;
    std::vector<std::string> argv;
};

// Per desktop, the page where the microphone (sound input) and the accessibility bus are set up.
// On-device speech needs no grant here, so that pane has no page.
const std::vector<Candidate>& candidates()
{
    // The order is the priority: where both gnome-control-center and pavucontrol are installed,
    // the microphone pane opens the former.
    static const std::vector<Candidate> list{
        {Pane::microphone, {"gnome-control-center", "sound"}},
        {Pane::microphone, {"systemsettings", "kcm_pulseaudio"}},
        {Pane::microphone, {"pavucontrol", "--tab=4"}},
        {Pane::accessibility, {"gnome-control-center", "universal-access"}},
        {Pane::accessibility, {"systemsettings", "kcm_access"}},
    };
    return list;
}

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest = path;
    while (!rest.empty()) {
        auto colon = rest.find(':');
        auto folder = rest.substr(0, colon);
        // Empty parts are skipped, so /usr/bin::/bin looks in two folders and never in the current
        // one.
        if (!folder.empty()) {
            auto candidate = std::filesystem::path(folder) / program;
            if (::access(candidate.c_str(), X_OK) == 0) return true;
        }
        // Without this stop the last folder would loop forever, since npos + 1 wraps to 0 and
        // removes nothing.
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

bool spawnDetached(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which must stay unchanged until the spawn returns.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // Only a failed start answers false; a program that starts and then exits with an error still
    // counts as opened.
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // Reaped in the background so the settings program never lingers as a zombie.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

std::optional<std::vector<std::string>> OpenSettingsPaneClient::command(
    PermissionAdvisory::SettingsPane pane, const std::function<bool(const std::string&)>& isInstalled)
{
    for (const auto& candidate : candidates())
        if (candidate.pane == pane && isInstalled(candidate.argv.front())) return candidate.argv;
    return std::nullopt;
}

OpenSettingsPaneClient OpenSettingsPaneClient::live(std::function<void()> openOwnSettings)
{
    return {.open = [openOwnSettings](PermissionAdvisory::SettingsPane pane) {
        auto argv = command(pane, onPath);
        if (argv && spawnDetached(*argv)) return;
        if (openOwnSettings) openOwnSettings();
    }};
}

} // namespace orvane
