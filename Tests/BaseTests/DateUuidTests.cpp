/*
 * Checks Date as a count of seconds from the start of 2001 and Uuid as bytes with a text form,
 * both in memory and through JSON. Dates travel as JSON numbers and UUIDs as strings, and a value
 * of the wrong JSON type must decode to nothing.
 */
#include "Base/Date.hpp"
#include "Base/Json.hpp"
#include "Base/Uuid.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace orvane {
namespace {

TEST(Date, CountsSecondsFromTheStartOf2001)
{
    // 978307200 is the Unix time of 2001-01-01 00:00 UTC, so Unix zero lies that many seconds
    // below Date(0).
    EXPECT_EQ(Date::fromUnixSeconds(978307200.0), Date(0));
    EXPECT_EQ(Date(0).unixSeconds(), 978307200.0);
    const auto epoch = std::chrono::system_clock::time_point{};
    EXPECT_EQ(Date::fromTimePoint(epoch), Date(-978307200.0));
    // An eighth of a second is exact in binary and in clock ticks, so the comparison needs no
    // tolerance.
    const Date moment(787593600.125);
    EXPECT_EQ(Date::fromTimePoint(moment.timePoint()), moment);
    EXPECT_LT(Date(1), Date(2));
    EXPECT_EQ(Date(10).addingSeconds(-2.5), Date(7.5));
    EXPECT_EQ(Date(10).secondsSince(Date(12)), -2.0);
    // The present lies well after 2020 and before 2100.
    EXPECT_GT(Date::now().secondsSinceReferenceDate(), 6e8);
    EXPECT_LT(Date::now().secondsSinceReferenceDate(), 3.2e9);
}

TEST(Date, RoundTripsThroughJsonAsANumber)
{
    for (double seconds : {0.0, 787593600.0, 787593600.123456, -1.5, 1e-7}) {
        const Json encoded = Date(seconds);
        ASSERT_TRUE(encoded.is_number_float());
        auto text = json::dumpCompact(Json{{"created", encoded}});
        ASSERT_TRUE(text);
        // Whole seconds are written without a fraction, so 787593600.0 is read back from plain
        // digits and the decoder has to take integers as well as floats.
        auto decoded = json::decode<Date>(json::parse(*text)->at("created"));
        ASSERT_TRUE(decoded) << *text;
        EXPECT_EQ(decoded->secondsSinceReferenceDate(), seconds) << *text;
    }
    EXPECT_EQ(json::dumpCompact(Json(Date(787593600.5))), "787593600.5");
    EXPECT_EQ(json::decode<Date>(Json(12)), Date(12));
    EXPECT_FALSE(json::decode<Date>(Json("2026-01-01T00:00:00Z")));
    EXPECT_FALSE(json::decode<Date>(Json(nullptr)));
}

TEST(Uuid, RandomValuesAreVersion4AndDistinct)
{
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 64; ++i) {
        const Uuid uuid = Uuid::random();
        // The high four bits of byte 6 hold the version. In the text they are the digit at index
        // 14, after eight digits, a dash, four digits and a dash.
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        // Binary 10 in the top two bits of byte 8 marks the standard variant.
        EXPECT_EQ(uuid.bytes()[8] >> 6, 2);
        const std::string text = uuid.string();
        EXPECT_EQ(text[14], '4');
        EXPECT_TRUE(seen.insert(uuid).second) << text;
    }
}

TEST(Uuid, WritesUpperCaseAndReadsEitherCase)
{
    const std::string upper = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    for (const std::string& text : {upper, std::string("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"),
                                   std::string("e621E1F8-c36c-495A-93fc-0C247A3E6E5f")}) {
        auto uuid = Uuid::parse(text);
        ASSERT_TRUE(uuid) << text;
        EXPECT_EQ(uuid->string(), upper);
    }
    EXPECT_EQ(Uuid().string(), "00000000-0000-0000-0000-000000000000");
    // Parsing is strict: dashes have fixed places, and braces, a trailing space, a sign or a short
    // last group make it fail.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
                            "E621E1F-8C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F ",
                            "+621E1F8-C36C-495A-93FC-0C247A3E6E5F"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;

    const Uuid uuid = *Uuid::parse(upper);
    EXPECT_EQ(json::dumpCompact(Json{{"id", uuid}}), "{\"id\":\"" + upper + "\"}");
    EXPECT_EQ(json::decode<Uuid>(Json("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")), uuid);
    EXPECT_FALSE(json::decode<Uuid>(Json(5)));
    EXPECT_LT(Uuid(), uuid);
    EXPECT_NE(std::hash<Uuid>{}(uuid), std::hash<Uuid>{}(Uuid()));
}

} // namespace
} // namespace orvane
