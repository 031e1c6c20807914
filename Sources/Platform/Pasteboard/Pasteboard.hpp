#pragma once

// The general clipboard, holding plain text. The Linux implementation owns the X CLIPBOARD
// selection, and the PRIMARY selection too when asked; FakePasteboard records what it was given.

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Replaces the clipboard's contents with the text. Reports no failure. Any thread.
    virtual void setText(std::string_view text) = 0;
    // The same, and makes the text the primary selection as well, which terminals paste on
    // Shift+Insert. Any thread.
    virtual void setTextAndSelection(std::string_view text) = 0;
    // The clipboard's text as a pasting app would read it; nothing when it holds none. Any thread.
    virtual std::optional<std::string> text() = 0;
};

} // namespace orvane
