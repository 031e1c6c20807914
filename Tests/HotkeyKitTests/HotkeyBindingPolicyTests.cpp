/*
 * Pins down which key and modifier pairs may become the dictation hotkey, with the exact wording
 * of each refusal, and checks the presets and legacy settings built on the same bindings. A
 * binding travels as a key code, a set of modifier bits and an activation. The policy judges the
 * first two, the preset lookup compares all three, and old trigger names decode into complete
 * bindings.
 */
#include "HotkeyKit/HotkeyBindingPolicy.hpp"
#include "Base/Json.hpp"
#include "HotkeyKit/HotkeyPresets.hpp"
#include "HotkeyKit/HotkeyTrigger.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane {
namespace {

// Raw bits in the layout of HotkeyModifiers. 32 lies outside these five and serves below as an
// unknown modifier.
constexpr std::int64_t cmd = 1, shift = 2, ctrl = 4, opt = 8, fn = 16;
const std::string oneModifier = "One modifier plus a key is usually already a shortcut in some app. Use two — like Ctrl+Alt or Shift+Super.";

TEST(HotkeyBindingPolicy, RefusalsAndAcceptedBindings)
{
    using Rejection = HotkeyBindingPolicy::Rejection;
    struct Case {
        const char* what;
        std::uint16_t code;
        std::int64_t modifiers;
        std::optional<Rejection> expected;
    };
    // Escape, Tab and Delete are refused whatever modifiers are held. Modifier keys and F13 to F19
    // pass alone, and Space passes with a single modifier. Other keys need two bits: 2 with 1
    // gives one bit and is refused, 2 with 4 | 8 gives two and passes. Unknown bits count too, so
    // 32 alone is one modifier and 32 | 1 is two.
    const Case cases[] = {
        {"Escape", 53, 0, Rejection::reserved("Escape is how you get out of things — it can't be the dictation key.")},
        {"⌘Escape", 53, cmd, Rejection::reserved("Escape is how you get out of things — it can't be the dictation key.")},
        {"⌃⌥Tab", 48, ctrl | opt, Rejection::reserved("Tab moves between fields and apps — it can't be the dictation key.")},
        {"Delete", 51, cmd | shift, Rejection::reserved("Delete can't be the dictation key.")},
        {"left option", 58, 0, std::nullopt},
        {"left command with shift", 55, shift, std::nullopt},
        {"fn", 63, 0, std::nullopt},
        {"right shift", 60, 0, std::nullopt},
        {"F13", 105, 0, std::nullopt},
        {"F19", 80, 0, std::nullopt},
        {"F13 with command", 105, cmd, std::nullopt},
        {"F5", 96, 0, Rejection::needsModifier("F5")},
        {"F12", 111, 0, Rejection::needsModifier("F12")},
        {"F20", 90, 0, Rejection::needsModifier("F20")},
        {"Caps Lock", 57, 0, Rejection::needsModifier("key 57")},
        {"Return", 36, 0, Rejection::needsModifier("Return")},
        {"A", 0, 0, Rejection::needsModifier("key 0")},
        {"Space", 49, 0, Rejection::needsModifier("Space")},
        {"⌥Space", 49, opt, std::nullopt},
        {"fn Space", 49, fn, std::nullopt},
        {"⌘D", 2, cmd, Rejection::reserved(oneModifier)},
        {"⌘Return", 36, cmd, Rejection::reserved(oneModifier)},
        {"fn D", 2, fn, Rejection::reserved(oneModifier)},
        {"unknown bit D", 2, 32, Rejection::reserved(oneModifier)},
        {"⌃⌥D", 2, ctrl | opt, std::nullopt},
        {"⇧⌘↑", 126, shift | cmd, std::nullopt},
        {"fn⌃D", 2, fn | ctrl, std::nullopt},
        {"unknown bit with ⌘ D", 2, 32 | cmd, std::nullopt},
    };
    for (const auto& c : cases) {
        auto rejection = HotkeyBindingPolicy::validate(c.code, HotkeyModifiers{c.modifiers});
        EXPECT_EQ(rejection, c.expected) << c.what;
        // The yes-or-no answer has to agree with validate on each row, or a caller could accept a
        // binding that the other call refuses.
        EXPECT_EQ(HotkeyBindingPolicy::isAllowed(c.code, HotkeyModifiers{c.modifiers}), !c.expected) << c.what;
    }
}

TEST(HotkeyBindingPolicy, NeedsModifierMessageNamesTheKey)
{
    // The result is dereferenced unchecked, which holds only because F5 without modifiers is
    // refused.
    EXPECT_EQ(HotkeyBindingPolicy::validate(96, {})->message(),
              "F5 on its own would stop working everywhere else. Add Ctrl, Alt, Shift or Super — or use a modifier key like "
              "right Alt on its own.");
    EXPECT_EQ(HotkeyBindingPolicy::validate(2, HotkeyModifiers::command)->message(), oneModifier);
}

TEST(HotkeyPresets, LookupComparesEveryField)
{
    const auto& all = HotkeyPresets::all();
    std::vector<std::pair<std::string, std::string>> offered;
    // An id joins key code, modifier bits and activation: 49, 8 and toggle give "498toggle".
    // Changing a preset's binding therefore changes its id, and the comparison below also fixes
    // the order.
    for (const auto& preset : all)
        offered.emplace_back(preset.id(), preset.name);
    // No fn preset: X11 has no fn key.
    EXPECT_EQ(offered, (std::vector<std::pair<std::string, std::string>>{{"610hold", "Hold right Alt"},
                                                                         {"540hold", "Hold right Super"},
                                                                         {"620hold", "Hold right Ctrl"},
                                                                         {"498toggle", "Alt+Space to start and stop"},
                                                                         {"1050hold", "Hold F13"}}));
    for (const auto& preset : all) {
        EXPECT_EQ(HotkeyPresets::preset(preset.binding), preset);
        EXPECT_TRUE(HotkeyBindingPolicy::isAllowed(preset.binding.keyCode, preset.binding.modifiers)) << preset.name;
        // The escapes are the Option, Command, Control and Shift symbols, which must not reach the
        // names and details shown here.
        for (const char* mac : {"fn", "Mac", "Apple", "\u2325", "\u2318", "\u2303", "\u21e7"}) {
            EXPECT_EQ(preset.name.find(mac), std::string::npos) << preset.name;
            EXPECT_EQ(preset.detail.find(mac), std::string::npos) << preset.detail;
        }
    }
    // Key 61 without modifiers is offered as a hold, so the same key as a toggle matches no
    // preset.
    EXPECT_EQ(HotkeyPresets::preset({61, {}, HotkeyActivation::toggle}), std::nullopt);
    // One extra modifier is enough to turn the Alt+Space toggle into a custom binding.
    EXPECT_TRUE(HotkeyPresets::isCustom({49, HotkeyModifiers::option | HotkeyModifiers::shift, HotkeyActivation::toggle}));
    EXPECT_TRUE(HotkeyPresets::isCustom(HotkeyBinding::fnHold));
}

TEST(HotkeyTrigger, LegacyValuesMapToBindings)
{
    struct Case {
        const char* raw;
        std::optional<HotkeyBinding> expected;
    };
    const Case cases[] = {
        {"fnHold", HotkeyBinding::fnHold},
        {"rightOptionHold", HotkeyBinding::rightOptionHold},
        {"optionSpaceToggle", HotkeyBinding::optionSpaceToggle},
        {"rightCommandHold", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto trigger = json::decode<HotkeyTrigger>(Json(c.raw));
        // A name that fails to decode stays nullopt, so binding() is called only on a real
        // trigger.
        EXPECT_EQ(trigger ? std::optional(binding(*trigger)) : std::nullopt, c.expected) << c.raw;
    }
    // A number is refused as well: the legacy form is a JSON string.
    EXPECT_FALSE(json::decode<HotkeyTrigger>(Json(1)));
}

} // namespace
} // namespace orvane
