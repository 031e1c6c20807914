#include "Base/Json.hpp"

namespace orvane::json {

std::optional<std::string> dumpCompact(const Json& value) { return value.dump(); }
std::optional<std::string> dumpPrettySorted(const Json& value) { return value.dump(2); }
std::optional<std::string> dumpCanonical(const Json& value) { return value.dump(); }
std::optional<Json> parse(std::string_view text)
{
    std::string error;
    return parse(text, error);
}
std::optional<Json> parse(std::string_view text, std::string&)
{
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}
std::optional<std::string> asString(const Json& v) { return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt; }
std::optional<bool> asBool(const Json& v) { return v.is_boolean() ? std::optional(v.get<bool>()) : std::nullopt; }
std::optional<std::int64_t> asInt64(const Json& v) { return v.is_number_integer() ? std::optional(v.get<std::int64_t>()) : std::nullopt; }
std::optional<int> asInt(const Json& v) { return v.is_number_integer() ? std::optional(v.get<int>()) : std::nullopt; }
std::optional<double> asDouble(const Json& v) { return v.is_number() ? std::optional(v.get<double>()) : std::nullopt; }

} // namespace orvane::json

namespace orvane {
using namespace json;

template <class T>
static bool assign(std::optional<T> v, T& out)
{
    if (!v)
        return false;
    out = std::move(*v);
    return true;
}
bool decodeValue(const Json& v, std::string& out) { return assign(asString(v), out); }
bool decodeValue(const Json& v, bool& out) { return assign(asBool(v), out); }
bool decodeValue(const Json& v, std::int64_t& out) { return assign(asInt64(v), out); }
bool decodeValue(const Json& v, int& out) { return assign(asInt(v), out); }
bool decodeValue(const Json& v, double& out) { return assign(asDouble(v), out); }
bool decodeValue(const Json& v, Json& out)
{
    out = v;
    return true;
}

} // namespace orvane

namespace orvane::json {

Reader::Reader(const Json& value, std::string path) : value_(value), path_(std::move(path))
{
    if (!value_.is_object())
        error_ = "expected an object";
}
void Reader::fail(std::string message)
{
    if (!error_)
        error_ = std::move(message);
}
const Json* Reader::find(std::string_view key) const
{
    if (!value_.is_object())
        return nullptr;
    auto it = value_.find(key);
    return it == value_.end() ? nullptr : &*it;
}
bool Reader::has(std::string_view key) const
{
    const Json* v = find(key);
    return v && !v->is_null();
}
std::string Reader::pathOf(std::string_view key) const { return path_.empty() ? std::string(key) : path_ + "." + std::string(key); }
const Json* Reader::member(std::string_view key)
{
    const Json* v = find(key);
    return v && !v->is_null() ? v : nullptr;
}
void Reader::failMissing(std::string_view key) { fail("key not found: \"" + pathOf(key) + "\""); }
void Reader::failType(std::string_view key) { fail("wrong type at \"" + pathOf(key) + "\""); }

} // namespace orvane::json
