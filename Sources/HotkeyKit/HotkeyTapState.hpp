#pragma once

namespace orvane {

enum class HotkeyTapState {
    notStarted, // no start has been attempted
    active,     // a tap is installed and the desktop allows listening
    failed,     // a start was attempted but there is no tap now, or listening is no longer allowed
};

} // namespace orvane
