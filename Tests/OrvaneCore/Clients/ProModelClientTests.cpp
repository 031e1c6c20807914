/*
 * Checks the client that installs, reports and removes the speech and cleanup components, against
 * a small test release and a sandboxed product folder. The tests place version markers in folders,
 * ask the live client what is installed, and compare that with what the artifact store, the
 * cleanup client and the installation reader make of the same folders. Installs are followed
 * through their event streams, including one that is cancelled halfway. Afterwards the tests check
 * that an older merged model is removed once it is redundant, and kept while it is still needed.
 */
#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"
#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "OrvaneCore/Clients/ProModelClient.hpp"
#include "OrvaneCore/Models/ProVoiceInstallation.hpp"

#include "Store/TestContext.hpp"
#include "Store/WorkerPool.hpp"

#include "Support/Eventually.hpp"
#include "ProModelsTestSupport.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orvane {
namespace {

using C = ProComponent;
using Event = ProModelInstallEvent;
const std::string speechVersion = "parakeet-unified-en-0.6b-coreml-int8";

// Reads until the stream closes, so the caller gets the final event as the last element.
std::vector<Event> drain(ChannelConsumer<Event> events)
{
    std::vector<Event> all;
    while (auto event = events.next())
        all.push_back(*event);
    return all;
}

class ProModels : public ::testing::Test {
protected:
    // The live client is made and used inside the body, so that it works with the test release.
    template <class Body>
    auto run(Body body)
    {
        return withDependencies([this](DependencyValues& values) { release_.apply(values); }, body);
    }
    std::set<C> installed() { return run([] { return ProModelClient::live().installedComponents(); }); }
    std::map<C, std::string> versions() { return run([] { return ProModelClient::live().installedComponentVersions(); }); }
    // Writes the base and the adapter at the versions the release publishes, which together count
    // as a complete cleanup component.
    void installEnglishPack()
    {
        folders_.install("ProBase", std::string(ProCleanupModel::baseID));
        folders_.install("ProAdapters/cleanup-en", "cleanup-en-v5");
    }

