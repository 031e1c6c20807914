/*
 * Drives the cleanup ladder, which tries a remote cleanup first and falls back to local rules, and
 * checks two ready-made forms of the voice client. A fake remote client is installed through the
 * dependency system, and it logs each call and the text it receives. The tests can then compare
 * the result and also who was asked, and in what order. A blank or failed remote answer must still
 * produce text from the local floor.
 */
#include "ZuvavUde/VoiceClient.hpp"

#include "ZuvavUde/CloudCleanupClient.hpp"

#include "Store/TestContext.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// What the remote rung is asked and answers; the calls are recorded in order.
struct Rungs {
    // The script of a row sets these two before the run. The fake reads them when it is called,
    // not when it is installed.
    bool cloudConfigured = false;
    CloudCleanupResult cloudAnswer = CloudCleanupError::httpStatus(500);

    // "cloud?" records the configured check and "cloud" the request itself, so a lone "cloud?"
    // means the ladder asked and then moved on.
    std::vector<std::string> calls;
    std::vector<std::string> rawSeen;

    void install(DependencyValues& values)
    {
        // Both closures hold a pointer to this object, so it must outlive their use. Run keeps to
        // that by calling the ladder within the scope of the override.
        values.set<CloudCleanupClient>(CloudCleanupClient{
            .isConfigured = [this] { calls.push_back("cloud?"); return cloudConfigured; },
            .clean = [this](const std::string& raw, const VoiceSettings&) {
                calls.push_back("cloud");
                rawSeen.push_back(raw);
                return cloudAnswer;
            },
        });
    }

    std::string run(const std::string& text, const VoiceSettings& settings)
    {
        return withDependencies([this](DependencyValues& values) { install(values); },
                                [&] { return cleanupLadder(text, settings); });
    }
};

VoiceSettings settingsWith(bool cloud, bool inlineNormalization)
{
    // Only the two flags under test vary. The other switches are on, so a row without remote calls
    // is explained by its cloud flag or by the client not being configured.
    VoiceSettings settings;
    settings.cloudCleanup = cloud;
    settings.proVoiceModel = true;
    settings.smartCleanup = true;
    settings.inlineNormalization = inlineNormalization;
    settings.customDictionary = {"Kafka", "GitHub"};
    return settings;
}

using Calls = std::vector<std::string>;

// Without inline normalisation the caller's cleanup pipeline writes the dictionary's spellings, so
// the ladder leaves them to it.
TEST(CleanupLadder, RungOrderAndFallThrough)
{
    // The double space and the newline are deliberate: they would vanish if the ladder collapsed
    // whitespace before sending, which the check on rawSeen would notice.
    const std::string raw = "push  it to get hub\nand kafka";
    struct Case {
        const char* name;
        VoiceSettings settings;
        std::function<void(Rungs&)> script;
        std::string expected;
        Calls calls;
    };
    // With inline normalisation off the floor just collapses whitespace, so "get hub" and "kafka"
    // stay; with it on the floor gives GitHub and Kafka. A remote answer is trimmed in both modes
    // and gets dictionary spellings only when the flag is on. Its surrounding quotes stay in
    // either mode, unlike in the sanitising of a model reply. An answer of " \n " is empty after
    // trimming and is treated like an error.
    const Case cases[] = {
        {"remote off, collapsed floor", settingsWith(false, false), [](Rungs&) {}, "push it to get hub and kafka", {}},
        {"remote off, full floor", settingsWith(false, true), [](Rungs&) {}, "push it to GitHub and Kafka", {}},
        {"remote on but not configured", settingsWith(true, false), [](Rungs&) {}, "push it to get hub and kafka",
         {"cloud?"}},
        {"remote answer is trimmed and spelled, not sanitised", settingsWith(true, true),
         [](Rungs& r) {
             r.cloudConfigured = true;
             r.cloudAnswer = std::string(" \"sent to kafka\"\n");
         },
         "\"sent to Kafka\"", {"cloud?", "cloud"}},
        {"remote answer for the caller's pipeline is only trimmed", settingsWith(true, false),
         [](Rungs& r) {
             r.cloudConfigured = true;
             r.cloudAnswer = std::string(" \"sent to kafka\"\n");
         },
         "\"sent to kafka\"", {"cloud?", "cloud"}},
        {"remote error falls to the floor", settingsWith(true, true),
         [](Rungs& r) {
             r.cloudConfigured = true;
             r.cloudAnswer = CloudCleanupError::httpStatus(500);
         },
         "push it to GitHub and Kafka", {"cloud?", "cloud"}},
        {"blank remote answer falls to the floor", settingsWith(true, false),
         [](Rungs& r) {
             r.cloudConfigured = true;
             r.cloudAnswer = std::string(" \n ");
         },
         "push it to get hub and kafka", {"cloud?", "cloud"}},
    };
    for (const auto& c : cases) {
        // A fresh object for each row keeps calls logged by one row out of the next.
        Rungs rungs;
        c.script(rungs);
        EXPECT_EQ(rungs.run(raw, c.settings), c.expected) << c.name;
        EXPECT_EQ(rungs.calls, c.calls) << c.name;
        for (const auto& seen : rungs.rawSeen)
            EXPECT_EQ(seen, raw) << c.name << ": the remote endpoint got a changed transcript";
    }
}

// The remote is configured and enabled, yet not even the configured check may run: blank input has
// to return before the first rung.
TEST(CleanupLadder, BlankTranscriptAsksNobody)
{
    Rungs rungs;
    rungs.cloudConfigured = true;
    EXPECT_EQ(rungs.run(" \n\t ", settingsWith(true, true)), "");
    EXPECT_EQ(rungs.calls, Calls{});
}

TEST(VoiceClient, TestAndPlaceholderValues)
{
    // The inert client grants authorisation, returns the transcript untouched and gives a
    // dictation stream that ends at once, so code under test can run without a microphone.
    const VoiceClient test = VoiceClient::inert();
    EXPECT_TRUE(test.requestAuthorization());
    EXPECT_EQ(test.cleanupTranscript(" as  is ", {}), " as  is ");
    auto stream = test.startDictation({});
    EXPECT_EQ(stream.next(), std::nullopt);

    // The recorder must exist before the placeholder is used, since it collects the issues raised
    // from this point on.
    IssueRecorder recorder;
    // A default-built client reports each call as unimplemented but still returns a harmless
    // value: refusal, the unchanged text or an empty list. The issues are compared as an ordered
    // list, so they must follow the order of the calls above.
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
