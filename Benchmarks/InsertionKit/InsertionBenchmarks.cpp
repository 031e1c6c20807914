/*
 * Times two accessibility paths against in-memory fakes: reading the text of a window, and
 * inserting a short string into a focused field. Each benchmark builds its fake tree or engine
 * once, before its loop, so the setup is not counted. The number 1 ties the pieces together, as it
 * identifies the window being read, the frontmost app, the focused field's owner and the insertion
 * target.
 */
#include "InsertionKit/InsertionEngine.hpp"
#include "InsertionKit/ScreenTextReader.hpp"
#include "Platform/Accessibility/FakeAccessibility.hpp"
#include "Platform/Pasteboard/FakePasteboard.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"

#include <benchmark/benchmark.h>

namespace orvane {
namespace {

// A window of `size` labels in groups of ten: the walk must cost the same however large it is.
void screenTextOfLargeWindows(benchmark::State& state)
{
    FakeAccessibility ax;
    auto window = fakeNode(AccessibleRole::window, "Document", 1);
    // An argument of 400 makes 40 boxes of ten labels, identifier_0 to identifier_399, so the tree
    // grows in width and not in depth.
    for (int group = 0; group < state.range(0) / 10; ++group) {
        auto box = window->add(fakeNode(AccessibleRole::other));
        for (int i = 0; i < 10; ++i)
            box->add(fakeNode(AccessibleRole::label, "identifier_" + std::to_string(group * 10 + i)));
    }
    ax.windows[1] = window;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScreenTextReader::read(ax, 1));
}
// The size grows tenfold at each step, so a walk with bounded cost shows about the same time three
// times.
BENCHMARK(screenTextOfLargeWindows)->Arg(400)->Arg(4000)->Arg(40000)->Unit(benchmark::kMicrosecond);

// The decision and bookkeeping around one accessibility insertion, without any platform cost.
void insertionByAccessibility(benchmark::State& state)
{
    auto ax = std::make_shared<FakeAccessibility>();
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->apps = {WorkspaceApp{"org.example.Editor", "Editor", 1, {}, "editor", "Editor"}};
    workspace->frontmost = 1;
    auto field = fakeNode(AccessibleRole::text, std::nullopt, 1);
    field->editable = true;
    field->ignoresReplacement = false;
    ax->focused = field;
    InsertionEngine engine({ax, workspace, std::make_shared<FakeSyntheticInput>(), std::make_shared<FakePasteboard>(),
                            std::make_shared<ImmediateClock>()});
    TargetApp target{"org.example.Editor", "Editor", 1, std::nullopt};
    for (auto _ : state) {
        // Resets the field so that each pass starts from the same state and text does not pile up
        // over the iterations.
        field->value = "";
        benchmark::DoNotOptimize(engine.insert("git commit --amend", target));
    }
}
BENCHMARK(insertionByAccessibility)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
