/*
 * Drives the language pack installer against a small test release and a sandboxed product folder,
 * then compares the events it streams, the folders left on disk and the addresses requested. A
 * pack is a shared base plus an adapter for one language, so much depends on whether the base is
 * already current: if it is, just the adapter is fetched, and if not, the base comes first and
 * counts towards the same total. The fixture puts the test release in force around calls to the
 * installer. A stream is read until it ends, so its last event tells the outcome.
 */
#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"
#include "OrvaneCore/Clients/LanguagePackInstaller.hpp"

#include "Store/TestContext.hpp"

#include "ProModelsTestSupport.hpp"
#include "Support/Eventually.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

namespace orvane {
namespace {

using L = DictationLanguage;
using Event = ProModelInstallEvent;

class LanguagePacks : public ::testing::Test {
protected:
    // Puts the fixture's release in force while the body runs and passes on what the body returns.
    // Changes a test makes to release_ beforehand are picked up, since apply runs anew on each
    // call.
    template <class Body>
    auto run(Body body)
    {
        return withDependencies([this](DependencyValues& values) { release_.apply(values); }, body);
    }
    // Blocks until the stream closes, so an install read through here has sent its last event when
    // this returns.
    std::vector<Event> drain(ChannelConsumer<Event> events)
    {
        std::vector<Event> all;
        while (auto event = events.next())
            all.push_back(*event);
        return all;
    }
    std::vector<Event> install(L language)
    {
        return run([&] { return drain(LanguagePackInstaller::install(language)); });
    }
    std::int64_t adapter(const char* id) const { return release_.adapterBytes(id); }
    std::string base() const { return std::string(ProCleanupModel::baseID); }
    std::string url(const std::string& version, const std::string& name) const
    {
        return std::string(testing::SmallCleanupRelease::host) + "/" + version + "/" + name;
    }

