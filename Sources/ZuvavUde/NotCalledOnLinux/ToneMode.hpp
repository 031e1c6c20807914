#pragma once

// Automatic, always-coding or always-prose cleanup, stored as its string value.

#include "Base/JsonFwd.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

enum class ToneMode { automatic, alwaysCoding, alwaysProse };

std::string_view rawValue(ToneMode mode);
std::optional<ToneMode> toneModeFromRaw(std::string_view raw);
const std::array<ToneMode, 3>& allToneModes();

Json toJson(ToneMode mode);
// Any string other than the three raw values fails.
bool decodeValue(const Json& value, ToneMode& out);

} // namespace orvane
