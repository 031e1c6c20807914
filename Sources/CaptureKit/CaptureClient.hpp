#pragma once

// The only door to the microphone and the recogniser: ten operations, registered in the
// dependency registry. The app's live value forwards to the CaptureEngine of its LivePlatform,
// which installs it; the registry's own live value has no engine and reports each operation as
// unimplemented, as a client made without arguments does, then answers the neutral value.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CaptureKit/CaptureAuthorization.hpp"
#include "CaptureKit/CaptureEvent.hpp"
#include "CaptureKit/CaptureOwner.hpp"
#include "Platform/Audio/AudioInputDevice.hpp"
#include "Platform/Speech/CaptureLocale.hpp"
#include "Platform/Speech/SpeechRecognizer.hpp"
#include "Store/Channel.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

namespace orvane {

class CaptureEngine;

struct CaptureClient {
    using Stream = ChannelConsumer<CaptureEvent>;

    std::function<CaptureAuthorization()> authorizationStatus =
        unimplemented<CaptureAuthorization>("CaptureClient.authorizationStatus");
    std::function<bool()> requestAuthorization = unimplemented<bool>("CaptureClient.requestAuthorization", false);
    std::function<std::vector<CaptureLocale>()> supportedLocales =
        unimplemented<std::vector<CaptureLocale>>("CaptureClient.supportedLocales");
    std::function<std::vector<AudioInputDevice>()> availableInputDevices =
        unimplemented<std::vector<AudioInputDevice>>("CaptureClient.availableInputDevices");
    std::function<void(const std::optional<std::string>& locale)> prepareAssets =
        unimplemented<void>("CaptureClient.prepareAssets");
    std::function<Stream(const std::optional<std::string>& locale, const std::optional<std::string>& deviceUID,
                         const std::vector<std::string>& contextualStrings, SpeechDomain domain, CaptureOwner owner)>
        start = unimplemented<Stream>("CaptureClient.start");
    std::function<void(bool)> setProCapture = unimplemented<void>("CaptureClient.setProCapture");
    std::function<std::vector<float>()> proSamples = unimplemented<std::vector<float>>("CaptureClient.proSamples");
    std::function<float()> inputLevel = unimplemented<float>("CaptureClient.inputLevel", 0.0f);
    // Ends the open capture only when `owner` opened it.
    std::function<void(CaptureOwner owner)> stop = unimplemented<void>("CaptureClient.stop");

    // Forwards every operation to the engine.
    static CaptureClient live(std::shared_ptr<CaptureEngine> engine);
    // Reports nothing and does nothing.
    static CaptureClient inert();
};

template <>
struct DependencyKey<CaptureClient> {
    static CaptureClient liveValue() { return CaptureClient{}; }
    static CaptureClient previewValue() { return CaptureClient::inert(); }
    static CaptureClient testValue() { return CaptureClient{}; }
};

} // namespace orvane
