#include "ZuvavUde/VoiceClient.hpp"

#include "ZuvavUde/CloudCleanupClient.hpp"
#include "ZuvavUde/ProVoiceCleanupClient.hpp"
#include "ZuvavUde/SmartCleanup.hpp"
#include "ZuvavUde/SystemLanguageModelClient.hpp"

#include "Store/TestContext.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// What each rung is asked and answers; the calls are recorded in order.
struct Rungs {
    bool cloudConfigured = false;
    CloudCleanupResult cloudAnswer = CloudCleanupError::httpStatus(500);
    bool proAvailable = false;
    std::optional<std::string> proAnswer;
    bool modelAvailable = false;
    std::optional<std::string> modelReply;

    std::vector<std::string> calls;
    std::vector<std::string> rawSeen;

    void install(DependencyValues& values)
    {
        values.set<CloudCleanupClient>(CloudCleanupClient{
            .isConfigured = [this] { calls.push_back("cloud?"); return cloudConfigured; },
            .clean = [this](const std::string& raw, const VoiceSettings&) {
                calls.push_back("cloud");
                rawSeen.push_back(raw);
                return cloudAnswer;
            },
        });
        values.set<ProVoiceCleanupClient>(ProVoiceCleanupClient{
            .isAvailable = [this] { calls.push_back("pro?"); return proAvailable; },
            .clean = [this](const std::string& raw, const VoiceSettings&) {
                calls.push_back("pro");
                rawSeen.push_back(raw);
                return proAnswer;
            },
            .prewarm = [] {},
        });
        values.set<SystemLanguageModelClient>(SystemLanguageModelClient{
            .isAvailable = [this] { calls.push_back("model?"); return modelAvailable; },
            .respond = [this](const std::string&, const std::string& prompt) {
                calls.push_back("model");
                rawSeen.push_back(prompt);
                return modelReply;
            },
        });
    }

    std::string run(const std::string& text, const VoiceSettings& settings)
    {
        return withDependencies([this](DependencyValues& values) { install(values); },
                                [&] { return cleanupLadder(text, settings); });
    }
};

VoiceSettings settingsWith(bool cloud, bool pro, bool smart, bool inlineNormalization)
{
    VoiceSettings settings;
    settings.cloudCleanup = cloud;
    settings.proVoiceModel = pro;
    settings.smartCleanup = smart;
    settings.inlineNormalization = inlineNormalization;
    settings.customDictionary = {"Kafka", "GitHub"};
    return settings;
}

using Calls = std::vector<std::string>;

TEST(CleanupLadder, RungOrderAndFallThrough)
{
    const std::string raw = "push  it to get hub\nand kafka";
    struct Case {
        const char* name;
        VoiceSettings settings;
        std::function<void(Rungs&)> script;
        std::string expected;
        Calls calls;
    };
    const Case cases[] = {
        {"every rung closed, minimal floor", settingsWith(false, false, false, false), [](Rungs&) {},
         "push it to get hub and Kafka", {}},
        {"every rung closed, full floor", settingsWith(false, false, false, true), [](Rungs&) {},
         "push it to GitHub and Kafka", {}},
        {"remote on but not configured", settingsWith(true, false, false, false), [](Rungs&) {},
         "push it to get hub and Kafka", {"cloud?"}},
        {"remote answer is trimmed and spelled, not sanitised", settingsWith(true, true, true, true),
         [](Rungs& r) {
             r.cloudConfigured = r.proAvailable = r.modelAvailable = true;
             r.cloudAnswer = std::string(" \"sent to kafka\"\n");
         },
         "\"sent to Kafka\"", {"cloud?", "pro?", "model?", "cloud"}},
        {"remote error falls to Pro", settingsWith(true, true, true, true),
         [](Rungs& r) {
             r.cloudConfigured = r.proAvailable = r.modelAvailable = true;
             r.cloudAnswer = CloudCleanupError::httpStatus(500);
             r.proAnswer = "pro kafka";
         },
         "pro Kafka", {"cloud?", "pro?", "model?", "cloud", "pro"}},
        {"blank remote answer and no Pro answer fall to the model", settingsWith(true, true, true, true),
         [](Rungs& r) {
             r.cloudConfigured = r.proAvailable = r.modelAvailable = true;
             r.cloudAnswer = std::string(" \n ");
             r.proAnswer = "  ";
             r.modelReply = "Here is the cleaned text:\nModel kafka.";
         },
         "Model Kafka.", {"cloud?", "pro?", "model?", "cloud", "pro", "model?", "model"}},
        {"model preamble alone falls to the floor", settingsWith(false, false, true, true),
         [](Rungs& r) {
             r.modelAvailable = true;
             r.modelReply = "Sure, here it is:";
         },
         "push it to GitHub and Kafka", {"model?", "model?", "model"}},
        {"settings off: availability is never asked", settingsWith(false, false, false, true),
         [](Rungs& r) { r.cloudConfigured = r.proAvailable = r.modelAvailable = true; },
         "push it to GitHub and Kafka", {}},
        {"Pro and model unavailable", settingsWith(false, true, true, false), [](Rungs&) {},
         "push it to get hub and Kafka", {"pro?", "model?"}},
    };
    for (const auto& c : cases) {
        Rungs rungs;
        c.script(rungs);
        EXPECT_EQ(rungs.run(raw, c.settings), c.expected) << c.name;
        EXPECT_EQ(rungs.calls, c.calls) << c.name;
        for (const auto& seen : rungs.rawSeen)
            EXPECT_NE(seen.find(raw), std::string::npos) << c.name << ": a rung got a changed transcript";
    }
}

TEST(CleanupLadder, BlankTranscriptAsksNobody)
{
    Rungs rungs;
    rungs.cloudConfigured = rungs.proAvailable = rungs.modelAvailable = true;
    EXPECT_EQ(rungs.run(" \n\t ", settingsWith(true, true, true, true)), "");
    EXPECT_EQ(rungs.calls, Calls{});
}

TEST(CleanupLadder, LiveModelIsUnavailableOnThisPlatform)
{
    VoiceSettings settings = settingsWith(false, false, true, true);
    const std::string cleaned = withDependencies(
        [](DependencyValues& values) {
            values.set<SystemLanguageModelClient>(SystemLanguageModelClient::unavailable());
            values.set<ProVoiceCleanupClient>(ProVoiceCleanupClient::inert());
        },
        [&] { return cleanupLadder("open main dot py", settings); });
    EXPECT_EQ(cleaned, "open main.py");
}

TEST(VoiceClient, TestAndPlaceholderValues)
{
    const VoiceClient test = VoiceClient::inert();
    EXPECT_TRUE(test.requestAuthorization());
    EXPECT_EQ(test.cleanupTranscript(" as  is ", {}), " as  is ");
    auto stream = test.startDictation({});
    EXPECT_EQ(stream.next(), std::nullopt);

    IssueRecorder recorder;
    const VoiceClient placeholder;
    EXPECT_FALSE(placeholder.requestAuthorization());
    EXPECT_EQ(placeholder.cleanupTranscript("x  y", {}), "x  y");
    EXPECT_TRUE(placeholder.availableVoices().empty());
    placeholder.speak("hi", {});
    EXPECT_EQ(recorder.issues(), (std::vector<std::string>{"Unimplemented: 'VoiceClient.requestAuthorization'",
                                                           "Unimplemented: 'VoiceClient.cleanupTranscript'",
                                                           "Unimplemented: 'VoiceClient.availableVoices'",
                                                           "Unimplemented: 'VoiceClient.speak'"}));
}

} // namespace
} // namespace orvane
