/*
 * Runs the history reducer in a TestStore and checks both the state it leaves and what reaches the
 * persistence and pasteboard clients. The Clients helper swaps in recording versions of both,
 * backed by an in-memory store that the tests can load from afterwards. Expected records are built
 * with record() and counted(), so they match only while the store hands out ids counting up from
 * zero and the date is pinned. Saving happens in effects on workers, so the tests let the store
 * finish before they look at the saved lists. The last test exercises SaveSequence, which orders
 * those saves, without a store.
 */
#include "OrvaneCore/Clients/PasteboardClient.hpp"
#include "OrvaneCore/Clients/RecordStores.hpp"
#include "OrvaneCore/Clients/SaveSequence.hpp"
#include "OrvaneCore/Features/HistoryFeature.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/LockIsolated.hpp"
#include "Store/TestStore.hpp"
#include "Store/UuidGenerator.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace orvane {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into the unnamed
// namespace below, so both overloads have to stay out here. With them a failed comparison shows
// the JSON of the records.
void PrintTo(const DictationRecord& record, std::ostream* out) { *out << toJson(record).dump(); }
void PrintTo(const HistoryFeature::State& state, std::ostream* out)
{
    *out << "records:";
    for (const auto& record : state.records)
        *out << " " << toJson(record).dump();
}

namespace {

using Feature = HistoryFeature;
using Delivery = DictationRecord::Delivery;

// Writes n big-endian into the last eight bytes and leaves the first eight zero. For n = 1000,
// which is 0x3E8, byte 15 becomes 0xE8 and byte 14 becomes 0x03.
Uuid counted(std::uint64_t n)
{
    Uuid::Bytes bytes{};
    for (int i = 0; i < 8; ++i)
        bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    return Uuid(bytes);
}

// Records what the feature saved and copied.
struct Clients {
    // Held here as well as in the store, so a test can call load() on the same backing list once
    // the effects are done.
    HistoryPersistence persistence = memoryStoreClient<HistoryPersistence>();
    // Shared and locked because the installed closures keep their own reference and append from
    // worker threads while the test reads.
    std::shared_ptr<LockIsolated<std::vector<std::vector<DictationRecord>>>> saves =
        std::make_shared<LockIsolated<std::vector<std::vector<DictationRecord>>>>();
    std::shared_ptr<LockIsolated<std::vector<std::string>>> copies = std::make_shared<LockIsolated<std::vector<std::string>>>();

    void install(DependencyValues& values) const
    {
        // load goes straight to the memory store, while save is wrapped. The snapshot is logged
        // before the inner save runs, so an entry in saves shows that a save got its turn, not
        // that it has completed.
        values.set<HistoryPersistence>(HistoryPersistence{
            .load = persistence.load,
            .save = [saves = saves, inner = persistence.save](const std::vector<DictationRecord>& records) {
                saves->withValue([&](auto& list) { list.push_back(records); });
                inner(records);
            }});
        values.set<PasteboardClient>(PasteboardClient{
            .copy = [copies = copies](std::string_view text) { copies->withValue([&](auto& list) { list.emplace_back(text); }); }});
        // The same instant that record() uses; with another date the expected and actual records
        // would differ.
        values.set<DateGenerator>(DateGenerator::constant(Date(800000000)));
    }
};

// Builds the record a test expects. The second app field is derived from the first, so "Terminal"
// gives "id.Terminal", and without an app both stay empty.
DictationRecord record(std::uint64_t n, std::string text, std::optional<std::string> app = std::nullopt,
                       Delivery delivery = Delivery::typed)
{
    return DictationRecord{counted(n), std::move(text), Date(800000000), app, app ? std::optional<std::string>("id." + *app) : std::nullopt,
                           delivery};
}

// Ids come in order of recording, 0, 1 and 2, while the list runs the other way, with the latest
// at index 0. The repeated "git status" gets a record of its own, so equal text is not merged.
TEST(HistoryFeature, RecordingPutsTheNewestFirstAndSavesTheList)
{
    Clients clients;
    TestStore<Feature> store(Feature::State{}, [&](DependencyValues& values) { clients.install(values); });

    store.send(Feature::Recorded{"git status", "Terminal", "id.Terminal", Delivery::pasteSwap},
               [](auto& state) { state.records.append(record(0, "git status", "Terminal", Delivery::pasteSwap)); });
    store.send(Feature::Recorded{"git status", std::nullopt, std::nullopt, Delivery::clipboardOnly}, [](auto& state) {
        state.records.insert(record(1, "git status", std::nullopt, Delivery::clipboardOnly), 0);
    });
    store.send(Feature::Recorded{"", std::nullopt, std::nullopt, Delivery::typed},
               [](auto& state) { state.records.insert(record(2, ""), 0); });
    store.finish();

    const auto saved = clients.persistence.load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, store.state().records.elements());
    // Saves from concurrent effects may skip an older snapshot, but the last to land is the newest.
    const auto saves = clients.saves->value();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back(), store.state().records.elements());
}

