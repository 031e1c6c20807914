/*
 * Writes the settings to JSON and reads them back, and hands the hotkey engine its part of them.
 * toJson leaves out unset optionals and a few values at their defaults, and decodeValue supplies
 * those defaults again for missing keys. Reading fills a local object and moves it to the caller
 * only at the end, so a failed read changes nothing.
 */
#include "OrvaneCore/Models/OrvaneSettings.hpp"

#include "Base/Json.hpp"

#include "HotkeyKit/HotkeyTrigger.hpp"
#include "OrvaneCore/Models/DictationLanguage.hpp"

namespace orvane {

const OrvaneSettings& OrvaneSettings::defaults()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const OrvaneSettings settings;
    return settings;
}

HotkeyMachine::Configuration OrvaneSettings::hotkeyConfiguration() const
{
    // The two time limits are constants of the type, so only the binding and doubleTapLock can
    // differ between two configurations.
    return {.binding = hotkeyBinding,
            .holdThreshold = holdThreshold,
            .doubleTapLock = doubleTapLock,
            .doubleTapWindow = doubleTapWindow};
}

// A missing identifier takes the same path as an unknown language and gives "en-US", so
// decodeValue never leaves the locale unset.
std::string normalizedRecognitionLocale(const std::optional<std::string>& identifier)
{
    const auto language = identifier ? dictationLanguage(*identifier) : std::nullopt;
    if (language == DictationLanguage::korean)
        return "ko-KR";
    if (language == DictationLanguage::chinese)
        return "zh-CN";
    return "en-US";
}

Json toJson(const OrvaneSettings& settings)
{
    Json object = Json::object();
    object["hotkeyBinding"] = toJson(settings.hotkeyBinding);
    object["doubleTapLock"] = settings.doubleTapLock;
    object["appendTrailingSpace"] = settings.appendTrailingSpace;
    object["playSoundCues"] = settings.playSoundCues;
    // Unset optionals are written as no key at all. An unset locale does not survive the round
    // trip: it reads back as "en-US".
    if (settings.sttLocaleIdentifier)
        object["sttLocaleIdentifier"] = *settings.sttLocaleIdentifier;
    if (settings.micDeviceUID)
        object["micDeviceUID"] = *settings.micDeviceUID;
    object["launchAtLogin"] = settings.launchAtLogin;
    object["hasOnboarded"] = settings.hasOnboarded;
    if (settings.lastSeenCrashReport)
        object["lastSeenCrashReport"] = *settings.lastSeenCrashReport;
    object["menuBarHintsShown"] = settings.menuBarHintsShown;
    object["voice"] = toJson(settings.voice);
    object["readScreenContext"] = settings.readScreenContext;
    object["showDictateButton"] = settings.showDictateButton;
    object["dictateButtonPlacement"] = toJson(settings.dictateButtonPlacement);
    // Written only when true, because a missing key reads as false.
    if (settings.skipSmartCleanup)
        object["skipSmartCleanup"] = true;
    // Without overrides the key is left out, and reading then starts from a fresh StyleRules.
    if (!settings.styleRules.overrides.empty())
        object["styleRules"] = toJson(settings.styleRules);
    if (settings.agentConfigImport)
        object["agentConfigImport"] = toJson(*settings.agentConfigImport);
    return object;
}

// Returns false for a value that is not an object or when the reader reports a failure; out then
// keeps what it held.
bool decodeValue(const Json& value, OrvaneSettings& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    OrvaneSettings settings;

    // Damage to the binding, or to the key older versions stored instead, costs only the binding.
    HotkeyBinding stored;
    HotkeyTrigger legacy = HotkeyTrigger::rightOptionHold;
    // The newer key wins when both are readable. toJson never writes "trigger", so the next save
    // leaves only "hotkeyBinding".
    if (const Json* v = r.find("hotkeyBinding"); v && decodeValue(*v, stored))
        settings.hotkeyBinding = stored;
    else if (const Json* t = r.find("trigger"); t && decodeValue(*t, legacy))
        settings.hotkeyBinding = binding(legacy);
    else
        settings.hotkeyBinding = HotkeyBinding::rightOptionHold;

    settings.doubleTapLock = r.value("doubleTapLock", false);
    settings.appendTrailingSpace = r.value("appendTrailingSpace", false);
    settings.playSoundCues = r.value("playSoundCues", true);
    settings.micDeviceUID = r.optional<std::string>("micDeviceUID");
    settings.launchAtLogin = r.value("launchAtLogin", false);
    settings.hasOnboarded = r.value("hasOnboarded", false);
    settings.lastSeenCrashReport = r.optional<std::string>("lastSeenCrashReport");
    settings.menuBarHintsShown = r.value<std::int64_t>("menuBarHintsShown", 0);
    // The default depends on hasOnboarded, which must therefore be read first. Without a stored
    // choice, the button shows for someone who has not finished setup and stays hidden for someone
    // who has.
    settings.showDictateButton = r.value("showDictateButton", !settings.hasOnboarded);
    // An unreadable placement costs only the placement: the button goes back to its default place.
    settings.dictateButtonPlacement = r.lenient("dictateButtonPlacement", DictateButtonPlacement{});

    // Must come before the two fixed cleanup flags below, or the stored voice value would
    // overwrite them.
    settings.voice = r.value("voice", VoiceSettings::defaults());
    // Smart cleanup is always on and remote cleanup always off when settings are read.
    settings.voice.smartCleanup = true;
    settings.voice.cloudCleanup = false;

    settings.sttLocaleIdentifier = normalizedRecognitionLocale(r.optional<std::string>("sttLocaleIdentifier"));
    settings.readScreenContext = r.value("readScreenContext", true);
    settings.skipSmartCleanup = r.value("skipSmartCleanup", false);
    // Damaged styles cost only the styles.
    if (const Json* styles = r.find("styleRules"); !styles || !decodeValue(*styles, settings.styleRules))
        settings.styleRules = StyleRules{};
    // Losing the record only means the file's next delivery is taken as a first one.
    if (const Json* imported = r.find("agentConfigImport")) {
        // Decoded into a local first, so a damaged record leaves the field unset and never half
        // filled.
        AgentConfigImport decoded;
        if (decodeValue(*imported, decoded))
            settings.agentConfigImport = std::move(decoded);
    }

    // Asked only after the last read, so that a failure in any earlier one is still seen before
    // out is replaced.
    if (!r.ok())
        return false;
    out = std::move(settings);
    return true;
}

} // namespace orvane
