#pragma once

#include <chrono>

namespace orvane {

// What bounds a dictation that no key release ends.
struct HandsFreeStop {
    HandsFreeStop() = delete;

    // Ends this long after the last partial text.
    static constexpr std::chrono::nanoseconds silence = std::chrono::seconds(8);
    // Ends this long after it began.
    static constexpr std::chrono::nanoseconds ceiling = std::chrono::seconds(180);

    // A toggle binding holds the dictation open by itself; so does a start by click.
    static constexpr bool isHandsFree(bool hotkeyPhaseIsLocked, bool startedByClick)
    {
        return hotkeyPhaseIsLocked || startedByClick;
    }
};

} // namespace orvane
