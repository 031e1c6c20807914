/*
 * Checks how settings are read from JSON, how they are written back, and what hotkey configuration
 * and dictation language follow from them. The decoding tests send text through decode, and the
 * tolerance table compares the result with a record that with builds by changing a few fields.
 * Reading has two levels of strictness: some damaged values cost only themselves and fall back to
 * a default, while a wrong type under a strict key fails the whole record. The writing tests
 * compare the compact text with golden files and then read it back. That trip is not an exact
 * mirror, because reading replaces some values that writing keeps.
 */
#include "OrvaneCore/Models/DictationLanguage.hpp"
#include "Base/Json.hpp"
#include "OrvaneCore/Models/OrvaneSettings.hpp"

#include "Support/RecordsTestSupport.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

// Malformed test text is reported here as its own failure, and nullopt is then returned instead of
// reading an empty parse result. A nullopt without that failure therefore means the JSON was valid
// and the settings reader refused it.
std::optional<OrvaneSettings> decode(const std::string& text)
{
    const auto value = json::parse(text);
    EXPECT_TRUE(value) << text;
    return value ? json::decode<OrvaneSettings>(*value) : std::nullopt;
}

// Each table row names only the fields that should differ from a fresh record. The comparison is
// made on whole records, so a field that decoding changes by accident also shows up.
OrvaneSettings with(const std::function<void(OrvaneSettings&)>& change)
{
    OrvaneSettings settings;
    change(settings);
    return settings;
}

