#include "OrvaneLive/AccessibilityTrust.hpp"

namespace orvane {

HotkeyClient withAccessibilityBus(HotkeyClient keys, std::shared_ptr<Accessibility> accessibility)
{
    auto trusted = [listens = keys.isTrusted, accessibility] { return listens() && accessibility->isEnabled(); };
    keys.isTrusted = trusted;
    keys.requestTrust = [trusted, accessibility] {
        accessibility->requestEnabled();
        return trusted();
    };
    return keys;
}

} // namespace orvane
