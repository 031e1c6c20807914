/*
 * Drives the JSON layer from both ends: values built in code are written as compact, pretty or
 * canonical text, and text is parsed and decoded into C++ types. Writing and parsing report
 * failure through an empty result, and the parser can also fill in an error text. Decoding goes
 * through a Reader that remembers its first failure; the Rule struct and its decodeValue show how
 * a type plugs into that.
 */
#include "Base/Json.hpp"

#include "Base/Date.hpp"
#include "Base/Uuid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane {
namespace {

TEST(JsonCompact, WritesFieldOrderEscapedSlashesAndRawUnicode)
{
    // The keys are assigned in no sorted order, so the expected text shows that compact output
    // keeps insertion order, in the nested object too.
    Json value;
    value["zeta"] = 1;
    value["path"] = "~/src/a.txt";
    value["created"] = 787593600.25;
    value["count"] = 5.0;
    value["flags"] = Json::array({true, false, nullptr});
    value["text"] = "caf\u00E9 \U0001F600";
    value["quote"] = "\"\\\n\r\t\b\f\x01\x1f\x7f";
    value["nested"] = Json{{"b", Json::object()}, {"a", Json::array()}};
    EXPECT_EQ(json::dumpCompact(value),
              R"({"zeta":1,"path":"~\/src\/a.txt","created":787593600.25,"count":5,"flags":[true,false,null],)"
              "\"text\":\"caf\u00E9 \U0001F600\",\"quote\":\"\\\"\\\\\\n\\r\\t\\b\\f\\u0001\\u001f\x7f\","
              R"("nested":{"b":{},"a":[]}})");
}

TEST(JsonCompact, WritesNumbersInShortestRoundTripForm)
{
    // Plain digits give way to an exponent just above 2^54: 18014398509481984 is written out, but
    // the next double, 4 higher, becomes 1.8014398509481988e+16. On the small side 0.0001 stays
    // plain and 0.00001 turns into 1e-05.
    const struct {
        Json number;
        std::string text;
    } cases[] = {
        {5.0, "5"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {787593600.0, "787593600"},
        {787593600.123456, "787593600.123456"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0001, "0.0001"},
        {1e-05, "1e-05"},
        {9007199254740992.0, "9007199254740992"},
        {0x1p54, "18014398509481984"},
        {0x1p54 + 4, "1.8014398509481988e+16"},
        {1e20, "1e+20"},
        {-1.5e-300, "-1.5e-300"},
        {std::int64_t{-42}, "-42"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::dumpCompact(c.number), c.text);
        auto back = json::parse(c.text);
        ASSERT_TRUE(back) << c.text;
        // Only floats are compared after the round trip; integers just have to parse. Because -0.0
        // equals 0.0 here, the sign of zero is checked by the text alone.
        if (c.number.is_number_float()) {
            EXPECT_EQ(back->get<double>(), c.number.get<double>()) << c.text;
        }
    }
}

TEST(JsonCompact, RefusesNonFiniteNumbersAnywhere)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(json::dumpCompact(Json(nan)));
    // The infinity sits inside an array inside an object, so the writer has to refuse the whole
    // document for one bad number at depth.
    EXPECT_FALSE(json::dumpCompact(Json{{"a", {1, 2, -inf}}}));
    EXPECT_FALSE(json::dumpPrettySorted(Json{{"a", inf}}));
}

TEST(JsonCompact, WritesBrokenUtf8AsReplacementCharacters)
{
    // The literal is split because a hex escape takes as many hex digits as follow, and the b
    // would become part of it. The lone 0xff byte turns into one U+FFFD.
    EXPECT_EQ(json::dumpCompact(Json(std::string("a\xff" "b"))), "\"a\uFFFDb\"");
}

TEST(JsonPretty, SortsKeysIndentsAndLeavesSlashesPlain)
{
    Json rule;
    rule["trigger"] = "btw";
    rule["kind"] = "snippet";
    rule["replacement"] = "by the way / and";
    rule["enabled"] = true;
    Json config;
    config["version"] = 1;
    config["dictionary"] = Json::array({"kubectl", "src/main"});
    config["rules"] = Json::array({rule});
    config["empty"] = Json::array();
    config["none"] = Json::object();
    // Keys are sorted at each depth, a space stands on both sides of the colon, and empty
    // containers stay on one line. Array elements keep their order.
    EXPECT_EQ(json::dumpPrettySorted(config),
              "{\n"
              "  \"dictionary\" : [\n"
              "    \"kubectl\",\n"
              "    \"src/main\"\n"
              "  ],\n"
              "  \"empty\" : [],\n"
              "  \"none\" : {},\n"
              "  \"rules\" : [\n"
              "    {\n"
              "      \"enabled\" : true,\n"
              "      \"kind\" : \"snippet\",\n"
              "      \"replacement\" : \"by the way / and\",\n"
              "      \"trigger\" : \"btw\"\n"
              "    }\n"
              "  ],\n"
              "  \"version\" : 1\n"
              "}");
    // Canonical text sorts keys like the pretty form but has no whitespace outside strings, and it
    // leaves the slash unescaped, unlike dumpCompact.
    EXPECT_EQ(json::dumpCanonical(config["rules"][0]),
              R"({"enabled":true,"kind":"snippet","replacement":"by the way / and","trigger":"btw"})");
}

TEST(JsonParse, ReportsFailureByValue)
{
    // Besides broken syntax the list holds trailing text after a complete value, a byte that is
    // not UTF-8, and a number with a leading zero.
    for (std::string_view text : {"", " ", "{", "{\"a\":1} x", "[1,]", "nul", "{'a':1}", "\"\xff\"", "01", "{\"a\" 1}"}) {
        EXPECT_FALSE(json::parse(text)) << text;
        std::string error;
        EXPECT_FALSE(json::parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // The JSON library starts its exception messages with this tag, which must not reach the
        // caller's error text.
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
    std::string error;
    json::parse("{\"a\":\n tru}", error);
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

TEST(JsonParse, AcceptsAnyWhitespaceAndKeyOrderAndKeepsTheLastDuplicate)
{
    auto value = json::parse(" {\n\t\"b\" : [ 1 ,2 ] ,\r\n \"a\":\"x\\/y\\u00e9\", \"a\": \"z\"} \n");
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["b"], Json::array({1, 2}));
    EXPECT_EQ((*value)["a"], "z");
    // The escapes are checked on a string of their own, because in the object above the later "a"
    // replaces the value that held them.
    EXPECT_EQ(json::parse("\"x\\/y\\u00e9\"")->get<std::string>(), "x/y\u00E9");
}

TEST(JsonParse, RefusesANulByteAnywhere)
{
    using namespace std::string_literals;
    // The s suffix builds each string with its full length; as plain C strings they would end at
    // the first NUL and the first three would be valid JSON.
    for (const std::string& text : {"{}\0"s, "{\"a\":1}\0 garbage"s, "[1,2]\0]"s, "\"a\0b\""s, "\0{}"s}) {
        std::string error;
        EXPECT_FALSE(json::parse(text, error)) << testing::PrintToString(text);
        EXPECT_FALSE(error.empty());
    }
}

std::string repeated(std::string_view piece, std::size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(JsonParse, RefusesNestingDeeperThanTheLimitAndSaysWhere)
{
    // The expected messages spell out 512 and the columns that follow from it, so a change of
    // maxDepth means changing them as well.
    const std::size_t limit = json::maxDepth;
    const std::string tooDeep = "nesting deeper than 512 levels";
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // empty: the text parses
    };
    // Columns start at 1 and point at the bracket that goes too deep. The repeated key piece is 8
    // characters long, so the 513th brace stands at column 512 * 8 + 1 = 4097. In the later-line
    // case the outer brace is level 1, so the 512th square bracket is level 513.
    const Case cases[] = {
        {"arrays at the limit", repeated("[", limit) + repeated("]", limit), ""},
        {"objects and arrays at the limit", repeated(R"({"a":[)", limit / 2) + repeated("]}", limit / 2), ""},
        {"brackets inside strings count for nothing",
         "[" + repeated(R"("[{\"[",)", 2 * limit) + R"("\\"])", ""},
        {"one array past the limit", repeated("[", limit + 1) + repeated("]", limit + 1),
         "parse error at line 1, column 513: " + tooDeep},
        {"the column counts keys with brackets and escaped quotes",
         repeated(R"({"[\"{":)", limit + 1) + "1" + repeated("}", limit + 1),
         "parse error at line 1, column " + std::to_string(limit * 8 + 1) + ": " + tooDeep},
        {"on a later line", "{\n\"a\":\n" + repeated("[", limit) + "]", "parse error at line 3, column 512: " + tooDeep},
        // A settings file of a million brackets once took gigabytes to build before failing.
        {"a million brackets never closed", repeated("[", 1'000'000), "parse error at line 1, column 513: " + tooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto value = json::parse(c.text, error);
        // An empty expected error means success, in which case the error string must also still be
        // empty after the call.
        EXPECT_EQ(value.has_value(), c.error.empty());
        EXPECT_EQ(error, c.error);
    }
}

// Large objects are built with an index of their own; small ones search their few keys.
TEST(JsonParse, ObjectsOfAnySizeKeepKeyOrderAndTheFirstPlaceOfARepeatedKey)
{
    for (int keys : {3, 16, 17, 1000}) {
        std::string text = "{";
        // For keys = 3 the text begins {"k3":3,"k2":2,"k1":1,"k3":"last". The repeated k3 takes
        // the new value but stays first, and with "nested" the object has 3 + 1 entries.
        for (int i = keys; i > 0; --i)
            text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        text += "\"k" + std::to_string(keys) + "\":\"last\",\"nested\":{\"x\":[{\"y\":1},{}]}}";
        auto value = json::parse(text);
        ASSERT_TRUE(value) << keys;
        ASSERT_EQ(value->size(), static_cast<std::size_t>(keys) + 1) << keys;
        auto it = value->begin();
        EXPECT_EQ(it.key(), "k" + std::to_string(keys));
        EXPECT_EQ(it.value(), "last");
        EXPECT_EQ((++it).key(), keys > 1 ? "k" + std::to_string(keys - 1) : "nested");
        EXPECT_EQ((*value)["k1"], 1) << keys;
        EXPECT_EQ((*value)["nested"], json::parse(R"({"x":[{"y":1},{}]})")) << keys;
        EXPECT_EQ(json::parse(*json::dumpCompact(*value)), value) << keys;
    }
}

TEST(JsonValues, ReadOnlyTheirOwnType)
{
    // The last value is 2^63, one more than the largest std::int64_t, so asInt64 has to refuse it
    // instead of wrapping.
    const Json five = 5, fiveDouble = 5.0, half = 5.5, yes = true, text = "5", big = std::uint64_t{1} << 63;
    EXPECT_EQ(json::asInt64(five), 5);
    // A float converts to an integer only if it is whole and in range: 5.0 passes, 5.5 does not.
    EXPECT_EQ(json::asInt64(fiveDouble), 5);
    EXPECT_FALSE(json::asInt64(half));
    EXPECT_FALSE(json::asInt64(yes));
    EXPECT_FALSE(json::asInt64(text));
    EXPECT_FALSE(json::asInt64(big));
    EXPECT_FALSE(json::asInt64(Json(9223372036854775808.0)));
    // As doubles both powers are exact, but only -2^63 is a valid std::int64_t; +2^63 is one past
    // the top.
    EXPECT_EQ(json::asInt64(Json(-9223372036854775808.0)), std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(json::asInt(Json(std::int64_t{1} << 40)));
    EXPECT_EQ(json::asDouble(five), 5.0);
    EXPECT_FALSE(json::asDouble(yes));
    EXPECT_FALSE(json::asBool(Json(1)));
    EXPECT_FALSE(json::asString(Json(nullptr)));
    EXPECT_EQ(json::asString(text), "5");
}

// The member default for uses is 0 while decodeValue falls back to 7, so a decoded 7 proves that
// the reader supplied it.
struct Rule {
    std::string trigger;
    bool enabled = false;
    std::optional<std::string> note;
    std::int64_t uses = 0;
    std::vector<Uuid> links;
    Date created;
};

// The hook through which json::decode<Rule> fills a Rule. The rule is overwritten even when a
// field fails, so its content counts only if the result is true.
bool decodeValue(const Json& value, Rule& rule)
{
    json::Reader r(value);
    // Braced initializers run from top to bottom, and the Reader keeps its first error, so the
    // order of the fields decides which failure is reported.
    rule = Rule{
        .trigger = r.required<std::string>("trigger"),
        .enabled = r.required<bool>("enabled"),
        .note = r.optional<std::string>("note"),
        .uses = r.value<std::int64_t>("uses", 7),
        .links = r.value<std::vector<Uuid>>("links", {}),
        .created = r.required<Date>("created"),
    };
    return r.ok();
}

TEST(JsonReader, DecodesMissingOptionalsAsDefaultsAndWrongTypesAsFailures)
{
    // The unknown key "extra" does not make decoding fail.
    auto full = json::decode<Rule>(*json::parse(
        R"({"trigger":"btw","enabled":true,"note":"n","uses":3,"links":["00000000-0000-4000-8000-00000000000a"],"created":1.5,"extra":[]})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->trigger, "btw");
    EXPECT_EQ(full->note, "n");
    EXPECT_EQ(full->uses, 3);
    ASSERT_EQ(full->links.size(), 1u);
    EXPECT_EQ(full->links[0].string(), "00000000-0000-4000-8000-00000000000A");
    EXPECT_EQ(full->created, Date(1.5));

    // A null note reads the same as a missing one. For a required field such as trigger, null is
    // an error.
    auto sparse = json::decode<Rule>(*json::parse(R"({"trigger":"x","enabled":false,"note":null,"created":0})"));
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->note, std::nullopt);
    EXPECT_EQ(sparse->uses, 7);
    EXPECT_TRUE(sparse->links.empty());

    const struct {
        const char* document;
        const char* error;
    } failures[] = {
        {R"({"enabled":true,"created":0})", "key not found: \"trigger\""},
        {R"({"trigger":null,"enabled":true,"created":0})", "null value for key \"trigger\""},
        {R"({"trigger":5,"enabled":true,"created":0})", "wrong type for key \"trigger\""},
        {R"({"trigger":"x","enabled":"true","created":0})", "wrong type for key \"enabled\""},
        {R"({"trigger":"x","enabled":true,"note":3,"created":0})", "wrong type for key \"note\""},
        {R"({"trigger":"x","enabled":true,"uses":1.5,"created":0})", "wrong type for key \"uses\""},
        {R"({"trigger":"x","enabled":true,"links":["nope"],"created":0})", "wrong type for key \"links\""},
        {R"({"trigger":"x","enabled":true,"created":"2001"})", "wrong type for key \"created\""},
        {R"([])", "expected an object"},
    };
    for (const auto& f : failures) {
        const Json document = *json::parse(f.document);
        EXPECT_FALSE(json::decode<Rule>(document)) << f.document;
        // Repeats the reads of decodeValue in the same order, but with a path given to the Reader,
        // which then has to appear in the message.
        json::Reader r(document, "rules[0]");
        r.required<std::string>("trigger");
        r.required<bool>("enabled");
        r.optional<std::string>("note");
        r.value<std::int64_t>("uses", 0);
        r.value<std::vector<Uuid>>("links", {});
        r.required<Date>("created");
        ASSERT_TRUE(r.error()) << f.document;
        // Puts the path into the expected text: "trigger" becomes "rules[0].trigger". A message
        // that names no key gets the path at its end instead, as in: expected an object at
        // "rules[0]".
        std::string expected = f.error;
        if (auto quote = expected.find('"'); quote != std::string::npos)
            expected.insert(quote + 1, "rules[0].");
        else
            expected += " at \"rules[0]\"";
        EXPECT_EQ(*r.error(), expected);
    }
}

TEST(JsonReader, ContainersFailWholeOnOneBadElementAndLenientReadsNeverFail)
{
    EXPECT_EQ(json::decode<std::vector<std::string>>(Json::array({"a", "b"})), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(json::decode<std::vector<std::string>>(Json::array({"a", 1})));
    EXPECT_FALSE(json::decode<std::vector<std::string>>(Json::object()));
    auto map = json::decode<std::map<std::string, std::int64_t>>(Json{{"b", 2}, {"a", 1}});
    ASSERT_TRUE(map);
    EXPECT_EQ(map->at("a"), 1);
    EXPECT_FALSE((json::decode<std::map<std::string, std::int64_t>>(Json{{"b", "2"}})));

    const Json document = Json{{"n", "five"}, {"m", 3}};
    json::Reader r(document);
    // A lenient read gives the fallback for a wrong type as well as for a missing key, and records
    // no failure, so ok() is still true afterwards.
    EXPECT_EQ(r.lenient<std::int64_t>("n", 9), 9);
    EXPECT_EQ(r.lenient<std::int64_t>("m", 9), 3);
    EXPECT_EQ(r.lenient<std::int64_t>("absent", 9), 9);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.has("m"));
    EXPECT_FALSE(r.has("absent"));
    // Later failures do not replace the first one, so the message names the place where decoding
    // first went wrong.
    r.fail("first");
    r.fail("second");
    EXPECT_EQ(r.error(), "first");
}

} // namespace
} // namespace orvane
