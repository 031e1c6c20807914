#pragma once

#include "HotkeyKit/HotkeyModifiers.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// Key codes are the portable virtual key codes the settings file stores; the keyboard layer
// translates the desktop's own codes into them.
struct HotkeyKeyCode {
    HotkeyKeyCode() = delete;

    static constexpr std::uint16_t space = 49;
    static constexpr std::uint16_t leftOption = 58;
    static constexpr std::uint16_t rightOption = 61;
    static constexpr std::uint16_t fn = 63;
    static constexpr std::uint16_t rightShift = 60;
    static constexpr std::uint16_t rightControl = 62;
    static constexpr std::uint16_t rightCommand = 54;
    static constexpr std::uint16_t escape = 53;
    static constexpr std::uint16_t tab = 48;
    static constexpr std::uint16_t deleteKey = 51;
    static constexpr std::uint16_t f13Key = 105;
    static constexpr std::uint16_t f14Key = 107;
    static constexpr std::uint16_t f15Key = 113;
    static constexpr std::uint16_t f16Key = 106;
    static constexpr std::uint16_t f17Key = 64;
    static constexpr std::uint16_t f18Key = 79;
    static constexpr std::uint16_t f19Key = 80;

    // The bit a modifier key sets; nothing for Caps Lock and every other key.
    static std::optional<HotkeyModifiers> modifier(std::uint16_t keyCode);
    static std::string displayName(std::uint16_t keyCode);
};

} // namespace orvane
