#pragma once

// What the system says about the file system that holds a path: where it is mounted, what kind it
// is, and whether its drive can be taken away.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct Mount {
    std::string mountPoint;
    std::string type; // "ext4", "tmpfs", "fuse.sshfs"
    // On a drive the kernel reports as removable, or one attached over USB.
    bool removable = false;

    // Held in memory, so nothing on it outlives a restart.
    bool inMemory() const { return type == "tmpfs" || type == "ramfs"; }
    bool operator==(const Mount&) const = default;
};

class MountTable {
public:
    virtual ~MountTable() = default;
    // The mount that holds an absolute, resolved path; nothing when the table cannot be read.
    virtual std::optional<Mount> mountOf(std::string_view path) = 0;
};

// Of mounts in mount order, the one that holds the path: the deepest mount point at or above it,
// and of several on one point the last, which hides the others.
std::optional<Mount> mountHolding(std::string_view path, const std::vector<Mount>& mounts);

} // namespace orvane
