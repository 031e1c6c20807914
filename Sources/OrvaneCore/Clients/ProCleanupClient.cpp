#include "OrvaneCore/Clients/ProCleanupClient.hpp"

#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"
#include "OrvaneCore/Clients/RecordStores.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

namespace orvane {

ProCleanupClient ProCleanupClient::inert()
{
    return {
        .isAvailable = [] { return false; },
        .clean = [](const std::string&, const VoiceSettings&) -> std::optional<std::string> { return std::nullopt; },
        .prewarm = [] {},
    };
}

DictationLanguage ProCleanupClient::currentLanguage(const SettingsLoader& settings)
{
    const auto stored = settings ? settings() : SettingsPersistence::live().load();
    if (stored && stored->sttLocaleIdentifier) {
        if (auto language = dictationLanguage(*stored->sttLocaleIdentifier))
            return *language;
    }
    return DictationLanguage::english;
}

ProCleanupClient ProCleanupClient::live(ProCleanupRunner runner, SettingsLoader settings)
{
    return {
        .isAvailable = [settings] { return CleanupArtifactStore::resolve(currentLanguage(settings)).has_value(); },
        .clean = [runner](const std::string& text, const VoiceSettings& voice) -> std::optional<std::string> {
            const auto system = SmartCleanup::systemPrompt(voice.customDictionary, voice.cleanupContext);
            const auto user = SmartCleanup::userPrompt(text);
            const auto answer = runner.clean(system, user);
            if (!answer)
                return std::nullopt;
            return SmartCleanup::sanitize(*answer);
        },
        .prewarm = [runner] { runner.prewarm(); },
    };
}

} // namespace orvane
