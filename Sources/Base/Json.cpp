/*
 * Writes JSON text, parses it and reads typed values out of it, answering failures with an empty
 * optional, false or a recorded message. The three dumps share one recursive writer steered by a
 * Style. Parsing sends the library's events to a builder that fills the document in place through
 * a stack of open containers. The value reads check type and range, the decodeValue overloads wrap
 * them for records, and Reader keeps the first missing, null or mistyped member as its error.
 */
#include "Base/Json.hpp"

#include "Base/Text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace orvane::json {

namespace {

// The public dumps differ only in these flags. With all of them false the text is compact, in
// insertion order and with plain slashes.
struct Style {
    bool escapeSlash = false;
    bool sortKeys = false;
    bool pretty = false;
};

// Shortest round-trip digits. Plain decimals from 1e-4 up to 2^54, exponents (at least two
// digits) outside; a whole value has no fraction ("5", not "5.0").
bool appendDouble(std::string& out, double value)
{
    if (!std::isfinite(value))
        return false;
    const double magnitude = std::fabs(value);
    // Zero is kept out of the exponent form, so it is written "0" and not "0e+00". 2^54 itself is
    // still a plain decimal.
    const bool exponential = magnitude != 0 && (magnitude < 1e-4 || magnitude > 0x1p54);
    // The bounds on the plain form keep it short: 2^54 has 17 digits, and a value near 1e-4 has a
    // few leading zeros before its significant digits, so 64 bytes hold either form.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      exponential ? std::chars_format::scientific : std::chars_format::fixed);
    out.append(buffer, result.ptr);
    return true;
}

void appendString(std::string& out, std::string_view input, const Style& style)
{
    static constexpr char hex[] = "0123456789abcdef";
    // Declared outside the branch because input is pointed at it and must stay valid through the
    // loop.
    std::string repaired;
    if (!text::isValidUtf8(input)) {
        repaired = text::validUtf8(input);
        input = repaired;
    }
    out += '"';
    for (char ch : input) {
        // Where char is signed, bytes of 0x80 and above would be negative and fall into the
        // control character branch; unsigned, they are copied through as raw UTF-8.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += style.escapeSlash ? "\\/" : "/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void newline(std::string& out, int depth)
{
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// Appends value to out, calling itself one level deeper for each nested container. A false from
// any level ends the whole walk and leaves a partial text in out, which dump throws away. Depth
// only serves the indentation.
bool write(std::string& out, const Json& value, const Style& style, int depth)
{
    switch (value.type()) {
    case Json::value_t::null: out += "null"; return true;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return true;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); return true;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return true;
    case Json::value_t::number_float: return appendDouble(out, value.get<double>());
    case Json::value_t::string: appendString(out, value.get_ref<const std::string&>(), style); return true;
    case Json::value_t::binary: return false;
    case Json::value_t::discarded: return false;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& element : value) {
            if (!first)
                out += ',';
            first = false;
            if (style.pretty)
                newline(out, depth + 1);
            if (!write(out, element, style, depth + 1))
                return false;
        }
        // Elements begin on lines of their own, so the closing bracket needs one too; skipping
        // this for an empty array keeps it as [].
        if (style.pretty && !value.empty())
            newline(out, depth);
        out += ']';
        return true;
    }
    case Json::value_t::object: {
        // Views of the keys and pointers to the values are collected, so sorting copies no member
        // and leaves the order inside value alone. They are valid only while value is unchanged.
        std::vector<std::pair<std::string_view, const Json*>> members;
        members.reserve(value.size());
        for (const auto& [key, member] : value.items())
            members.emplace_back(key, &member);
        // Stable, so members with equal keys, which appendNewMember does not rule out, keep their
        // insertion order and the output stays the same from run to run.
        if (style.sortKeys)
            std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out += '{';
        bool first = true;
        for (const auto& [key, member] : members) {
            if (!first)
                out += ',';
            first = false;
            if (style.pretty)
                newline(out, depth + 1);
            appendString(out, key, style);
            out += style.pretty ? " : " : ":";
            if (!write(out, *member, style, depth + 1))
                return false;
        }
        if (style.pretty && !members.empty())
            newline(out, depth);
        out += '}';
        return true;
    }
    }
    return false;
}

std::optional<std::string> dump(const Json& value, const Style& style)
{
    std::string out;
    if (!write(out, value, style, 0))
        return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> dumpCompact(const Json& value) { return dump(value, {.escapeSlash = true}); }
std::optional<std::string> dumpPrettySorted(const Json& value) { return dump(value, {.sortKeys = true, .pretty = true}); }
std::optional<std::string> dumpCanonical(const Json& value) { return dump(value, {.sortKeys = true}); }

namespace {

// Builds the document from the parser's events. The library's own builder looks every key up in
// the ordered object it is filling, which is quadratic in the number of keys; here an object with
// more than a few keys gets an index of its own while it is built.
class DocumentBuilder {
public:
    explicit DocumentBuilder(Json& root) : root_(root) {}

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return place(Json(value)); }
    bool string(std::string& value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }

    // The size argument is ignored, since JSON text does not announce how many members follow.
    bool start_object(std::size_t)
    {
        if (!enter())
            return false;
        // The object is put into its final place at once and filled there, so end_object has
        // nothing to do but drop the frame.
        Json* object = slotForValue();
        *object = Json::object();
        frames_.push_back(Frame{object, {}, nullptr});
        return true;
    }

    // Finds or creates the member and points the frame's slot at it; the value event that follows
    // writes there. For {"a":1,"b":2,"a":3} the third key reuses the first slot, giving a = 3,
    // then b = 2.
    bool key(std::string& name)
    {
        Frame& frame = frames_.back();
        // The ordered map is a vector of members; working on the vector itself avoids its searches.
        Members& members = frame.value->get_ref<Json::object_t&>();
        if (auto found = findMember(frame, members, name)) {
            // A repeated key keeps its first place and takes the last value.
            frame.slot = &members[*found].second;
            return true;
        }
        // The first 16 distinct keys are searched one by one. When a 17th arrives, the 16 members
        // present are indexed at positions 0 to 15 and the new key at 16. From then on each new
        // key must be indexed too, because findMember no longer looks at the members. The name is
        // copied here, before the append below moves it away.
        if (!frame.index.empty() || members.size() >= indexFrom) {
            if (frame.index.empty())
                for (std::size_t i = 0; i < members.size(); ++i)
                    frame.index.emplace(members[i].first, i);
            frame.index.emplace(name, members.size());
        }
        members.emplace_back(std::move(name), nullptr);
        // Taken after the append, which may reallocate the vector and move its members.
        frame.slot = &members.back().second;
        return true;
    }

    bool end_object()
    {
        frames_.pop_back();
        return true;
    }

    bool start_array(std::size_t)
    {
        if (!enter())
            return false;
        Json* array = slotForValue();
        *array = Json::array();
        frames_.push_back(Frame{array, {}, nullptr});
        return true;
    }

    bool end_array()
    {
        frames_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        // Drop the library's "[json.exception.parse_error.101] " prefix; the rest names the position.
        error_ = error.what();
        if (auto close = error_.find("] "); error_.starts_with("[json.exception.") && close != std::string::npos)
            error_.erase(0, close + 2);
        return false;
    }

    const std::string& error() const { return error_; }
    // The parse stopped at an array or object one level deeper than maxDepth.
    bool tooDeep() const { return tooDeep_; }

private:
    using Members = Json::object_t::Container;
    static constexpr std::size_t indexFrom = 16;

    // One open array or object. Arrays use neither index nor slot, as their elements are appended.
    struct Frame {
        Json* value;
        std::unordered_map<std::string, std::size_t> index; // filled once the object is large
        Json* slot;                                         // where the value of the last key goes
    };

    static std::optional<std::size_t> findMember(const Frame& frame, const Members& members,
                                                 const std::string& name)
    {
        // A filled index covers all members, so a miss in it is final. An empty index means the
        // object is still small enough for the loop below.
        if (!frame.index.empty()) {
            auto found = frame.index.find(name);
            return found == frame.index.end() ? std::nullopt : std::optional(found->second);
        }
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members[i].first == name)
                return i;
        return std::nullopt;
    }

    // A container's element stays where it is until the container gets its next element, which
    // happens only after the element is complete, so the pointers on the stack stay valid.
    Json* slotForValue()
    {
        // With no container open, the value is the document itself.
        if (frames_.empty())
            return &root_;
        Frame& frame = frames_.back();
        if (frame.value->is_array()) {
            // The null is a placeholder that the caller overwrites through the returned pointer.
            frame.value->get_ref<Json::array_t&>().emplace_back(nullptr);
            return &frame.value->get_ref<Json::array_t&>().back();
        }
        return frame.slot;
    }

    bool place(Json value)
    {
        *slotForValue() = std::move(value);
        return true;
    }

    // Called before the frame is pushed: with 512 containers open, the 513th is refused. Returning
    // false stops the parser without a parse_error event, so error_ stays empty and parse has to
    // ask tooDeep(). Plain values do not count as a level.
    bool enter()
    {
        tooDeep_ = frames_.size() >= maxDepth;
        return !tooDeep_;
    }

    Json& root_;
    // The innermost container is last. Frames point into the tree under root_ and own nothing.
    std::vector<Frame> frames_;
    std::string error_;
    bool tooDeep_ = false;
};

// Where the first array or object deeper than maxDepth opens, as the parser's own messages name a
// place. The parser stops there, so everything before it is well-formed JSON and only strings
// need skipping.
std::string tooDeepError(std::string_view text)
{
    std::size_t depth = 0, line = 1, lineStart = 0;
    bool inString = false, escaped = false;
    std::size_t at = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '\n') {
            ++line;
            lineStart = at + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return "parse error at line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1)
        + ": nesting deeper than " + std::to_string(maxDepth) + " levels";
}

} // namespace

