/*
 * Checks that each record store writes its expected JSON form, reads it back and refuses damaged
 * files, and that the test, preview and overridden clients behave as their users rely on. The live
 * clients share one temporary product folder for the whole process, so files can outlive the test
 * that wrote them. Tests therefore ask for a store's path first, which redirects the data folder,
 * and remove or overwrite the file before they judge a load.
 */
#include "OrvaneCore/Clients/JsonFileStore.hpp"
#include "OrvaneCore/Clients/RecordStores.hpp"
#include "Store/TestContext.hpp"

#include "Support/RecordsTestSupport.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace orvane {
namespace {

using testing::golden;
using testing::readFile;
using testing::uuid;
using testing::writeFile;

// The live clients resolve the product folder once per process: point it at a private folder first.
const std::filesystem::path& dataHome()
{
    // Static locals are initialised once and in this order, so the folder exists before the
    // variable names it, and it stays until the process ends.
    static const testing::TemporaryFolder folder;
    static const bool pointed = setenv("XDG_DATA_HOME", folder.path().c_str(), 1) == 0;
    EXPECT_TRUE(pointed);
    return folder.path();
}

// Goes through dataHome, so asking for the path before calling live() is what keeps the client out
// of the user's real data folder.
template <class Client>
std::filesystem::path liveFile()
{
    return dataHome() / "Orvane" / std::string(Client::fileName);
}

// Takes a store from no file, through a save, to damaged content. The record must come back equal
// to what was saved, so a store that changes values while reading needs its own check, as the
// settings do.
template <class Client>
void expectRoundTrip(const typename Client::Record& record, const std::string& goldenName)
{
    SCOPED_TRACE(std::string(Client::name));
    const auto path = liveFile<Client>();
    // Another test may have left a file here, and the first load has to find none.
    std::filesystem::remove(path);
    const auto& client = Client::live();
    EXPECT_FALSE(client.load());

    client.save(record);
    EXPECT_EQ(readFile(path), golden(goldenName));
    EXPECT_EQ(client.load(), record);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask keeps the permission bits: 0600 lets only the owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // An empty file, a cut-off object, and two well-formed JSON values of the wrong type must all
    // load as no record.
    for (const char* broken : {"", "{", "null", "\"text\""}) {
        writeFile(path, broken);
        EXPECT_FALSE(client.load()) << broken;
    }
}

TEST(StoreClients, LiveClientsWriteTheGoldenFormsInTheProductFolder)
{
    const Uuid first = uuid("5A1F0C1E-0000-4000-8000-0000000000A1");
    const Uuid second = uuid("5A1F0C1E-0000-4000-8000-0000000000A2");

    const auto settings = testing::goldenSettings();
    auto settingsAsRead = settings;
    // Reading gives this locale in place of the saved one, so the loaded value is compared with an
    // adjusted copy while the file is compared with the original.
    settingsAsRead.sttLocaleIdentifier = "en-US";
    {
        const auto path = liveFile<SettingsPersistence>();
        SettingsPersistence::live().save(settings);
        EXPECT_EQ(readFile(path), golden("settings.json"));
        EXPECT_EQ(SettingsPersistence::live().load(), settingsAsRead);
        // Missing members take their defaults, so an empty object is a valid settings file and not
        // a damaged one.
        writeFile(path, "{}");
        EXPECT_EQ(SettingsPersistence::live().load(), OrvaneSettings::defaults());
    }

    // The fractions used in these records, such as .25 and .5, are exact in binary, so dates can
    // be compared for equality after the trip through text. The records also cover absent app
    // names, quotes, line breaks, slashes and empty texts.
    expectRoundTrip<HistoryPersistence>(
        {DictationRecord{first, "git push --force", Date(787000000.25), "Terminal", "org.gnome.Terminal",
                         DictationRecord::Delivery::pasteSwap},
         DictationRecord{second, "see a/b", Date(786999000), std::nullopt, std::nullopt,
                         DictationRecord::Delivery::clipboardOnly}},
        "history.json");
    expectRoundTrip<InsertionMemoryPersistence>(InsertionMemory{{{"org.gnome.TextEditor", true}, {"xterm", false}}},
                                                "insertion-memory-v2.json");
    expectRoundTrip<LearnedTermsStore>(LearnedTerms{{{"docker-compose", 4}, {"src/main.rs", 3}, {"GitHub", 15}}},
                                       "learned-terms.json");
    expectRoundTrip<ScratchpadStore>(
        Scratchpad{{ScratchpadNote(uuid("BBBBBBBB-0000-4000-8000-000000000002"), "see a/b \"quoted\"\nnext",
                                   Date(725000000.5), Date(725000100)),
                    ScratchpadNote(uuid("AAAAAAAA-0000-4000-8000-000000000001"), "", Date(-1.25))}},
        "scratchpad.json");
    expectRoundTrip<TextRulesStore>(
        TextRules{{TextRule{uuid("0A1B2C3D-0000-4000-8000-00000000000A"), TextRule::Kind::snippet, "my site",
                            "https://example.com/me", true},
                   TextRule{uuid("0A1B2C3D-0000-4000-8000-00000000000B"), TextRule::Kind::transform, " teh", "", false}}},
        "text-rules.json");
    expectRoundTrip<UsageStatsStore>(UsageStats{{{Date(739411200), 12, 2, {{"Mail", 1}, {"com.example/app", 1}}},
                                                 {Date(739497600), 3, 1, {}}}},
                                     "usage-stats.json");
}

TEST(StoreClients, HistoryFileMustBeAnArrayOfValidRecords)
{
    const auto path = liveFile<HistoryPersistence>();
    const auto& client = HistoryPersistence::live();
    // Stops inside the delivery value; each case that uses it supplies the rest. With keyboard the
    // record is valid, and a null app name and an unknown member do no harm. With teleport the
    // value is unknown, and that one record makes the whole file unreadable, as a missing date
    // does.
    const std::string record = R"({"id":"5A1F0C1E-0000-4000-8000-0000000000A1","text":"t","date":1,"delivery":")";
    struct Case {
        std::string bytes;
        // Zero means an empty history was read; nullopt means the file was refused.
        std::optional<std::size_t> count;
    } cases[] = {
        {"[]", 0},
        {"[" + record + R"(keyboard","appName":null,"extra":1}])", 1},
        {"[" + record + R"(teleport"}])", std::nullopt},
        {R"({"records":[]})", std::nullopt},
        {R"([{"id":"5A1F0C1E-0000-4000-8000-0000000000A1","text":"t","delivery":"typed"}])", std::nullopt},
    };
    for (const auto& c : cases) {
        writeFile(path, c.bytes);
        const auto loaded = client.load();
        EXPECT_EQ(loaded ? std::optional(loaded->size()) : std::nullopt, c.count) << c.bytes;
    }
}