    testing::ProductFolderSandbox folders_;
    testing::SmallCleanupRelease release_;
};

TEST_F(LanguagePacks, WithTheBaseCurrentOnlyTheAdapterIsFetched)
{
    folders_.install("ProBase", base());
    const auto bytes = adapter("cleanup-ko");
    EXPECT_EQ(run([] { return LanguagePackInstaller::downloadBytes(L::korean); }), bytes);
    const auto events = install(L::korean);
    EXPECT_EQ(events.back(), Event::installed("cleanup-ko-v3"));
    // The total must leave out the base from the first progress event on, not just in the size
    // quoted beforehand.
    for (const auto& event : events) {
        if (auto* p = std::get_if<Event::Progress>(&event.value)) {
            EXPECT_EQ(p->totalBytes, bytes);
        }
    }
    EXPECT_EQ(CleanupArtifactStore::installedAdapters(), std::set<std::string>{"cleanup-ko"});
}

TEST_F(LanguagePacks, BaseThenAdapterAsOneProgressBar)
{
    const auto baseBytes = release_.baseBytes();
    const auto total = baseBytes + adapter("cleanup-ko");
    EXPECT_EQ(run([] { return LanguagePackInstaller::downloadBytes(L::korean); }), total);
    const auto files = release_.release.baseFiles;
    // The count runs on from the base into the adapter without going back to 0: it reaches
    // baseBytes, moves to baseBytes + 2 after the first part of the adapter, and ends at total.
    // Each of the two models is verified, but the base sends no installed event of its own, as
    // that would look like the end of the pack.
    EXPECT_EQ(install(L::korean),
              (std::vector<Event>{Event::progress(files[0].bytes, total, std::nullopt),
                                  Event::progress(baseBytes, total, std::nullopt), Event::verifying(),
                                  Event::progress(baseBytes + 2, total, std::nullopt),
                                  Event::progress(total, total, std::nullopt), Event::verifying(),
                                  Event::installed("cleanup-ko-v3")}));
    EXPECT_EQ(ProModelInstaller::installedVersion(folders_.product() / "ProBase"), base());
}

// Two packs that both need the shared base: the one started while the other fetches it waits for
// that base and then fetches only its own adapter.
TEST_F(LanguagePacks, APackStartedWhileAnotherFetchesTheBaseFetchesOnlyItsAdapter)
{
    const auto firstBaseFile = url(base(), release_.release.baseFiles[0].name);
    std::atomic<bool> holding{false};
    std::promise<void> release;
    const auto released = release.get_future().share();
    // The exchange lets just the first chunk of the first base file wait; later chunks see holding
    // already set and pass. The shared future is captured by value, so the hook has its own copy
    // to wait on.
    release_.downloads.beforeChunk([&, released](const std::string& address, std::size_t) {
        if (address == firstBaseFile && !holding.exchange(true))
            released.wait();
    });
    auto first = run([] { return LanguagePackInstaller::install(L::korean); });
    // The second pack may start only once the first is known to be inside the base download.
    // Started sooner, it could become the one that fetches the base, and the totals checked below
    // would be swapped.
    ASSERT_TRUE(testing::eventually([&] { return holding.load(); }, std::chrono::seconds(10)));
    auto second = run([] { return LanguagePackInstaller::install(L::english); });
    release.set_value();

    // Both streams are read outside run, so each install has to go on with the dependencies that
    // were in force when it started.
    EXPECT_EQ(drain(std::move(first)).back(), Event::installed("cleanup-ko-v3"));
    const auto events = drain(std::move(second));
    EXPECT_EQ(events.back(), Event::installed(release_.release.adapters.at("cleanup-en").version));
    for (const auto& event : events) {
        if (auto* p = std::get_if<Event::Progress>(&event.value)) {
            EXPECT_EQ(p->totalBytes, adapter("cleanup-en"));
        }
    }
    const auto requests = release_.downloads.requests();
    // Across both packs each base file is asked for once, which shows that the second pack waited
    // for the base instead of fetching it too.
    for (const auto& file : release_.release.baseFiles)
        EXPECT_EQ(std::count(requests.begin(), requests.end(), url(base(), file.name)), 1) << file.name;
}

TEST_F(LanguagePacks, FailuresAndTheirTexts)
{
    // No adapter published: one failure, nothing downloaded.
    EXPECT_EQ(install(L::chinese), (std::vector<Event>{Event::failed("No cleanup model is published for 中文 yet.")}));
    EXPECT_TRUE(release_.downloads.requests().empty());
    // With no base installed and no adapter to add, the size is that of the base alone, even
    // though the install itself is refused.
    EXPECT_EQ(run([] { return LanguagePackInstaller::downloadBytes(L::chinese); }), release_.baseBytes());

    // Listed without its digests, as this build's own release is: the same, and nothing fetched.
    for (const bool baseUnpublished : {false, true}) {
        // The digest is cleared on a copy, so release_ stays complete for the checks after the
        // loop. The first pass blanks the last adapter file and the second the last base file;
        // either one is enough to make the pack count as unpublished.
        auto listed = release_.release;
        (baseUnpublished ? listed.baseFiles : listed.adapters.at("cleanup-en").files).back().sha256.clear();
        const auto events = withDependencies(
            [&](DependencyValues& values) {
                release_.apply(values);
                // This comes after apply so that the edited copy is the release the installer
                // sees.
                values.set<ProCleanupRelease>(listed);
            },
            [&] {
                EXPECT_FALSE(LanguagePackInstaller::isPublished(L::english));
                return drain(LanguagePackInstaller::install(L::english));
            });
        EXPECT_EQ(events, (std::vector<Event>{Event::failed("No cleanup model is published for English yet.")}));
        EXPECT_TRUE(release_.downloads.requests().empty());
    }
    EXPECT_TRUE(run([] { return LanguagePackInstaller::isPublished(L::english); }));

    // A base at another version is fetched again; a failing adapter leaves the new base current.
    folders_.install("ProBase", "base-older");
    // Only the adapter's address answers with an error, so the base download before it succeeds
    // and the failure falls between the two halves of the pack.
    release_.downloads.set(url("cleanup-ko-v3", "adapters.safetensors"), {503, ""});
    const auto events = install(L::korean);
    EXPECT_EQ(events.back(), Event::failed("adapters.safetensors: server returned 503."));
    EXPECT_TRUE(run([] { return LanguagePackInstaller::isBaseCurrent(); }));
    EXPECT_FALSE(folders_.exists("ProAdapters/cleanup-ko"));
}

TEST_F(LanguagePacks, ABaseThatDoesNotMarkItselfCurrentStopsBeforeTheAdapter)
{
    // The release lists the base under an id its own marker will not carry.
    release_.release.baseFiles.clear();
    folders_.install("ProBase", "base-older");
    withDependencies([this](DependencyValues& values) { release_.apply(values); },
                     [&] {
                         // This swap deletes the staged folder and returns an empty optional,
                         // leaving base-older in place. The installer therefore cannot go by the
                         // swap's result: it has to look at the base again and stop when it is
                         // still not current.
                         ProModelFolderSwap keepOld{.replace = [](const std::filesystem::path& staging,
                                                                  const std::filesystem::path&) {
                             std::filesystem::remove_all(staging);
                             return std::optional<std::string>();
                         }};
                         // The inner scope adds the swap on top of the release set by the outer
                         // one, so both are in force for the install.
                         withDependencies([&](DependencyValues& values) { values.set<ProModelFolderSwap>(keepOld); }, [&] {
                             EXPECT_EQ(drain(LanguagePackInstaller::install(L::korean)),
                                       (std::vector<Event>{Event::verifying(), Event::failed("The shared model did not install.")}));
                         });
                     });
    EXPECT_FALSE(folders_.exists("ProAdapters/cleanup-ko"));
}

TEST_F(LanguagePacks, PendingUpdatesAndTheBulkUpdate)
{
    folders_.install("ProBase", base());
    folders_.install("ProAdapters/cleanup-en", "cleanup-en-v5");
    folders_.install("ProAdapters/cleanup-ko", "cleanup-ko-v1");
    folders_.install("ProAdapters/cleanup-zh", "cleanup-zh-v1");   // no longer published
    // The base and the English adapter are current, and the Chinese adapter has no published
    // version to move to. That leaves Korean, which is at v1 while the release has v3.
    EXPECT_EQ(run([] { return LanguagePackInstaller::pendingUpdates(); }),
              (LanguagePackInstaller::PendingUpdates{false, {L::korean}}));
    EXPECT_EQ(run([] { return LanguagePackInstaller::updateBytes(); }), adapter("cleanup-ko"));
    auto events = run([this] { return drain(LanguagePackInstaller::installUpdates()); });
    ASSERT_GE(events.size(), 2u);
    // Each updated pack reports its own version, and the whole run then closes with the base's id.
    // A reader must not take the first installed event for the end of the stream.
    EXPECT_EQ(events[events.size() - 2], Event::installed("cleanup-ko-v3"));
    EXPECT_EQ(events.back(), Event::installed(base()));

    // Nothing left to do still ends with a final event.
    EXPECT_EQ(run([this] { return drain(LanguagePackInstaller::installUpdates()); }),
              (std::vector<Event>{Event::installed(base())}));
}

TEST_F(LanguagePacks, AnOutdatedBaseIsUpdatedEvenWithoutAdapters)
{
    folders_.install("ProBase", "base-older");
    // The flag stands for the base and the list for the adapters, so an empty list does not by
    // itself mean that nothing is pending.
    EXPECT_EQ(run([] { return LanguagePackInstaller::pendingUpdates(); }), (LanguagePackInstaller::PendingUpdates{true, {}}));
    EXPECT_EQ(run([] { return LanguagePackInstaller::updateBytes(); }), release_.baseBytes());
    const auto events = run([this] { return drain(LanguagePackInstaller::installUpdates()); });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), Event::installed(base()));
    EXPECT_TRUE(run([] { return LanguagePackInstaller::isBaseCurrent(); }));

    // With the base outdated, every installed published adapter is listed.
    folders_.install("ProBase", "base-older");
    // Both folders carry the versions the release publishes, so it is the older base alone that
    // puts them on the list.
    folders_.install("ProAdapters/cleanup-en", "cleanup-en-v5");
    folders_.install("ProAdapters/cleanup-ko", "cleanup-ko-v3");
    EXPECT_EQ(run([] { return LanguagePackInstaller::pendingUpdates(); }),
              (LanguagePackInstaller::PendingUpdates{true, {L::english, L::korean}}));
}

} // namespace
} // namespace orvane
