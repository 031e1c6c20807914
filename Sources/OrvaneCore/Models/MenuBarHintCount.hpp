#pragma once

#include <cstdint>

namespace orvane::MenuBarHint {

// How often the tray hint may still show, read from the count the settings keep.
inline constexpr std::int64_t limit = 3;
// The hint shows while it has been shown fewer than three times.
constexpr bool shouldShow(std::int64_t shownCount) { return shownCount < limit; }

} // namespace orvane::MenuBarHint
