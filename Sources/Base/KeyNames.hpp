#pragma once

// The one place keys and modifiers get the names a Linux desktop shows: Ctrl, Alt, Shift, Super,
// joined with "+" as in "Ctrl+Alt+Space". Every text the user reads names keys through here.

#include <initializer_list>
#include <string>
#include <string_view>

namespace orvane::keyNames {

// The stored modifier bits keep the product's meaning: option is Alt, command is Super. X11 has no
// fn key; a stored fn bit still needs a name.
enum class Modifier { function, control, option, shift, command };

std::string_view modifier(Modifier modifier);
// The names joined as the desktop writes a shortcut; empty names are left out.
std::string chord(std::initializer_list<std::string_view> names);
// The shortcut that pastes: Ctrl+V, or Shift+Insert in a terminal, which every common terminal pastes the
// primary selection with by default (the app leaves text it could not type in both selections).
std::string paste(bool terminal = false);

} // namespace orvane::keyNames
