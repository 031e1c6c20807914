/*
 * Drives one shared engine from three threads while the fakes record what gets through. Thread 0
 * aims at process 1, which owns the focused text field, so its texts arrive as accessibility
 * replacements; threads 1 and 2 aim at process 2 and have to paste. The two records are joined and
 * compared with the full list of texts.
 */
#include "InsertionKit/InsertionEngine.hpp"
#include "Platform/Accessibility/FakeAccessibility.hpp"
#include "Platform/Pasteboard/FakePasteboard.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
namespace {

// Insertions and seeding from several threads are served one at a time: every insertion's own
// text reaches the target whole, and a paste pastes the text of the insertion that made it, so
// no other thread's text was put on the clipboard in between.
TEST(InsertionEngineConcurrency, CallsFromManyThreadsAreServedOneAtATime)
{
    auto ax = std::make_shared<FakeAccessibility>();
    auto workspace = std::make_shared<FakeWorkspace>();
    auto input = std::make_shared<FakeSyntheticInput>();
    auto pasteboard = std::make_shared<FakePasteboard>();
    workspace->apps = {WorkspaceApp{"org.example.Editor", "Editor", 1, {}, "editor", "Editor"},
                       WorkspaceApp{"org.example.Other", "Other", 2, {}, "other", "Other"}};
    workspace->frontmost = 2;
    // Bringing an app to the front takes a few queries, which leaves a gap in which another
    // thread's insertion could slip in if calls were not served one at a time.
    workspace->activationDelay = 2;
    auto field = fakeNode(AccessibleRole::text, std::nullopt, 1);
    field->editable = true;
    ax->focused = field;
    std::mutex pastedMutex;
    std::vector<std::string> pasted;
    // Reads the clipboard at the moment of the chord, as a real app would when told to paste.
    input->onChord = [&](KeyChord) {
        std::lock_guard lock(pastedMutex);
        pasted.push_back(pasteboard->contents().value_or("(empty)"));
    };
    InsertionEngine engine({ax, workspace, input, pasteboard, std::make_shared<ImmediateClock>()});

    constexpr int perThread = 50;
    // Filled before the threads start, so they only read it. Each text sits at t * perThread + i:
    // thread 2, text 7 is entry 107.
    std::vector<std::string> inserted;
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < perThread; ++i)
            inserted.push_back("thread " + std::to_string(t) + " text " + std::to_string(i));
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                TargetApp target{t == 0 ? "org.example.Editor" : "org.example.Other", std::nullopt, t == 0 ? 1 : 2,
                                 std::nullopt};
                engine.insert(inserted[static_cast<std::size_t>(t * perThread + i)], target);
                // Seeds ids that no insertion targets, so the memory changes under load without
                // altering a route.
                engine.seed(InsertionMemory{{{"org.example.Seeded" + std::to_string(i), true}}});
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    std::vector<std::string> delivered = ax->replacements;
    delivered.insert(delivered.end(), pasted.begin(), pasted.end());
    // Threads finish in no fixed order, so both lists are sorted; equality then means each of the
    // 150 texts arrived exactly once.
    std::sort(delivered.begin(), delivered.end());
    std::sort(inserted.begin(), inserted.end());
    EXPECT_EQ(delivered, inserted);
    EXPECT_NE(std::find(inserted.begin(), inserted.end(), pasteboard->contents().value_or("")), inserted.end())
        << "the clipboard holds one whole insertion";
}

} // namespace
} // namespace orvane
