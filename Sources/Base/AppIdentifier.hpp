#pragma once

#include <string_view>

namespace orvane {

// The app's one reverse-DNS name: its desktop entry, its log subsystem, its runtime folder and how
// it knows itself as a dictation's target.
inline constexpr std::string_view appIdentifier = "ai.zudavezovav.orvane";

} // namespace orvane
