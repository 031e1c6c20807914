#include "InsertionKit/InsertionEngine.hpp"
#include "Platform/Accessibility/FakeAccessibility.hpp"
#include "Platform/Pasteboard/FakePasteboard.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace orvane {
namespace {

// Insertions and seeding from several threads are served one at a time: the layers see no
// overlapping calls, and each insertion's text is whole on the clipboard when it answers.
TEST(InsertionEngineConcurrency, CallsFromManyThreadsAreServedOneAtATime)
{
    auto ax = std::make_shared<FakeAccessibility>();
    auto workspace = std::make_shared<FakeWorkspace>();
    auto input = std::make_shared<FakeSyntheticInput>();
    auto pasteboard = std::make_shared<FakePasteboard>();
    workspace->apps = {WorkspaceApp{"org.example.Editor", "Editor", 1, {}, "editor", "Editor"},
                       WorkspaceApp{"org.example.Other", "Other", 2, {}, "other", "Other"}};
    workspace->frontmost = 2;
    workspace->activationDelay = 2;
    auto field = fakeNode(AccessibleRole::text, std::nullopt, 1);
    field->editable = true;
    ax->focused = field;
    InsertionEngine engine({ax, workspace, input, pasteboard, std::make_shared<ImmediateClock>()});

    constexpr int perThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                TargetApp target{t == 0 ? "org.example.Editor" : "org.example.Other", std::nullopt, t == 0 ? 1 : 2,
                                 std::nullopt};
                engine.insert("x", target);
                engine.seed(InsertionMemory{{{"org.example.Seeded" + std::to_string(i), true}}});
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(pasteboard->contents(), "x");
    EXPECT_EQ(ax->replacements.size() + input->chords.size(), std::size_t(3 * perThread));
}

} // namespace
} // namespace orvane
