/*
 * Describes a dictation key in words for the user and converts it to and from JSON. Decoding
 * collects all three fields through one reader and checks them together before building the
 * binding.
 */
#include "HotkeyKit/HotkeyBinding.hpp"

#include "Base/Json.hpp"

#include "Base/KeyNames.hpp"
#include "HotkeyKit/HotkeyKeyCode.hpp"

namespace orvane {

std::string HotkeyBinding::displayName() const
{
    return keyNames::chord({modifiers.displayString(), HotkeyKeyCode::displayName(keyCode)});
}

std::string HotkeyBinding::instruction() const
{
    // The wording follows the activation: a held key ends dictation on release, a toggle on a
    // second press.
    if (isHold())
        return "Hold " + displayName() + " to talk, release to insert.";
    return "Press " + displayName() + " to start, and again to stop.";
}

bool HotkeyBinding::isModifierOnly() const
{
    return HotkeyKeyCode::modifier(keyCode).has_value();
}

bool HotkeyBinding::masksMenuKey() const
{
    // An extra modifier or a toggle activation rules masking out, so optionSpaceToggle is not
    // masked.
    return isHold() && modifiers == HotkeyModifiers::none &&
           (keyCode == HotkeyKeyCode::leftOption || keyCode == HotkeyKeyCode::rightOption);
}

Json toJson(const HotkeyBinding& binding)
{
    Json out = Json::object();
    out["keyCode"] = binding.keyCode;
    out["modifiers"] = toJson(binding.modifiers);
    out["activation"] = toJson(binding.activation);
    return out;
}

bool decodeValue(const Json& value, HotkeyBinding& out)
{
    if (!value.is_object())
        return false;
    json::Reader reader(value);
    // Read as 64 bits so the range check sees the real number; cast straight to 16 bits, 65536
    // would become 0 and pass as a valid key.
    auto keyCode = reader.required<std::int64_t>("keyCode");
    auto modifiers = reader.required<HotkeyModifiers>("modifiers");
    auto activation = reader.required<HotkeyActivation>("activation");
    if (!reader.ok() || keyCode < 0 || keyCode > 65535)
        return false;
    out = HotkeyBinding{static_cast<std::uint16_t>(keyCode), modifiers, activation};
    return true;
}

} // namespace orvane
