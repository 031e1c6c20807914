#pragma once

#include "Platform/Accessibility/Accessibility.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Presses Edit > Paste in an app's menu bar through accessibility.
struct MenuPaste {
    // In English, French, German, Spanish, Italian, Japanese, Korean and Chinese.
    static const std::vector<std::string>& editTitles();
    static const std::vector<std::string>& pasteTitles();

    // Ignores spaces and tabs at both ends (not line breaks) and case.
    static bool matches(std::string_view title, const std::vector<std::string>& titles);

    // True when a Paste item of the app's Edit menu was pressed and the press succeeded. A
    // disabled Paste item ends the search with false.
    static bool press(Accessibility& accessibility, std::int32_t processID);
};

} // namespace orvane
