#pragma once

#include "Base/Json.hpp"

#include <optional>

namespace orvane {

// Where the user left the floating dictate button; no origin until it was moved.
struct DictateButtonPlacement {
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };

    std::optional<Point> origin;

    bool operator==(const DictateButtonPlacement&) const = default;
};

// {"origin":[x,y]}, the key left out without an origin; a missing or null origin reads as none.
Json toJson(const DictateButtonPlacement& placement);
bool decodeValue(const Json& value, DictateButtonPlacement& out);

} // namespace orvane
