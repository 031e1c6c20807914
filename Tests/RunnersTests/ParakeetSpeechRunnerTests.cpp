/*
 * Follows the speech runner from finding an installed model through loading it, reusing it and
 * releasing it again. A scripted backend and recogniser stand behind the runner, record what they
 * are asked and answer from queues that a test fills beforehand. A marker file in a temporary
 * folder decides whether a model counts as installed. Several tests compare the whole list of log
 * messages, so the wording and the order of the runner's log are part of what they fix.
 */
#include "Runners/ParakeetSpeechRunner.hpp"

#include "Platform/Log/Logger.hpp"
#include "ZuvavUde/ProModelInstaller.hpp"

#include "Base/AtomicFile.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A recogniser that answers from a script, and a backend that hands it out or fails as told.
class ScriptedRecognizer final : public ProSpeechRecognizer {
public:
    // Notes the length of the buffer and takes the next answer from the queue. Once the queue is
    // empty it answers "text", so tests that don't care about the words need no script.
    std::variant<std::string, ProSpeechError> transcribe(const std::vector<float>& samples) override
    {
        std::lock_guard lock(mutex);
        heard.push_back(samples.size());
        auto answer = answers.empty() ? std::variant<std::string, ProSpeechError>(std::string("text")) : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    std::mutex mutex;
    std::deque<std::variant<std::string, ProSpeechError>> answers;
    std::vector<std::size_t> heard;
};

struct ScriptedBackend {
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    std::deque<std::optional<std::string>> loadErrors;   // nothing: succeed
    std::vector<ProSpeechConfiguration> configurations;
    std::vector<fs::path> folders;

    // The load function keeps a pointer to this object, so the object must outlive the runner that
    // is given the backend.
    ProSpeechBackend backend()
    {
        return {
            .unavailableReason = [] { return std::optional<std::string>(); },
            .load = [this](const ProSpeechConfiguration& configuration, const fs::path& folder) -> ProSpeechBackend::Loaded {
                // Recorded before an error is picked, so the size of this list counts failed
                // attempts to load as well as successful ones.
                configurations.push_back(configuration);
                folders.push_back(folder);
                if (!loadErrors.empty()) {
                    auto error = loadErrors.front();
                    loadErrors.pop_front();
                    if (error)
                        return *error;
                }
                // Every successful load hands out the same recogniser, so its script and its
                // record carry on across a release and a reload.
                return std::shared_ptr<ProSpeechRecognizer>(recognizer);
            },
        };
    }
};

class ProSpeechRunner : public ::testing::Test {
protected:
    // Looks for the marker anew at each call, so a test can install the model after the runner was
    // built.
    ParakeetSpeechRunner::Locator locator()
    {
        return [this]() -> std::optional<fs::path> {
            if (!ProModelInstaller::installedVersion(folder()))
                return std::nullopt;
            return folder();
        };
    }
    fs::path folder() const { return home_.path() / "ProSpeech"; }
    // Writes only the marker, no model files. That is enough here, because the locator asks for
    // nothing but an installed version.
    void installModel(const std::string& version = "parakeet-unified-en-0.6b-coreml-int8")
    {
        fs::create_directories(folder());
        writeFileAtomically(folder() / ProModelInstaller::markerName, version);
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : log_.entries())
            lines.push_back(entry.message);
        return lines;
    }

    // The order of these members matters: the runner is built from the script and the locator, so
    // it comes after them and is destroyed before them.
    TemporaryFolder home_{"speech-runner"};
    ScriptedBackend script_;
    LogCapture log_;
    // With a clock that lets no time pass, the load is logged as "0ms" and the messages can be
    // compared exactly.
    ParakeetSpeechRunner runner_{script_.backend(), locator(), std::make_shared<ImmediateClock>()};
    const std::vector<float> speech_ = std::vector<float>(ParakeetSpeechRunner::minimumSamples, 0.1f);
};

