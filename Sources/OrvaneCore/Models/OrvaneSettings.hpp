#pragma once

#include "Base/JsonFwd.hpp"
#include "HotkeyKit/HotkeyBinding.hpp"
#include "HotkeyKit/HotkeyMachine.hpp"
#include "OrvaneCore/Models/AgentConfigImport.hpp"
#include "OrvaneCore/Models/DictateButtonPlacement.hpp"
#include "OrvaneCore/Models/StyleRules.hpp"
#include "ZuvavUde/VoiceSettings.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// The user's settings. Written strictly, read tolerantly: a missing key takes its default, a damaged
// binding costs only the binding, and the locale always reads as one of the three served ones.
struct OrvaneSettings {
    HotkeyBinding hotkeyBinding = HotkeyBinding::rightOptionHold;
    bool doubleTapLock = false;
    bool appendTrailingSpace = false;
    bool playSoundCues = true;
    std::optional<std::string> sttLocaleIdentifier = "en-US";
    std::optional<std::string> micDeviceUID;
    bool launchAtLogin = false;
    bool hasOnboarded = false;
    std::optional<std::string> lastSeenCrashReport;
    std::int64_t menuBarHintsShown = 0;
    VoiceSettings voice = VoiceSettings::defaults();
    bool readScreenContext = true;
    bool showDictateButton = true;
    DictateButtonPlacement dictateButtonPlacement;
    // Set when the app died while polishing a dictation; model cleanup stays off until cleared.
    bool skipSmartCleanup = false;
    // The per-app cleanup styles the user chose.
    StyleRules styleRules;
    // What the agent-config file last brought in; nothing before its first delivery.
    std::optional<AgentConfigImport> agentConfigImport;

    static constexpr double holdThreshold = 0.25;
    static constexpr double doubleTapWindow = 0.35;

    // Every field at its default; built once and shared.
    static const OrvaneSettings& defaults();

    // What the hotkey engine runs with; a change of it means the engine restarts.
    HotkeyMachine::Configuration hotkeyConfiguration() const;
    // The recognition locale's identifier, nothing when none is set.
    std::optional<std::string> recognitionLocale() const { return sttLocaleIdentifier; }

    bool operator==(const OrvaneSettings&) const = default;
};

// "en-US", "ko-KR" or "zh-CN" for the identifier's language; "en-US" for anything else.
std::string normalizedRecognitionLocale(const std::optional<std::string>& identifier);

Json toJson(const OrvaneSettings& settings);
bool decodeValue(const Json& value, OrvaneSettings& out);

// The cleanup namespace of the settings module; it holds nothing.
struct OrvaneCleanup {
    OrvaneCleanup() = delete;
};

} // namespace orvane
