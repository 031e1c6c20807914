/*
 * Maps an intent to its enumerator's spelling, returned as a view of a string literal that never
 * dangles.
 */
#include "HotkeyKit/HotkeyIntent.hpp"

namespace orvane {

std::string_view name(HotkeyIntent intent)
{
    switch (intent) {
    case HotkeyIntent::beginDictation:
        return "beginDictation";
    case HotkeyIntent::endDictation:
        return "endDictation";
    case HotkeyIntent::tapNeedsRestart:
        return "tapNeedsRestart";
    }
    return "";
}

} // namespace orvane
