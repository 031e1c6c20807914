#pragma once

#include <string_view>

namespace orvane {

// What the hotkey reports to the rest of the app.
enum class HotkeyIntent {
    beginDictation,
    endDictation,
    tapNeedsRestart, // the key tap was interrupted; take a fresh permissions snapshot
};

std::string_view name(HotkeyIntent intent);

} // namespace orvane
