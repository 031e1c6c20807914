#include "Platform/Keyboard/X11KeyTranslator.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvane {
namespace {

constexpr unsigned x(unsigned evdev) { return evdev + 8; }

TEST(X11KeyTranslator, KeyCodesByPosition)
{
    struct Case {
        unsigned evdev;
        std::optional<std::uint16_t> expected;
    };
    const Case cases[] = {
        {30, 0},    // A
        {44, 6},    // Z
        {2, 18},    // 1
        {11, 29},   // 0
        {57, 49},   // Space
        {1, 53},    // Esc
        {15, 48},   // Tab
        {14, 51},   // Backspace is the portable Delete
        {111, 117}, // Delete is Fwd Delete
        {28, 36},   // Return
        {58, 57},   // Caps Lock
        {100, 61},  // right Alt, also as AltGr
        {56, 58},   // left Alt
        {97, 62},   // right Control
        {29, 59},   // left Control
        {54, 60},   // right Shift
        {42, 56},   // left Shift
        {126, 54},  // right Super
        {125, 55},  // left Super
        {59, 122},  // F1
        {88, 111},  // F12
        {183, 105}, // F13
        {189, 80},  // F19
        {190, 90},  // F20
        {99, 105},  // PrintScreen
        {103, 126}, // ↑
        {86, 10},   // ISO key
        {0, std::nullopt},
        {240, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyCode(x(c.evdev)), c.expected) << c.evdev;
    EXPECT_EQ(virtualKeyCode(300), std::nullopt);
}

TEST(X11KeyTranslator, TracksModifiersFromPressesAndReleases)
{
    using Type = KeyboardEvent::Type;
    constexpr auto opt = KeyboardFlags::option, ctrl = KeyboardFlags::control, shift = KeyboardFlags::shift,
                   cmd = KeyboardFlags::command, caps = KeyboardFlags::capsLock;
    struct Step {
        unsigned evdev;
        bool press;
        std::optional<KeyboardEvent> expected;
    };
    const std::vector<Step> steps{
        {100, true, KeyboardEvent{Type::flagsChanged, 61, opt}},
        {56, true, KeyboardEvent{Type::flagsChanged, 58, opt}},
        {100, false, KeyboardEvent{Type::flagsChanged, 61, opt}}, // left Alt still holds the flag
        {56, false, KeyboardEvent{Type::flagsChanged, 58, 0}},
        {29, true, KeyboardEvent{Type::flagsChanged, 59, ctrl}},
        {42, true, KeyboardEvent{Type::flagsChanged, 56, ctrl | shift}},
        {30, true, KeyboardEvent{Type::keyDown, 0, ctrl | shift}},
        {30, true, KeyboardEvent{Type::keyDown, 0, ctrl | shift}}, // auto-repeat
        {30, false, KeyboardEvent{Type::keyUp, 0, ctrl | shift}},
        {29, false, KeyboardEvent{Type::flagsChanged, 59, shift}},
        {42, false, KeyboardEvent{Type::flagsChanged, 56, 0}},
        {125, true, KeyboardEvent{Type::flagsChanged, 55, cmd}},
        {125, false, KeyboardEvent{Type::flagsChanged, 55, 0}},
        {58, true, KeyboardEvent{Type::flagsChanged, 57, caps}},
        {58, false, std::nullopt},
        {57, true, KeyboardEvent{Type::keyDown, 49, caps}},
        {58, true, KeyboardEvent{Type::flagsChanged, 57, 0}},
        {54, false, KeyboardEvent{Type::flagsChanged, 60, 0}}, // a release never seen pressed
        {240, true, std::nullopt},
    };
    X11KeyTranslator translator;
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(translator.translate(x(steps[i].evdev), steps[i].press), steps[i].expected) << "step " << i;
}

TEST(X11KeyTranslator, SeededKeysCountAsHeld)
{
    X11KeyTranslator translator;
    translator.seed(x(97)); // right Control held when the tap starts
    translator.seed(x(30)); // ordinary keys carry no flag
    auto event = translator.translate(x(32), true);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->flags, KeyboardFlags::control);
    translator.reset();
    EXPECT_EQ(translator.flags(), 0u);
}

} // namespace
} // namespace orvane
