#include "Base/Uuid.hpp"

namespace orvane {

Uuid Uuid::random() { return Uuid(); }
std::optional<Uuid> Uuid::parse(std::string_view) { return std::nullopt; }
std::string Uuid::string() const { return "00000000-0000-0000-0000-000000000000"; }
Json toJson(const Uuid& uuid) { return Json(uuid.string()); }
void to_json(Json& json, const Uuid& uuid) { json = toJson(uuid); }
bool decodeValue(const Json& value, Uuid& out)
{
    auto text = json::asString(value);
    auto uuid = text ? Uuid::parse(*text) : std::nullopt;
    if (!uuid)
        return false;
    out = *uuid;
    return true;
}

} // namespace orvane

std::size_t std::hash<orvane::Uuid>::operator()(const orvane::Uuid&) const noexcept { return 0; }
