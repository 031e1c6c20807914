/*
 * Builds the three forms of a one-function client: forwarding to the keyboard, silently answering
 * false, and reporting the call.
 */
#include "HotkeyKit/MenuKeyClient.hpp"

#include "Platform/Keyboard/Keyboard.hpp"
#include "Store/IssueReporter.hpp"

namespace orvane {

MenuKeyClient MenuKeyClient::live(std::shared_ptr<Keyboard> keyboard)
{
    // The closure shares ownership, so the keyboard outlives every copy of this client.
    return MenuKeyClient{.tapControlKey = [keyboard] { return keyboard->tapControlKey(); }};
}

MenuKeyClient MenuKeyClient::inert()
{
    return MenuKeyClient{.tapControlKey = [] { return false; }};
}

MenuKeyClient MenuKeyClient::unimplemented()
{
    return MenuKeyClient{.tapControlKey = orvane::unimplemented<bool>("MenuKeyClient.tapControlKey", false)};
}

} // namespace orvane
