#pragma once

// Voice and cleanup options, embedded in the settings record under "voice".

#include "Base/JsonFwd.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Which system prompt model cleanup uses.
enum class CleanupContext { coding, prose };

std::string_view rawValue(CleanupContext context);
// Exact and case-sensitive: "coding" or "prose".
std::optional<CleanupContext> cleanupContextFromRaw(std::string_view raw);
const std::array<CleanupContext, 2>& allCleanupContexts();

struct VoiceSettings {
    bool enabled = true;
    bool speakResponses = false;
    std::optional<std::string> voiceIdentifier;
    bool autoSubmit = true;
    bool smartCleanup = true;
    // In the user's order, as given: blanks and duplicates are dropped where the terms are used.
    std::vector<std::string> customDictionary;
    bool cloudCleanup = false;
    bool proVoiceModel = false;
    CleanupContext cleanupContext = CleanupContext::coding;
    bool inlineNormalization = true;

    // Every field at its default; built once and shared.
    static const VoiceSettings& defaults();

    bool operator==(const VoiceSettings&) const = default;
};

// The ten keys in field order; "voiceIdentifier" only when present.
Json toJson(const VoiceSettings& settings);
// Missing or null keys take their defaults; a wrong type fails the whole record, except
// "cleanupContext", which falls back to coding.
bool decodeValue(const Json& value, VoiceSettings& out);

} // namespace orvane
