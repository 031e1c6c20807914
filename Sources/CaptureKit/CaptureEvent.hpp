#pragma once

// The events of one capture stream: any number of partials, then at most one resolution
// (candidates, then final, failed or silent, then ended).

#include <string>

#include "CaptureKit/TranscriptCandidates.hpp"

namespace orvane {

struct CaptureEvent {
    enum class Kind { partial, final, candidates, failed, silent, ended };

    Kind kind = Kind::ended;
    std::string text;                   // partial and final text, failed reason
    TranscriptCandidates candidates;    // candidates only

    static CaptureEvent partial(std::string text) { return {Kind::partial, std::move(text), {}}; }
    static CaptureEvent final(std::string text) { return {Kind::final, std::move(text), {}}; }
    static CaptureEvent withCandidates(TranscriptCandidates c) { return {Kind::candidates, {}, std::move(c)}; }
    static CaptureEvent failed(std::string reason) { return {Kind::failed, std::move(reason), {}}; }
    static CaptureEvent silent() { return {Kind::silent, {}, {}}; }
    static CaptureEvent ended() { return {Kind::ended, {}, {}}; }

    bool operator==(const CaptureEvent&) const = default;
};

} // namespace orvane
