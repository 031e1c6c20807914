#include "OrvaneCore/Models/DictateButtonPlacement.hpp"

#include "Base/Json.hpp"

#include <algorithm>
#include <cmath>

namespace orvane {

Point DictateButtonPlacement::defaultOrigin(const Rect& frame, double buttonWidth)
{
    return {frame.maxX() - buttonWidth - defaultInset, frame.minY() + defaultInset};
}

Point DictateButtonPlacement::clamp(Point point, Size size, const Rect& frame)
{
    // max after min, so a button larger than the frame sits on the frame's low edge.
    return {std::max(frame.minX(), std::min(point.x, frame.maxX() - size.width)),
            std::max(frame.minY(), std::min(point.y, frame.maxY() - size.height))};
}

Point DictateButtonPlacement::resolvedOrigin(Size buttonSize, const std::vector<Rect>& visibleFrames,
                                             const Rect& fallback) const
{
    if (origin) {
        const Rect button{*origin, buttonSize};
        for (const Rect& frame : visibleFrames)
            if (frame.intersects(button))
                return clamp(*origin, buttonSize, frame);
    }
    return defaultOrigin(fallback, buttonSize.width);
}

Json toJson(const DictateButtonPlacement& placement)
{
    Json object = Json::object();
    // A non-finite origin has no JSON form and would make the whole settings record unwritable: leave it out.
    if (placement.origin && std::isfinite(placement.origin->x) && std::isfinite(placement.origin->y))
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
    if (origin && !(std::isfinite((*origin)[0]) && std::isfinite((*origin)[1])))
        return false;
    out.origin = origin ? std::optional(Point{(*origin)[0], (*origin)[1]}) : std::nullopt;
    return true;
}

} // namespace orvane
