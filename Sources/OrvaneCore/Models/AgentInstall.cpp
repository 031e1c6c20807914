/*
 * Finds the command and skill file that came with the app and puts them into the user's home.
 * Places are worked out from the running executable, and the install functions then check source
 * and home before they touch the disk. File system calls pass an error code, and a failure becomes
 * an Outcome with a message. The remaining functions read the disk or PATH again on each call, so
 * no state is kept between calls.
 */
#include "OrvaneCore/Models/AgentInstall.hpp"

#include "Base/ProductFolder.hpp"

#include <cstdlib>
#include <initializer_list>
#include <system_error>

namespace orvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view noHomeMessage = "Orvane could not find your home folder.";

// The first of the candidates that is a regular file, as an absolute path without ".." in it.
std::optional<fs::path> firstExisting(std::initializer_list<fs::path> candidates)
{
    for (const auto& candidate : candidates) {
        std::error_code error;
        // A missing path gives false with the error set, so the search just moves on to the next
        // candidate.
        if (fs::is_regular_file(candidate, error))
            return fs::absolute(candidate, error).lexically_normal();
    }
    return std::nullopt;
}

// A link we made points at a program named "orvane"; the program may have moved since.
bool isOurLink(const fs::path& link)
{
    std::error_code error;
    // Fails for anything that is not a link. Only the stored target path is read, so a dangling
    // link is still recognised.
    auto target = fs::read_symlink(link, error);
    return !error && target.filename() == "orvane";
}

} // namespace

AgentInstall::Places AgentInstall::Places::current()
{
    std::error_code error;
    const auto executable = fs::read_symlink("/proc/self/exe", error);
    // Looked up before the error test, so the home is still reported when the executable cannot be
    // found.
    const auto home = homeFolder(FolderEnvironment::current());
    if (error)
        return Places{home, std::nullopt, std::nullopt};
    return forExecutable(executable, home);
}

AgentInstall::Places AgentInstall::Places::forExecutable(const fs::path& executable, std::optional<fs::path> home)
{
    const fs::path folder = executable.parent_path();
    // The installed layout is tried before the build tree. For /opt/x/bin/app the command is
    // looked for at /opt/x/bin/orvane, then at /opt/x/Sources/orvane-cli/orvane.
    return Places{
        std::move(home),
        firstExisting({folder / "orvane", folder / ".." / "Sources" / "orvane-cli" / "orvane"}),
        firstExisting({folder / "SKILL.md", folder / ".." / "share" / "orvane" / "SKILL.md"}),
    };
}

fs::path AgentInstall::cliLinkURL(const fs::path& home) { return home / ".local" / "bin" / "orvane"; }

fs::path AgentInstall::skillURL(const fs::path& home) { return home / ".claude" / "skills" / "orvane" / "SKILL.md"; }

AgentInstall::Outcome AgentInstall::installCLI(const Places& places)
{
    if (!places.cliSource) return Outcome::failed(std::string(missingCommandMessage));
    if (!places.home) return Outcome::failed(std::string(noHomeMessage));
    const auto link = cliLinkURL(*places.home);
    // Installed with the prefix ~/.local, the command already is where the link would go.
    std::error_code notThere;
    // Both sides are followed through links, so a link that already leads to this command ends
    // here too. Without this step a real command at that place would be refused below as not ours.
    // A missing link only sets notThere and gives false.
    if (fs::equivalent(*places.cliSource, link, notThere))
        return Outcome::installed(link.string());
    std::error_code error;
    fs::create_directories(link.parent_path(), error);
    if (error) return Outcome::failed(error.message());

    // The link itself is looked at, not its target; otherwise a dangling link would seem absent
    // and creating the new one would fail.
    const auto status = fs::symlink_status(link, error);
    if (fs::exists(status)) {
        if (!fs::is_symlink(status) || !isOurLink(link))
            return Outcome::failed("Something that Orvane did not install is already at " + link.string() +
                                   ". Move it away, then install the command again.");
        // Ours, working or dangling: replaced by a link to this build's command.
        fs::remove(link, error);
    }
    // The target is made absolute because a relative one would be resolved from the link's folder.
    // If the removal above failed, the old link is still there and this call reports the error.
    fs::create_symlink(fs::absolute(*places.cliSource), link, error);
    if (error) return Outcome::failed(error.message());
    return Outcome::installed(link.string());
}

AgentInstall::Outcome AgentInstall::installSkill(const Places& places)
{
    if (!places.skillSource) return Outcome::failed(std::string(missingSkillMessage));
    if (!places.home) return Outcome::failed(std::string(noHomeMessage));
    const auto destination = skillURL(*places.home);
    std::error_code error;
    fs::create_directories(destination.parent_path(), error);
    if (error) return Outcome::failed(error.message());

    // A link to a folder is not taken for a folder here, so it is replaced like a file.
    const auto status = fs::symlink_status(destination, error);
    if (fs::is_directory(status))
        return Outcome::failed("A folder is in the way at " + destination.string() + ".");
    if (fs::exists(status)) {
        // A link is removed itself, never what it points to.
        fs::remove(destination, error);
        if (error) return Outcome::failed(error.message());
    }
    // Without an overwrite option copy_file refuses an existing destination, hence the removal
    // first.
    fs::copy_file(*places.skillSource, destination, error);
    if (error) return Outcome::failed(error.message());
    return Outcome::installed(destination.string());
}

bool AgentInstall::isCLIInstalled(const Places& places)
{
    if (!places.home) return false;
    std::error_code error;
    // Anything the path leads to counts, not only a link made by installCLI.
    return fs::exists(cliLinkURL(*places.home), error) && !error;
}

bool AgentInstall::isSkillInstalled(const Places& places)
{
    if (!places.home) return false;
    std::error_code error;
    // The content is not compared, so an older copy also counts as installed.
    return fs::is_regular_file(skillURL(*places.home), error);
}

bool AgentInstall::isOnPath()
{
    const char* path = std::getenv("PATH");
    // An unset PATH is passed on as no value, since a string_view must not be built from null.
    return isOnPath(path ? std::optional<std::string_view>(path) : std::nullopt);
}

bool AgentInstall::isOnPath(std::optional<std::string_view> pathVariable)
{
    if (!pathVariable) return false;
    constexpr std::string_view suffix = "/.local/bin";
    std::string_view rest = *pathVariable;
    while (!rest.empty()) {
        auto colon = rest.find(':');
        auto piece = rest.substr(0, colon);
        // The size test comes first because the unsigned subtraction would wrap for a short piece.
        // In "/usr/bin:/home/u/.local/bin" the first piece has 8 characters against the suffix's
        // 11 and is passed over; the second matches.
        if (piece.size() >= suffix.size() && piece.substr(piece.size() - suffix.size()) == suffix) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

} // namespace orvane
