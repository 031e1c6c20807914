/*
 * Turns a dictated transcript into clean text by trying the cloud service first and local work
 * second, and builds the live and inert clients. The live client plugs that ladder in as its
 * cleanup. Both clients hand out a dictation stream that has already ended, so a consumer waits
 * for nothing.
 */
#include "ZuvavUde/VoiceClient.hpp"

#include "ZuvavUde/CloudCleanupClient.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

#include "Base/Text.hpp"

namespace orvane {

std::string cleanupLadder(const std::string& text, const VoiceSettings& settings)
{
    // Serves twice: whitespace-only input returns here as empty text before any remote call, and
    // the same string is the last fallback below.
    const std::string flat = text::collapsedWhitespace(text);
    if (flat.empty())
        return flat;

    const auto cloud = dependency<CloudCleanupClient>();
    const auto& dictionary = settings.customDictionary;

    // The remote endpoint gets the raw transcript; only the floor collapses it.
    if (settings.cloudCleanup && cloud.isConfigured()) {
        const CloudCleanupResult result = cloud.clean(text, settings);
        if (const auto* answer = std::get_if<std::string>(&result)) {
            // A blank answer counts as none: " \n" trims to "" and control falls through to the
            // local floor, just as when the result holds no string.
            if (std::string trimmed = text::trimmed(*answer); !trimmed.empty())
                return settings.inlineNormalization ? SmartCleanup::enforceTerms(trimmed, dictionary) : trimmed;
        }
    }

    if (settings.inlineNormalization)
        return SmartCleanup::ruleBasedCleanup(text, dictionary);
    return flat;
}

ChannelConsumer<VoiceTranscript> VoiceClient::finishedStream()
{
    auto channel = Channel<VoiceTranscript>::make();
    // Finished before the consumer is handed over, so no transcript can ever arrive on it.
    channel.producer.finish();
    return std::move(channel.consumer);
}

VoiceClient VoiceClient::live()
{
    return {
        .requestAuthorization = [] { return false; },
        .startDictation = [](const VoiceSettings&) { return finishedStream(); },
        .stopDictation = [] {},
        .speak = [](const std::string&, const VoiceSettings&) {},
        .stopSpeaking = [] {},
        .availableVoices = [] { return std::vector<VoiceOption>{}; },
        .cleanupTranscript = cleanupLadder,
    };
}

VoiceClient VoiceClient::inert()
{
    return {
        .requestAuthorization = [] { return true; },
        .startDictation = [](const VoiceSettings&) { return finishedStream(); },
        .stopDictation = [] {},
        .speak = [](const std::string&, const VoiceSettings&) {},
        .stopSpeaking = [] {},
        .availableVoices = [] { return std::vector<VoiceOption>{}; },
        .cleanupTranscript = [](const std::string& text, const VoiceSettings&) { return text; },
    };
}

} // namespace orvane
