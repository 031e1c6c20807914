/*
 * Builds the list of ready-made bindings once and looks up the entry equal to a given binding. The
 * lookup walks that same list, and isCustom is its negation, so adding or removing an entry
 * changes all of these answers together.
 */
#include "HotkeyKit/HotkeyPresets.hpp"

#include "HotkeyKit/HotkeyKeyCode.hpp"

namespace orvane {

std::string HotkeyPreset::id() const
{
    return std::to_string(binding.keyCode) + std::to_string(binding.modifiers.rawValue) + std::string(rawValue(binding.activation));
}

const std::vector<HotkeyPreset>& HotkeyPresets::all()
{
    // No fn preset: X11 has no fn key, so a binding to it would never fire.
    static const std::vector<HotkeyPreset> presets = [] {
        // Labels come from the key's display name, so a preset and its key cannot drift apart in
        // wording.
        const auto hold = [](std::uint16_t key) { return "Hold " + HotkeyKeyCode::displayName(key); };
        return std::vector<HotkeyPreset>{
            {HotkeyBinding::rightOptionHold, hold(HotkeyKeyCode::rightOption),
             "Leaves the left Alt free for shortcuts. The usual choice for heavy use."},
            {{HotkeyKeyCode::rightCommand, HotkeyModifiers::none, HotkeyActivation::hold}, hold(HotkeyKeyCode::rightCommand),
             "If your left hand is on the keyboard and your right is free."},
            {{HotkeyKeyCode::rightControl, HotkeyModifiers::none, HotkeyActivation::hold}, hold(HotkeyKeyCode::rightControl),
             "On most PC keyboards, laptops included."},
            {HotkeyBinding::optionSpaceToggle, HotkeyBinding::optionSpaceToggle.displayName() + " to start and stop",
             "Press once to start, again to stop — hands-free for longer dictation."},
            {{HotkeyKeyCode::f13Key, HotkeyModifiers::none, HotkeyActivation::hold}, hold(HotkeyKeyCode::f13Key),
             "Only on keyboards with an F13 key — most laptops don't have one."},
        };
    }();
    // The list is built on the first call and lives until the program ends, so callers may keep
    // the reference.
    return presets;
}

std::optional<HotkeyPreset> HotkeyPresets::preset(const HotkeyBinding& binding)
{
    // The first equal entry wins, and the caller gets a copy of it.
    for (const auto& preset : all()) {
        if (preset.binding == binding)
            return preset;
    }
    return std::nullopt;
}

} // namespace orvane