std::optional<Json> parse(std::string_view text, std::string& error)
{
    // The library reads a NUL byte as the end of the input and would ignore whatever follows it;
    // JSON has no raw NUL anywhere (inside strings it must be escaped), so any one is an error.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        // Positions are reported from 1, so a NUL at the very start is byte 1.
        error = "syntax error at byte " + std::to_string(nul + 1) + ": unexpected NUL byte";
        return std::nullopt;
    }
    Json document;
    DocumentBuilder builder(document);
    // The last argument asks for strict parsing, which makes text left after the value an error.
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    if (!parsed) {
        if (builder.tooDeep())
            error = tooDeepError(text);
        else
            error = builder.error().empty() ? std::string("syntax error") : builder.error();
        // The document may be partly filled at this point; it is dropped, so callers see a whole
        // value or nothing.
        return std::nullopt;
    }
    return document;
}

std::optional<Json> parse(std::string_view text)
{
    std::string ignored;
    return parse(text, ignored);
}

void appendNewMember(Json& object, std::string key, Json value)
{
    // Anything but an object, null included, is replaced by an empty object and loses what it
    // held.
    if (!object.is_object())
        object = Json::object();
    Json::object_t::Container& members = object.get_ref<Json::object_t&>();
    members.emplace_back(std::move(key), std::move(value));
}

