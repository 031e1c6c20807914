#pragma once

#include "Store/Dependencies.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

// How a verified staging folder takes its destination's place: swapped in one step where the file
// system can, else with the old folder moved aside until the new one is in. Answers the failure's
// description. A dependency so tests can make the swap fail.
struct ProModelFolderSwap {
    std::function<std::optional<std::string>(const std::filesystem::path& staging,
                                             const std::filesystem::path& destination)>
        replace;

    static ProModelFolderSwap live();
};

template <>
struct DependencyKey<ProModelFolderSwap> {
    static ProModelFolderSwap liveValue() { return ProModelFolderSwap::live(); }
    static ProModelFolderSwap testValue() { return ProModelFolderSwap::live(); }
};

} // namespace orvane
