#pragma once

// JSON values and the two written forms the product's files use, with strict typed reads.
// Nothing here throws.

#include "Base/JsonFwd.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

namespace json {

// Compact form of the stores: no white space, keys in insertion order, '/' written as "\/",
// non-ASCII as raw UTF-8, control characters as \b \f \n \r \t or \u00XX. Doubles take their
// shortest round-trip form: whole ones without a fraction ("5"), plain decimals from 1e-4 to 2^54
// ("787593600.25", "0.0001"), exponents outside ("1e-05", "1e+20"). Nothing when a double is not
// finite. Invalid UTF-8 in a string is written as U+FFFD.
std::optional<std::string> dumpCompact(const Json& value);

// Pretty form of the agent-config file: two-space indent, one member per line, "key" : value,
// keys of every object sorted ascending (byte order), '/' not escaped, empty containers as []
// and {}, no trailing newline. Numbers and other escapes as in dumpCompact.
std::optional<std::string> dumpPrettySorted(const Json& value);

// Compact, keys sorted, '/' not escaped: a canonical form for signing and comparing.
std::optional<std::string> dumpCanonical(const Json& value);

// Arrays and objects nested deeper than this are refused: no file of ours comes near it, and a
// file of millions of brackets would otherwise take gigabytes to build and overflow the stack of
// any recursive walk over the value.
inline constexpr std::size_t maxDepth = 512;

// Nothing when the text is not one JSON value (trailing garbage included) or nests deeper than
// maxDepth. Duplicate keys keep the last.
std::optional<Json> parse(std::string_view text);
// As parse, with a description of the failure (position and reason) when it fails.
std::optional<Json> parse(std::string_view text, std::string& error);

// Adds a member to an object without looking for the key among the members it has, which makes
// building a large object quadratic; the caller guarantees the key is not there yet (keys of a map).
void appendNewMember(Json& object, std::string key, Json value);

// Value reads: nothing on a wrong type. Integers accept a number with no fractional part
// within range (5 or 5.0, not 5.5 nor true); doubles accept any number.
std::optional<std::string> asString(const Json& value);
std::optional<bool> asBool(const Json& value);
std::optional<std::int64_t> asInt64(const Json& value);
std::optional<int> asInt(const Json& value);
std::optional<double> asDouble(const Json& value);

} // namespace json

// Overloads of decodeValue make a type readable by json::Reader and json::decode. They live in
// namespace orvane so that a record's own `bool decodeValue(const Json&, Record&)`, declared beside
// the record, is found by argument-dependent lookup.
bool decodeValue(const Json& value, std::string& out);
bool decodeValue(const Json& value, bool& out);
bool decodeValue(const Json& value, std::int64_t& out);
bool decodeValue(const Json& value, int& out);
bool decodeValue(const Json& value, double& out);
bool decodeValue(const Json& value, Json& out);
template <class T>
bool decodeValue(const Json& value, std::vector<T>& out);
template <class T>
bool decodeValue(const Json& value, std::map<std::string, T>& out);

template <class T>
bool decodeValue(const Json& value, std::vector<T>& out)
{
    if (!value.is_array())
        return false;
    std::vector<T> result;
    result.reserve(value.size());
    for (const auto& element : value) {
        T item{};
        if (!decodeValue(element, item))
            return false;
        result.push_back(std::move(item));
    }
    out = std::move(result);
    return true;
}

// An object read as a map from its keys.
template <class T>
bool decodeValue(const Json& value, std::map<std::string, T>& out)
{
    if (!value.is_object())
        return false;
    std::map<std::string, T> result;
    for (const auto& [key, element] : value.items()) {
        T item{};
        if (!decodeValue(element, item))
            return false;
        result[key] = std::move(item);
    }
    out = std::move(result);
    return true;
}

namespace json {

template <class T>
std::optional<T> decode(const Json& value)
{
    T out{};
    if (!decodeValue(value, out))
        return std::nullopt;
    return out;
}

// Reads the members of one object. The first failure is kept (with the key's path) and every
// later read answers its fallback, so a decoder reads all fields and checks ok() once:
//
//   json::Reader r(value);
//   Rule rule{.trigger = r.required<std::string>("trigger"),
//             .note = r.optional<std::string>("note"),
//             .count = r.value<std::int64_t>("count", 0)};
//   if (!r.ok()) return std::nullopt;
// The reader refers to value, which must outlive it.
class Reader {
public:
    explicit Reader(const Json& value, std::string path = {});

    bool ok() const { return !error_; }
    // The first failure: key not found: "path.key", null value for key "path.key",
    // wrong type for key "path.key", or the message given to fail().
    const std::optional<std::string>& error() const { return error_; }
    void fail(std::string message);

    bool has(std::string_view key) const;          // present and not null
    const Json* find(std::string_view key) const;  // present (null included), else nullptr
    std::string pathOf(std::string_view key) const;

    // Missing, null or a wrong type fails.
    template <class T>
    T required(std::string_view key)
    {
        const Json* v = member(key);
        if (!v) {
            failMissing(key);
            return T{};
        }
        T out{};
        if (!decodeValue(*v, out)) {
            failType(key);
            return T{};
        }
        return out;
    }

    // Missing or null is nothing; a wrong type fails.
    template <class T>
    std::optional<T> optional(std::string_view key)
    {
        const Json* v = find(key);
        if (!v || v->is_null())
            return std::nullopt;
        T out{};
        if (!decodeValue(*v, out)) {
            failType(key);
            return std::nullopt;
        }
        return out;
    }

    // Missing or null is the fallback; a wrong type fails.
    template <class T>
    T value(std::string_view key, T fallback)
    {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

    // Missing, null or a wrong type is the fallback; never fails.
    template <class T>
    T lenient(std::string_view key, T fallback) const
    {
        const Json* v = find(key);
        if (!v || v->is_null())
            return fallback;
        T out{};
        if (!decodeValue(*v, out))
            return fallback;
        return out;
    }

private:
    const Json* member(std::string_view key);
    void failMissing(std::string_view key);
    void failType(std::string_view key);

    const Json& value_;
    std::string path_;
    std::optional<std::string> error_;
};

} // namespace json
} // namespace orvane