// Deep nesting is refused like any other damage: the settings fall back to their defaults and the
// file is kept beside for the user instead of being built in memory until the app dies.
TEST(StoreClients, ASettingsFileNestedTooDeepIsKeptAsideAndReplacedByTheNextSave)
{
    const auto path = liveFile<SettingsPersistence>();
    const std::size_t depth = 100'000;
    // The brackets balance, so this is well-formed JSON, 100,000 arrays deep.
    const std::string deep = R"({"hasOnboarded":true,"hotkey":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    // Run on its own, nothing has saved into the product folder yet.
    std::filesystem::create_directories(path.parent_path());
    writeFile(path, deep);
    const auto& client = SettingsPersistence::live();
    EXPECT_FALSE(client.load());
    // The load itself sets the damaged file aside, byte for byte, before anything is saved.
    EXPECT_EQ(readFile(JsonFileStore::unreadablePath(path)), deep);

    client.save(OrvaneSettings::defaults());
    EXPECT_EQ(client.load(), OrvaneSettings::defaults());
    // The save must leave the kept copy alone, since it holds the user's only remaining data.
    EXPECT_EQ(readFile(JsonFileStore::unreadablePath(path)), deep);
    // The product folder is shared with the other tests, so the copy is cleared away.
    std::filesystem::remove(JsonFileStore::unreadablePath(path));
}

TEST(StoreClients, TestValuesReportEachUnimplementedOperation)
{
    // Has to exist before the first call, because it collects the issues those calls raise. The
    // list below is in call order, and an unimplemented load still returns, with no record.
    IssueRecorder recorder;
    EXPECT_FALSE(DependencyKey<ScratchpadStore>::testValue().load());
    DependencyKey<SettingsPersistence>::testValue().save(OrvaneSettings::defaults());
    DependencyKey<HistoryPersistence>::testValue().load();
    DependencyKey<InsertionMemoryPersistence>::testValue().save({});
    DependencyKey<LearnedTermsStore>::testValue().load();
    DependencyKey<TextRulesStore>::testValue().save({});
    DependencyKey<UsageStatsStore>::testValue().load();
    EXPECT_EQ(recorder.issues(), (std::vector<std::string>{
                                     "Unimplemented: 'ScratchpadStore.load'",
                                     "Unimplemented: 'SettingsPersistence.save'",
                                     "Unimplemented: 'HistoryPersistence.load'",
                                     "Unimplemented: 'InsertionMemoryPersistence.save'",
                                     "Unimplemented: 'LearnedTermsStore.load'",
                                     "Unimplemented: 'TextRulesStore.save'",
                                     "Unimplemented: 'UsageStatsStore.load'",
                                 }));
}

TEST(StoreClients, PreviewValueKeepsTheLastSaveInMemory)
{
    // An earlier test may already have written this file, so the check is that its presence does
    // not change, not that it is absent.
    const auto before = std::filesystem::exists(liveFile<LearnedTermsStore>());
    const auto preview = DependencyKey<LearnedTermsStore>::previewValue();
    EXPECT_FALSE(preview.load());
    preview.save(LearnedTerms{{{"tmux", 4}}});
    preview.save(LearnedTerms{{{"tmux", 5}}});
    EXPECT_EQ(preview.load(), (LearnedTerms{{{"tmux", 5}}}));
    EXPECT_EQ(std::filesystem::exists(liveFile<LearnedTermsStore>()), before);
}

TEST(StoreClients, RegistryServesOverrides)
{
    // Kept outside the override so that a save made through the registry can be read back from the
    // same client, which shows that the registry handed out this one.
    const auto memory = memoryStoreClient<TextRulesStore>();
    withDependencies([&](DependencyValues& values) { values.set<TextRulesStore>(memory); },
                     [&] {
                         dependency<TextRulesStore>().save(TextRules{});
                         EXPECT_EQ(memory.load(), TextRules{});
                     });
}

TEST(SupportFolder, FilesAndSubPathsLiveInTheCreatedProductFolder)
{
    const auto folder = dataHome() / "Orvane";
    // Asking for a nested path creates the product folder but not the folders below it; those are
    // left to whoever writes there.
    EXPECT_EQ(supportFileURL("ProAdapters/cleanup-en"), folder / "ProAdapters" / "cleanup-en");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(folder / "ProAdapters"));
}

} // namespace
} // namespace orvane