    testing::ProductFolderSandbox folders_;
    testing::SmallCleanupRelease release_;
};

TEST_F(ProModels, SpeechCountsOnlyAtTheCurrentVersion)
{
    folders_.install("ProSpeech", "parakeet-older");
    // An older speech model is reported with its version, so that it can be seen as outdated, but
    // it neither counts as installed nor yields a folder to load from.
    EXPECT_EQ(versions(), (std::map<C, std::string>{{C::speech, "parakeet-older"}}));
    EXPECT_EQ(installed(), std::set<C>{});
    EXPECT_EQ(ProModelLocation::speechDirectory(), std::nullopt);

    // The marker may end in a line break; it is trimmed before the version is compared.
    folders_.install("ProSpeech", speechVersion + "\n");
    EXPECT_EQ(installed(), std::set<C>{C::speech});
    EXPECT_EQ(ProModelLocation::speechDirectory(), folders_.product() / "ProSpeech");

    // A marker holding nothing but white space trims to an empty text and is treated as no version
    // at all, so speech drops out of the map.
    folders_.install("ProSpeech", " \n");
    EXPECT_EQ(versions(), (std::map<C, std::string>{}));
}

TEST_F(ProModels, CleanupReportsWhatTheRunnerWouldLoad)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> folders;
        std::optional<std::string> version;
    };
    // The reported version names the part that is behind. With a current English adapter over
    // base-older the answer is base-older, and the older merged model at v5 is reported as
    // cleanup-en-v5 because it counts as equal to the English pack. A Korean pack alone reports
    // nothing, as this component stands for English.
    const Case cases[] = {
        {"nothing", {}, std::nullopt},
        {"older merged model", {{"ProModel", "v5-mlx-4bit"}}, "cleanup-en-v5"},
        {"merged model of another release", {{"ProModel", "v4-mlx-4bit"}}, "v4-mlx-4bit"},
        {"English pack", {{"ProBase", "base-qwen25-1.5b-4bit"}, {"ProAdapters/cleanup-en", "cleanup-en-v5"}}, "cleanup-en-v5"},
        {"older English adapter", {{"ProBase", "base-qwen25-1.5b-4bit"}, {"ProAdapters/cleanup-en", "cleanup-en-v4"}},
         "cleanup-en-v4"},
        {"English adapter over an older base", {{"ProBase", "base-older"}, {"ProAdapters/cleanup-en", "cleanup-en-v5"}},
         "base-older"},
        {"only a Korean pack", {{"ProBase", "base-qwen25-1.5b-4bit"}, {"ProAdapters/cleanup-ko", "cleanup-ko-v3"}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The client looks in the sandbox in force, so this one takes over from the fixture's for
        // a single case and starts out empty.
        testing::ProductFolderSandbox folders;
        for (const auto& [folder, version] : c.folders)
            folders.install(folder, version);
        const auto found = versions();
        // Looking up a missing key with at would throw, so absence is turned into an empty
        // optional first, to match cases that expect no version.
        EXPECT_EQ(found.contains(C::cleanup) ? std::optional(found.at(C::cleanup)) : std::nullopt, c.version);
        // Having some version is not enough: v4-mlx-4bit and base-older are reported but do not
        // count as installed.
        EXPECT_EQ(installed().contains(C::cleanup), c.version == "cleanup-en-v5");
        // The reader agrees with the client on what counts as current.
        EXPECT_EQ(std::holds_alternative<ProVoiceInstallation::Complete>(
                      ProVoiceInstallationReader::read({C::cleanup}, found).value),
                  c.version == "cleanup-en-v5");
    }
}

TEST_F(ProModels, InstallingCleanupPutsTheEnglishPackInAndPrunesTheOlderModel)
{
    folders_.install("ProModel", "v5-mlx-4bit");
    // The older model already counts as current, yet asking for the component still fetches the
    // pack that replaces it.
    const auto events = run([] { return drain(ProModelClient::live().installComponent(C::cleanup)); });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), Event::installed("cleanup-en-v5"));
    // The older model may go only because the new pack now covers English.
    EXPECT_FALSE(folders_.exists("ProModel"));
    EXPECT_EQ(installed(), std::set<C>{C::cleanup});
    EXPECT_EQ(ProVoiceInstallationReader::read({C::cleanup}, versions()), ProVoiceInstallation{ProVoiceInstallation::Complete{}});
    // The live Pro cleanup client finds the model it just installed.
    EXPECT_TRUE(ProCleanupClient::live({}).isAvailable("en-US"));
}

TEST_F(ProModels, AFailedCleanupInstallStillPrunesOnlyWhatIsRedundant)
{
    folders_.install("ProModel", "v5-mlx-4bit");
    // Without a published English adapter the install is refused at once. The older model is then
    // the only one that can serve English, so pruning must leave it alone.
    release_.release.adapters.erase("cleanup-en");
    EXPECT_EQ(run([] { return drain(ProModelClient::live().installComponent(C::cleanup)); }),
              (std::vector<Event>{Event::failed("No cleanup model is published for English yet.")}));
    EXPECT_TRUE(folders_.exists("ProModel"));
}

TEST_F(ProModels, CancellingTheCleanupInstallStillPrunes)
{
    // The English pack is current, so the install fetches only the adapter again; the older
    // model is already redundant and goes once the cancelled install has wound down.
    installEnglishPack();
    folders_.install("ProModel", "v5-mlx-4bit");
    std::atomic<bool> started{false}, stopped{false};
    // The hook holds the download at a chunk until the stream has been stopped, so that the cancel
    // lands in the middle of the install. The two-second limit keeps a failed test from hanging.
    release_.downloads.beforeChunk([&](const std::string&, std::size_t) {
        started = true;
        testing::eventually([&] { return stopped.load(); }, std::chrono::seconds(2));
    });
    run([&] {
        auto events = ProModelClient::live().installComponent(C::cleanup);
        // A failed assertion here leaves the lambda and not the whole test, so the checks after
        // run are still carried out.
        ASSERT_TRUE(testing::eventually([&] { return started.load(); }, std::chrono::seconds(2)));
        // The stop has to come before the flag: set the other way round, the held chunk could go
        // on and the install might finish before it was cancelled.
        events.stop();
        stopped = true;
    });
    // Stopping the stream does not wait for the work behind it. Without this wait, the check for
    // the pruned folder could run before the pruning does.
    EXPECT_TRUE(detail::TaskTracker::waitUntilQuiescent(std::chrono::seconds(10)));
    EXPECT_FALSE(folders_.exists("ProModel"));
    // The adapter was being fetched again when the install was cancelled, and the copy already in
    // place must survive that.
    EXPECT_EQ(ProModelInstaller::installedVersion(folders_.product() / "ProAdapters/cleanup-en"), "cleanup-en-v5");
}

