#pragma once

// The JSON value type, declared only: enough for headers that pass values by reference or
// declare their records' toJson and decodeValue. Sources that build, read or write values
// include "Base/Json.hpp".

#include <nlohmann/json_fwd.hpp>

namespace orvane {

// Objects keep their keys in insertion order, so records write their fields in declaration order.
using Json = nlohmann::ordered_json;

} // namespace orvane
