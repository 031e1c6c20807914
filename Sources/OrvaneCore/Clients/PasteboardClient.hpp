#pragma once

#include "Store/Dependencies.hpp"

#include <functional>
#include <string_view>

namespace orvane {

// The general clipboard as a client: copy replaces its contents with plain text. Any thread.
struct PasteboardClient {
    std::function<void(std::string_view text)> copy;
};

template <>
struct DependencyKey<PasteboardClient> {
    // The process's X CLIPBOARD owner.
    static PasteboardClient liveValue();
    // Holds the text in memory.
    static PasteboardClient previewValue();
    static PasteboardClient testValue();
};

} // namespace orvane
