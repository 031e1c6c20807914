/*
 * Runs library calls on several threads at once and looks for wrong answers: first use of the text
 * and regex functions, one compiled regex shared by eight threads, and a file replaced by two
 * writers while a reader polls it. The threads only bump atomic counters; the main thread joins
 * them and then asserts that the counters are zero.
 */
#include "Base/AtomicFile.hpp"
#include "Base/Regex.hpp"
#include "Base/Text.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Runs first in this process, so the library's lazily built tables are first built here, by many threads at once.
TEST(FirstUse, IsSafeFromManyThreadsAtOnce)
{
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // STRASSE matches as STRA plus SSE for the trailing letters. The accented e and the
            // two-part flag count as one grapheme each, which makes two.
            auto regex = Regex::make("\\bst(r)a\\p{L}+", {.caseInsensitive = true});
            if (!regex || !regex->hasMatch("STRASSE") || text::normalizedNFC("e\u0301") != "\u00E9" ||
                text::uppercased("stra\u00DFe") != "STRASSE" || text::graphemeCount("e\u0301\U0001F1E9\U0001F1EA") != 2)
                ++wrong;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(SharedRegex, GivesEveryThreadItsOwnMatches)
{
    const auto regex = Regex::make("\\b(\\w+)@(\\w+)\\b", {.caseInsensitive = true});
    ASSERT_TRUE(regex);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const std::string text = "user" + std::to_string(t) + "@host \U0001F600 x@y";
            const std::string expected = "host at user" + std::to_string(t) + " \U0001F600 y at x";
            for (int i = 0; i < 200; ++i) {
                // The emoji is one grapheme in four bytes and the rest is ASCII, so for t = 0 the
                // 19 bytes hold 16 graphemes.
                if (regex->replacing(text, "$2 at $1") != expected || text::graphemeCount(text) != text.size() - 3)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(AtomicWrite, ReadersSeeOnlyWholeFilesWhileWritersRace)
{
    const TemporaryFolder temporary("orvane-race");
    const fs::path& folder = temporary.path();
    const fs::path target = folder / "usage-stats.json";
    // The contents differ in letter and in length, so a truncated or mixed file equals neither.
    const std::string contents[] = {std::string(50000, 'a'), std::string(70000, 'b')};
    // The target must exist before the reader starts, because a failed read counts as torn.
    ASSERT_TRUE(writeFileAtomically(target, contents[0]));

    std::atomic<bool> done = false;
    std::atomic<int> failedWrites = 0;
    std::atomic<int> tornReads = 0;
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < 40; ++i) {
                if (!writeFileAtomically(target, contents[w]))
                    ++failedWrites;
            }
        });
    }
    std::thread reader([&] {
        while (!done) {
            auto bytes = readWholeFile(target);
            if (!bytes || (*bytes != contents[0] && *bytes != contents[1]))
                ++tornReads;
        }
    });
    // Joining the writers first keeps the reader polling through the whole race. The flag must be
    // set before the reader is joined, since nothing else ends its loop.
    for (auto& writer : writers)
        writer.join();
    done = true;
    reader.join();
    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(tornReads, 0);
    // A temporary file left behind by a write would raise this count above one.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1u);
}

} // namespace
} // namespace orvane
