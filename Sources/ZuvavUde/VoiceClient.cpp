#include "ZuvavUde/VoiceClient.hpp"

#include "ZuvavUde/CloudCleanupClient.hpp"
#include "ZuvavUde/ProVoiceCleanupClient.hpp"
#include "ZuvavUde/SmartCleanup.hpp"
#include "ZuvavUde/SystemLanguageModelClient.hpp"

#include "Base/Text.hpp"

#include <memory>

namespace orvane {

namespace {

// A model answer counts when it is not blank; it then gets the dictionary's spellings.
std::optional<std::string> usableAnswer(const std::optional<std::string>& answer,
                                        const std::vector<std::string>& dictionary)
{
    if (!answer)
        return std::nullopt;
    const std::string trimmed = text::trimmed(*answer);
    if (trimmed.empty())
        return std::nullopt;
    return SmartCleanup::enforceTerms(trimmed, dictionary);
}

} // namespace

std::string cleanupLadder(const std::string& text, const VoiceSettings& settings)
{
    const std::string flat = text::collapsedWhitespace(text);
    if (flat.empty())
        return flat;

    const auto cloud = dependency<CloudCleanupClient>();
    const auto pro = dependency<ProVoiceCleanupClient>();
    const auto model = dependency<SystemLanguageModelClient>();
    const auto& dictionary = settings.customDictionary;

    // Decided once: a failing rung does not reopen or close the others.
    const bool remoteOpen = settings.cloudCleanup && cloud.isConfigured();
    const bool proOpen = settings.proVoiceModel && pro.isAvailable();
    const bool systemOpen = settings.smartCleanup && model.isAvailable();

    // Every rung gets the raw transcript; only the floor collapses it.
    if (remoteOpen) {
        const CloudCleanupResult result = cloud.clean(text, settings);
        if (const auto* answer = std::get_if<std::string>(&result)) {
            if (auto usable = usableAnswer(*answer, dictionary))
                return *usable;
        }
    }
    if (proOpen) {
        if (auto usable = usableAnswer(pro.clean(text, settings), dictionary))
            return *usable;
    }
    if (systemOpen) {
        if (auto usable = usableAnswer(SmartCleanup::systemModelCleanup(text, settings, model), dictionary))
            return *usable;
    }

    if (settings.inlineNormalization)
        return SmartCleanup::ruleBasedCleanup(text, dictionary);
    return SmartCleanup::minimalCleanup(text, dictionary);
}

ChannelConsumer<VoiceTranscript> VoiceClient::finishedStream()
{
    auto channel = Channel<VoiceTranscript>::make();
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
