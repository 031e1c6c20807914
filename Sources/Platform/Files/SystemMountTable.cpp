#include "Platform/Files/SystemMountTable.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace orvane {

namespace {

// At or below the folder, by whole components: /mnt holds /mnt/usb but not /mntx.
bool holds(std::string_view folder, std::string_view path)
{
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    return path.substr(0, folder.size()) == folder && (path.size() == folder.size() || path[folder.size()] == '/');
}

// mountinfo writes a space, tab, line break or backslash in a path as a backslash and three octal digits.
std::string unescaped(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<std::string_view> spaceSeparated(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        const auto end = std::min(line.find(' ', start), line.size());
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::string firstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

std::optional<Mount> mountHolding(std::string_view path, const std::vector<Mount>& mounts)
{
    const Mount* best = nullptr;
    for (const auto& mount : mounts)
        if (holds(mount.mountPoint, path) && (!best || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    return best ? std::optional(*best) : std::nullopt;
}

SystemMountTable::SystemMountTable(std::filesystem::path mountInfo, std::filesystem::path sys)
    : mountInfo_(std::move(mountInfo)), sys_(std::move(sys))
{
}

std::optional<Mount> SystemMountTable::mountOf(std::string_view path)
{
    std::ifstream in(mountInfo_);
    if (!in)
        return std::nullopt;
    struct Entry {
        Mount mount;
        std::string majorMinor;
        std::string source;
    };
    std::vector<Entry> entries;
    // "36 35 8:17 / /media/stick rw,nosuid shared:1 - vfat /dev/sdb1 rw": six fields, optional
    // tags up to "-", then the type and the source. Fields are split on single spaces only: the
    // kernel escapes nothing else, so a vertical tab or carriage return belongs to a path.
    for (std::string line; std::getline(in, line);) {
        const auto fields = spaceSeparated(line);
        if (fields.size() < 6)
            continue;
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        if (separator + 2 >= fields.size())
            continue;
        entries.push_back({{unescaped(fields[4]), unescaped(fields[separator + 1]), false},
                           std::string(fields[2]),
                           unescaped(fields[separator + 2])});
    }
    std::vector<Mount> mounts;
    for (const auto& entry : entries)
        mounts.push_back(entry.mount);
    auto found = mountHolding(path, mounts);
    if (!found)
        return std::nullopt;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->mount.mountPoint == found->mountPoint) {
            found->removable = isRemovable(it->majorMinor, it->source);
            break;
        }
    }
    return found;
}

bool SystemMountTable::isRemovable(std::string_view majorMinor, std::string_view source) const
{
    std::error_code error;
    // The device by its number; a file system without one of its own (btrfs) names it as its source.
    auto device = std::filesystem::canonical(sys_ / "dev/block" / majorMinor, error);
    if (error && source.starts_with("/dev/"))
        device = std::filesystem::canonical(sys_ / "class/block" / std::filesystem::path(source).filename(), error);
    if (error)
        return false;
    // A partition's flag is its disk's, one folder up.
    const auto disk = std::filesystem::exists(device / "partition", error) ? device.parent_path() : device;
    if (firstLine(disk / "removable") == "1")
        return true;
    // Drives on USB say they are fixed as often as not; the bus tells.
    const auto devices = std::filesystem::canonical(sys_ / "devices", error);
    if (error)
        return false;
    for (const auto& part : disk.lexically_relative(devices))
        if (part.string().starts_with("usb"))
            return true;
    return false;
}

} // namespace orvane
