/*
 * Exercises the builder that turns phrases and pronunciations into language model files, and the
 * gate that makes builds take turns. The builds are real and write into a temporary folder, so the
 * checks look at the files on disk as well as at the returned result. Most builder cases start
 * from the one spec in sample() and change a detail, which ties a different outcome to that
 * detail. The threaded cases hold the gate with a promise and poll waiting() to know when the next
 * call has queued, so their order does not rest on sleeps.
 */
#include "CaptureKit/CustomLanguageModelBuilder.hpp"

#include <atomic>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "orvane-lm-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
};

std::string read(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One spec with two phrases and their counts, one pronunciation and a locale. It returns a new
// value on every call, so a test can alter its copy freely.
CustomLanguageModelSpec sample()
{
    return {{{"kubectl apply", 3}, {"Orvane", 2}}, {{"Orvane", {"AO", "R", "V", "EY", "N"}}}, "en-US"};
}

// The pinned digest catches a change of encoding that would alter both sides of a plain comparison
// alike. Entries are hashed in sorted order: sample() lists "kubectl apply" first, yet "Orvane"
// comes first in the hashed text because uppercase letters sort before lowercase ones.
TEST(CustomLanguageModelBuilder, FingerprintIsPinnedAndOrderIndependent)
{
    // SHA-256 of "en-US" \x01 "Orvane=2" \x01 "kubectl apply=3" \x02 "Orvane=AO|R|V|EY|N".
    EXPECT_EQ(CustomLanguageModelBuilder::fingerprint(sample()),
              "ba277e13a8aa2b7b127d9e6454415ccb2cd44f401f89b1e7eb125d9cb63c7a67");
    CustomLanguageModelSpec reordered;
    reordered.localeIdentifier = "en-US";
    reordered.pronunciations["Orvane"] = {"AO", "R", "V", "EY", "N"};
    reordered.phrases["Orvane"] = 2;
    reordered.phrases["kubectl apply"] = 3;
    EXPECT_EQ(CustomLanguageModelBuilder::fingerprint(reordered), CustomLanguageModelBuilder::fingerprint(sample()));
}

TEST(CustomLanguageModelBuilder, EveryPartOfTheSpecChangesTheFingerprint)
{
    const std::string base = CustomLanguageModelBuilder::fingerprint(sample());
    // The last change guards the boundary between the two sections: "Orvane=2" as a pronunciation
    // key must not hash like the phrase "Orvane" with count 2.
    const std::vector<std::pair<const char*, std::function<void(CustomLanguageModelSpec&)>>> changes = {
        {"a count", [](auto& s) { s.phrases["Orvane"] = 4; }},
        {"a negative count", [](auto& s) { s.phrases["Orvane"] = -2; }},
        {"a phoneme", [](auto& s) { s.pronunciations["Orvane"][0] = "AA"; }},
        {"the phoneme order", [](auto& s) { std::swap(s.pronunciations["Orvane"][0], s.pronunciations["Orvane"][1]); }},
        {"the locale", [](auto& s) { s.localeIdentifier = "en-GB"; }},
        {"a phrase moved to a pronunciation", [](auto& s) { s.phrases.erase("Orvane"); s.pronunciations["Orvane=2"] = {}; }},
    };
    for (const auto& [name, change] : changes) {
        CustomLanguageModelSpec spec = sample();
        change(spec);
        EXPECT_NE(CustomLanguageModelBuilder::fingerprint(spec), base) << name;
    }
}

TEST(CustomLanguageModelBuilder, EmptySpecBuildsNothing)
{
    TempFolder temp;
    CustomLanguageModelBuilder builder("test", temp.path / "models");
    // A valid locale alone is not enough to build from. The answer is neither a configuration nor
    // an error, so a caller has to allow for both being absent.
    auto result = builder.configuration({{}, {}, "en-US"});
    EXPECT_FALSE(result.configuration);
    EXPECT_FALSE(result.error);
    EXPECT_FALSE(fs::exists(temp.path / "models"));
}

TEST(CustomLanguageModelBuilder, BuildsOnceAndAnswersTheSameSpecFromTheCache)
{
    TempFolder temp;
    CustomLanguageModelBuilder builder("ai.example", temp.path / "models");
    auto first = builder.configuration(sample());
    ASSERT_TRUE(first.configuration) << (first.error ? first.error->description : "");
    const fs::path folder = temp.path / "models";
    EXPECT_EQ(first.configuration->languageModel, folder / "model-en-US.lm");
    EXPECT_EQ(first.configuration->vocabulary, folder / "model-en-US.vocab");
    EXPECT_GT(fs::file_size(folder / "model-en-US.lm"), 0u);
    // The corpus keeps a phrase as a tab-separated line with its count before the text.
    EXPECT_NE(read(folder / "corpus-en-US.bin").find("phrase\t3\tkubectl apply"), std::string::npos);
    const std::string vocab = read(folder / "model-en-US.vocab");
    // Words are lowercased in the vocabulary: the spec's "Orvane" is looked up here as "orvane".
    EXPECT_NE(vocab.find("orvane AO R V EY N\n"), std::string::npos);   // the custom pronunciation wins
    EXPECT_NE(vocab.find("kubectl "), std::string::npos);               // other words get one read from spelling

    // With the folder gone, a second build would have to create it again, so its absence
    // afterwards shows that nothing was built.
    fs::remove_all(folder);
    auto second = builder.configuration(sample());
    EXPECT_EQ(second.configuration, first.configuration);
    EXPECT_FALSE(fs::exists(folder));   // answered from the cache, nothing written

    // One more phrase makes it a different spec, so the cached answer no longer applies and the
    // folder comes back. The file name carries only the locale, hence the same path as before.
    CustomLanguageModelSpec other = sample();
    other.phrases["deploy"] = 1;
    EXPECT_TRUE(builder.configuration(other).configuration);
    EXPECT_TRUE(fs::exists(folder / "model-en-US.lm"));
}

// The locale becomes part of names such as model-en-US.lm, so a value like "../../etc/x" could
// otherwise lead out of the folder.
TEST(CustomLanguageModelBuilder, LocaleMustBeALanguageTagBeforeItNamesAFile)
{
    TempFolder temp;
    for (const char* locale : {"../../etc/x", "en/US", "", "en US", "-US", "en-US.bin"}) {
        CustomLanguageModelSpec spec = sample();
        spec.localeIdentifier = locale;
        auto result = CustomLanguageModelBuilder::build(spec, temp.path / "models", "test");
        ASSERT_TRUE(result.error) << locale;
        EXPECT_EQ(result.error->kind, CustomLanguageModelError::Kind::invalidLocale) << locale;
    }
    // Rejection comes before any write: not even the models folder was created.
    EXPECT_FALSE(fs::exists(temp.path / "models"));
    for (const char* locale : {"en-US", "en_GB", "zh-Hant-TW", "de"}) EXPECT_TRUE(CustomLanguageModelBuilder::isValidLocaleIdentifier(locale)) << locale;
}

TEST(CustomLanguageModelBuilder, FailedBuildIsNotCachedAndIsRetried)
{
    TempFolder temp;
    const fs::path blocked = temp.path / "models";
    // A regular file at this path keeps the folder from being created. The temporary stream closes
    // at the end of the statement, so the file is complete before the build starts.
    std::ofstream(blocked) << "a file where the folder should be";
    CustomLanguageModelBuilder builder("test", blocked);
    auto failed = builder.configuration(sample());
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->kind, CustomLanguageModelError::Kind::folder);
    // Builder and spec stay the same and only the obstacle goes, so success here means the failure
    // was not remembered.
    fs::remove(blocked);
    EXPECT_TRUE(builder.configuration(sample()).configuration);
}

