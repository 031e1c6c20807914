/*
 * Picks out hold bindings on the left or right Option key code with no modifiers beside it.
 */
#include "DesktopSession.hpp"

#include "HotkeyKit/HotkeyKeyCode.hpp"

namespace orvane {

bool DesktopSession::masksMenuKey(const HotkeyBinding& binding)
{
    return binding.isHold() && binding.modifiers == HotkeyModifiers::none &&
           (binding.keyCode == HotkeyKeyCode::leftOption || binding.keyCode == HotkeyKeyCode::rightOption);
}

} // namespace orvane
