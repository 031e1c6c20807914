/*
 * Detects a focused password field, names the app that owns it and words the notice for the user.
 * isActive and secureInputOwnerName each look up the focus afresh, so their answers can differ if
 * it moves between the calls. The name found, or its absence, selects the wording in explanation.
 */
#include "InsertionKit/SecureInputProbe.hpp"

#include "Base/KeyNames.hpp"

namespace orvane {

namespace {

// The focused element when it is a password field.
Accessible focusedPasswordField(Accessibility& ax)
{
    auto focused = ax.focusedElement();
    if (!focused || ax.role(focused) != AccessibleRole::passwordText)
        return nullptr;
    return focused;
}

} // namespace

bool SecureInputProbe::isActive(Accessibility& ax)
{
    return focusedPasswordField(ax) != nullptr;
}

std::optional<std::string> SecureInputProbe::secureInputOwnerName(Accessibility& ax, Workspace& workspace)
{
    auto field = focusedPasswordField(ax);
    if (!field)
        return std::nullopt;
    auto processID = ax.processID(field);
    // The process ids must agree, or an app that is merely in front would be named as the owner of
    // another app's field.
    if (auto front = workspace.frontmostApp(); front && processID && front->processID == *processID && front->name)
        return front->name;
    // Not the app in front (or it has no name there): ask its accessibility tree.
    Accessible element = field;
    // Climbs from the field towards its application element. The bound of 64 steps ends the loop
    // even if the parent links form a circle.
    for (int depth = 0; element && depth < 64; ++depth) {
        if (ax.role(element) == AccessibleRole::application) {
            auto name = ax.name(element);
            // The first application element decides; if its name is missing or empty, the climb
            // does not go on.
            return name && !name->empty() ? name : std::nullopt;
        }
        element = ax.parent(element);
    }
    return std::nullopt;
}

std::string SecureInputProbe::explanation(const std::optional<std::string>& ownerName)
{
    const std::string paste = keyNames::paste();
    const std::string terminalPaste = keyNames::paste(true);
    // No name does not mean no password field: the owner may simply have no usable name, so this
    // wording mentions no app.
    if (!ownerName)
        return "This is a secure field — your desktop blocks typing into it. Press " + paste + " to paste.";
    const std::string& name = *ownerName;
    // Compared exactly, case included; any other name gets the general wording below, with `paste`
    // instead of `terminalPaste`.
    if (name == "Terminal" || name == "iTerm2") {
        if (terminalSecureKeyboardEntry(name))
            return name + " has Secure Keyboard Entry switched on, which blocks typing into it. " + "Turn it off in the " +
                   name + " menu, or press " + terminalPaste + " to paste.";
        return "Something in " + name + " is asking for a password, so your desktop is blocking typing until it " +
               "finishes. Press " + terminalPaste + " to paste.";
    }
    return name + " has a password field in focus, so your desktop is blocking typing into it. Press " + paste +
           " to paste — or move the focus out of the field if it is there by mistake.";
}

bool SecureInputProbe::terminalSecureKeyboardEntry(std::string_view)
{
    return false;
}

} // namespace orvane