TEST_F(ProModels, SpeechInstallIsTheInstallersStream)
{
    const auto viaClient = run([] { return drain(ProModelClient::live().installComponent(C::speech)); });
    const auto direct = run([] {
        return drain(ProModelInstaller::install(OrvaneProModelHost::speechCatalog(), ProModelClient::speechFolder()));
    });
    // Comparing whole streams shows that the client adds nothing of its own for speech, unlike
    // cleanup, where pruning follows the install.
    EXPECT_EQ(viaClient, direct);
    // This build publishes no speech model: refused before anything is fetched.
    EXPECT_EQ(viaClient, (std::vector<Event>{Event::failed(
                             "No digest is published for metadata.json, so it could not be checked and nothing was "
                             "downloaded.")}));
    EXPECT_TRUE(release_.downloads.requests().empty());
}

TEST_F(ProModels, RemoveLeavesNothingARunnerWouldLoad)
{
    // Both kinds of cleanup model and a second language are put in place, so that remove has to
    // deal with more than the component the client reports.
    folders_.install("ProSpeech", speechVersion);
    folders_.install("ProModel", "v5-mlx-4bit");
    installEnglishPack();
    folders_.install("ProAdapters/cleanup-ko", "cleanup-ko-v3");
    run([] { ProModelClient::live().remove(); });
    EXPECT_EQ(installed(), std::set<C>{});
    EXPECT_EQ(versions(), (std::map<C, std::string>{}));
    // Asking the store for each language matters because the client's own reports leave out
    // Korean: a forgotten adapter would not show in the two checks above.
    for (auto language : allDictationLanguages)
        EXPECT_EQ(CleanupArtifactStore::resolve(language), std::nullopt);
    for (const char* folder : {"ProSpeech", "ProModel", "ProBase", "ProAdapters"})
        EXPECT_FALSE(folders_.exists(folder)) << folder;
    run([] { ProModelClient::live().remove(); });   // nothing there: quietly
}

TEST(ProModelClientValues, InertValueIsSilentAndBareOperationsReport)
{
    IssueRecorder recorder;
    const auto inert = ProModelClient::inert();
    EXPECT_FALSE(inert.installedVersion());
    EXPECT_TRUE(inert.installedComponents().empty());
    EXPECT_TRUE(inert.installedComponentVersions().empty());
    auto events = inert.installComponent(C::cleanup);
    // The inert client hands back a stream that ends without an event, so code that reads it to
    // the end does not block.
    EXPECT_FALSE(events.next());
    inert.remove();
    EXPECT_TRUE(recorder.issues().empty());

    // Results are ignored here, since only the reports count. Each operation is called once, and
    // the names are expected in the order of the calls.
    ProModelClient bare;
    bare.installedVersion();
    bare.install();
    bare.installComponent(C::speech);
    bare.installedComponents();
    bare.installedComponentVersions();
    bare.remove();
    EXPECT_EQ(recorder.issues(), (std::vector<std::string>{
                                     "Unimplemented: 'ProModelClient.installedVersion'",
                                     "Unimplemented: 'ProModelClient.install'",
                                     "Unimplemented: 'ProModelClient.installComponent'",
                                     "Unimplemented: 'ProModelClient.installedComponents'",
                                     "Unimplemented: 'ProModelClient.installedComponentVersions'",
                                     "Unimplemented: 'ProModelClient.remove'",
                                 }));
}

} // namespace
} // namespace orvane
