#pragma once

// Speech recognition with pocketsphinx and the installed US English model. One decoder per
// process, loaded on first use; each task runs on its own thread and holds the decoder for its
// utterance. Contextual words are made likely by boosted alias entries in the language model,
// with pronunciations from the dictionary or, for words it lacks, from LetterToSound.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Speech/SpeechRecognizer.hpp"

namespace orvane {

struct PocketSphinxOptions {
    std::filesystem::path modelFolder = "/usr/share/pocketsphinx/model/en-us";

    // A contextual word's extra unigram probability, as a multiple of the uniform one.
    float contextWeight = 100.0f;
    // Seconds of new audio between two partial results.
    double partialInterval = 0.25;
    // A second, flat pass over the whole utterance at its end: a little more accurate, but its cost
    // grows with the utterance, so long dictations would outlast the grace period after stop.
    bool flatPass = false;
};

class PocketSphinxEngine : public SpeechEngine {
public:
    explicit PocketSphinxEngine(PocketSphinxOptions options = {});
    ~PocketSphinxEngine() override;

    std::vector<CaptureLocale> supportedLocales() override;
    std::shared_ptr<SpeechRecognizer> recognizer(const std::string& localeIdentifier) override;
    std::string defaultLocale() override { return "en-US"; }
    SpeechAccess access() override;

    bool modelInstalled() const;
    // Loads the model in the background, so the first dictation does not wait for it.
    void prewarm();

    struct Decoder;

private:
    PocketSphinxOptions options_;
    std::mutex mutex_;
    std::shared_ptr<Decoder> decoder_;
};

} // namespace orvane
