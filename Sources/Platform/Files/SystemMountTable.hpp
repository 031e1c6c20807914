#pragma once

#include "Platform/Files/MountTable.hpp"

#include <filesystem>

namespace orvane {

// The running system's table, /proc/self/mountinfo, with each mount's block device looked up in /sys.
// Read afresh on every call.
class SystemMountTable final : public MountTable {
public:
    // Tests give a table and a device tree of their own.
    explicit SystemMountTable(std::filesystem::path mountInfo = "/proc/self/mountinfo",
                              std::filesystem::path sys = "/sys");

    std::optional<Mount> mountOf(std::string_view path) override;

private:
    bool isRemovable(std::string_view majorMinor, std::string_view source) const;

    std::filesystem::path mountInfo_;
    std::filesystem::path sys_;
};

} // namespace orvane
