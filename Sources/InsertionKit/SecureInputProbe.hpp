#pragma once

#include "Platform/Accessibility/Accessibility.hpp"
#include "Platform/Workspace/Workspace.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Whether typing is blocked by secure input, who holds it, and what to tell the user. The
// desktop has no session-wide secure-input switch: a focused password field counts as secure
// input, held by the app that owns the field.
struct SecureInputProbe {
    static bool isActive(Accessibility& accessibility);
    // The name of the app whose password field has the focus; nothing when none has.
    static std::optional<std::string> secureInputOwnerName(Accessibility& accessibility, Workspace& workspace);
    // The notice for an insertion blocked by secure input.
    static std::string explanation(const std::optional<std::string>& ownerName);
    // No terminal here keeps a secure-keyboard-entry preference, so this is always false.
    static bool terminalSecureKeyboardEntry(std::string_view appName);
};

} // namespace orvane
