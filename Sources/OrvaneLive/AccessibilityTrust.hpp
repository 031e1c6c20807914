#pragma once

// What the app calls Accessibility trust on this desktop: the keys can be heard and posted (an X11
// session with the input and test extensions), and the desktop's accessibility bus answered when the
// app started, without which typing into apps falls back to copying the text.

#include "HotkeyKit/HotkeyClient.hpp"
#include "Platform/Accessibility/Accessibility.hpp"

#include <memory>

namespace orvane {

// The hotkey client with its trust widened to the accessibility bus. Requesting trust asks the
// desktop to switch accessibility on for apps, then answers the trust as it now stands.
HotkeyClient withAccessibilityBus(HotkeyClient keys, std::shared_ptr<Accessibility> accessibility);

} // namespace orvane
