/*
 * Pins the values and decisions around downloadable models: which files a catalog lists, where
 * they are fetched from, whether they may be offered, and how progress, failures and hardware
 * limits are worded. Files make up a catalog, and a cleanup release joins shared base files with
 * one adapter per language, publishing the adapter only when both sides carry digests. The
 * requirement checks weigh processor, memory and disk into one verdict. Many expectations are
 * exact byte counts or full sentences, so a change to a list, a threshold or a wording has to be
 * made here as well.
 */
#include "ZuvavUde/ByteCountText.hpp"
#include "Base/Json.hpp"
#include "ZuvavUde/ProModelCatalog.hpp"
#include "ZuvavUde/ProModelCompatibility.hpp"
#include "ZuvavUde/NotCalledOnLinux/ProModelHardwareClient.hpp"
#include "ZuvavUde/ProModelInstallEvent.hpp"
#include "ZuvavUde/NotCalledOnLinux/ProVoiceCleanupClient.hpp"
#include "ZuvavUde/NotCalledOnLinux/ProVoiceModelClient.hpp"

#include "Store/TestContext.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvane {
namespace {

TEST(ProModelCatalog, BuiltInListsAddUpToThePublishedSizes)
{
    // Wraps a bare file list in a throwaway catalog, since the sum is a method of the catalog;
    // version and address play no part in it.
    const auto total = [](const std::vector<ProModelFile>& files) { return ProModelCatalog{"v", "", files}.totalBytes(); };
    EXPECT_EQ(total(ProSpeechModel::files()), 614'080'920);
    EXPECT_EQ(ProSpeechModel::files().size(), 14u);
    EXPECT_EQ(total(ProCleanupModel::legacyFiles()), 884'561'697);
    EXPECT_EQ(total(ProCleanupModel::baseFiles()), 880'172'546);
    EXPECT_EQ(ProModelCatalog{}.totalBytes(), 0);
    // The adapters all have the same total size, and each map key must be "cleanup-" plus the
    // adapter's language, so a new entry has to keep both rules or change this loop.
    for (const auto& [id, adapter] : ProCleanupModel::adapters()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(total(adapter.files), 73'902'006);
        EXPECT_EQ(adapter.requiresBase, ProCleanupModel::baseID);
        EXPECT_EQ("cleanup-" + adapter.language, id);
    }
    EXPECT_EQ(ProCleanupModel::adapters().at("cleanup-ko").version, "cleanup-ko-v3");
    EXPECT_EQ(ProCleanupModel::legacyCatalog("https://h").version, "v5-mlx-4bit");
    // Every built-in name must pass the check the installer makes before touching a path.
    for (const auto* list : {&ProSpeechModel::files(), &ProCleanupModel::legacyFiles(), &ProCleanupModel::baseFiles()})
        for (const auto& file : *list)
            EXPECT_TRUE(ProModelFile::isSafeName(file.name)) << file.name;
}

TEST(ProModelCatalog, ACatalogIsPublishedOnlyWithADigestForEveryFile)
{
    // An empty digest marks a file as unchecked; a single one withholds the whole catalog.
    const ProModelFile checked{"a", 1, std::string(64, 'a')}, unchecked{"b", 2, ""};
    EXPECT_TRUE((ProModelCatalog{"v", "https://h", {checked}}.isPublished()));
    // With no files there is none lacking a digest, so an empty catalog counts as published.
    EXPECT_TRUE((ProModelCatalog{"v", "https://h", {}}.isPublished()));
    EXPECT_FALSE((ProModelCatalog{"v", "https://h", {checked, unchecked}}.isPublished()));

    const ProCleanupModel::Adapter english{"cleanup-en-v5", "en", std::string(ProCleanupModel::baseID), {checked}};
    const ProCleanupModel::Adapter korean{"cleanup-ko-v3", "ko", std::string(ProCleanupModel::baseID), {unchecked}};
    // One adapter has its digest and the other does not, over a base that is complete, so the
    // answers below depend on the adapter alone. An id that is not in the map is simply not
    // published.
    const ProCleanupRelease release{"https://h", {checked}, {{"cleanup-en", english}, {"cleanup-ko", korean}}};
    EXPECT_TRUE(release.publishes("cleanup-en"));
    EXPECT_FALSE(release.publishes("cleanup-ko"));
    EXPECT_FALSE(release.publishes("cleanup-zh"));
    // Works on a copy, so the release above stays intact. One base file without a digest is enough
    // to withdraw an adapter whose own files are complete, because the adapter cannot be used
    // without its base.
    auto withoutBase = release;
    withoutBase.baseFiles.push_back(unchecked);
    EXPECT_FALSE(withoutBase.publishes("cleanup-en"));

    // This build carries no release's digests, so none of its models is offered.
    const auto builtIn = ProCleanupRelease::builtIn();
    for (const auto& [id, adapter] : builtIn.adapters)
        EXPECT_FALSE(builtIn.publishes(id)) << id;
    EXPECT_FALSE((ProModelCatalog{"v", "https://h", ProSpeechModel::files()}.isPublished()));
    EXPECT_FALSE(ProCleanupModel::legacyCatalog("https://h").isPublished());
}

TEST(ProModelCatalog, FileAddressIsBaseThenVersionThenName)
{
    // The base address ends in a slash on purpose: the joined address must still have a single
    // slash before the version. Slashes inside the file name stay as path separators.
    const ProModelCatalog catalog{"parakeet-unified-en-0.6b-coreml-int8", "https://models.example/", {}};
    EXPECT_EQ(catalog.url({"parakeet_unified_decoder.mlmodelc/weights/weight.bin", 1, ""}),
              "https://models.example/parakeet-unified-en-0.6b-coreml-int8/"
              "parakeet_unified_decoder.mlmodelc/weights/weight.bin");
}

TEST(ProModelCatalog, EqualityFollowsFileOrder)
{
    // The same two files in another order make a different catalog, so a list must not be
    // re-sorted where catalogs are compared.
    const ProModelFile a{"a", 1, "x"}, b{"b", 2, "y"};
    EXPECT_EQ((ProModelCatalog{"v", "https://h", {a, b}}), (ProModelCatalog{"v", "https://h", {a, b}}));
    EXPECT_NE((ProModelCatalog{"v", "https://h", {a, b}}), (ProModelCatalog{"v", "https://h", {b, a}}));
}

TEST(ProModelFile, DecodesItsThreeKeysAndRoundTrips)
{
    const ProModelFile file{"dir/model.bin", 42, std::string(64, 'a')};
    EXPECT_EQ(json::decode<ProModelFile>(toJson(file)), file);
    // An unknown key is ignored, so a list with extra fields still decodes.
    EXPECT_EQ(json::decode<ProModelFile>(*json::parse(R"({"name":"a","bytes":1,"sha256":"s","other":true})")),
              (ProModelFile{"a", 1, "s"}));
    // These texts are all valid JSON, so the dereferenced parse holds a value and the refusal
    // comes from decoding: a missing key, a number given as a string, a string given as a number,
    // and an array in place of an object.
    for (const char* text : {R"({"name":"a","bytes":1})", R"({"name":"a","bytes":"1","sha256":"s"})",
                             R"({"name":5,"bytes":1,"sha256":"s"})", R"(["a"])"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(json::decode<ProModelFile>(*json::parse(text)));
    }
}

TEST(ProModelFile, NamesMustStayInsideTheirFolder)
{
    // A name is judged by its path components. Empty, "." and ".." components are refused, which
    // also rules out a leading, doubled or trailing slash, and so is a backslash. A component that
    // merely starts with a dot, such as ".hidden", passes.
    const std::pair<const char*, bool> cases[] = {
        {"config.json", true},      {"a.mlmodelc/weights/weight.bin", true}, {".hidden", true},
        {"", false},                {"/etc/passwd", false},                  {"../escape", false},
        {"a/../../b", false},       {"a//b", false},                         {"a/", false},
        {"a\\b", false},            {"./a", false},                          {"..", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(ProModelFile::isSafeName(name), safe) << name;
}

TEST(ProModelHost, OverridesAcceptOnlyHttpsOrLoopbackHttp)
{
    // An accepted address comes back trimmed and without its trailing slash. Plain http is taken
    // only when the entire host is a loopback one: "127.0.0.1.evil.example" merely begins like it,
    // and an address with a user part is refused even before a loopback host. A missing scheme
    // gives nullopt too.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://mirror.example/models/", "https://mirror.example/models"},
        {" https://mirror.example ", "https://mirror.example"},
        {"http://127.0.0.1:8080/m", "http://127.0.0.1:8080/m"},
        {"http://localhost", "http://localhost"},
        {"http://mirror.example", std::nullopt},
        {"http://127.0.0.1.evil.example", std::nullopt},
        {"http://user@127.0.0.1", std::nullopt},
        {"ftp://mirror.example", std::nullopt},
        {"mirror.example/models", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ProModelHost::acceptedOverride(value), expected) << value;
    EXPECT_EQ(ProModelHost::defaultBaseURL().rfind("https://", 0), 0u);
}

TEST(ProModelHost, ResolveReadsTheEnvironmentOnEachCall)
{
    // Cleared first so that a value inherited from the shell cannot decide the first expectation,
    // and cleared again at the end so that it does not reach later tests in this process.
    const char* key = "ORVANE_TEST_MODEL_URL";
    ::unsetenv(key);
    EXPECT_EQ(ProModelHost::resolve("https://default.example", key), "https://default.example");
    ::setenv(key, "", 1);
    // A variable that is set but empty counts as unset, so the default address is used.
    EXPECT_EQ(ProModelHost::resolve("https://default.example", key), "https://default.example");
    ::setenv(key, "https://other.example", 1);
    EXPECT_EQ(ProModelHost::resolve("https://default.example", key), "https://other.example");
    ::unsetenv(key);
}

TEST(ProModelProgress, FractionAndTexts)
{
    // A total of zero gives 0 instead of a division by zero, and results outside 0 to 1 are
    // clamped.
    EXPECT_EQ(ProModelProgress::fraction(5, 0), 0);
    EXPECT_EQ(ProModelProgress::fraction(-5, 10), 0);
    EXPECT_EQ(ProModelProgress::fraction(15, 10), 1);
    EXPECT_DOUBLE_EQ(ProModelProgress::fraction(25, 100), 0.25);
    EXPECT_DOUBLE_EQ((ProModelProgressSummary{1, 4, std::nullopt}.fraction()), 0.25);

    struct Case {
        std::int64_t completed, total;
        std::optional<double> rate;
        std::string detail;
    };
    // The rate and time parts need a rate above zero, and the time part also needs bytes left. In
    // the third case 784,561,697 bytes at about 2.5 million a second take some 313 seconds, shown
    // as 5m. The switch to minutes comes at 60 seconds: 59,000 bytes at 1,000 a second read 59s,
    // and 60,000 read 1m.
    const Case cases[] = {
        {0, 884'561'697, std::nullopt, "Zero KB of 884.6 MB"},
        {100'000'000, 884'561'697, 0.0, "100 MB of 884.6 MB"},
        {100'000'000, 884'561'697, 2'500'000.9, "100 MB of 884.6 MB · 2.5 MB/s · about 5m left"},
        {800, 1'000, 100.0, "800 bytes of 1 KB · 100 bytes/s · about 2s left"},
        {1'000, 60'000, 1'000.0, "1 KB of 60 KB · 1 KB/s · about 59s left"},
        {1'000, 61'000, 1'000.0, "1 KB of 61 KB · 1 KB/s · about 1m left"},
        {1'000, 1'000, 1'000.0, "1 KB of 1 KB · 1 KB/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProModelProgress::detailText(c.completed, c.total, c.rate), c.detail);
}

TEST(ProModelInstallValues, EventsStatesAndErrorTexts)
{
    // An unknown rate is not the same as a rate of zero, so the two events must stay distinct.
    EXPECT_NE(ProModelInstallEvent::progress(1, 2, std::nullopt), ProModelInstallEvent::progress(1, 2, 0.0));
    EXPECT_EQ(ProModelInstallEvent::progress(1, 2, 3.0), ProModelInstallEvent::progress(1, 2, 3.0));
    // The same text in a different kind of event does not make the events equal.
    EXPECT_NE(ProModelInstallEvent::installed("a"), ProModelInstallEvent::failed("a"));

    using S = ProModelInstallState;
    // The first flag is isWorking and the second isInstalled. Failed and absent are neither, so
    // "not working" must not be read as "installed".
    const std::pair<S, std::pair<bool, bool>> states[] = {
        {S{S::Downloading{}}, {true, false}}, {S{S::Installed{"v"}}, {false, true}}, {S{S::Failed{"r"}}, {false, false}},
        {S{S::Absent{}}, {false, false}},     {S{S::Installing{}}, {true, false}},   {S{S::Preparing{}}, {true, false}},
    };
    for (const auto& [state, expected] : states) {
        EXPECT_EQ(state.isWorking(), expected.first);
        EXPECT_EQ(state.isInstalled(), expected.second);
    }
    EXPECT_EQ(ProModelError::serverStatus("vocab.json", 404).description(), "vocab.json: server returned 404.");
    EXPECT_EQ(ProModelError::cannotWrite("vocab.json").description(), "Couldn't write vocab.json.");
    EXPECT_EQ(ProModelError::integrity("vocab.json").description(), "vocab.json failed its integrity check.");
}

TEST(ByteCountText, FileAndMemoryStyles)
{
    // The file style counts in thousands and the memory style in 1024s, so 1,500 bytes are 1.5 and
    // round to 2 KB in one, but 1.46 and round to 1 KB in the other. Likewise 8,000,000,000 bytes
    // are 8 GB as a file and 7.45 GB as memory.
    const std::tuple<std::int64_t, const char*, const char*> cases[] = {
        {0, "Zero KB", "Zero KB"},
        {1, "1 byte", "1 byte"},
        {999, "999 bytes", "999 bytes"},
        {1'500, "2 KB", "1 KB"},
        {1'228'000'000, "1.23 GB", "1.14 GB"},
        {8'000'000'000, "8 GB", "7.45 GB"},
        {1'969'123'394, "1.97 GB", "1.83 GB"},
    };
    for (const auto& [bytes, file, memory] : cases) {
        EXPECT_EQ(ByteCountText::file(bytes), file) << bytes;
        EXPECT_EQ(ByteCountText::memory(bytes), memory) << bytes;
    }
}

TEST(ProModelRequirements, CompatibilityThresholdsInOrder)
{
    using C = ProModelCompatibility;
    // Equals the cleanup base list plus one adapter: 880,172,546 + 73,902,006.
    constexpr std::int64_t download = 954'074'552;
    const std::int64_t diskNeeded = ProModelRequirements::diskBytesNeeded(download);
    // The expected figure is twice the download plus 200,000,000: 1,769,123,394 + 200,000,000.
    EXPECT_EQ(ProModelRequirements::diskBytesNeeded(884'561'697), 1'969'123'394);
    const auto check = [&](bool capable, std::int64_t memory, std::int64_t disk) {
        return ProModelRequirements::compatibility(capable, memory, disk, download, 1'228'000'000,
                                                   ProModelRequirements::minimumMemoryBytes,
                                                   ProModelRequirements::comfortableMemoryBytes, "computer");
    };
    const std::int64_t ample = 500'000'000'000;
    // Memory and disk are ample, so the processor alone causes this refusal.
    EXPECT_EQ(check(false, 64'000'000'000, ample),
              (C{C::Unsupported{"The Pro model needs a 64-bit ARM processor, or an x86-64 one with AVX2 and FMA. This "
                                "computer's processor has neither, so it can't run it — the built-in model is used "
                                "instead."}}));
    // One byte below the minimum is refused, and the minimum itself passes with a caveat. Both
    // amounts print as 7.45 GB, so the sentence alone does not show which side of the limit a
    // machine is on.
    EXPECT_EQ(check(true, 7'999'999'999, ample),
              (C{C::Unsupported{"The Pro model needs about 1.14 GB of memory while loaded, which is too much for this "
                                "computer's 7.45 GB."}}));
    EXPECT_EQ(check(true, 8'000'000'000, ample),
              (C{C::SupportedWithCaveat{"This computer has 7.45 GB of memory. The Pro model will run, but it holds "
                                        "about 1.14 GB while active — you may notice pressure with many apps open."}}));
    EXPECT_EQ(check(true, 16'000'000'000, ample), (C{C::Supported{}}));
    // Exactly the needed disk space is enough; one byte less is refused.
    EXPECT_EQ(check(true, 16'000'000'000, diskNeeded), (C{C::Supported{}}));
    const auto short1 = check(true, 16'000'000'000, diskNeeded - 1);
    ASSERT_TRUE(std::holds_alternative<C::Unsupported>(short1.value));
    EXPECT_EQ(std::get<C::Unsupported>(short1.value).text.rfind("Not enough free disk space: the download needs about ", 0), 0u);
    // Memory is judged before disk.
    const auto both = check(true, 6'000'000'000, 1'000'000'000);
    EXPECT_NE(std::get<C::Unsupported>(both.value).text.find("of memory while loaded"), std::string::npos);
    EXPECT_FALSE(both.canRun());
    // A caveat is a warning and not a refusal, so canRun stays true.
    EXPECT_TRUE(check(true, 8'000'000'000, ample).canRun());
}

TEST(TarselProVoiceModel, OwnThresholdsAndDeviceWord)
{
    using C = ProModelCompatibility;
    const std::int64_t ample = 500'000'000'000;
    // The 8,000,000,000 bytes that earn a caveat in the general requirements are fully supported
    // here; the caveat starts at 6,000,000,000, and one byte less is refused.
    EXPECT_EQ(TarselProVoiceModel::compatibility(true, 8'000'000'000, ample), (C{C::Supported{}}));
    const auto caveat = TarselProVoiceModel::compatibility(true, 6'000'000'000, ample);
    // Stops the test before std::get, which would throw if the value held another alternative.
    ASSERT_TRUE(std::holds_alternative<C::SupportedWithCaveat>(caveat.value));
    EXPECT_EQ(std::get<C::SupportedWithCaveat>(caveat.value).text.rfind("This device has ", 0), 0u);
    const auto refused = TarselProVoiceModel::compatibility(true, 5'999'999'999, ample);
    EXPECT_NE(std::get<C::Unsupported>(refused.value).text.find("too much for this device's "), std::string::npos);
}

TEST(LibraryProClients, StockValues)
{
    // Created before any client is called, so that it sees what they report. The stock values must
    // leave it empty, which is checked before the bare clients add their entries.
    IssueRecorder recorder;
    const auto cleanup = DependencyKey<ProVoiceCleanupClient>::liveValue();
    EXPECT_FALSE(cleanup.isAvailable());
    EXPECT_FALSE(cleanup.clean("text", VoiceSettings{}));
    const auto model = DependencyKey<ProVoiceModelClient>::testValue();
    EXPECT_FALSE(model.installedVersion());
    auto events = model.install();
    EXPECT_FALSE(events.next());
    EXPECT_TRUE(recorder.issues().empty());

    ProVoiceModelClient bare;
    ProModelHardwareClient bareHardware;
    // A default-constructed client still answers, but each call records an issue naming its
    // endpoint. The calls are made in the order of the expected list, and install is recorded even
    // though its events are not read.
    bare.installedVersion();
    bare.install();
    bare.remove();
    EXPECT_EQ(bareHardware.facts(), (ProModelHardwareFacts{true, 0, 0}));
    EXPECT_EQ(recorder.issues(), (std::vector<std::string>{"Unimplemented: 'ProVoiceModelClient.installedVersion'",
                                                           "Unimplemented: 'ProVoiceModelClient.install'",
                                                           "Unimplemented: 'ProVoiceModelClient.remove'",
                                                           "Unimplemented: 'ProModelHardwareClient.facts'"}));
}

TEST(ProVoiceModelClient, WithoutAPlaceTheInstallFailsOnce)
{
    // The lookup yields no folder. The install then reports this as a single failed event and the
    // stream ends, so a caller reading until the end gets the reason and does not wait.
    const auto client = ProVoiceModelClient::over([] { return std::optional<std::filesystem::path>(); });
    auto events = client.install();
    EXPECT_EQ(events.next(), ProModelInstallEvent::failed("Couldn't find a place to install the model."));
    EXPECT_FALSE(events.next());
    EXPECT_FALSE(client.installedVersion());
}

} // namespace
} // namespace orvane
