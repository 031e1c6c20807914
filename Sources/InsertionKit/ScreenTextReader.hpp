#pragma once

#include "Platform/Accessibility/Accessibility.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// The visible text of an app's focused window, collected within fixed limits so a large tree
// costs a bounded walk. Password fields and everything inside them are never read.
struct ScreenTextReader {
    static constexpr std::size_t elementLimit = 400;
    static constexpr std::size_t characterLimit = 8000;
    // A longer value is skipped whole, not cut.
    static constexpr std::size_t valueLimit = 200;

    // Nothing when accessibility is off, the app has no focused window, or it shows no text.
    static std::optional<std::string> read(Accessibility& accessibility, std::int32_t processID);
};

} // namespace orvane
