/*
 * Pins how voice settings are written to JSON and read back, since saved records depend on the key
 * names, defaults and raw values. Most tests go through one helper that parses text and then
 * decodes it. Decoding is lenient about missing, null and unknown keys, and strict about wrong
 * types. The cleanup context is the exception, falling back to coding on a value it does not know.
 */
#include "ZuvavUde/VoiceSettings.hpp"
#include "Base/Json.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Malformed JSON and a well-formed value of the wrong shape both come back as nullopt, so a test
// using this cannot tell the two apart.
std::optional<VoiceSettings> decodeText(std::string_view text)
{
    auto value = json::parse(text);
    if (!value)
        return std::nullopt;
    return json::decode<VoiceSettings>(*value);
}

TEST(VoiceSettings, EmptyObjectDecodesToDefaults)
{
    auto settings = decodeText("{}");
    ASSERT_TRUE(settings);
    EXPECT_EQ(*settings, VoiceSettings::defaults());
}

// The record has ten fields but writes nine members, because an unset voiceIdentifier is left out
// and not written as null. The text is compared whole, so moving a field changes the result.
TEST(VoiceSettings, DefaultsEncodeNineMembersInFieldOrder)
{
    EXPECT_EQ(json::dumpCompact(toJson(VoiceSettings::defaults())),
              R"({"enabled":true,"speakResponses":false,"autoSubmit":true,"smartCleanup":true,)"
              R"("customDictionary":[],"cloudCleanup":false,"proVoiceModel":false,)"
              R"("cleanupContext":"coding","inlineNormalization":true})");
}

TEST(VoiceSettings, EveryFieldRoundTrips)
{
    // Each value differs from its default, so a field that was dropped on writing or reading would
    // come back as the default and break the final comparison.
    VoiceSettings settings{
        .enabled = false,
        .speakResponses = true,
        .voiceIdentifier = "",
        .autoSubmit = false,
        .smartCleanup = false,
        .customDictionary = {" Kafka ", "Kafka", ""},
        .cloudCleanup = true,
        .proVoiceModel = true,
        .cleanupContext = CleanupContext::prose,
        .inlineNormalization = false,
    };
    const auto text = json::dumpCompact(toJson(settings));
    ASSERT_TRUE(text);
    // An empty identifier is still a value and must be written, unlike an absent one.
    EXPECT_NE(text->find(R"("voiceIdentifier":"")"), std::string::npos);
    // The dictionary is stored as typed, with spaces, repeats and blanks; tidying belongs to
    // normalizedTerms, not to the stored record.
    EXPECT_NE(text->find(R"("customDictionary":[" Kafka ","Kafka",""])"), std::string::npos);
    EXPECT_EQ(decodeText(*text), settings);
}

TEST(VoiceSettings, NullVoiceIdentifierIsAbsent)
{
    // Null acts like a missing key: the optional field becomes empty, and enabled takes its
    // default of true.
    auto settings = decodeText(R"({"voiceIdentifier":null,"enabled":null})");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->voiceIdentifier, std::nullopt);
    EXPECT_TRUE(settings->enabled);
}

TEST(VoiceSettings, CleanupContextFallsBackToCodingWithoutFailing)
{
    struct Case {
        const char* value;
        CleanupContext expected;
    };
    // Matching is case-sensitive, so "Prose" falls back too, as do a number and an array.
    const Case cases[] = {
        {R"("prose")", CleanupContext::prose},
        {R"("coding")", CleanupContext::coding},
        {R"("Prose")", CleanupContext::coding},
        {R"("poetry")", CleanupContext::coding},
        {"5", CleanupContext::coding},
        {"[]", CleanupContext::coding},
    };
    for (const auto& c : cases) {
        // The value is spliced in as raw JSON, which lets a row hold any type. speakResponses is
        // set to true, against its default, to show that the rest of the record is still decoded
        // after a fallback.
        auto settings = decodeText(std::string(R"({"speakResponses":true,"cleanupContext":)") + c.value + "}");
        ASSERT_TRUE(settings) << c.value;
        EXPECT_EQ(settings->cleanupContext, c.expected) << c.value;
        EXPECT_TRUE(settings->speakResponses) << c.value;
    }
}

TEST(VoiceSettings, WrongTypesFailTheWholeRecord)
{
    // There is no conversion between types: 0 is not false, and one number among the strings
    // rejects the whole dictionary. Nothing is partly decoded, so a bad field does not leave a
    // half-filled record.
    const char* cases[] = {
        R"({"enabled":"yes"})",
        R"({"customDictionary":["a",1,"b"]})",
        R"({"customDictionary":"a"})",
        R"({"voiceIdentifier":3})",
        R"({"inlineNormalization":0})",
        R"([])",
    };
    for (const char* c : cases)
        EXPECT_EQ(decodeText(c), std::nullopt) << c;
}

TEST(VoiceSettings, UnknownKeysAreIgnoredAndNotWrittenBack)
{
    auto settings = decodeText(R"({"extra":1,"autoSubmit":false})");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->autoSubmit);
    EXPECT_EQ(toJson(*settings).count("extra"), 0u);
}

// Equality compares the lists item by item. Order carries meaning, because terms are applied one
// after another and a later one can rewrite the result of an earlier one.
TEST(VoiceSettings, DictionaryOrderMattersForEquality)
{
    VoiceSettings a;
    a.customDictionary = {"Kafka", "Redis"};
    VoiceSettings b;
    b.customDictionary = {"Redis", "Kafka"};
    EXPECT_NE(a, b);
}

TEST(CleanupContext, RawValuesAreExact)
{
    EXPECT_EQ(cleanupContextFromRaw("prose"), CleanupContext::prose);
    EXPECT_EQ(cleanupContextFromRaw("coding"), CleanupContext::coding);
    // The raw lookup reports an unknown name as nullopt. Falling back to coding happens when a
    // settings record is decoded, not in this function.
    EXPECT_EQ(cleanupContextFromRaw("Coding"), std::nullopt);
    EXPECT_EQ(rawValue(CleanupContext::prose), "prose");
}

} // namespace
} // namespace orvane
