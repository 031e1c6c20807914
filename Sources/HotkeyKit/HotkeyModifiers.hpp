#pragma once

#include "Base/JsonFwd.hpp"

#include <cstdint>
#include <string>

namespace orvane {

// Modifier keys as a bit set. Any integer is a valid value: bits outside the five members are kept
// as they are, so a file written by a newer version round-trips unchanged.
struct HotkeyModifiers {
    std::int64_t rawValue = 0;

    static const HotkeyModifiers none;
    static const HotkeyModifiers command;
    static const HotkeyModifiers shift;
    static const HotkeyModifiers control;
    static const HotkeyModifiers option;
    static const HotkeyModifiers function; // the fn or globe key

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(HotkeyModifiers other) const { return (rawValue & other.rawValue) == other.rawValue; }
    // Every set bit counts, unknown ones included.
    int bitCount() const;
    // The desktop's names of the set members joined with "+", always in the order fn, Ctrl, Alt,
    // Shift, Super: "Ctrl+Alt+Shift".
    std::string displayString() const;

    constexpr HotkeyModifiers operator|(HotkeyModifiers other) const { return {rawValue | other.rawValue}; }
    constexpr HotkeyModifiers operator&(HotkeyModifiers other) const { return {rawValue & other.rawValue}; }
    constexpr HotkeyModifiers& operator|=(HotkeyModifiers other)
    {
        rawValue |= other.rawValue;
        return *this;
    }
    constexpr bool operator==(const HotkeyModifiers&) const = default;
};

inline constexpr HotkeyModifiers HotkeyModifiers::none{0};
inline constexpr HotkeyModifiers HotkeyModifiers::command{1};
inline constexpr HotkeyModifiers HotkeyModifiers::shift{2};
inline constexpr HotkeyModifiers HotkeyModifiers::control{4};
inline constexpr HotkeyModifiers HotkeyModifiers::option{8};
inline constexpr HotkeyModifiers HotkeyModifiers::function{16};

// JSON form: the bare raw value.
Json toJson(HotkeyModifiers modifiers);
bool decodeValue(const Json& value, HotkeyModifiers& out);

} // namespace orvane
