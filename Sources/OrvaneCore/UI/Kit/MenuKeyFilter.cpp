/*
 * Stops key events that belong to a binding's lone Alt key. For each key event, eventFilter
 * fetches the current binding and passes it with the native scan code to swallows, which
 * translates the code and compares it with the key from loneAltKey.
 */
#include "OrvaneCore/UI/Kit/MenuKeyFilter.hpp"

#include "HotkeyKit/HotkeyKeyCode.hpp"
#include "Platform/Keyboard/X11KeyTranslator.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace orvane::kit {

MenuKeyFilter::MenuKeyFilter(std::function<HotkeyBinding()> binding, QObject* parent)
    : QObject(parent), binding_(std::move(binding))
{
}

std::optional<std::uint16_t> MenuKeyFilter::loneAltKey(const HotkeyBinding& binding)
{
    if (binding.modifiers != HotkeyModifiers::none)
        return std::nullopt;
    if (binding.keyCode != HotkeyKeyCode::leftOption && binding.keyCode != HotkeyKeyCode::rightOption)
        return std::nullopt;
    return binding.keyCode;
}

bool MenuKeyFilter::swallows(const HotkeyBinding& binding, unsigned xKeyCode)
{
    const auto key = loneAltKey(binding);
    // No key means the binding is not a lone Alt, so the event passes.
    return key && virtualKeyCode(xKeyCode) == *key;
}

bool MenuKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!watched->isWidgetType() || !binding_)
        return false;
    // The cast is valid only because the type check above let key events alone through.
    const auto* key = static_cast<QKeyEvent*>(event);
    return swallows(binding_(), key->nativeScanCode());
}

} // namespace orvane::kit
