/*
 * Converts the voice options to and from their JSON record, and the cleanup context to and from
 * its text form. Encoding and decoding repeat the same key names, so a renamed key must change in
 * both. The context's spellings live in one switch, and parsing searches that switch's results
 * instead of keeping a second table.
 */
#include "ZuvavUde/VoiceSettings.hpp"

#include "Base/Json.hpp"

namespace orvane {

std::string_view rawValue(CleanupContext context)
{
    switch (context) {
    case CleanupContext::coding:
        return "coding";
    case CleanupContext::prose:
        return "prose";
    }
    // Reached only by a value outside the enum, such as one made by a cast, so that the function
    // still returns text.
    return "coding";
}

std::optional<CleanupContext> cleanupContextFromRaw(std::string_view raw)
{
    // A new enumerator needs both a case in the switch above and an entry in the list below, or
    // its text will not parse.
    for (CleanupContext context : allCleanupContexts()) {
        if (rawValue(context) == raw)
            return context;
    }
    return std::nullopt;
}

const std::array<CleanupContext, 2>& allCleanupContexts()
{
    static const std::array<CleanupContext, 2> cases{CleanupContext::coding, CleanupContext::prose};
    return cases;
}

const VoiceSettings& VoiceSettings::defaults()
{
    static const VoiceSettings value{};
    return value;
}

Json toJson(const VoiceSettings& settings)
{
    Json object = Json::object();
    object["enabled"] = settings.enabled;
    object["speakResponses"] = settings.speakResponses;
    if (settings.voiceIdentifier)
        object["voiceIdentifier"] = *settings.voiceIdentifier;
    object["autoSubmit"] = settings.autoSubmit;
    object["smartCleanup"] = settings.smartCleanup;
    object["customDictionary"] = settings.customDictionary;
    object["cloudCleanup"] = settings.cloudCleanup;
    object["proVoiceModel"] = settings.proVoiceModel;
    object["cleanupContext"] = std::string(rawValue(settings.cleanupContext));
    object["inlineNormalization"] = settings.inlineNormalization;
    return object;
}

bool decodeValue(const Json& value, VoiceSettings& out)
{
    if (!value.is_object())
        return false;
    const VoiceSettings& d = VoiceSettings::defaults();
    json::Reader r(value);
    // The context set here is a placeholder, replaced after the lenient read below.
    VoiceSettings settings{
        .enabled = r.value<bool>("enabled", d.enabled),
        .speakResponses = r.value<bool>("speakResponses", d.speakResponses),
        .voiceIdentifier = r.optional<std::string>("voiceIdentifier"),
        .autoSubmit = r.value<bool>("autoSubmit", d.autoSubmit),
        .smartCleanup = r.value<bool>("smartCleanup", d.smartCleanup),
        .customDictionary = r.value<std::vector<std::string>>("customDictionary", d.customDictionary),
        .cloudCleanup = r.value<bool>("cloudCleanup", d.cloudCleanup),
        .proVoiceModel = r.value<bool>("proVoiceModel", d.proVoiceModel),
        .cleanupContext = CleanupContext::coding,
        .inlineNormalization = r.value<bool>("inlineNormalization", d.inlineNormalization),
    };
    // An unreadable context is not worth losing the whole record over.
    const auto raw = r.lenient<std::string>("cleanupContext", std::string(rawValue(d.cleanupContext)));
    // Text that is readable but unknown ends here too: "Prose" matches neither spelling and
    // becomes coding.
    settings.cleanupContext = cleanupContextFromRaw(raw).value_or(CleanupContext::coding);
    if (!r.ok())
        return false;
    // Assigned only after the reader's check, so a failed decode leaves the caller's value
    // untouched.
    out = std::move(settings);
    return true;
}

} // namespace orvane
