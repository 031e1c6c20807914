#pragma once

// The on-device speech-recognition package as the Pro speech runner uses it: a recogniser made
// with a fixed streaming configuration, loaded from an installed model folder, turning 16 kHz
// mono samples into text.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

struct ProSpeechConfiguration {
    enum class EncoderPrecision { int8, float16 };

    int leftContextFrames = 70;
    int chunkFrames = 13;
    int rightContextFrames = 13;
    int sampleRate = 16'000;
    int samplesPerFrame = 1'280;
    int melFeatures = 128;
    int decoderLayers = 2;
    int decoderHiddenSize = 640;
    int blankTokenIndex = 1'024;
    int maxSymbolsPerFrame = 10;
    EncoderPrecision encoderPrecision = EncoderPrecision::int8;

    bool operator==(const ProSpeechConfiguration&) const = default;
};

struct ProSpeechError {
    std::string description;
};

class ProSpeechRecognizer {
public:
    virtual ~ProSpeechRecognizer() = default;
    virtual std::variant<std::string, ProSpeechError> transcribe(const std::vector<float>& samples) = 0;
};

struct ProSpeechBackend {
    using Loaded = std::variant<std::shared_ptr<ProSpeechRecognizer>, std::string>;

    // Why this system cannot run the recogniser at all; nothing when it can.
    std::function<std::optional<std::string>()> unavailableReason;
    // Makes the recogniser and loads its models from the folder; the error's description on failure.
    std::function<Loaded(const ProSpeechConfiguration& configuration, const std::filesystem::path& folder)> load;

    // The speech model's folders are compiled Core ML models, which nothing on Linux runs.
    static ProSpeechBackend live();
};

} // namespace orvane
