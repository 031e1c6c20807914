#pragma once

#include "Platform/Files/MountTable.hpp"

#include <vector>

namespace orvane {

// The mounts it is given, in mount order; with none, the table cannot be read.
class FakeMountTable final : public MountTable {
public:
    explicit FakeMountTable(std::vector<Mount> mounts = {}) : mounts_(std::move(mounts)) {}

    std::optional<Mount> mountOf(std::string_view path) override
    {
        return mounts_.empty() ? std::nullopt : mountHolding(path, mounts_);
    }

private:
    std::vector<Mount> mounts_;
};

} // namespace orvane