std::optional<std::string> asString(const Json& v)
{
    if (!v.is_string())
        return std::nullopt;
    return v.get<std::string>();
}

std::optional<bool> asBool(const Json& v)
{
    if (!v.is_boolean())
        return std::nullopt;
    return v.get<bool>();
}

std::optional<std::int64_t> asInt64(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::number_integer: return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        // 9223372036854775807 passes; one more would not fit the signed type.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: {
        // The checks must come before the cast, as converting a double outside the integer's range
        // is undefined. 5.0 equals its truncation and gives 5; 5.5 truncates to 5 and is refused.
        // -2^63 is itself in range, hence the different comparisons at the two ends.
        const double d = v.get<double>();
        // 2^63 is exactly representable and is the first value out of range.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    default: return std::nullopt;
    }
}

std::optional<int> asInt(const Json& v)
{
    // Going through asInt64 brings the same rules for fractions, so 5.0 is accepted here as well;
    // only the narrower range is added.
    auto wide = asInt64(v);
    if (!wide || *wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*wide);
}

std::optional<double> asDouble(const Json& v)
{
    // Integers count as numbers here. Those beyond 2^53 may be rounded: 9007199254740993 reads as
    // 9007199254740992.
    if (!v.is_number())
        return std::nullopt;
    return v.get<double>();
}

} // namespace orvane::json

namespace orvane {

namespace {
// Joins the optional reads to the decodeValue convention: out is written only on success, so a
// failed read leaves the caller's value as it was.
template <class T>
bool assign(std::optional<T> v, T& out)
{
    if (!v)
        return false;
    out = std::move(*v);
    return true;
}
} // namespace

bool decodeValue(const Json& v, std::string& out) { return assign(json::asString(v), out); }
bool decodeValue(const Json& v, bool& out) { return assign(json::asBool(v), out); }
bool decodeValue(const Json& v, std::int64_t& out) { return assign(json::asInt64(v), out); }
bool decodeValue(const Json& v, int& out) { return assign(json::asInt(v), out); }
bool decodeValue(const Json& v, double& out) { return assign(json::asDouble(v), out); }
// Accepts any value and copies it. Null passes here too, but Reader filters null out before it
// decodes a member.
bool decodeValue(const Json& v, Json& out)
{
    out = v;
    return true;
}

} // namespace orvane

namespace orvane::json {

Reader::Reader(const Json& value, std::string path) : value_(value), path_(std::move(path))
{
    // Uses path_, since path has been moved from. Reading may go on after this failure: find
    // answers nullptr for a value that is not an object, so the later reads take their fallbacks.
    if (!value_.is_object())
        error_ = path_.empty() ? "expected an object" : "expected an object at \"" + path_ + "\"";
}

void Reader::fail(std::string message)
{
    // After a constructor failure this also drops the "key not found" that each required() would
    // add, so the real cause is what error() shows.
    if (!error_)
        error_ = std::move(message);
}

// The pointer leads into the value given to the constructor and is valid only while that value
// lives unchanged.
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

std::string Reader::pathOf(std::string_view key) const
{
    // Path "rules" and key "note" give "rules.note"; with an empty path the key stands alone,
    // without a leading dot.
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

// Folds missing and null into nullptr for required(), which treats both as failures.
const Json* Reader::member(std::string_view key)
{
    const Json* v = find(key);
    return v && !v->is_null() ? v : nullptr;
}

void Reader::failMissing(std::string_view key)
{
    // Looks the key up again because member() answered nullptr for both cases: a pointer here
    // means the key is present with a null value.
    const Json* v = find(key);
    fail((v ? "null value for key \"" : "key not found: \"") + pathOf(key) + "\"");
}

void Reader::failType(std::string_view key) { fail("wrong type for key \"" + pathOf(key) + "\""); }

} // namespace orvane::json
