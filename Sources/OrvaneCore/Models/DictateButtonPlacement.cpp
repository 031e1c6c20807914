#include "OrvaneCore/Models/DictateButtonPlacement.hpp"

namespace orvane {

Json toJson(const DictateButtonPlacement& placement)
{
    Json object = Json::object();
    if (placement.origin)
        object["origin"] = Json::array({placement.origin->x, placement.origin->y});
    return object;
}

bool decodeValue(const Json& value, DictateButtonPlacement& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    const auto origin = r.optional<std::vector<double>>("origin");
    if (!r.ok() || (origin && origin->size() != 2))
        return false;
    out.origin = origin ? std::optional(DictateButtonPlacement::Point{(*origin)[0], (*origin)[1]}) : std::nullopt;
    return true;
}

} // namespace orvane
