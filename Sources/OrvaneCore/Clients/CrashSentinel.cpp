/*
 * Converts the crash marker to and from JSON and picks the notice for the step that was
 * interrupted. The stage is stored as text, so a marker survives the round trip only while the two
 * stage-name functions agree on their spellings.
 */
#include "OrvaneCore/Clients/CrashSentinel.hpp"

#include "Base/Json.hpp"

namespace orvane {

std::string_view rawValue(CrashSentinel::Stage stage)
{
    switch (stage) {
    case CrashSentinel::Stage::cleanup: return "cleanup";
    case CrashSentinel::Stage::recognition: return "recognition";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "cleanup";
}

// A new stage needs a branch here as well as in rawValue; otherwise its marker would be written
// but rejected when read back.
std::optional<CrashSentinel::Stage> crashSentinelStage(std::string_view raw)
{
    if (raw == "cleanup")
        return CrashSentinel::Stage::cleanup;
    if (raw == "recognition")
        return CrashSentinel::Stage::recognition;
    return std::nullopt;
}

Json toJson(const CrashSentinel& sentinel)
{
    Json json = Json::object();
    json["stage"] = std::string(rawValue(sentinel.stage));
    json["startedAt"] = toJson(sentinel.startedAt);
    json["version"] = sentinel.version;
    return json;
}

bool decodeValue(const Json& value, CrashSentinel& out)
{
    if (!value.is_object())
        return false;
    auto stage = value.find("stage");
    auto startedAt = value.find("startedAt");
    auto version = value.find("version");
    // Must come before the lookups are dereferenced below, because a missing member leaves its
    // iterator at the end.
    if (stage == value.end() || startedAt == value.end() || version == value.end())
        return false;
    auto stageText = json::asString(*stage);
    auto versionText = json::asString(*version);
    if (!stageText || !versionText)
        return false;
    auto parsedStage = crashSentinelStage(*stageText);
    Date date;
    if (!parsedStage || !decodeValue(*startedAt, date))
        return false;
    // Assigned only after all checks have passed, so a failed decode leaves the caller's object as
    // it was.
    out = CrashSentinel{*parsedStage, date, *versionText};
    return true;
}

std::string_view CrashPolicy::noticeText(CrashSentinel::Stage stage)
{
    switch (stage) {
    case CrashSentinel::Stage::cleanup:
        return "Orvane closed unexpectedly while polishing your last dictation, so it has switched that step off. "
               "Dictation still works and still fixes spacing, capitals and your dictionary words — it just will "
               "not rephrase. Turn it back on in Settings once you have updated.";
    case CrashSentinel::Stage::recognition:
        return "Orvane closed unexpectedly while starting Pro Dazav, so it has switched back to the built-in "
               "recogniser. Dictation still works. Turn Pro Dazav back on in Settings once you have updated.";
    }
    return {};
}

} // namespace orvane
