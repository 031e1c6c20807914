#pragma once

#include "HotkeyKit/HotkeyBinding.hpp"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct HotkeyPreset {
    HotkeyBinding binding;
    std::string name;
    std::string detail;

    // Key code, modifier raw value and activation written together: "610hold", "498toggle".
    std::string id() const;
    bool operator==(const HotkeyPreset&) const = default;
};

struct HotkeyPresets {
    HotkeyPresets() = delete;

    // The presets in display order.
    static const std::vector<HotkeyPreset>& all();
    static std::optional<HotkeyPreset> preset(const HotkeyBinding& binding);
    static bool isCustom(const HotkeyBinding& binding) { return !preset(binding).has_value(); }
};

} // namespace orvane