TEST(OrvaneSettingsDecoding, ToleranceTable)
{
    // The first two bindings are what the old trigger names must turn into: "fnHold" gives key 63
    // on hold, and "optionSpaceToggle" gives key 49 with option on toggle.
    const HotkeyBinding fnHold{63, HotkeyModifiers::none, HotkeyActivation::hold};
    const HotkeyBinding optionSpace{49, HotkeyModifiers::option, HotkeyActivation::toggle};
    const HotkeyBinding custom{12, HotkeyModifiers::command | HotkeyModifiers::shift, HotkeyActivation::toggle};
    // The modifiers are stored as one number: command and shift together are 3 in the text and
    // must read back as the combined flags in custom.
    const std::string customJson = R"({"keyCode":12,"modifiers":3,"activation":"toggle"})";
    // The binding rows fix an order of choice. A readable hotkeyBinding wins over trigger, an
    // unreadable one (42, or an object with only a keyCode) gives way to trigger, and an unknown
    // trigger leaves the default. For the placement, origin counts only as an array of exactly two
    // numbers, so [1], [1,2,3] and ["1",40] all read as no origin.
    struct Case {
        std::string text;
        OrvaneSettings expected;
    } cases[] = {
        {"{}", OrvaneSettings::defaults()},
        {R"({"unknown":[1,2],"menuBarHintsShown":5.0})", with([](auto& s) { s.menuBarHintsShown = 5; })},
        // The binding: legacy migration, and damage that costs only the binding.
        {R"({"trigger":"fnHold"})", with([&](auto& s) { s.hotkeyBinding = fnHold; })},
        {R"({"trigger":"optionSpaceToggle"})", with([&](auto& s) { s.hotkeyBinding = optionSpace; })},
        {R"({"trigger":"capsLock"})", OrvaneSettings::defaults()},
        {R"({"trigger":7})", OrvaneSettings::defaults()},
        {R"({"hotkeyBinding":42,"trigger":"fnHold"})", with([&](auto& s) { s.hotkeyBinding = fnHold; })},
        {R"({"hotkeyBinding":{"keyCode":12},"trigger":"fnHold"})", with([&](auto& s) { s.hotkeyBinding = fnHold; })},
        {R"({"hotkeyBinding":)" + customJson + R"(,"trigger":"fnHold"})", with([&](auto& s) { s.hotkeyBinding = custom; })},
        {R"({"hotkeyBinding":null,"playSoundCues":false})", with([](auto& s) { s.playSoundCues = false; })},
        // The locale is always one of the three served identifiers.
        {R"({"sttLocaleIdentifier":"KO-kr"})", with([](auto& s) { s.sttLocaleIdentifier = "ko-KR"; })},
        {R"({"sttLocaleIdentifier":"zh-Hant-TW"})", with([](auto& s) { s.sttLocaleIdentifier = "zh-CN"; })},
        {R"({"sttLocaleIdentifier":"en-GB"})", OrvaneSettings::defaults()},
        {R"({"sttLocaleIdentifier":"fr-FR"})", OrvaneSettings::defaults()},
        {R"({"sttLocaleIdentifier":"ko_KR"})", OrvaneSettings::defaults()},
        {R"({"sttLocaleIdentifier":""})", OrvaneSettings::defaults()},
        {R"({"sttLocaleIdentifier":null})", OrvaneSettings::defaults()},
        // The dictate button follows onboarding unless it is stored.
        {R"({"hasOnboarded":true})", with([](auto& s) { s.hasOnboarded = true; s.showDictateButton = false; })},
        {R"({"hasOnboarded":false})", OrvaneSettings::defaults()},
        {R"({"hasOnboarded":true,"showDictateButton":true})", with([](auto& s) { s.hasOnboarded = true; })},
        // Reading turns smart cleanup on and remote cleanup off.
        {R"({"voice":{"smartCleanup":false,"cloudCleanup":true,"customDictionary":["GitHub"]}})",
         with([](auto& s) { s.voice.customDictionary = {"GitHub"}; })},
        {R"({"dictateButtonPlacement":{}})", OrvaneSettings::defaults()},
        {R"({"dictateButtonPlacement":{"origin":null}})", OrvaneSettings::defaults()},
        {R"({"dictateButtonPlacement":{"origin":[120.5,40]}})",
         with([](auto& s) { s.dictateButtonPlacement.origin = DictateButtonPlacement::Point{120.5, 40}; })},
        // An unreadable placement is dropped alone; the rest of the record stays.
        {R"({"dictateButtonPlacement":{"origin":"here"},"playSoundCues":false})",
         with([](auto& s) { s.playSoundCues = false; })},
        {R"({"dictateButtonPlacement":{"origin":[1]},"menuBarHintsShown":2})",
         with([](auto& s) { s.menuBarHintsShown = 2; })},
        {R"({"dictateButtonPlacement":{"origin":[1,2,3]}})", OrvaneSettings::defaults()},
        {R"({"dictateButtonPlacement":{"origin":[null,40]},"hasOnboarded":true})",
         with([](auto& s) { s.hasOnboarded = true; s.showDictateButton = false; })},
        {R"({"dictateButtonPlacement":{"origin":["1",40]}})", OrvaneSettings::defaults()},
        {R"({"dictateButtonPlacement":[],"doubleTapLock":true})", with([](auto& s) { s.doubleTapLock = true; })},
        {R"({"micDeviceUID":"alsa_input.usb","lastSeenCrashReport":"Orvane-2026.ips"})",
         with([](auto& s) { s.micDeviceUID = "alsa_input.usb"; s.lastSeenCrashReport = "Orvane-2026.ips"; })},
    };
    for (const auto& c : cases) {
        const auto decoded = decode(c.text);
        // This has to stop the test, since the next line dereferences the result. A refused record
        // would otherwise be read from an empty optional.
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(*decoded, c.expected) << c.text;
    }
}

// These keys get no fallback. The limits lie close to what the table above accepts: 5.0 is read as
// the count 5 but 2.5 is refused, and a null locale gives the default but the number 5 fails.
// Booleans and numbers do not stand in for each other, as true for a count and 1 for a switch
// show.
TEST(OrvaneSettingsDecoding, WrongTypeOfAStrictKeyFailsTheRecord)
{
    for (const char* text : {R"([])", R"({"doubleTapLock":"yes"})", R"({"menuBarHintsShown":2.5})",
                             R"({"menuBarHintsShown":true})", R"({"sttLocaleIdentifier":5})", R"({"micDeviceUID":false})",
                             R"({"voice":[]})", R"({"voice":{"smartCleanup":"on"}})", R"({"readScreenContext":1})",
                             R"({"showDictateButton":"no"})"})
        EXPECT_FALSE(decode(text)) << text;
}

