#pragma once

// Runs the downloadable Pro speech model: loads the recogniser from the installed speech folder
// once and turns a dictation's 16 kHz samples into text. One caller at a time touches its state,
// but loading and transcribing run outside the lock. A failed load is not tried again until the
// installed model's marker changes (a reinstall); a missing model is looked for at every call.

#include "CaptureKit/ProSpeechClient.hpp"
#include "Runners/ProSpeechBackend.hpp"
#include "Store/Clock.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class ParakeetSpeechRunner {
public:
    using Locator = std::function<std::optional<std::filesystem::path>()>;

    // 0.3 s at 16 kHz: shorter buffers are not worth the model's time.
    static constexpr std::size_t minimumSamples = 4'801;

    ParakeetSpeechRunner(ProSpeechBackend backend, Locator speechDirectory, std::shared_ptr<Clock> clock);

    // The app's runner, over the live backend and the installed speech folder.
    static std::shared_ptr<ParakeetSpeechRunner> makeLive();
    // The client over runner, which every copy of the client keeps alive.
    static ProSpeechClient clientKeeping(std::shared_ptr<ParakeetSpeechRunner> runner);

    std::shared_ptr<ProSpeechRecognizer> load();
    std::optional<std::string> transcribe(const std::vector<float>& samples);
    void release();
    // Available while the speech model is installed and this system can run it.
    bool isAvailable() const;
    // A client that borrows this runner: it must not outlive it.
    ProSpeechClient client();

private:
    // What the installed marker looked like when a load failed.
    struct MarkerStamp {
        std::string version;
        unsigned long long inode = 0;
        long long modified = 0;
        bool operator==(const MarkerStamp&) const = default;
    };
    static std::optional<MarkerStamp> stamp(const std::filesystem::path& folder);

    ProSpeechBackend backend_;
    Locator speechDirectory_;
    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::shared_ptr<ProSpeechRecognizer> manager_;
    bool loadFailed_ = false;
    std::optional<MarkerStamp> failedStamp_;
};

} // namespace orvane
