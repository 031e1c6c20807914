/*
 * Runs the model installer and checks the exact events it sends together with the files it leaves
 * on disk. One fixture downloads through curl from a loopback HTTPS server shared by its tests;
 * the other uses a fake downloader and a hand-moved clock, so that progress timing is exact. In
 * both, install hands back a stream, drain reads it to its end while the injected dependencies are
 * still in place, and the folders are examined afterwards. Release derives the served files and
 * the catalog from the same bytes, and failure cases then alter a copy of the catalog. Separate
 * tests cover the downloader's HTTPS rules and the marker, removal and swap helpers.
 */
#include "ZuvavUde/ProModelInstaller.hpp"

#include "Platform/Network/CurlHttpDownload.hpp"
#include "Platform/Network/FakeHttpDownload.hpp"
#include "Platform/Network/Sha256.hpp"
#include "Store/Clock.hpp"
#include "Store/TestContext.hpp"
#include "Store/WorkerPool.hpp"

#include "Base/AtomicFile.hpp"

#include "Support/TemporaryFolder.hpp"
#include "Support/Eventually.hpp"
#include "Support/LoopbackHttpsServer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Event = ProModelInstallEvent;
using namespace std::chrono_literals;

std::string sha256(std::string_view bytes)
{
    Sha256 sha;
    sha.update(bytes);
    return sha.finishHex();
}

// Makes repeatable contents that differ from block to block. As 31 is odd, i * 31 runs through all
// 256 byte values, and i >> 9 shifts the pattern by one every 512 bytes: with seed 'w' (119), byte
// 0 is 119, byte 1 is 150 and byte 512 is 120. A block written at its neighbour's place therefore
// changes both the contents and the digest.
std::string bytesOf(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 31 + (i >> 9));
    return bytes;
}

void write(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be read gives "<missing>", so a comparison fails with a readable message
// instead of throwing.
std::string read(const fs::path& path) { return readWholeFile(path, 1u << 30).value_or("<missing>"); }

// Blocks until the stream ends, which is also how the tests wait for an install to finish. It
// takes the consumer by value, so a caller holding a named stream has to move it in.
std::vector<Event> drain(ChannelConsumer<Event> events)
{
    std::vector<Event> all;
    while (auto event = events.next())
        all.push_back(*event);
    return all;
}

// Lists regular files only, as paths relative to the folder; empty subfolders do not show. The
// folder must exist, since the iterator throws otherwise.
std::vector<std::string> listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), folder).string());
    }
    // Directory iteration has no fixed order, so the names are sorted before tests compare them
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Time that moves only when a test moves it; sleeps return at once.
class SteppedClock final : public Clock {
public:
    Duration now() const override { return Duration(now_.load()); }
    // Ignores the deadline and leaves now() unchanged; the result is false only when the token is
    // already cancelled.
    bool sleepUntil(Duration, const CancellationToken& token) override { return !token.isCancelled(); }
    void advance(Duration by) { now_ += by.count(); }

private:
    // Atomic, so that a test hook may advance the time on one thread while an install reads it on
    // another.
    std::atomic<Duration::rep> now_{0};
};

// Files on the loopback server under <version>/<name>, and the catalog that lists them.
struct Release {
    std::string version;
    std::vector<std::pair<std::string, std::string>> files;   // name, contents

    // Sizes and digests come from the real contents, so the result always matches what publish
    // writes. Tests that need a mismatch edit the returned catalog, not the release.
    ProModelCatalog catalog(const std::string& baseURL) const
    {
        ProModelCatalog catalog{version, baseURL, {}};
        for (const auto& [name, bytes] : files)
            catalog.files.push_back({name, static_cast<std::int64_t>(bytes.size()), sha256(bytes)});
        return catalog;
    }
    // Writes to served/version/name, the same layout the installer requests below the base URL.
    // The version keeps releases apart in the shared served folder, so each test uses its own.
    void publish(const fs::path& served) const
    {
        for (const auto& [name, bytes] : files)
            write(served / version / name, bytes);
    }
};

