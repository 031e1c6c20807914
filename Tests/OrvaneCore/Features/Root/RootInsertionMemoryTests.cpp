// The insertion memory across a relaunch: what the root stores after a dictation, seeded into a
// fresh engine, must choose the route the running engine chooses next.

#include "RootTestSupport.hpp"

#include "InsertionKit/AppIdentity.hpp"
#include "InsertionKit/InsertionEngine.hpp"
#include "Platform/Accessibility/FakeAccessibility.hpp"
#include "Platform/Pasteboard/FakePasteboard.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"

namespace orvane::testing {
namespace {

// The editor in front with a focused text field and an Edit > Paste item.
struct Desk {
    std::shared_ptr<FakeAccessibility> ax = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeSyntheticInput> input = std::make_shared<FakeSyntheticInput>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeAccessibleNode> field = fakeNode(AccessibleRole::text, std::nullopt, editor.processID);
    WorkspaceApp app{*editor.bundleID, *editor.localizedName, editor.processID, {"TextEditor"}, "editor", "Editor"};

    Desk()
    {
        workspace->apps = {app};
        workspace->frontmost = app.processID;
        auto menuBar = fakeNode(AccessibleRole::menuBar, std::nullopt, app.processID);
        auto menu = menuBar->add(fakeNode(AccessibleRole::menuItem, "Edit"))->add(fakeNode(AccessibleRole::menu));
        menu->add(fakeNode(AccessibleRole::menuItem, "Paste"));
        ax->menuBars[app.processID] = menuBar;
        mend();
    }

    void mend()
    {
        field->editable = true;
        field->value = "";
        ax->focused = field;
        input->failing = false;
    }

    std::unique_ptr<InsertionEngine> engine()
    {
        return std::make_unique<InsertionEngine>(
            InsertionEngine::Layers{ax, workspace, input, pasteboard, std::make_shared<ImmediateClock>()});
    }
};

TEST(InsertionMemoryAcrossRelaunch, aRelaunchChoosesTheRouteTheRunWould)
{
    struct Case {
        const char* name;
        std::function<void(Desk&)> firstDictation;
    };
    const Case cases[] = {
        // The attempt could not be made, so nothing is known about the app yet.
        {"no focused element, then a paste", [](Desk& d) { d.ax->focused = nullptr; }},
        // Accessibility refused; the paste chord failed and the menu's paste took the text.
        {"a refusal, then the menu's paste", [](Desk& d) {
             d.field->editable = false;
             d.input->failing = true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        auto running = desk.engine();
        c.firstDictation(desk);
        const auto target = AppIdentity::targetApp(desk.app);
        const auto first = running->insert("first", target);

        RootFakes f;
        TestStore<Feature> root(AppFeature::initialState(), [&](DependencyValues& d) { f.install(d); });
        root.exhaustivity(Exhaustivity::off);
        root.send(Feature::Dictation{DictationFeature::Delegate{DictationFeature::Dictated{"first", target, first}}});
        root.skipReceivedActions();
        root.finish();
        const InsertionMemory stored = f.memory.lastSave().value_or(InsertionMemory{});
        EXPECT_EQ(root.state().insertionMemory, stored);

        desk.mend();
        auto relaunched = desk.engine();
        relaunched->seed(stored);
        const auto inRun = running->insert("second", target).route();
        const auto afterRelaunch = relaunched->insert("second", target).route();
        EXPECT_EQ(afterRelaunch, inRun);
    }
}

} // namespace
} // namespace orvane::testing
