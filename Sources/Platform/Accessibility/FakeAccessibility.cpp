/*
 * Serves scripted accessibility trees in memory, so that callers can be exercised without a
 * desktop. Handles passed in are cast back to nodes, and reads answer from the node's fields,
 * where an empty optional stands for a read that gave nothing. Lookups by process and focus go
 * through the public members of the fake itself, while press and replaceSelection log the request
 * before deciding its outcome. A null handle is accepted throughout and yields nullopt, null or
 * false.
 */
#include "Platform/Accessibility/FakeAccessibility.hpp"

namespace orvane {

namespace {

// replaceSelection writes through the returned pointer, so constness is cast away here; fakeNode
// creates its nodes non-const, which keeps that write legal. Callers check for null first, because
// the result is dereferenced straight away.
FakeAccessibleNode* node(const Accessible& element)
{
    // Only fake nodes are ever handed to the fake.
    return const_cast<FakeAccessibleNode*>(static_cast<const FakeAccessibleNode*>(element.get()));
}

} // namespace

// Returns the child, not this node, so a chain of calls goes deeper. Build from the top down: the
// process id is inherited once, at this moment. With a root of 42, a child with 0 becomes 42, but
// a grandchild attached to that child earlier keeps its 0.
std::shared_ptr<FakeAccessibleNode> FakeAccessibleNode::add(std::shared_ptr<FakeAccessibleNode> child)
{
    // This node must already be owned by a shared_ptr, as fakeNode arranges; otherwise the link is
    // empty and parent() answers null.
    child->parent = weak_from_this();
    if (child->processID == 0)
        child->processID = processID;
    children.push_back(child);
    return child;
}

std::shared_ptr<FakeAccessibleNode> fakeNode(AccessibleRole role, std::optional<std::string> name,
                                             std::int32_t processID)
{
    auto n = std::make_shared<FakeAccessibleNode>();
    n->role = role;
    n->name = std::move(name);
    n->processID = processID;
    return n;
}

bool FakeAccessibility::requestEnabled()
{
    // Counts the request but leaves the enabled flag as it was, so a true answer here does not
    // change what isEnabled() says.
    std::lock_guard lock(mutex_);
    ++enableRequests;
    return true;
}

Accessible FakeAccessibility::focusedElement()
{
    std::lock_guard lock(mutex_);
    return focused;
}

Accessible FakeAccessibility::focusedWindow(std::int32_t processID)
{
    std::lock_guard lock(mutex_);
    auto it = windows.find(processID);
    return it == windows.end() ? nullptr : it->second;
}

Accessible FakeAccessibility::menuBar(std::int32_t processID)
{
    std::lock_guard lock(mutex_);
    auto it = menuBars.find(processID);
    return it == menuBars.end() ? nullptr : it->second;
}

std::optional<std::int32_t> FakeAccessibility::processID(const Accessible& element)
{
    if (!element)
        return std::nullopt;
    return node(element)->processID;
}

std::optional<AccessibleRole> FakeAccessibility::role(const Accessible& element)
{
    if (!element)
        return std::nullopt;
    return node(element)->role;
}

std::optional<std::string> FakeAccessibility::name(const Accessible& element)
{
    return element ? node(element)->name : std::nullopt;
}

std::optional<std::string> FakeAccessibility::description(const Accessible& element)
{
    return element ? node(element)->description : std::nullopt;
}

std::optional<std::string> FakeAccessibility::value(const Accessible& element)
{
    // Password fields never reveal their text, even when the node has a value set.
    if (!element || node(element)->role == AccessibleRole::passwordText)
        return std::nullopt;
    return node(element)->value;
}

std::optional<bool> FakeAccessibility::isEnabled(const Accessible& element)
{
    return element ? node(element)->enabled : std::nullopt;
}

std::optional<std::vector<Accessible>> FakeAccessibility::children(const Accessible& element, std::size_t limit)
{
    // An unreadable node answers nullopt, which callers can tell apart from an empty list for a
    // node without children.
    if (!element || !node(element)->childrenReadable)
        return std::nullopt;
    std::vector<Accessible> result;
    for (const auto& child : node(element)->children) {
        // Checked before adding, so a limit of 0 gives an empty list, and 5 children with a limit
        // of 3 give the first 3 in order.
        if (result.size() >= limit)
            break;
        result.push_back(child);
    }
    return result;
}

Accessible FakeAccessibility::parent(const Accessible& element)
{
    // Null for a root, and also once the parent node has been destroyed, since the link does not
    // own it.
    return element ? node(element)->parent.lock() : nullptr;
}

std::optional<bool> FakeAccessibility::canReplaceSelection(const Accessible& element)
{
    return element ? node(element)->editable : std::nullopt;
}

bool FakeAccessibility::replaceSelection(const Accessible& element, std::string_view text)
{
    if (!element)
        return false;
    std::lock_guard lock(mutex_);
    auto* n = node(element);
    // Logged before the refusal check, so refused attempts show up too; calls with a null element
    // do not.
    replacements.emplace_back(text);
    if (n->refusesReplacement)
        return false;
    // No selection is modelled: the text is appended, so "ab" with "c" gives "abc", and a missing
    // value counts as empty.
    if (!n->ignoresReplacement)
        n->value = n->value.value_or("") + std::string(text);
    return true;
}

bool FakeAccessibility::press(const Accessible& element)
{
    if (!element)
        return false;
    std::lock_guard lock(mutex_);
    // Recorded even when the node is scripted to fail the press.
    presses.push_back(std::static_pointer_cast<const FakeAccessibleNode>(element));
    return node(element)->pressSucceeds;
}

} // namespace orvane
