/*
 * Updates, writes and reads the per-app record of whether axInsert worked; an update works on a
 * copy, and decodeValue reads back the object that toJson writes.
 */
#include "InsertionKit/InsertionMemory.hpp"

#include "Base/Json.hpp"

namespace orvane {

InsertionMemory InsertionMemory::recording(InsertionRoute route, const std::optional<std::string>& bundleID,
                                           bool worked) const
{
    InsertionMemory result = *this;
    if (route == InsertionRoute::axInsert && bundleID)
        result.axWorks[*bundleID] = worked;
    return result;
}

Json toJson(const InsertionMemory& memory)
{
    Json axWorks = Json::object();
    for (const auto& [bundleID, works] : memory.axWorks)
        json::appendNewMember(axWorks, bundleID, works);
    Json object = Json::object();
    object["axWorks"] = std::move(axWorks);
    return object;
}

bool decodeValue(const Json& value, InsertionMemory& out)
{
    if (!value.is_object())
        return false;
    json::Reader reader(value);
    auto axWorks = reader.required<std::map<std::string, bool>>("axWorks");
    // A failed read shows only in the reader's state, so it has to be asked before the map is put
    // into `out`.
    if (!reader.ok())
        return false;
    out.axWorks = std::move(axWorks);
    return true;
}

} // namespace orvane
