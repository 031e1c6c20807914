/*
 * Covers how a hotkey binding is shown, classified and stored. Modifier bits and key codes each
 * turn into text, and a binding joins the two for its display name and instruction. The key code
 * also decides whether a binding is a lone modifier and, together with modifiers and activation,
 * whether it is masked from the menu bar. The JSON tests then demand strict types and ranges on
 * reading, while modifier bits without a name survive a round trip.
 */
#include "HotkeyKit/HotkeyBinding.hpp"
#include "Base/Json.hpp"
#include "HotkeyKit/HotkeyKeyCode.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane {
namespace {

// Takes raw bits rather than named modifiers, so that tests can set combinations for which
// HotkeyModifiers has no name.
HotkeyBinding binding(std::uint16_t code, std::int64_t modifiers, HotkeyActivation activation = HotkeyActivation::hold)
{
    return {code, HotkeyModifiers{modifiers}, activation};
}

TEST(HotkeyModifiers, DisplayStringKeepsFixedOrder)
{
    struct Case {
        std::int64_t raw;
        std::string expected;
    };
    // The text order is fn, Ctrl, Alt, Shift, Super, which is not the order of the bits: 4 | 8 | 2
    // is 14 and reads "Ctrl+Alt+Shift", with Shift last although its bit is lower than the other
    // two.
    const Case cases[] = {
        {0, ""},
        {1 | 2 | 4 | 8 | 16, "fn+Ctrl+Alt+Shift+Super"},
        {4 | 8 | 2, "Ctrl+Alt+Shift"},
        {32 | 1, "Super"}, // unknown bits have no name
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotkeyModifiers{c.raw}.displayString(), c.expected) << c.raw;
}

TEST(HotkeyKeyCode, DisplayNames)
{
    struct Case {
        std::uint16_t code;
        std::string expected;
    };
    // A code without a name of its own falls back to "key" and its number, up to the 16-bit limit
    // of 65535. Code 0 is a valid key, not a sign of absence.
    const Case cases[] = {
        {61, "right Alt"}, {54, "right Super"}, {60, "right Shift"}, {62, "right Ctrl"},
        {55, "left Super"}, {56, "left Shift"}, {58, "left Alt"}, {59, "left Ctrl"},
        {63, "fn"}, {57, "key 57"}, {49, "Space"}, {117, "Fwd Delete"},
        {123, "←"}, {71, "Clear"}, {122, "F1"}, {111, "F12"}, {105, "F13"},
        {64, "F17"}, {90, "F20"}, {0, "key 0"}, {65535, "key 65535"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotkeyKeyCode::displayName(c.code), c.expected) << c.code;
}

TEST(HotkeyKeyCode, ModifierBitOfModifierKeysOnly)
{
    struct Case {
        std::uint16_t code;
        std::optional<HotkeyModifiers> expected;
    };
    // The left and right keys of a pair share one bit, so the bit alone cannot tell 58 from 61.
    // Caps Lock has no bit here.
    const Case cases[] = {
        {54, HotkeyModifiers::command}, {55, HotkeyModifiers::command},
        {56, HotkeyModifiers::shift}, {60, HotkeyModifiers::shift},
        {58, HotkeyModifiers::option}, {61, HotkeyModifiers::option},
        {59, HotkeyModifiers::control}, {62, HotkeyModifiers::control},
        {63, HotkeyModifiers::function}, {57, std::nullopt}, {49, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotkeyKeyCode::modifier(c.code), c.expected) << c.code;
}

TEST(HotkeyBinding, DisplayNameAndInstruction)
{
    EXPECT_EQ(HotkeyBinding::rightOptionHold.displayName(), "right Alt");
    EXPECT_EQ(HotkeyBinding::fnHold.displayName(), "fn");
    EXPECT_EQ(HotkeyBinding::optionSpaceToggle.displayName(), "Alt+Space");
    EXPECT_EQ(binding(2, 4 | 8).displayName(), "Ctrl+Alt+key 2");
    EXPECT_EQ(binding(49, 4 | 8).displayName(), "Ctrl+Alt+Space");
    // A modifier key can itself be the main key of a combination, and then keeps its side in the
    // name.
    EXPECT_EQ(binding(61, 1).displayName(), "Super+right Alt");
    EXPECT_EQ(HotkeyBinding::rightOptionHold.instruction(), "Hold right Alt to talk, release to insert.");
    EXPECT_EQ(HotkeyBinding::optionSpaceToggle.instruction(), "Press Alt+Space to start, and again to stop.");
}

TEST(HotkeyBinding, ModifierOnlyExcludesCapsLock)
{
    for (std::uint16_t code : {54, 55, 56, 58, 59, 60, 61, 62, 63})
        EXPECT_TRUE(binding(code, 0).isModifierOnly()) << code;
    // Caps Lock at 57 sits in the middle of the modifier key codes, so a plain range check from 54
    // to 63 would wrongly let it in.
    for (std::uint16_t code : {57, 49, 53, 64})
        EXPECT_FALSE(binding(code, 0).isModifierOnly()) << code;
}

TEST(HotkeyBinding, OnlyALoneAltKeyHeldForDictationIsMaskedFromTheMenuBar)
{
    struct Case {
        const char* name;
        HotkeyBinding binding;
        bool masked;
    };
    // Masking needs all three conditions: an Alt key of either side, no further modifiers, and
    // hold activation. Each unmasked row breaks at least one of them.
    const Case cases[] = {
        {"right Alt held", HotkeyBinding::rightOptionHold, true},
        {"left Alt held", {58, HotkeyModifiers::none, HotkeyActivation::hold}, true},
        {"right Alt toggled", {61, HotkeyModifiers::none, HotkeyActivation::toggle}, false},
        {"Alt+Space", HotkeyBinding::optionSpaceToggle, false},
        {"Fn held", HotkeyBinding::fnHold, false},
        {"Ctrl with right Alt", {61, HotkeyModifiers::control, HotkeyActivation::hold}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.binding.masksMenuKey(), c.masked) << c.name;
}

TEST(HotkeyBindingJson, RoundTripsAndKeepsUnknownModifierBits)
{
    // -1 sets all 64 modifier bits, and 4 | 8 | 64 is 76, where 64 has no name. Both must come
    // back whole; dropping unknown bits on the way would make the comparison fail.
    for (const auto& b : {HotkeyBinding::fnHold, HotkeyBinding::optionSpaceToggle, binding(65535, -1, HotkeyActivation::toggle),
                          binding(2, 4 | 8 | 64)}) {
        auto decoded = json::decode<HotkeyBinding>(toJson(b));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, b);
    }
    // The stored text is compared as a whole, so field names, their order and the activation word
    // are all part of the format.
    EXPECT_EQ(*json::dumpCompact(toJson(HotkeyBinding::optionSpaceToggle)),
              R"({"keyCode":49,"modifiers":8,"activation":"toggle"})");
}

TEST(HotkeyBindingJson, Decoding)
{
    struct Case {
        const char* text;
        std::optional<HotkeyBinding> expected;
    };
    // Extra fields and another field order are accepted, but a missing field is not replaced by a
    // default. Activation words are case-sensitive. Key codes must fit 16 bits, so 65536 and -1
    // are refused instead of wrapping round to 0 and 65535, and 61.5 is not rounded.
    const Case cases[] = {
        {R"({"keyCode":49,"modifiers":8,"activation":"toggle","extra":[1]})", HotkeyBinding::optionSpaceToggle},
        {R"({"activation":"hold","modifiers":0,"keyCode":61})", HotkeyBinding::rightOptionHold},
        {R"({"keyCode":0,"modifiers":0,"activation":"hold"})", binding(0, 0)},
        {R"({"keyCode":61,"modifiers":0})", std::nullopt},
        {R"({"keyCode":61,"activation":"hold"})", std::nullopt},
        {R"({"modifiers":0,"activation":"hold"})", std::nullopt},
        {R"({"keyCode":61,"modifiers":0,"activation":"Hold"})", std::nullopt},
        {R"({"keyCode":61,"modifiers":0,"activation":"press"})", std::nullopt},
        {R"({"keyCode":61,"modifiers":0,"activation":1})", std::nullopt},
        {R"({"keyCode":65536,"modifiers":0,"activation":"hold"})", std::nullopt},
        {R"({"keyCode":-1,"modifiers":0,"activation":"hold"})", std::nullopt},
        {R"({"keyCode":"61","modifiers":0,"activation":"hold"})", std::nullopt},
        {R"({"keyCode":61.5,"modifiers":0,"activation":"hold"})", std::nullopt},
        {R"({"keyCode":61,"modifiers":true,"activation":"hold"})", std::nullopt},
        {R"({"keyCode":61,"modifiers":null,"activation":"hold"})", std::nullopt},
        {R"([61,0,"hold"])", std::nullopt},
    };
    for (const auto& c : cases) {
        auto value = json::parse(c.text);
        // The text has to parse first, so that a nullopt below comes from decoding and not from
        // broken JSON.
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(json::decode<HotkeyBinding>(*value), c.expected) << c.text;
    }
}

} // namespace
} // namespace orvane
