#pragma once

// The voice library's client. Only cleanupTranscript does work here: the cleanup ladder, which
// tries the remote endpoint and always ends on the rule-based floor, so it always answers text.
// Linux has no on-device language model, and the Pro model runs before the ladder, in the session.
// Its other operations are inert.

#include "Store/Channel.hpp"
#include "Store/Clock.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/VoiceSettings.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orvane {

struct VoiceTranscript {
    std::string text;
    bool isFinal = false;

    bool operator==(const VoiceTranscript&) const = default;
};

struct VoiceOption {
    std::string id;
    std::string name;
    std::string language;

    bool operator==(const VoiceOption&) const = default;
};

struct VoiceClient {
    std::function<bool()> requestAuthorization = [] {
        reportIssue("Unimplemented: 'VoiceClient.requestAuthorization'");
        return false;
    };
    std::function<ChannelConsumer<VoiceTranscript>(const VoiceSettings&)> startDictation = [](const VoiceSettings&) {
        reportIssue("Unimplemented: 'VoiceClient.startDictation'");
        return finishedStream();
    };
    std::function<void()> stopDictation = [] { reportIssue("Unimplemented: 'VoiceClient.stopDictation'"); };
    std::function<void(const std::string&, const VoiceSettings&)> speak = [](const std::string&, const VoiceSettings&) {
        reportIssue("Unimplemented: 'VoiceClient.speak'");
    };
    std::function<void()> stopSpeaking = [] { reportIssue("Unimplemented: 'VoiceClient.stopSpeaking'"); };
    std::function<std::vector<VoiceOption>()> availableVoices = [] {
        reportIssue("Unimplemented: 'VoiceClient.availableVoices'");
        return std::vector<VoiceOption>{};
    };
    // Blocks the calling effect until the ladder answers; never fails.
    std::function<std::string(const std::string& text, const VoiceSettings& settings)> cleanupTranscript =
        [](const std::string& text, const VoiceSettings&) {
            reportIssue("Unimplemented: 'VoiceClient.cleanupTranscript'");
            return text;
        };

    static VoiceClient live();
    // Authorised, no voices, an empty dictation stream, and cleanup that answers its input; reports nothing.
    static VoiceClient inert();
    static ChannelConsumer<VoiceTranscript> finishedStream();
};

// The ladder itself; reads the remote client afresh on every call. With inlineNormalization on it
// is the whole cleanup: the remote answer gets the dictionary's spellings, the floor is the full
// rule-based cleanup. Off, its caller's cleanup pipeline finishes the text, the dictionary's
// spellings included, so the remote answer comes back trimmed and the floor only collapses it.
std::string cleanupLadder(const std::string& text, const VoiceSettings& settings);


template <>
struct DependencyKey<VoiceClient> {
    static VoiceClient liveValue() { return VoiceClient::live(); }
    static VoiceClient previewValue() { return VoiceClient::live(); }
    static VoiceClient testValue() { return VoiceClient{}; }
};

} // namespace orvane