class ProModelInstallerOverHttps : public ::testing::Test {
protected:
    // The server and its folder are made once for the suite and shared by its tests; only home_ is
    // new for each test.
    static void SetUpTestSuite()
    {
        served_ = new TemporaryFolder("installer-served");
        server_ = new testing::LoopbackHttpsServer(served_->path());
    }
    // The server goes first, because it serves files out of the folder that is deleted next.
    static void TearDownTestSuite()
    {
        delete server_;
        delete served_;
    }
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that is not up.
    void SetUp() override { ASSERT_TRUE(server_->isRunning()) << "the loopback HTTPS server did not start"; }

    // Runs install inside dependencies that reach the loopback server with its own certificate.
    template <class Body>
    void withServer(Body body, const ProModelFolderSwap* swap = nullptr)
    {
        withDependencies(
            [&](DependencyValues& values) {
                values.set<HttpDownloader>(curlHttpDownloader(CurlHttpOptions{.caBundlePath = server_->caPath()}));
                values.set<Clock>(std::make_shared<ImmediateClock>());
                // A pool of the test's own, whose worker is joined when the test ends: one left
                // to the process's end outlives the TLS library's clean-up and leaks its state.
                values.set<WorkerPool>(std::make_shared<WorkerPool>());
                // Without a swap the default one stays in effect. The given swap is copied from
                // the pointer, which must be valid only for this call.
                if (swap)
                    values.set<ProModelFolderSwap>(*swap);
            },
            body);
    }

    // Drains inside withServer, so the injected downloader, clock and pool stay in place until the
    // stream has ended.
    std::vector<Event> install(const ProModelCatalog& catalog, const ProModelFolderSwap* swap = nullptr)
    {
        std::vector<Event> events;
        withServer([&] { events = drain(ProModelInstaller::install(catalog, destination())); }, swap);
        return events;
    }

    fs::path destination() const { return home_.path() / "ProSpeech"; }
    // Has to match the name the installer derives for its staging folder, a sibling with
    // ".partial" appended; otherwise the checks that staging is gone would look at the wrong path.
    fs::path staging() const { return home_.path() / "ProSpeech.partial"; }
    // Writes the old install by hand, without the installer: one model file and the marker that
    // installedVersion reads. The pair is what expectOldIntact looks for later.
    void installOld() const
    {
        write(destination() / "old.bin", "old model");
        write(destination() / ".installed-version", "old-version");
    }
    // Checks the marker and the contents separately, since a half-finished replacement could
    // change one and not the other, and then that no staging folder was left behind. It needs
    // installOld to have run first.
    void expectOldIntact() const
    {
        EXPECT_EQ(ProModelInstaller::installedVersion(destination()), "old-version");
        EXPECT_EQ(read(destination() / "old.bin"), "old model");
        EXPECT_FALSE(fs::exists(staging()));
    }

    static std::string url(const std::string& path) { return server_->url(path); }

    static TemporaryFolder* served_;
    static testing::LoopbackHttpsServer* server_;
    TemporaryFolder home_{"installer-home"};
};

TemporaryFolder* ProModelInstallerOverHttps::served_ = nullptr;
testing::LoopbackHttpsServer* ProModelInstallerOverHttps::server_ = nullptr;

