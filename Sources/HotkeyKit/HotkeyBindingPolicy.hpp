#pragma once

#include "HotkeyKit/HotkeyModifiers.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// Refuses bindings that would break ordinary typing; the refusal is a value the recorder shows.
struct HotkeyBindingPolicy {
    HotkeyBindingPolicy() = delete;

    struct Rejection {
        enum class Kind { needsModifier, reserved };

        Kind kind = Kind::reserved;
        std::string payload; // the key name for needsModifier, the reason for reserved

        static Rejection needsModifier(std::string keyName) { return {Kind::needsModifier, std::move(keyName)}; }
        static Rejection reserved(std::string reason) { return {Kind::reserved, std::move(reason)}; }

        std::string message() const;
        bool operator==(const Rejection&) const = default;
    };

    // Nothing when the key with these modifiers may be the dictation key. The activation plays no part.
    static std::optional<Rejection> validate(std::uint16_t keyCode, HotkeyModifiers modifiers);
    static bool isAllowed(std::uint16_t keyCode, HotkeyModifiers modifiers)
    {
        return !validate(keyCode, modifiers).has_value();
    }
};

} // namespace orvane
