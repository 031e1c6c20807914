#include "HotkeyKit/HotkeyPresets.hpp"

namespace orvane {

std::string HotkeyPreset::id() const
{
    return std::to_string(binding.keyCode) + std::to_string(binding.modifiers.rawValue) + std::string(rawValue(binding.activation));
}

const std::vector<HotkeyPreset>& HotkeyPresets::all()
{
    static const std::vector<HotkeyPreset> presets{
        {HotkeyBinding::rightOptionHold, "Hold right ⌥", "Leaves fn free for emoji and dictation. The usual choice for heavy use."},
        {HotkeyBinding::fnHold, "Hold fn (globe)", "On every Mac keyboard, but macOS also uses it for emoji and its own dictation."},
        {{54, HotkeyModifiers::none, HotkeyActivation::hold}, "Hold right ⌘", "If your left hand is on the keyboard and your right is free."},
        {{62, HotkeyModifiers::none, HotkeyActivation::hold}, "Hold right ⌃", "Rare on Apple keyboards; common on full-size third-party ones."},
        {HotkeyBinding::optionSpaceToggle, "⌥Space to start and stop", "Press once to start, again to stop — hands-free for longer dictation."},
        {{105, HotkeyModifiers::none, HotkeyActivation::hold}, "Hold F13", "Only on keyboards with an F13 key — most laptops don't have one."},
    };
    return presets;
}

std::optional<HotkeyPreset> HotkeyPresets::preset(const HotkeyBinding& binding)
{
    for (const auto& preset : all()) {
        if (preset.binding == binding)
            return preset;
    }
    return std::nullopt;
}

} // namespace orvane
