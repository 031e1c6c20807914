#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// The app that receives a dictation, captured once when the dictation begins. Not persisted.
struct TargetApp {
    // The desktop-entry id of the app (else its WM_CLASS class); the key of the insertion memory.
    std::optional<std::string> bundleID;
    std::optional<std::string> localizedName;
    std::int32_t processID = 0;
    // A "public.app-category.*" value mapped from the desktop entry's Categories, when it has one.
    std::optional<std::string> category;

    bool operator==(const TargetApp&) const = default;
};

} // namespace orvane