// Loading does not trim: all 60 records stay until something is recorded. Then the new record goes
// to the front and the tail is cut to 50 in all, so old 0 to old 48 remain and old 49 to old 59
// go.
TEST(HistoryFeature, TheCapOf50AppliesAtTheNextRecording)
{
    std::vector<DictationRecord> loaded;
    for (std::uint64_t i = 0; i < 60; ++i)
        loaded.push_back(record(1000 + i, "old " + std::to_string(i)));
    Clients clients;
    TestStore<Feature> store(Feature::State::loaded(loaded), [&](DependencyValues& values) { clients.install(values); });
    EXPECT_EQ(store.state().records.size(), 60u);

    store.send(Feature::Recorded{"new", std::nullopt, std::nullopt, Delivery::axInsert}, [&](auto& state) {
        // The first 49 loaded records plus the new one make the 50. They are rebuilt through
        // State::loaded to get the same list type as the state.
        state.records = Feature::State::loaded(std::vector(loaded.begin(), loaded.begin() + 49)).records;
        state.records.insert(record(0, "new", std::nullopt, Delivery::axInsert), 0);
    });
    store.finish();
    EXPECT_EQ(clients.persistence.load(), store.state().records.elements());
    EXPECT_EQ(store.state().records.size(), 50u);
}

// The constant generator gives the new recording id 0, which the list already holds. The send has
// no closure because the state must not change. Nothing put the record into the memory store
// beforehand, so finding it there shows that the unchanged list was still saved.
TEST(HistoryFeature, AnIdAlreadyInTheListLeavesItAsItWas)
{
    Clients clients;
    const auto existing = record(0, "kept");
    TestStore<Feature> store(Feature::State::loaded({existing}), [&](DependencyValues& values) {
        clients.install(values);
        values.set<UuidGenerator>(UuidGenerator::constant(counted(0)));
    });
    store.send(Feature::Recorded{"dropped", std::nullopt, std::nullopt, Delivery::typed});
    store.finish();
    EXPECT_EQ(clients.persistence.load(), (std::vector{existing}));
}

// Id 9 matches no record, so the second tap copies nothing. Copying leaves the list alone and
// therefore causes no save.
TEST(HistoryFeature, CopyPutsExactlyThatTextOnThePasteboard)
{
    Clients clients;
    TestStore<Feature> store(Feature::State::loaded({record(1, "first"), record(2, "second")}),
                             [&](DependencyValues& values) { clients.install(values); });
    store.send(Feature::CopyTapped{counted(2)});
    store.send(Feature::CopyTapped{counted(9)});
    store.finish();
    EXPECT_EQ(clients.copies->value(), (std::vector<std::string>{"second"}));
    EXPECT_TRUE(clients.saves->value().empty());
}

TEST(HistoryFeature, ClearSavesAnEmptyListEvenWhenEmpty)
{
    Clients clients;
    TestStore<Feature> store(Feature::State::loaded({record(1, "x")}), [&](DependencyValues& values) { clients.install(values); });
    store.send(Feature::ClearTapped{}, [](auto& state) { state.records.removeAll(); });
    // Saves run on workers and a later snapshot may overtake an earlier one, whose save is then
    // skipped: the second clear waits until the first has saved.
    ASSERT_TRUE(store.queue().runUntil([&] { return clients.saves->value().size() == 1; }, std::chrono::seconds(5)));
    // No closure, as the list is already empty; the save still has to happen, which gives the
    // second empty snapshot below.
    store.send(Feature::ClearTapped{});
    store.finish();
    EXPECT_EQ(clients.saves->value(), (std::vector<std::vector<DictationRecord>>{{}, {}}));
}

// Record 1 comes twice with different text, and the first text wins. The list just came from
// storage, so loading it must not write it back.
TEST(HistoryFeatureLoading, DuplicateIdsKeepTheFirstRecordAndTheLoadSavesNothing)
{
    Clients clients;
    TestStore<Feature> store(Feature::State{}, [&](DependencyValues& values) { clients.install(values); });
    store.send(Feature::Loaded{{record(1, "first"), record(1, "again"), record(2, "other")}}, [](auto& state) {
        state.records.append(record(1, "first"));
        state.records.append(record(2, "other"));
    });
    store.finish();
    EXPECT_TRUE(clients.saves->value().empty());
}

// Position is fixed by next(), not by when run() is called. The newer snapshot runs first, so the
// older one's closure is skipped and 1 is missing from the result. A position taken afterwards
// runs as usual.
TEST(SaveSequence, AnOlderSnapshotNeverLandsAfterANewerOne)
{
    SaveSequence sequence;
    std::vector<int> landed;
    const auto older = sequence.next();
    const auto newer = sequence.next();
    sequence.run(newer, [&] { landed.push_back(2); });
    sequence.run(older, [&] { landed.push_back(1); });
    const auto newest = sequence.next();
    sequence.run(newest, [&] { landed.push_back(3); });
    EXPECT_EQ(landed, (std::vector<int>{2, 3}));
}

} // namespace
} // namespace orvane
