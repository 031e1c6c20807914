/*
 * Connects cleanup requests to a model runner. A live clean builds the system prompt from the
 * voice settings and the user prompt from the text, sends both with the locale's language to the
 * runner and sanitizes what comes back. Availability is judged from the cleanup artifacts instead,
 * without asking the runner.
 */
#include "OrvaneCore/Clients/ProCleanupClient.hpp"

#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

namespace orvane {

ProCleanupClient ProCleanupClient::inert()
{
    return {
        .isAvailable = [](const Locale&) { return false; },
        .clean = [](const std::string&, const VoiceSettings&, const Locale&) -> std::optional<std::string> {
            return std::nullopt;
        },
        .prewarm = [](const Locale&) {},
    };
}

DictationLanguage ProCleanupClient::language(const Locale& locale)
{
    // A missing locale and one that maps to no language both fall through to English, so callers
    // need no case for an unknown language.
    if (locale) {
        if (auto language = dictationLanguage(*locale))
            return *language;
    }
    return DictationLanguage::english;
}

ProCleanupClient ProCleanupClient::live(ProCleanupRunner runner)
{
    return {
        .isAvailable =
            [](const Locale& locale) { return CleanupArtifactStore::resolve(language(locale)).has_value(); },
        .clean = [runner](const std::string& text, const VoiceSettings& voice,
                          const Locale& locale) -> std::optional<std::string> {
            const auto system = SmartCleanup::systemPrompt(voice.customDictionary, voice.cleanupContext);
            const auto user = SmartCleanup::userPrompt(text);
            const auto answer = runner.clean(system, user, language(locale));
            // No answer stays distinct from an empty one: nullopt goes back as it is, and only a
            // real answer is sanitized.
            if (!answer)
                return std::nullopt;
            return SmartCleanup::sanitize(*answer);
        },
        .prewarm = [runner](const Locale& locale) { runner.prewarm(language(locale)); },
    };
}

} // namespace orvane
