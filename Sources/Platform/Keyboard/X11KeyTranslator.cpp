#include "Platform/Keyboard/X11KeyTranslator.hpp"

#include <array>

namespace orvane {
namespace {

constexpr std::uint16_t none = 0xFFFF;

struct Entry {
    std::uint16_t evdev;
    std::uint16_t virtualCode;
};

// evdev code → portable virtual code. PrintScreen, Scroll Lock and Pause take the F13–F15 codes,
// Insert the Help code and the Menu key the contextual-menu code, as PC keyboards do on the
// portable layout.
constexpr Entry entries[] = {
    {1, 53},    // Esc
    {2, 18}, {3, 19}, {4, 20}, {5, 21}, {6, 23}, {7, 22}, {8, 26}, {9, 28}, {10, 25}, {11, 29}, // 1…0
    {12, 27},   // -
    {13, 24},   // =
    {14, 51},   // Backspace
    {15, 48},   // Tab
    {16, 12}, {17, 13}, {18, 14}, {19, 15}, {20, 17}, {21, 16}, {22, 32}, {23, 34}, {24, 31}, {25, 35}, // Q…P
    {26, 33},   // [
    {27, 30},   // ]
    {28, 36},   // Return
    {29, 59},   // left Control
    {30, 0}, {31, 1}, {32, 2}, {33, 3}, {34, 5}, {35, 4}, {36, 38}, {37, 40}, {38, 37}, // A…L
    {39, 41},   // ;
    {40, 39},   // '
    {41, 50},   // `
    {42, 56},   // left Shift
    {43, 42},   // backslash
    {44, 6}, {45, 7}, {46, 8}, {47, 9}, {48, 11}, {49, 45}, {50, 46}, // Z…M
    {51, 43},   // ,
    {52, 47},   // .
    {53, 44},   // /
    {54, 60},   // right Shift
    {55, 67},   // keypad *
    {56, 58},   // left Alt
    {57, 49},   // Space
    {58, 57},   // Caps Lock
    {59, 122}, {60, 120}, {61, 99}, {62, 118}, {63, 96}, {64, 97}, {65, 98}, {66, 100}, {67, 101}, {68, 109}, // F1…F10
    {69, 71},   // Num Lock (keypad Clear)
    {70, 107},  // Scroll Lock
    {71, 89}, {72, 91}, {73, 92}, // keypad 7 8 9
    {74, 78},   // keypad -
    {75, 86}, {76, 87}, {77, 88}, // keypad 4 5 6
    {78, 69},   // keypad +
    {79, 83}, {80, 84}, {81, 85}, // keypad 1 2 3
    {82, 82},   // keypad 0
    {83, 65},   // keypad .
    {86, 10},   // the ISO key beside left Shift
    {87, 103},  // F11
    {88, 111},  // F12
    {89, 94},   // Ro
    {96, 76},   // keypad Enter
    {97, 62},   // right Control
    {98, 75},   // keypad /
    {99, 105},  // PrintScreen
    {100, 61},  // right Alt (AltGr)
    {102, 115}, // Home
    {103, 126}, // ↑
    {104, 116}, // Page Up
    {105, 123}, // ←
    {106, 124}, // →
    {107, 119}, // End
    {108, 125}, // ↓
    {109, 121}, // Page Down
    {110, 114}, // Insert
    {111, 117}, // Delete
    {113, 74},  // Mute
    {114, 73},  // Volume Down
    {115, 72},  // Volume Up
    {117, 81},  // keypad =
    {119, 113}, // Pause
    {121, 95},  // keypad ,
    {122, 104}, // Hangeul
    {123, 102}, // Hanja
    {124, 93},  // Yen
    {125, 55},  // left Super
    {126, 54},  // right Super
    {127, 110}, // Menu
    {183, 105}, {184, 107}, {185, 113}, {186, 106}, {187, 64}, {188, 79}, {189, 80}, {190, 90}, // F13…F20
};

constexpr unsigned xOffset = 8;

constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (auto& code : table)
        code = none;
    for (const auto& e : entries)
        table[e.evdev + xOffset] = e.virtualCode;
    return table;
}

constexpr auto table = makeTable();

// The eight modifier keys in one byte; Caps Lock is tracked as a toggle instead.
std::optional<int> modifierIndex(std::uint16_t code)
{
    switch (code) {
    case 54: return 0; // right command
    case 55: return 1; // left command
    case 56: return 2; // left shift
    case 60: return 3; // right shift
    case 58: return 4; // left option
    case 61: return 5; // right option
    case 59: return 6; // left control
    case 62: return 7; // right control
    default: return std::nullopt;
    }
}

constexpr std::uint64_t flagOfIndex[] = {
    KeyboardFlags::command, KeyboardFlags::command, KeyboardFlags::shift, KeyboardFlags::shift,
    KeyboardFlags::option, KeyboardFlags::option, KeyboardFlags::control, KeyboardFlags::control,
};

constexpr std::uint16_t capsLockCode = 57;

} // namespace

std::optional<std::uint16_t> virtualKeyCode(unsigned xKeyCode)
{
    if (xKeyCode >= table.size() || table[xKeyCode] == none)
        return std::nullopt;
    return table[xKeyCode];
}

std::uint64_t X11KeyTranslator::flags() const
{
    std::uint64_t out = capsLock_ ? KeyboardFlags::capsLock : 0;
    for (int i = 0; i < 8; ++i) {
        if (downModifiers_ & (1u << i))
            out |= flagOfIndex[i];
    }
    return out;
}

std::optional<KeyboardEvent> X11KeyTranslator::translate(unsigned xKeyCode, bool press)
{
    auto code = virtualKeyCode(xKeyCode);
    if (!code)
        return std::nullopt;
    if (*code == capsLockCode) {
        // Caps Lock reports only its toggle on the way down, as a flags change.
        if (!press)
            return std::nullopt;
        capsLock_ = !capsLock_;
        return KeyboardEvent{KeyboardEvent::Type::flagsChanged, *code, flags()};
    }
    if (auto index = modifierIndex(*code)) {
        if (press)
            downModifiers_ |= static_cast<std::uint8_t>(1u << *index);
        else
            downModifiers_ &= static_cast<std::uint8_t>(~(1u << *index));
        return KeyboardEvent{KeyboardEvent::Type::flagsChanged, *code, flags()};
    }
    return KeyboardEvent{press ? KeyboardEvent::Type::keyDown : KeyboardEvent::Type::keyUp, *code, flags()};
}

void X11KeyTranslator::seed(unsigned xKeyCode)
{
    auto code = virtualKeyCode(xKeyCode);
    if (!code)
        return;
    if (auto index = modifierIndex(*code))
        downModifiers_ |= static_cast<std::uint8_t>(1u << *index);
}

void X11KeyTranslator::reset()
{
    downModifiers_ = 0;
}

} // namespace orvane