TEST(OrvaneSettingsJson, DefaultsMatchTheGoldenFile)
{
    const auto written = json::dumpCompact(toJson(OrvaneSettings::defaults()));
    ASSERT_TRUE(written);
    // The texts themselves are compared, so a change in key order or number format fails here even
    // when the values are the same.
    EXPECT_EQ(*written, testing::golden("settings-default.json"));
}

TEST(OrvaneSettingsJson, AbsentOptionalsAreLeftOutAndEverythingRoundTrips)
{
    const auto settings = testing::goldenSettings();
    const auto written = json::dumpCompact(toJson(settings));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, testing::golden("settings.json"));

    // The settings carry no locale and the writer leaves the key out, so the record read back
    // differs from the one written in exactly this field.
    auto expected = settings;
    expected.sttLocaleIdentifier = "en-US"; // absent reads back as the default locale
    EXPECT_EQ(decode(*written), expected);

    // Remote cleanup is changed only on the read side: the writer stores true as it stands, and
    // reading the same text gives the plain defaults.
    auto remote = OrvaneSettings::defaults();
    remote.voice.cloudCleanup = true;
    const auto remoteJson = json::dumpCompact(toJson(remote));
    EXPECT_NE(remoteJson->find(R"("cloudCleanup":true)"), std::string::npos);
    EXPECT_EQ(decode(*remoteJson), OrvaneSettings::defaults());
}

// JSON has no notation for infinity or NaN. One bad coordinate, here x with y at 0, drops the
// whole origin and leaves an empty placement object, which reads back as no origin. The count of 2
// shows that the other fields survive.
TEST(OrvaneSettingsJson, NonFiniteOriginIsNeverStoredAndTheRestIsWritten)
{
    auto settings = OrvaneSettings::defaults();
    settings.menuBarHintsShown = 2;
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        settings.dictateButtonPlacement.origin = DictateButtonPlacement::Point{bad, 0};
        const auto written = json::dumpCompact(toJson(settings));
        ASSERT_TRUE(written);
        EXPECT_NE(written->find(R"("dictateButtonPlacement":{})"), std::string::npos) << *written;
        auto expected = OrvaneSettings::defaults();
        expected.menuBarHintsShown = 2;
        EXPECT_EQ(decode(*written), expected);
    }
}

// The binding and the lock come from the settings, while the two timings are expected without any
// field being set for them. EXPECT_EQ compares doubles exactly, so a timing reached by arithmetic
// could fail by a rounding step.
TEST(OrvaneSettings, HotkeyConfigurationCarriesTheTimings)
{
    auto settings = OrvaneSettings::defaults();
    settings.doubleTapLock = true;
    const auto configuration = settings.hotkeyConfiguration();
    EXPECT_EQ(configuration.binding, HotkeyBinding::rightOptionHold);
    EXPECT_EQ(configuration.holdThreshold, 0.25);
    EXPECT_TRUE(configuration.doubleTapLock);
    EXPECT_EQ(configuration.doubleTapWindow, 0.35);
}

// Empty pieces are skipped, so "-ko-" yields "ko" and "--" yields nothing. An underscore does not
// split: "ko_KR" stays one piece that matches no language.
TEST(DictationLanguageFromLocale, FirstHyphenPieceIgnoringCase)
{
    struct Case {
        const char* identifier;
        std::optional<DictationLanguage> language;
    } cases[] = {
        {"en-US", DictationLanguage::english}, {"EN", DictationLanguage::english},
        {"-ko-", DictationLanguage::korean},   {"zh-Hant-TW", DictationLanguage::chinese},
        {"ko_KR", std::nullopt},               {"fr-FR", std::nullopt},
        {"", std::nullopt},                    {"--", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dictationLanguage(c.identifier), c.language) << c.identifier;
}

} // namespace
} // namespace orvane
