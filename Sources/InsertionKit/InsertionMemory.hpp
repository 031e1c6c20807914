#pragma once

#include "Base/JsonFwd.hpp"
#include "InsertionKit/InsertionRoute.hpp"

#include <map>
#include <optional>
#include <string>

namespace orvane {

// What has been learned per app: whether accessibility insertion works there. An app without an
// entry has not been tried or gave no definite answer.
struct InsertionMemory {
    // Keyed by bundle identifier, exact and case-sensitive.
    std::map<std::string, bool> axWorks;

    // Sets the entry when the route is axInsert and the identifier is present; otherwise unchanged.
    InsertionMemory recording(InsertionRoute route, const std::optional<std::string>& bundleID, bool worked) const;

    bool operator==(const InsertionMemory&) const = default;
};

// JSON form: {"axWorks":{"<bundle id>":true|false,...}}. Reading is strict: a missing "axWorks",
// a value that is not an object or a member that is not a boolean fails the whole record; other
// keys are ignored. A failed decode leaves `out` unchanged.
Json toJson(const InsertionMemory& memory);
bool decodeValue(const Json& value, InsertionMemory& out);

} // namespace orvane
