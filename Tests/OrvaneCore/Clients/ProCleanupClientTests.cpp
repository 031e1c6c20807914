/*
 * Checks the client that cleans up dictated text with a local model: when it says it is available,
 * what it asks of the runner and what it makes of the answer. Availability is tested against
 * folders in a sandbox, with no working runner. Cleaning is tested with a recording runner, which
 * shows how the locale becomes a language, how the settings become a system prompt, and how the
 * reply is tidied before it is returned.
 */
#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

#include "Store/TestContext.hpp"

#include "ProModelsTestSupport.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ProCleanupClient, AvailableWhenTheArtifactsOfTheLocalesLanguageResolve)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> folders;
        ProCleanupClient::Locale locale;
        bool available;
    };
    // The older model serves English and nothing else, while a pack serves the language of its
    // adapter. A missing or unknown locale is treated as English, so fr-FR is available as soon as
    // an English model is.
    const Case cases[] = {
        {"nothing installed", {}, "en-US", false},
        {"older model, English", {{"ProModel", "v5-mlx-4bit"}}, "en-US", true},
        {"older model, no locale", {{"ProModel", "v5-mlx-4bit"}}, std::nullopt, true},
        {"older model, Korean", {{"ProModel", "v5-mlx-4bit"}}, "ko-KR", false},
        {"Korean pack, Korean", {{"ProBase", "base-qwen25-1.5b-4bit"}, {"ProAdapters/cleanup-ko", "cleanup-ko-v3"}},
         "ko-KR", true},
        {"Korean pack, English", {{"ProBase", "base-qwen25-1.5b-4bit"}, {"ProAdapters/cleanup-ko", "cleanup-ko-v3"}},
         "en-US", false},
        {"unknown locale reads as English", {{"ProModel", "v5-mlx-4bit"}}, "fr-FR", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sandbox for each case keeps the folders of one from making the next look
        // installed.
        testing::ProductFolderSandbox folders;
        for (const auto& [folder, version] : c.folders)
            folders.install(folder, version);
        // The runner is left empty because availability is decided from the installed folders
        // without calling it.
        EXPECT_EQ(ProCleanupClient::live({}).isAvailable(c.locale), c.available);
    }
}

TEST(ProCleanupClient, CleansWithTheDictionaryPromptsAndSanitises)
{
    std::vector<std::pair<std::string, std::string>> asked;
    std::vector<DictationLanguage> languages;
    // The reply has a lead-in line and quotes around the text, as a chatty model might send. Both
    // must be gone from the result.
    std::optional<std::string> answer = "Here is the cleaned text:\n\"Ship the kubectl fix.\"";
    const ProCleanupRunner runner{
        .clean = [&](const std::string& system, const std::string& user, DictationLanguage language) {
            asked.emplace_back(system, user);
            languages.push_back(language);
            return answer;
        },
        .prewarm = [&](DictationLanguage language) { languages.push_back(language); },
    };
    const auto client = ProCleanupClient::live(runner);
    VoiceSettings voice;
    // The three entries come down to one: the spaces are trimmed, the repeat is dropped and the
    // blank is left out. The prompt below is therefore built from kubectl alone.
    voice.customDictionary = {" kubectl ", "kubectl", ""};
    voice.cleanupContext = CleanupContext::prose;

    EXPECT_EQ(client.clean("ship the cube control fix", voice, "en-GB"), "Ship the kubectl fix.");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, SmartCleanup::systemPrompt({"kubectl"}, CleanupContext::prose));
    EXPECT_EQ(asked[0].second,
              "Clean up the following dictation and output only the cleaned text:\n\nship the cube control fix");

    answer = "```\n```";
    EXPECT_EQ(client.clean("x", voice, std::nullopt), "");   // sanitising can leave nothing
    answer = std::nullopt;
    // No answer from the runner stays no answer, which callers can tell apart from the empty text
    // above.
    EXPECT_EQ(client.clean("x", voice, "en-US"), std::nullopt);
    // The runner is given the language of the locale each call brings.
    client.prewarm("ko-KR");
    client.prewarm(std::nullopt);
    using L = DictationLanguage;
    // Three cleans with en-GB, no locale and en-US give English three times; the two prewarms then
    // give Korean, and English for the missing locale.
    EXPECT_EQ(languages, (std::vector<L>{L::english, L::english, L::english, L::korean, L::english}));
}

TEST(ProCleanupClient, StockValuesAreSilentAndBareOperationsReport)
{
    // The recorder is made before the clients are called, so that it is there to collect whatever
    // they report.
    IssueRecorder recorder;
    for (const auto& client : {DependencyKey<ProCleanupClient>::liveValue(), ProCleanupClient::inert()}) {
        EXPECT_FALSE(client.isAvailable("en-US"));
        EXPECT_EQ(client.clean("text", VoiceSettings{}, "en-US"), std::nullopt);
        client.prewarm("en-US");
    }
    EXPECT_TRUE(recorder.issues().empty());
    // A client built without any operations still returns from each call, but reports the
    // operation by name. The issues are compared in call order.
    ProCleanupClient bare;
    bare.isAvailable("en-US");
    bare.clean("text", VoiceSettings{}, "en-US");
    bare.prewarm("en-US");
    EXPECT_EQ(recorder.issues(), (std::vector<std::string>{"Unimplemented: 'ProCleanupClient.isAvailable'",
                                                           "Unimplemented: 'ProCleanupClient.clean'",
                                                           "Unimplemented: 'ProCleanupClient.prewarm'"}));
}

} // namespace
} // namespace orvane
