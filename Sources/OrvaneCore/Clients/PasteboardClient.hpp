#pragma once

#include "Platform/Pasteboard/Pasteboard.hpp"
#include "Store/Dependencies.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace orvane {

// The general clipboard as a client: copy replaces its contents with plain text. Any thread.
struct PasteboardClient {
    std::function<void(std::string_view text)> copy;

    // Copies onto this pasteboard.
    static PasteboardClient live(std::shared_ptr<Pasteboard> pasteboard);
};

template <>
struct DependencyKey<PasteboardClient> {
    // The app's live value comes from its LivePlatform; without one every copy is reported.
    static PasteboardClient liveValue();
    // Copies nowhere.
    static PasteboardClient previewValue();
    static PasteboardClient testValue();
};

} // namespace orvane