TEST_F(ProModelInstallerOverHttps, InstallsEveryFileAndReplacesTheOldFolder)
{
    const Release release{"ok-1",
                          {{"metadata.json", "{\"a\":1}"},
                           {"decoder.mlmodelc/weights/weight.bin", bytesOf(2'500'000, 'w')},
                           {"vocab.json", "[]"}}};
    release.publish(served_->path());
    // A leftover from an earlier run must not end up in the new install; the exact listing below
    // would show it.
    write(staging() / "crash-leftover.bin", "from an earlier crash");
    installOld();

    const auto catalog = release.catalog(url("/files"));
    const auto events = install(catalog);
    const std::int64_t total = catalog.totalBytes();
    // Each file adds its bytes to a running count: 7, then 7 + 2,500,000 = 2,500,007, then 2 more
    // for the total of 2,500,009. The list has no progress inside the large file and no rates, so
    // it relies on the clock set in withServer; under real time a slow transfer could add both.
    EXPECT_EQ(events, (std::vector<Event>{Event::progress(7, total, std::nullopt),
                                          Event::progress(2'500'007, total, std::nullopt),
                                          Event::progress(total, total, std::nullopt), Event::verifying(),
                                          Event::installed("ok-1")}));
    // The full listing also proves that old.bin is gone: the new folder replaces the old one and
    // is not merged into it.
    EXPECT_EQ(listing(destination()), (std::vector<std::string>{".installed-version", "decoder.mlmodelc/weights/weight.bin",
                                                                "metadata.json", "vocab.json"}));
    EXPECT_EQ(read(destination() / "decoder.mlmodelc/weights/weight.bin"), release.files[1].second);
    EXPECT_EQ(read(destination() / ".installed-version"), "ok-1");
    EXPECT_FALSE(fs::exists(staging()));
    EXPECT_FALSE(fs::exists(home_.path() / "ProSpeech.previous"));
}

TEST_F(ProModelInstallerOverHttps, EmptyCatalogLeavesOnlyTheMarker)
{
    // With no files there is no progress event at all, not even one for 0 of 0, but verification
    // and the marker still happen.
    EXPECT_EQ(install(ProModelCatalog{"empty-1", url("/files"), {}}),
              (std::vector<Event>{Event::verifying(), Event::installed("empty-1")}));
    EXPECT_EQ(listing(destination()), (std::vector<std::string>{".installed-version"}));
}