TEST_F(ProSpeechRunner, ShortBuffersNeverReachTheModel)
{
    installModel();
    // 4800 samples are one short of the minimum. The buffer is turned down before the backend is
    // asked to load anything.
    EXPECT_EQ(runner_.transcribe(std::vector<float>(4'800, 0.1f)), std::nullopt);
    EXPECT_TRUE(script_.configurations.empty());
    script_.recognizer->answers = {std::string("  ship it \n")};
    EXPECT_EQ(runner_.transcribe(speech_), "ship it");
    // speech_ has exactly the minimum length, so this also pins that minimum at 4801 samples.
    EXPECT_EQ(script_.recognizer->heard, std::vector<std::size_t>{4'801});
    EXPECT_EQ(script_.configurations, std::vector<ProSpeechConfiguration>{ProSpeechConfiguration{}});
    EXPECT_EQ(script_.folders, std::vector<fs::path>{folder()});
    EXPECT_EQ(messages(), (std::vector<std::string>{"pro speech: loading from ProSpeech", "pro speech model loaded in 0ms"}));
}

TEST_F(ProSpeechRunner, AMissingModelIsLookedForAtEveryCall)
{
    // A missing model is not remembered as a failure: both calls look and log, and the first call
    // after the install loads it.
    EXPECT_EQ(runner_.transcribe(speech_), std::nullopt);
    EXPECT_EQ(runner_.transcribe(speech_), std::nullopt);
    EXPECT_EQ(messages(), (std::vector<std::string>{"pro speech: no installed model", "pro speech: no installed model"}));
    EXPECT_FALSE(runner_.isAvailable());
    installModel();
    EXPECT_TRUE(runner_.isAvailable());
    EXPECT_EQ(runner_.transcribe(speech_), "text");
    EXPECT_EQ(script_.configurations.size(), 1u);
}

TEST_F(ProSpeechRunner, AFailedLoadWaitsForTheMarkerToChange)
{
    installModel();
    script_.loadErrors = {std::string("model files are damaged")};
    EXPECT_EQ(runner_.transcribe(speech_), std::nullopt);
    log_.clear();
    EXPECT_EQ(runner_.transcribe(speech_), std::nullopt);
    runner_.client().prewarm();
    EXPECT_TRUE(messages().empty());          // no retry, no log
    EXPECT_EQ(script_.configurations.size(), 1u);

    // The marker gets the same version text as before, so it is the rewriting of the file that
    // permits a new attempt, not a different version.
    installModel();                            // a reinstall writes a new marker
    EXPECT_EQ(runner_.transcribe(speech_), "text");
    EXPECT_EQ(script_.configurations.size(), 2u);
}

TEST_F(ProSpeechRunner, FailuresAndReleases)
{
    installModel();
    // One error, one blank text and one real text, taken by the next three calls in that order.
    script_.recognizer->answers = {ProSpeechError{"decoder stalled"}, std::string(" \n "), std::string("again")};
    EXPECT_EQ(runner_.transcribe(speech_), std::nullopt);
    EXPECT_EQ(runner_.transcribe(speech_), std::nullopt);   // only white space
    EXPECT_EQ(runner_.transcribe(speech_), "again");
    EXPECT_EQ(script_.configurations.size(), 1u);            // a failed recognition keeps the model

    runner_.release();
    runner_.release();                                       // nothing held: nothing logged
    // The script is used up by now, so the recogniser gives its default answer after the model has
    // been loaded a second time.
    EXPECT_EQ(runner_.transcribe(speech_), "text");
    EXPECT_EQ(script_.configurations.size(), 2u);
    // The blank result and the second release leave no line in the log; the error and the first
    // release leave one each.
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "pro speech: loading from ProSpeech", "pro speech model loaded in 0ms",
                              "pro speech failed: decoder stalled", "pro speech model released",
                              "pro speech: loading from ProSpeech", "pro speech model loaded in 0ms"}));
}

TEST_F(ProSpeechRunner, TheLiveBackendSaysWhyItCannotRunHere)
{
    installModel();
    ParakeetSpeechRunner live(ProSpeechBackend::live(), locator(), std::make_shared<ImmediateClock>());
    auto client = live.client();
    // The model is installed, so it is the backend's own reason that makes the client unavailable.
    EXPECT_FALSE(client.isAvailable());
    EXPECT_EQ(client.transcribe(speech_), std::nullopt);
    EXPECT_TRUE(log_.contains("pro speech load failed: Pro speech recognition needs Apple's Core ML to run its model, "
                              "and Linux has no Core ML."));
}

} // namespace
} // namespace orvane
