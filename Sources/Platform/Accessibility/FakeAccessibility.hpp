/*
 * Declares a tree of scriptable elements and an accessibility backend that answers from it. Nodes
 * own their children and point back weakly at their parent, so holding the root keeps the tree
 * alive. A test fills in the nodes, hangs them into the focus, window and menu bar members, runs
 * the code under test and then reads the recorded requests.
 */
#pragma once

#include "Platform/Accessibility/Accessibility.hpp"

#include <map>
#include <mutex>

namespace orvane {

// One element of a scripted tree. Build trees with add(), which links the parent.
struct FakeAccessibleNode final : AccessibleElement, std::enable_shared_from_this<FakeAccessibleNode> {
    // Zero means not set: add() then copies the parent's id into it.
    std::int32_t processID = 0;
    // Setting this or another optional field to nullopt makes the matching read answer nothing.
    std::optional<AccessibleRole> role = AccessibleRole::other;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> value;
    std::optional<bool> enabled = true;
    // Answers canReplaceSelection only; replaceSelection does not consult it and follows the two
    // flags below.
    std::optional<bool> editable = false;
    // When false, children() answers nullopt rather than an empty list.
    bool childrenReadable = true;
    bool refusesReplacement = false;  // replaceSelection reports failure
    bool ignoresReplacement = false;  // replaceSelection succeeds but the value stays
    bool pressSucceeds = true;

    std::vector<std::shared_ptr<FakeAccessibleNode>> children;
    // Weak, because a strong link back would form a cycle with children and the tree would never
    // be freed.
    std::weak_ptr<FakeAccessibleNode> parent;

    std::shared_ptr<FakeAccessibleNode> add(std::shared_ptr<FakeAccessibleNode> child);
};

// Makes a node without a parent, held by a shared_ptr as add() requires.
std::shared_ptr<FakeAccessibleNode> fakeNode(AccessibleRole role, std::optional<std::string> name = std::nullopt,
                                             std::int32_t processID = 0);

class FakeAccessibility final : public Accessibility {
public:
    bool enabled = true;
    std::shared_ptr<FakeAccessibleNode> focused;
    // Keyed by process id; a process without an entry has no focused window and gets null.
    std::map<std::int32_t, std::shared_ptr<FakeAccessibleNode>> windows;
    std::map<std::int32_t, std::shared_ptr<FakeAccessibleNode>> menuBars;

    // What was asked, in order.
    std::vector<std::string> replacements;
    // Shares ownership, so a pressed node can still be inspected after its tree is gone.
    std::vector<std::shared_ptr<const FakeAccessibleNode>> presses;
    int enableRequests = 0;

    bool isEnabled() override { return enabled; }
    bool requestEnabled() override;
    Accessible focusedElement() override;
    Accessible focusedWindow(std::int32_t processID) override;
    Accessible menuBar(std::int32_t processID) override;

    std::optional<std::int32_t> processID(const Accessible& element) override;
    std::optional<AccessibleRole> role(const Accessible& element) override;
    std::optional<std::string> name(const Accessible& element) override;
    std::optional<std::string> description(const Accessible& element) override;
    std::optional<std::string> value(const Accessible& element) override;
    std::optional<bool> isEnabled(const Accessible& element) override;
    std::optional<std::vector<Accessible>> children(const Accessible& element, std::size_t limit) override;
    Accessible parent(const Accessible& element) override;

    std::optional<bool> canReplaceSelection(const Accessible& element) override;
    bool replaceSelection(const Accessible& element, std::string_view text) override;
    bool press(const Accessible& element) override;

private:
    // Held while the request logs are written and while the focus and the maps are looked up.
    std::mutex mutex_;
};

} // namespace orvane
