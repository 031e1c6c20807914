#pragma once

// The accessibility trees of other apps: the focused element, text insertion and read-back,
// menu items and window text. The Linux implementation talks AT-SPI; FakeAccessibility is a
// scripted tree that records what it was asked to do.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

enum class AccessibleRole {
    other,
    application,
    window,
    menuBar,
    menu,
    menuItem,
    text,         // an editable or read-only text field
    passwordText, // never read
    webArea,      // a web document
    terminal,
    label,
};

// An element of some app's tree. Opaque: only the implementation that made it can read it.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;
};
using Accessible = std::shared_ptr<const AccessibleElement>;

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether the accessibility bus is reachable and answers.
    virtual bool isEnabled() = 0;
    // Asks the desktop to switch accessibility on for apps started from now on (they read the
    // setting at start-up). False when the request could not be made.
    virtual bool requestEnabled() = 0;

    // The element that has the keyboard focus anywhere on the desktop.
    virtual Accessible focusedElement() = 0;
    // The active window of the app with that process id.
    virtual Accessible focusedWindow(std::int32_t processID) = 0;
    // The menu bar of that app's active window.
    virtual Accessible menuBar(std::int32_t processID) = 0;

    // Reads: nothing when the element is gone or does not answer.
    virtual std::optional<std::int32_t> processID(const Accessible& element) = 0;
    virtual std::optional<AccessibleRole> role(const Accessible& element) = 0;
    virtual std::optional<std::string> name(const Accessible& element) = 0;
    virtual std::optional<std::string> description(const Accessible& element) = 0;
    // The element's text content; never read for password fields.
    virtual std::optional<std::string> value(const Accessible& element) = 0;
    virtual std::optional<bool> isEnabled(const Accessible& element) = 0;
    // Up to `limit` children, in order; nothing when they cannot be read.
    virtual std::optional<std::vector<Accessible>> children(const Accessible& element, std::size_t limit) = 0;
    virtual Accessible parent(const Accessible& element) = 0;

    // Whether the element takes text in place of its selection; nothing when it cannot tell.
    virtual std::optional<bool> canReplaceSelection(const Accessible& element) = 0;
    // Replaces the selection (or inserts at the caret) with the text; false when refused.
    virtual bool replaceSelection(const Accessible& element, std::string_view text) = 0;
    // Performs the element's press action; false when it has none or the action failed.
    virtual bool press(const Accessible& element) = 0;
};

} // namespace orvane
