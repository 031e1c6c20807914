#pragma once

#include "Platform/Pasteboard/Pasteboard.hpp"

#include <memory>

namespace orvane {

// Owns the X CLIPBOARD selection (and PRIMARY, when asked) while it holds text and serves it (TARGETS, TIMESTAMP,
// UTF8_STRING, text/plain;charset=utf-8, STRING, and INCR for large texts) from a thread with
// a connection of its own. Without a display it holds nothing and reads nothing.
class X11Pasteboard final : public Pasteboard {
public:
    X11Pasteboard();
    ~X11Pasteboard() override;
    // One per process, made by the live platform and shared, so one window holds the text.
    X11Pasteboard(const X11Pasteboard&) = delete;
    X11Pasteboard& operator=(const X11Pasteboard&) = delete;

    void setText(std::string_view text) override;
    void setTextAndSelection(std::string_view text) override;
    std::optional<std::string> text() override;

private:
    class Owner;
    std::unique_ptr<Owner> owner_;
};

} // namespace orvane
