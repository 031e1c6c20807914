#pragma once

// Whether a Pro speech transcript is usable or a degenerate decode: a run of the model's
// unknown-word tokens, in which case dictation keeps the built-in recogniser's text.

#include <string>
#include <string_view>

namespace orvane {

struct ProSpeechGuard {
    ProSpeechGuard() = delete;

    struct Verdict {
        enum class Kind { accept, fallback };
        Kind kind = Kind::accept;
        std::string text;    // accept: the transcript as given; fallback: the reason

        bool operator==(const Verdict&) const = default;
    };

    // True for three unknown tokens in a row, or when at least half the words are unknown tokens.
    static bool assess(std::string_view transcript);
    static Verdict verdict(std::string_view transcript);
};

} // namespace orvane