TEST(SerialGate, RunsOperationsOneAfterAnotherInArrivalOrder)
{
    SerialGate gate;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::vector<int> order;
    std::mutex orderMutex;
    auto operation = [&](int id) {
        return gate.run([&, id] {
            int now = ++running;
            maxRunning = std::max(maxRunning.load(), now);
            // Only operation 0 blocks, which keeps the turn taken while the other two queue up
            // behind it.
            if (id == 0) released.wait();
            {
                std::lock_guard lock(orderMutex);
                order.push_back(id);
            }
            --running;
            return id;
        });
    };
    // Starting a thread does not fix when it reaches the gate, so the next one starts only after
    // waiting() has counted this one. The count includes the operation that holds the turn: it
    // must reach 3 with three calls in all.
    std::thread first([&] { operation(0); });
    while (gate.waiting() < 1) std::this_thread::yield();
    std::thread second([&] { operation(1); });
    while (gate.waiting() < 2) std::this_thread::yield();
    std::thread third([&] { operation(2); });
    while (gate.waiting() < 3) std::this_thread::yield();
    release.set_value();
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(maxRunning.load(), 1);
    // The gate stays usable after a contended run and hands back what the operation returns.
    EXPECT_EQ(gate.run([] { return 7; }), 7);
}

// Builders given one gate write one after another: a build waits while another holds the turn.
TEST(CustomLanguageModelBuilder, BuildersThatShareAGateTakeTurns)
{
    TempFolder temp;
    auto gate = std::make_shared<SerialGate>();
    CustomLanguageModelBuilder builder("test", temp.path / "models", gate);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread holder([&] { gate->run([&] { released.wait(); }); });
    while (gate->waiting() < 1) std::this_thread::yield();
    CustomLanguageModelResult result;
    std::thread building([&] { result = builder.configuration(sample()); });
    while (gate->waiting() < 2) std::this_thread::yield();
    // The build has queued but not got its turn, and it must not touch the disk before then.
    EXPECT_FALSE(fs::exists(temp.path / "models"));
    release.set_value();
    holder.join();
    building.join();
    EXPECT_TRUE(result.configuration);
}

} // namespace
} // namespace orvane
