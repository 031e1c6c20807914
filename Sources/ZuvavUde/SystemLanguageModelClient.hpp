#pragma once

// The operating system's on-device language model. Linux has none: the live value reports it
// unavailable, so the cleanup ladder's model rung stays closed; tests drive the rung with a fake.

#include <functional>
#include <optional>
#include <string>

namespace orvane {

struct SystemLanguageModelClient {
    std::function<bool()> isAvailable;
    // One fresh session with these instructions and one prompt, default generation options.
    // Nothing when the request fails.
    std::function<std::optional<std::string>(const std::string& instructions, const std::string& prompt)> respond;

    static SystemLanguageModelClient unavailable();
};

} // namespace orvane
