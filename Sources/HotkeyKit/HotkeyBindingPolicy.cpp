/*
 * Decides whether a key with its modifiers may trigger dictation, and words the refusal. validate
 * goes from the specific to the general: reserved keys, keys allowed on their own, then the number
 * of modifiers. The first rule that applies settles the answer, so the order matters.
 */
#include "HotkeyKit/HotkeyBindingPolicy.hpp"

#include "Base/KeyNames.hpp"
#include "HotkeyKit/HotkeyKeyCode.hpp"

namespace orvane {

namespace {

// "Ctrl, Alt, Shift or Super".
std::string modifierList()
{
    using keyNames::Modifier;
    // The names come from keyNames, so the message uses its wording for each modifier.
    return std::string(keyNames::modifier(Modifier::control)) + ", " + std::string(keyNames::modifier(Modifier::option)) +
           ", " + std::string(keyNames::modifier(Modifier::shift)) + " or " +
           std::string(keyNames::modifier(Modifier::command));
}

} // namespace

std::string HotkeyBindingPolicy::Rejection::message() const
{
    // Here the payload is only a key name and needs a sentence around it; a reserved payload is
    // already the full message.
    if (kind == Kind::needsModifier)
        return payload + " on its own would stop working everywhere else. Add " + modifierList() +
               " — or use a modifier key like " + HotkeyKeyCode::displayName(HotkeyKeyCode::rightOption) + " on its own.";
    return payload;
}

std::optional<HotkeyBindingPolicy::Rejection> HotkeyBindingPolicy::validate(std::uint16_t keyCode, HotkeyModifiers modifiers)
{
    // Checked before the modifiers are looked at, so Escape is refused even with Ctrl and Alt.
    switch (keyCode) {
    case HotkeyKeyCode::escape:
        return Rejection::reserved("Escape is how you get out of things — it can't be the dictation key.");
    case HotkeyKeyCode::tab:
        return Rejection::reserved("Tab moves between fields and apps — it can't be the dictation key.");
    case HotkeyKeyCode::deleteKey:
        return Rejection::reserved("Delete can't be the dictation key.");
    default:
        break;
    }
    // Modifier keys on their own never type anything, and F13–F19 are unused by most apps.
    if (HotkeyKeyCode::modifier(keyCode))
        return std::nullopt;
    // These keys pass with or without modifiers, so they must be let through before the
    // empty-modifier check.
    switch (keyCode) {
    case HotkeyKeyCode::f13Key:
    case HotkeyKeyCode::f14Key:
    case HotkeyKeyCode::f15Key:
    case HotkeyKeyCode::f16Key:
    case HotkeyKeyCode::f17Key:
    case HotkeyKeyCode::f18Key:
    case HotkeyKeyCode::f19Key:
        return std::nullopt;
    default:
        break;
    }
    if (modifiers.isEmpty())
        return Rejection::needsModifier(HotkeyKeyCode::displayName(keyCode));
    // Space needs one modifier and other keys two: Alt+Space passes, Ctrl+K is refused and
    // Ctrl+Alt+K passes. Space alone was already turned away above.
    if (keyCode == HotkeyKeyCode::space || modifiers.bitCount() >= 2)
        return std::nullopt;
    return Rejection::reserved("One modifier plus a key is usually already a shortcut in some app. Use two — like " +
                               (HotkeyModifiers::control | HotkeyModifiers::option).displayString() + " or " +
                               (HotkeyModifiers::shift | HotkeyModifiers::command).displayString() + ".");
}

} // namespace orvane
