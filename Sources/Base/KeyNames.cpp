/*
 * Turns modifiers into display names and joins names with "+" into the text of a shortcut; the
 * paste shortcut is built from those two steps.
 */
#include "Base/KeyNames.hpp"

namespace orvane::keyNames {

std::string_view modifier(Modifier modifier)
{
    switch (modifier) {
    case Modifier::function: return "fn";
    case Modifier::control: return "Ctrl";
    case Modifier::option: return "Alt";
    case Modifier::shift: return "Shift";
    case Modifier::command: return "Super";
    }
    return {};
}

std::string chord(std::initializer_list<std::string_view> names)
{
    std::string out;
    for (std::string_view name : names) {
        if (name.empty())
            continue;
        // Tests the output, not the position, so a skipped first name leaves no leading "+".
        if (!out.empty())
            out += '+';
        out += name;
    }
    return out;
}

std::string paste(bool terminal)
{
    return terminal ? chord({modifier(Modifier::shift), "Insert"}) : chord({modifier(Modifier::control), "V"});
}

} // namespace orvane::keyNames
