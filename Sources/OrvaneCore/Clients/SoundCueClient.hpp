#pragma once

// The three chimes of a dictation. Playing never fails into the caller.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>
#include <string_view>

namespace orvane {

enum class SoundCue { listeningBegan, listeningEnded, needsAttention };

std::string_view rawValue(SoundCue cue);

struct SoundCueClient {
    std::function<void(SoundCue)> play = unimplemented<void>("SoundCueClient.play");

    // Renders each chime once at the output's rate and plays it; silent when no output is reachable.
    static SoundCueClient live();
    // Plays nothing.
    static SoundCueClient inert();
};

template <>
struct DependencyKey<SoundCueClient> {
    static SoundCueClient liveValue() { return SoundCueClient::live(); }
    static SoundCueClient previewValue() { return SoundCueClient::live(); }
    static SoundCueClient testValue() { return SoundCueClient{}; }
};

} // namespace orvane