TEST_F(ProModelInstallerOverHttps, FailuresKeepTheOldInstall)
{
    const Release release{"fail-1", {{"first.json", "first"}, {"second.bin", "second file"}}};
    release.publish(served_->path());
    const Release big{"fail-2", {{"big.bin", bytesOf(2 * 1'048'576 + 100, 'b')}}};
    big.publish(served_->path());

    // Each case changes one thing in a copy of a correct catalog, so the expected message can have
    // only that cause. Changing the second file shows that a failure after a successful download
    // still undoes everything.
    auto missingSecond = release.catalog(url("/files"));
    missingSecond.files[1].name = "absent.bin";
    auto wrongDigest = release.catalog(url("/files"));
    wrongDigest.files[1].sha256 = sha256("something else");
    auto upperDigest = release.catalog(url("/files"));
    // The digest comparison is case-sensitive: the same digest in capitals is refused.
    for (auto& c : upperDigest.files[1].sha256)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The host sends far more than the catalog declares: with a length, and without one.
    auto oversize = big.catalog(url("/files"));
    // The host sends 2,097,252 bytes where 10 are declared.
    oversize.files[0].bytes = 10;
    auto oversizeChunked = big.catalog(url("/chunked"));
    oversizeChunked.files[0].bytes = 10;
    auto unsafe = release.catalog(url("/files"));
    unsafe.files[1].name = "../../outside.bin";
    auto unpublished = release.catalog(url("/files"));
    unpublished.files[1].sha256.clear();

    struct Case {
        const char* what;
        ProModelCatalog catalog;
        std::vector<Event> events;
    };
    // The release holds 5 + 11 = 16 bytes, hence progress of 5 of 16 before a second file fails.
    // Cases without a progress event fail earlier: the oversize ones during their only file, the
    // bad name and the absent digest before any file is fetched.
    const Case cases[] = {
        {"404 on a later file", missingSecond,
         {Event::progress(5, 16, std::nullopt), Event::failed("absent.bin: server returned 404.")}},
        {"altered file", wrongDigest,
         {Event::progress(5, 16, std::nullopt), Event::failed("second.bin failed its integrity check.")}},
        {"digest in upper case", upperDigest,
         {Event::progress(5, 16, std::nullopt), Event::failed("second.bin failed its integrity check.")}},
        {"oversize body", oversize, {Event::failed("big.bin is larger than expected, so its download was stopped.")}},
        {"oversize chunked body", oversizeChunked,
         {Event::failed("big.bin is larger than expected, so its download was stopped.")}},
        {"name outside the folder", unsafe,
         {Event::failed("The model lists a file outside its folder (../../outside.bin), so nothing was installed.")}},
        // Refused before the first file is fetched: it could never pass its check.
        {"a file without a published digest", unpublished,
         {Event::failed("No digest is published for second.bin, so it could not be checked and nothing was "
                        "downloaded.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, so that each starts from a complete old install whatever
        // the previous one did.
        installOld();
        EXPECT_EQ(install(c.catalog), c.events);
        expectOldIntact();
        EXPECT_FALSE(fs::exists(home_.path() / "outside.bin"));
    }
}

TEST_F(ProModelInstallerOverHttps, AFileSlightlyLongerThanDeclaredIsAcceptedOnItsDigest)
{
    const Release release{"long-1", {{"a.bin", "0123456789abcdef"}}};
    release.publish(served_->path());
    auto catalog = release.catalog(url("/files"));
    // Declares 10 bytes for a file of 16, while the digest still belongs to all 16. The declared
    // size is thus no exact limit: 6 bytes over passes here, while about 2 MiB over stops the
    // download in the failure cases. Progress may then exceed its total, as 16 of 10 does, so code
    // showing a fraction must allow for values above 1.
    catalog.files[0].bytes = 10;
    EXPECT_EQ(install(catalog),
              (std::vector<Event>{Event::progress(16, 10, std::nullopt), Event::verifying(), Event::installed("long-1")}));
}

TEST_F(ProModelInstallerOverHttps, AFailingSwapKeepsTheOldInstall)
{
    const Release release{"swap-1", {{"a.bin", "new"}}};
    release.publish(served_->path());
    installOld();
    // Returning a text means failure, and std::nullopt would mean success. The text reaches the
    // failed event unchanged, and it comes after verifying, which shows that the swap is tried
    // only once the files have been checked.
    const ProModelFolderSwap failing{.replace = [](const fs::path&, const fs::path&) {
        return std::optional<std::string>("Device or resource busy");
    }};
    EXPECT_EQ(install(release.catalog(url("/files")), &failing),
              (std::vector<Event>{Event::progress(3, 3, std::nullopt), Event::verifying(),
                                  Event::failed("Device or resource busy")}));
    expectOldIntact();
}

TEST_F(ProModelInstallerOverHttps, EndingTheStreamCancelsAndCleansUp)
{
    // The /slow route keeps the body from arriving quickly, so the install is still downloading
    // when the stream is stopped.
    const Release release{"slow-1", {{"stalls.bin", bytesOf(3'000'000, 's')}}};
    release.publish(served_->path());
    installOld();
    withServer([&] {
        auto events = ProModelInstaller::install(release.catalog(url("/slow")), destination());
        // Wait (bounded) until the request reached the server and the staging folder exists.
        ASSERT_TRUE(testing::eventually(
            [&] { return server_->received("/slow/slow-1/stalls.bin") && fs::exists(staging()); }, 5s));
        // Stopping before the request was sent or before staging existed would leave nothing to
        // clean up, and the checks below would pass without testing anything. Hence the wait for
        // both.
        events.stop();
    });
    // The cancelled install winds down on its pool thread; let it finish before looking.
    EXPECT_TRUE(detail::TaskTracker::waitUntilQuiescent(10s));
    expectOldIntact();
}

TEST_F(ProModelInstallerOverHttps, TwoInstallsIntoOneFolderNeverMix)
{
    // The two releases share no file name and use different seeds, so a mixture would show in the
    // listing or in the contents.
    const Release first{"race-a", {{"a1.bin", bytesOf(1'500'000, 'a')}, {"a2.bin", bytesOf(1'500'000, 'A')}}};
    const Release second{"race-b", {{"b1.bin", bytesOf(1'500'000, 'b')}, {"b2.bin", bytesOf(1'500'000, 'B')}}};
    first.publish(served_->path());
    second.publish(served_->path());
    std::vector<Event> eventsA, eventsB;
    withServer([&] {
        auto a = ProModelInstaller::install(first.catalog(url("/files")), destination());
        auto b = ProModelInstaller::install(second.catalog(url("/files")), destination());
        // Stream a is read on its own thread so that both streams are consumed at the same time,
        // whichever install gets ahead. Only that thread writes eventsA, and the join comes before
        // eventsA is read and before the dependencies are taken down.
        std::thread readA([&] { eventsA = drain(std::move(a)); });
        eventsB = drain(std::move(b));
        readA.join();
    });
    ASSERT_FALSE(eventsA.empty());
    ASSERT_FALSE(eventsB.empty());
    // Both installs must report success, even though the later one replaces the earlier. Only the
    // last events are compared, and the order in which the two finish is left open.
    EXPECT_EQ(eventsA.back(), Event::installed("race-a"));
    EXPECT_EQ(eventsB.back(), Event::installed("race-b"));
    // Whichever finished last is installed, whole and alone.
    const auto version = ProModelInstaller::installedVersion(destination());
    ASSERT_TRUE(version);
    const auto& winner = *version == "race-a" ? first : second;
    // The marker sorts before the letters and each release lists its files in name order, so this
    // list already has the order that listing returns.
    std::vector<std::string> expected{".installed-version"};
    for (const auto& [name, bytes] : winner.files) {
        expected.push_back(name);
        EXPECT_EQ(read(destination() / name), bytes);
    }
    EXPECT_EQ(listing(destination()), expected);
}

TEST(CurlHttpDownload, RedirectsOnlyToHttps)
{
    TemporaryFolder served("download-served");
    write(served.path() / "r" / "a.bin", "redirected body");
    testing::LoopbackHttpsServer server(served.path());
    ASSERT_TRUE(server.isRunning());
    TemporaryFolder out("download-out");
    const auto downloader = curlHttpDownloader(CurlHttpOptions{.caBundlePath = server.caPath()});

    // The redirect leads to another HTTPS address on the same server. The digest reported is that
    // of the final body, not of the redirect response.
    const auto followed = downloader.download({.url = server.url("/redirect/files/r/a.bin"), .file = out.path() / "a"}, {});
    ASSERT_TRUE(std::holds_alternative<HttpDownloadResult>(followed));
    EXPECT_EQ(std::get<HttpDownloadResult>(followed).sha256, sha256("redirected body"));
    EXPECT_EQ(read(out.path() / "a"), "redirected body");

    // Here the redirect leads to plain http. It counts as a transport failure, and no output file
    // may remain.
    const auto refused = downloader.download({.url = server.url("/redirect-http/files/r/a.bin"), .file = out.path() / "b"}, {});
    ASSERT_TRUE(std::holds_alternative<HttpDownloadFailure>(refused));
    EXPECT_EQ(std::get<HttpDownloadFailure>(refused).kind, HttpDownloadFailure::Kind::transport);
    EXPECT_FALSE(fs::exists(out.path() / "b"));

    // A plain http address given directly is rejected as an invalid URL, not as a transport
    // failure, so it is refused for its form and not because nothing answers on port 1.
    const auto plain = downloader.download({.url = "http://127.0.0.1:1/a", .file = out.path() / "c"}, {});
    EXPECT_EQ(std::get<HttpDownloadFailure>(plain).kind, HttpDownloadFailure::Kind::invalidURL);
}

TEST(CurlHttpDownload, RefusesAServerWithoutTheTrustedCertificate)
{
    TemporaryFolder served("download-served");
    write(served.path() / "a.bin", "body");
    testing::LoopbackHttpsServer server(served.path());
    ASSERT_TRUE(server.isRunning());
    TemporaryFolder out("download-out");
    // Made without caBundlePath, unlike in the test above, so the loopback server's certificate
    // cannot be verified and the transfer fails in the transport.
    const auto outcome = curlHttpDownloader().download({.url = server.url("/files/a.bin"), .file = out.path() / "a"}, {});
    ASSERT_TRUE(std::holds_alternative<HttpDownloadFailure>(outcome));
    EXPECT_EQ(std::get<HttpDownloadFailure>(outcome).kind, HttpDownloadFailure::Kind::transport);
}

class ProModelInstallerProgress : public ::testing::Test {
protected:
    // Reads clock_ at the time of the call, so a test that replaces the clock must do so before
    // installing.
    std::vector<Event> install(const ProModelCatalog& catalog)
    {
        std::vector<Event> events;
        withDependencies(
            [&](DependencyValues& values) {
                values.set<HttpDownloader>(downloads_.client());
                values.set<Clock>(clock_);
            },
            [&] { events = drain(ProModelInstaller::install(catalog, home_.path() / "ProBase")); });
        return events;
    }

    FakeHttpDownloader downloads_;
    // Shared with the hooks that tests hang on the downloader, which move it as chunks arrive.
    std::shared_ptr<SteppedClock> clock_ = std::make_shared<SteppedClock>();
    TemporaryFolder home_{"installer-progress"};
};

TEST_F(ProModelInstallerProgress, ReportsPerChunkAtMostEveryTenthOfASecondWithTheAverageRate)
{
    constexpr std::int64_t mib = 1'048'576;
    // 3.5 MiB arrive as four chunks, the last one half size; the 4 bytes of the small file make a
    // fifth.
    const std::string big = bytesOf(3 * mib + mib / 2, 'p');
    const std::string small = "tail";
    const ProModelCatalog catalog{"p-1", "https://models.example", {{"big.bin", static_cast<std::int64_t>(big.size()), sha256(big)},
                                                                    {"small.bin", 4, sha256(small)}}};
    downloads_.serve("https://models.example/p-1/big.bin", big);
    downloads_.serve("https://models.example/p-1/small.bin", small);
    // Time moves before a chunk is delivered, so the first chunk is already seen at 0.3 s and the
    // fifth at 1.5 s.
    downloads_.beforeChunk([this](const std::string&, std::size_t) { clock_->advance(300ms); });

    const std::int64_t total = catalog.totalBytes();
    // The rate is the average since the start, over all files: 3 MiB after 0.9 s gives about
    // 3,495,253 bytes per second. It is neither the speed of the last chunk nor restarted for the
    // second file.
    const auto rate = [](std::int64_t bytes, double seconds) { return static_cast<double>(bytes) / seconds; };
    EXPECT_EQ(install(catalog),
              (std::vector<Event>{
                  Event::progress(mib, total, std::nullopt),        // 0.3 s: no rate until 0.75 s
                  Event::progress(2 * mib, total, std::nullopt),    // 0.6 s
                  Event::progress(3 * mib, total, rate(3 * mib, 0.9)),
                  Event::progress(3 * mib + mib / 2, total, rate(3 * mib + mib / 2, 1.2)),   // end of file
                  Event::progress(total, total, rate(total, 1.5)),  // a small file reports only at its end
                  Event::verifying(),
                  Event::installed("p-1"),
              }));
}

TEST_F(ProModelInstallerProgress, AChunkIsReportedOnlyWhenMoreThanATenthOfASecondHasPassed)
{
    constexpr std::int64_t mib = 1'048'576;
    const std::string big = bytesOf(3 * mib, 'q');
    const ProModelCatalog catalog{"q-1", "https://models.example", {{"big.bin", 3 * mib, sha256(big)}}};
    downloads_.serve("https://models.example/q-1/big.bin", big);
    struct Case {
        std::chrono::milliseconds step;
        std::vector<Event> events;
    };
    // At 30 ms a step the three chunks arrive at 0.03, 0.06 and 0.09 s, so only the end of the
    // file is reported. At 100 ms the third chunk comes just 0.1 s after the last report, yet it
    // goes out because it ends the file. Neither case reaches 0.75 s, so no rate appears.
    const Case cases[] = {
        {30ms, {Event::progress(3 * mib, 3 * mib, std::nullopt)}},
        // 0.1 s is not more than 0.1 s: the first chunk waits, the second goes out at 0.2 s.
        {100ms, {Event::progress(2 * mib, 3 * mib, std::nullopt), Event::progress(3 * mib, 3 * mib, std::nullopt)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step.count());
        // A new clock starts each case at zero; time carried over from the case before would shift
        // the reports. The hook captures this clock by value and so keeps moving the one the
        // install reads.
        clock_ = std::make_shared<SteppedClock>();
        downloads_.beforeChunk([clock = clock_, step = c.step](const std::string&, std::size_t) { clock->advance(step); });
        auto expected = c.events;
        expected.push_back(Event::verifying());
        expected.push_back(Event::installed("q-1"));
        // The second case installs version q-1 over the q-1 left by the first and still expects
        // its progress events: a version already in place is downloaded again, not skipped.
        EXPECT_EQ(install(catalog), expected);
    }
}

TEST(ProModelInstallerFolders, MarkersRemovalAndSwap)
{
    TemporaryFolder home("installer-folders");
    // Whitespace around the version is trimmed, line ends included. A marker with nothing else in
    // it counts as no install, just like a missing folder.
    const std::pair<const char*, std::optional<std::string>> markers[] = {
        {"v1\n", "v1"}, {"  v2 \r\n", "v2"}, {"   \n ", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, version] : markers) {
        write(home.path() / "M" / ".installed-version", text);
        EXPECT_EQ(ProModelInstaller::installedVersion(home.path() / "M"), version) << text;
    }
    EXPECT_EQ(ProModelInstaller::installedVersion(home.path() / "absent"), std::nullopt);
    // Removing a folder that does not exist must pass quietly, so callers need not check first.
    ProModelInstaller::remove(home.path() / "absent");
    ProModelInstaller::remove(home.path() / "M");
    EXPECT_FALSE(fs::exists(home.path() / "M"));
    // The trailing slash matters: such a path has an empty last component, and plain appending
    // would give a ".partial" inside the folder instead of beside it.
    EXPECT_EQ(ProModelInstaller::stagingFolder(home.path() / "ProAdapters/cleanup-en/"),
              home.path() / "ProAdapters/cleanup-en.partial");

    write(home.path() / "D" / "old", "old");
    write(home.path() / "S" / "new", "new");
    // Replaces an existing folder: its old file disappears and the source folder is moved away,
    // not copied.
    EXPECT_EQ(ProModelFolderSwap::live().replace(home.path() / "S", home.path() / "D"), std::nullopt);
    EXPECT_EQ(listing(home.path() / "D"), (std::vector<std::string>{"new"}));
    EXPECT_FALSE(fs::exists(home.path() / "S"));
    write(home.path() / "S2" / "first", "first");
    // The destination does not exist yet, as on a first install, and the swap must succeed all the
    // same.
    EXPECT_EQ(ProModelFolderSwap::live().replace(home.path() / "S2", home.path() / "E"), std::nullopt);
    EXPECT_EQ(listing(home.path() / "E"), (std::vector<std::string>{"first"}));
}

} // namespace
} // namespace orvane
