/*
 * Checks when the cleanup client reports itself available and how it turns a dictation into a
 * prompt and an answer into clean text. Availability is tested with marker folders in a temporary
 * product folder and a settings loader. Cleaning uses a fake runner that records the prompts and
 * returns a preset answer. The last test separates stock clients, which stay silent, from a bare
 * one, which reports its missing operations.
 */
#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

#include "Store/TestContext.hpp"

#include "ProModelsTestSupport.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// An empty identifier still yields settings, just without a locale; that differs from a loader
// that returns no settings, which has its own case.
ProCleanupClient::SettingsLoader locale(std::optional<std::string> identifier)
{
    return [identifier] {
        OrvaneSettings settings;
        settings.sttLocaleIdentifier = identifier;
        return std::optional<OrvaneSettings>(settings);
    };
}

TEST(ProCleanupClient, AvailableWhenTheLanguagesArtifactsResolve)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> folders;
        ProCleanupClient::SettingsLoader settings;
        bool available;
    };
    // The older model alone serves English, also when the settings or locale are missing, while
    // Korean needs its base and adapter.
    const Case cases[] = {
        {"nothing installed", {}, locale("en-US"), false},
        {"older model, English", {{"ProModel", "v5-mlx-4bit"}}, locale("en-US"), true},
        {"older model, no settings", {{"ProModel", "v5-mlx-4bit"}}, [] { return std::optional<OrvaneSettings>(); }, true},
        {"older model, no locale", {{"ProModel", "v5-mlx-4bit"}}, locale(std::nullopt), true},
        {"older model, Korean", {{"ProModel", "v5-mlx-4bit"}}, locale("ko-KR"), false},
        {"Korean pack, Korean", {{"ProBase", "base-qwen25-1.5b-4bit"}, {"ProAdapters/cleanup-ko", "cleanup-ko-v3"}},
         locale("ko-KR"), true},
        {"unknown locale reads as English", {{"ProModel", "v5-mlx-4bit"}}, locale("fr-FR"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that folders from an earlier case cannot make a later one
        // available.
        testing::ProductFolderSandbox folders;
        for (const auto& [folder, version] : c.folders)
            folders.install(folder, version);
        // The runner is empty: availability has to come from the settings and the installed
        // folders alone.
        EXPECT_EQ(ProCleanupClient::live({}, c.settings).isAvailable(), c.available);
    }
}

TEST(ProCleanupClient, CleansWithTheDictionaryPromptsAndSanitises)
{
    std::vector<std::pair<std::string, std::string>> asked;
    std::optional<std::string> answer = "Here is the cleaned text:\n\"Ship the kubectl fix.\"";
    int prewarms = 0;
    // The closures capture by reference, so assigning answer later changes what the same client
    // receives.
    const ProCleanupRunner runner{
        .clean = [&](const std::string& system, const std::string& user) {
            asked.emplace_back(system, user);
            return answer;
        },
        .prewarm = [&] { ++prewarms; },
    };
    const auto client = ProCleanupClient::live(runner, locale("en-US"));
    VoiceSettings voice;
    // Trimming and removing duplicates and blanks must leave one term, as the expected system
    // prompt shows.
    voice.customDictionary = {" kubectl ", "kubectl", ""};
    voice.cleanupContext = CleanupContext::prose;

    // Both the introductory line and the surrounding quotes are stripped from the answer.
    EXPECT_EQ(client.clean("ship the cube control fix", voice), "Ship the kubectl fix.");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, SmartCleanup::systemPrompt({"kubectl"}, CleanupContext::prose));
    EXPECT_EQ(asked[0].second,
              "Clean up the following dictation and output only the cleaned text:\n\nship the cube control fix");

    answer = "```\n```";
    EXPECT_EQ(client.clean("x", voice), "");   // sanitising can leave nothing
    answer = std::nullopt;
    // No answer stays nullopt and must not turn into the empty string, which is a valid result.
    EXPECT_EQ(client.clean("x", voice), std::nullopt);
    client.prewarm();
    EXPECT_EQ(prewarms, 1);
}

TEST(ProCleanupClient, StockValuesAreSilentAndBareOperationsReport)
{
    // Has to exist before the calls below so that it can record their issues.
    IssueRecorder recorder;
    for (const auto& client : {DependencyKey<ProCleanupClient>::liveValue(), ProCleanupClient::inert()}) {
        EXPECT_FALSE(client.isAvailable());
        EXPECT_EQ(client.clean("text", VoiceSettings{}), std::nullopt);
        client.prewarm();
    }
    EXPECT_TRUE(recorder.issues().empty());
    // A default-made client has no operations set, so the calls are reported by name and in order.
    ProCleanupClient bare;
    bare.isAvailable();
    bare.clean("text", VoiceSettings{});
    bare.prewarm();
    EXPECT_EQ(recorder.issues(), (std::vector<std::string>{"Unimplemented: 'ProCleanupClient.isAvailable'",
                                                           "Unimplemented: 'ProCleanupClient.clean'",
                                                           "Unimplemented: 'ProCleanupClient.prewarm'"}));
}

} // namespace
} // namespace orvane
