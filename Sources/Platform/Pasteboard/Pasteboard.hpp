#pragma once

// The general clipboard, holding plain text. The Linux implementation owns the X CLIPBOARD
// selection; FakePasteboard records what it was given.

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Replaces the clipboard's contents with the text. Reports no failure. Any thread.
    virtual void setText(std::string_view text) = 0;
    // The clipboard's text as a pasting app would read it; nothing when it holds none. Any thread.
    virtual std::optional<std::string> text() = 0;
};

} // namespace orvane
