#include "InsertionKit/SecureInputProbe.hpp"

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
    if (auto front = workspace.frontmostApp(); front && processID && front->processID == *processID && front->name)
        return front->name;
    // Not the app in front (or it has no name there): ask its accessibility tree.
    Accessible element = field;
    for (int depth = 0; element && depth < 64; ++depth) {
        if (ax.role(element) == AccessibleRole::application) {
            auto name = ax.name(element);
            return name && !name->empty() ? name : std::nullopt;
        }
        element = ax.parent(element);
    }
    return std::nullopt;
}

std::string SecureInputProbe::explanation(const std::optional<std::string>& ownerName)
{
    if (!ownerName)
        return "This is a secure field — macOS blocks typing into it. Press ⌘V to paste.";
    const std::string& name = *ownerName;
    if (name == "Terminal" || name == "iTerm2") {
        if (terminalSecureKeyboardEntry(name))
            return name + " has Secure Keyboard Entry switched on, which blocks typing into it. " + "Turn it off in the " +
                   name + " menu, or press ⌘V to paste.";
        return "Something in " + name + " is asking for a password — ssh or sudo — so macOS is " +
               "blocking typing until it finishes. Press ⌘V to paste.";
    }
    return name + " has secure input on, so macOS is blocking typing everywhere. " + "Press ⌘V to paste — or quit " +
           name + " if it has left it on by mistake.";
}

bool SecureInputProbe::terminalSecureKeyboardEntry(std::string_view)
{
    return false;
}

} // namespace orvane
