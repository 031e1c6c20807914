#pragma once

// The optional second recogniser that transcribes the kept 16 kHz samples. Every stock value is
// the unavailable client; the app supplies the working one when it builds its root store.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

namespace orvane {

struct ProSpeechClient {
    using Transcript = std::optional<std::string>;

    std::function<bool()> isAvailable = unimplemented<bool>("ProSpeechClient.isAvailable", false);
    std::function<Transcript(const std::vector<float>& samples)> transcribe =
        unimplemented<Transcript>("ProSpeechClient.transcribe", std::nullopt);
    std::function<void()> prewarm = unimplemented<void>("ProSpeechClient.prewarm");
    std::function<void()> unload = unimplemented<void>("ProSpeechClient.unload");

    static ProSpeechClient unavailable()
    {
        ProSpeechClient client;
        client.isAvailable = [] { return false; };
        client.transcribe = [](const std::vector<float>&) -> Transcript { return std::nullopt; };
        client.prewarm = [] {};
        client.unload = [] {};
        return client;
    }
};

template <>
struct DependencyKey<ProSpeechClient> {
    static ProSpeechClient liveValue() { return ProSpeechClient::unavailable(); }
    static ProSpeechClient previewValue() { return ProSpeechClient::unavailable(); }
    static ProSpeechClient testValue() { return ProSpeechClient{}; }
};

} // namespace orvane
