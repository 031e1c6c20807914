#pragma once

// The events of one capture stream: any number of partials, then at most one resolution
// (candidates, then final, failed or silent, then ended).

#include <string>
#include <variant>

#include "CaptureKit/TranscriptCandidates.hpp"

namespace orvane {

struct CaptureEvent {
    struct Partial {
        std::string text;
        bool operator==(const Partial&) const = default;
    };
    struct Final {
        std::string text;
        bool operator==(const Final&) const = default;
    };
    // The recogniser's word choices for the final that follows.
    struct Candidates {
        TranscriptCandidates candidates;
        bool operator==(const Candidates&) const = default;
    };
    struct Failed {
        std::string reason; // shown to the user
        bool operator==(const Failed&) const = default;
    };
    // Only quiet audio came: nothing was said.
    struct Silent {
        bool operator==(const Silent&) const = default;
    };
    struct Ended {
        bool operator==(const Ended&) const = default;
    };

    std::variant<Ended, Partial, Final, Candidates, Failed, Silent> value;

    static CaptureEvent partial(std::string text) { return {Partial{std::move(text)}}; }
    static CaptureEvent final(std::string text) { return {Final{std::move(text)}}; }
    static CaptureEvent withCandidates(TranscriptCandidates c) { return {Candidates{std::move(c)}}; }
    static CaptureEvent failed(std::string reason) { return {Failed{std::move(reason)}}; }
    static CaptureEvent silent() { return {Silent{}}; }
    static CaptureEvent ended() { return {Ended{}}; }

    template <class Case>
    bool is() const
    {
        return std::holds_alternative<Case>(value);
    }
    // A final, a failure or silence: what the capture came to.
    bool resolves() const { return is<Final>() || is<Failed>() || is<Silent>(); }

    bool operator==(const CaptureEvent&) const = default;
};

// For logs and test failures: partial("hi"), candidates(hi | high [hi 0.9]), final("hi"), failed("…"),
// silent, ended.
std::string description(const CaptureEvent& event);

} // namespace orvane
