/*
 * Maps insertion routes to their names and back through one table, so that toJson and decodeValue
 * agree on the spelling.
 */
#include "InsertionKit/InsertionRoute.hpp"

#include "Base/Json.hpp"

#include <array>
#include <utility>

namespace orvane {

namespace {

// Both lookups scan these rows. A new route needs a row and a larger array size: without the row,
// rawValue gives an empty view, toJson writes an empty string, and decodeValue then rejects what
// was written.
constexpr std::array<std::pair<InsertionRoute, std::string_view>, 5> routeNames{{
    {InsertionRoute::axInsert, "axInsert"},
    {InsertionRoute::pasteSwap, "pasteSwap"},
    {InsertionRoute::menuPaste, "menuPaste"},
    {InsertionRoute::typeKeystrokes, "typeKeystrokes"},
    {InsertionRoute::clipboardOnly, "clipboardOnly"},
}};

} // namespace

std::string_view rawValue(InsertionRoute route)
{
    for (const auto& [candidate, name] : routeNames)
        if (candidate == route)
            return name;
    return {};
}

std::optional<InsertionRoute> insertionRoute(std::string_view raw)
{
    for (const auto& [route, name] : routeNames)
        if (name == raw)
            return route;
    return std::nullopt;
}

Json toJson(InsertionRoute route)
{
    return Json(std::string(rawValue(route)));
}

bool decodeValue(const Json& value, InsertionRoute& out)
{
    auto raw = json::asString(value);
    if (!raw)
        return false;
    auto route = insertionRoute(*raw);
    if (!route)
        return false;
    out = *route;
    return true;
}

} // namespace orvane
