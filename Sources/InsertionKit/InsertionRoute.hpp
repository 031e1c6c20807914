#pragma once

#include "Base/JsonFwd.hpp"

#include <optional>
#include <string_view>

namespace orvane {

// The ways of delivering text, in the order of the product's enumeration.
enum class InsertionRoute {
    axInsert,       // replace the focused element's selected text through accessibility
    pasteSwap,      // put the text on the clipboard and post the paste chord
    menuPaste,      // put the text on the clipboard and press the app's Edit > Paste item
    typeKeystrokes, // post key events that carry the text
    clipboardOnly,  // leave the text on the clipboard for the user
};

std::string_view rawValue(InsertionRoute route);
// Exact, case-sensitive: nothing for any string but the five raw values.
std::optional<InsertionRoute> insertionRoute(std::string_view raw);

// JSON form: the raw value as a string. A failed decode leaves `out` unchanged.
Json toJson(InsertionRoute route);
bool decodeValue(const Json& value, InsertionRoute& out);

} // namespace orvane
