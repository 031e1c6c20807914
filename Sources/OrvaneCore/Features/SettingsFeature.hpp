#pragma once

// Backs every settings surface: the one settings record, which the root keeps here, with what the
// screens show besides it (locales, microphones, language packs, Pro Dazav downloads); the learned
// terms and the permissions the screens show are the root's, lent to them (Records), and the root
// reads the permissions again when the screens ask. It writes no file: the root's step saves the record after any action that changed
// it and gives the services what differs.

#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"
#include "OrvaneCore/Clients/ProModelFilesClient.hpp"
#include "OrvaneCore/Models/DictationLanguage.hpp"
#include "OrvaneCore/Models/LearnedTerms.hpp"
#include "OrvaneCore/Models/OrvaneSettings.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "OrvaneCore/Models/ProVoiceInstallation.hpp"
#include "OrvaneCore/Models/ProVoicePlanner.hpp"
#include "Platform/Audio/AudioInputDevice.hpp"
#include "Platform/Speech/CaptureLocale.hpp"
#include "Store/BindingAction.hpp"
#include "Store/Channel.hpp"
#include "Store/Dependencies.hpp"
#include "Store/Effect.hpp"
#include "ZuvavUde/ProModelCompatibility.hpp"
#include "ZuvavUde/ProModelInstallEvent.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

struct SettingsFeature {
    struct State {
        struct LanguageInstall {
            DictationLanguage language = DictationLanguage::english;
            std::int64_t completedBytes = 0;
            std::int64_t totalBytes = 0;
            std::optional<std::string> failure;

            // Not clamped: 150 of 100 is 1.5.
            double fraction() const;
            bool operator==(const LanguageInstall&) const = default;
        };

        OrvaneSettings settings = OrvaneSettings::defaults();
        std::string newDictionaryTerm;
        std::vector<CaptureLocale> captureLocales;
        std::set<std::string> installedCleanupArtifacts;
        std::map<DictationLanguage, LanguageInstall> languageInstalls;
        std::optional<std::string> installedMergedCleanupVersion;
        std::optional<std::string> installedBaseVersion;
        std::map<std::string, std::string> installedAdapterVersions;
        std::vector<AudioInputDevice> inputDevices;
        ProModelInstallState proModel;
        ProModelCompatibility proModelCompatibility{ProModelCompatibility::Supported{}};
        ProVoicePlan proVoicePlan{{ProComponent::speech, ProComponent::cleanup}, {}, std::nullopt};
        ProVoiceInstallation proVoiceInstallation;
        // Read with the installation: the version each installed component was found at, and which
        // components a download could bring up to date.
        std::map<ProComponent, std::string> proVoiceInstalledVersions;
        std::vector<ProComponent> proVoicePublished;
        std::int64_t proVoiceCompletedBytes = 0;
        std::int64_t proVoiceTotalBytes = 0;
        std::vector<ProComponent> proVoicePending;
        // Read with the Pro model state; decides whether the privacy texts may say nothing leaves.
        bool remoteCleanupConfigured = false;

        std::optional<std::string> proVoiceVersionLabel() const;
        DictationLanguage dictationLanguage() const;
        std::vector<DictationLanguage> availableLanguages() const;
        // Whether a recogniser here hears the language: English always (the built-in model), any
        // other only when a capture locale of it is offered. Pro speech, which would hear more,
        // does not run on Linux, so a pack for a language no recogniser hears could clean nothing.
        bool recognises(DictationLanguage language) const;
        // Remote cleanup is configured and switched on: dictated text is sent to its endpoint.
        bool sendsTextForCleanup() const { return settings.voice.cloudCleanup && remoteCleanupConfigured; }
        bool isProModelBusy() const;

        bool operator==(const State&) const = default;
    };
    using LanguageInstall = State::LanguageInstall;

    // What the settings screens show of the root's records without owning them, lent by the root.
    struct Records {
        const LearnedTerms& learnedTerms;
        const PermissionsSnapshot& permissions;
    };

    using Binding = BindingAction<State>;
    // The binding a control sends: the record with one member changed, or the word field.
    static Binding setSettings(OrvaneSettings settings);
    static Binding setNewDictionaryTerm(std::string text);

    struct RefreshPermissions {
        bool operator==(const RefreshPermissions&) const = default;
    };
    struct LoadCaptureLocales {
        bool operator==(const LoadCaptureLocales&) const = default;
    };
    struct CaptureLocalesLoaded {
        std::vector<CaptureLocale> locales;
        bool operator==(const CaptureLocalesLoaded&) const = default;
    };
    struct InstalledCleanupArtifacts {
        std::set<std::string> identifiers;
        // Read by the same scan, so the reducer touches no file.
        CleanupArtifactStore::InstalledVersions versions;
        bool operator==(const InstalledCleanupArtifacts&) const = default;
    };
    struct InstallLanguage {
        DictationLanguage language = DictationLanguage::english;
        bool operator==(const InstallLanguage&) const = default;
    };
    struct LanguageInstallEvent {
        DictationLanguage language = DictationLanguage::english;
        ProModelInstallEvent event;
        bool operator==(const LanguageInstallEvent&) const = default;
    };
    struct LoadInputDevices {
        bool operator==(const LoadInputDevices&) const = default;
    };
    struct InputDevicesLoaded {
        std::vector<AudioInputDevice> devices;
        bool operator==(const InputDevicesLoaded&) const = default;
    };
    struct AddDictionaryTermTapped {
        bool operator==(const AddDictionaryTermTapped&) const = default;
    };
    struct RemoveDictionaryTerm {
        std::string term;
        bool operator==(const RemoveDictionaryTerm&) const = default;
    };
    struct RequestAccessibilityTapped {
        bool operator==(const RequestAccessibilityTapped&) const = default;
    };
    struct RequestCaptureTapped {
        bool operator==(const RequestCaptureTapped&) const = default;
    };
    struct OpenSettingsPaneTapped {
        PermissionAdvisory::SettingsPane pane = PermissionAdvisory::SettingsPane::accessibility;
        bool operator==(const OpenSettingsPaneTapped&) const = default;
    };
    struct ReplayOnboardingTapped {
        bool operator==(const ReplayOnboardingTapped&) const = default;
    };
    struct LearnFromSetupTapped {
        bool operator==(const LearnFromSetupTapped&) const = default;
    };
    struct ClearLearnedTermsTapped {
        bool operator==(const ClearLearnedTermsTapped&) const = default;
    };
    struct RefreshProModel {
        bool operator==(const RefreshProModel&) const = default;
    };
    struct DownloadProModelTapped {
        bool operator==(const DownloadProModelTapped&) const = default;
    };
    struct CancelProModelTapped {
        bool operator==(const CancelProModelTapped&) const = default;
    };
    struct RemoveProModelTapped {
        bool operator==(const RemoveProModelTapped&) const = default;
    };
    struct ProModelEvent {
        ProModelInstallEvent event;
        bool operator==(const ProModelEvent&) const = default;
    };
    struct ProModelPrepared {
        std::string version;
        bool operator==(const ProModelPrepared&) const = default;
    };
    struct LearnFromSetupRequested {
        bool operator==(const LearnFromSetupRequested&) const = default;
    };
    struct ClearLearnedTermsRequested {
        bool operator==(const ClearLearnedTermsRequested&) const = default;
    };
    struct ReplayOnboardingRequested {
        bool operator==(const ReplayOnboardingRequested&) const = default;
    };
    // The permissions may have changed (a refresh, or a request the user answered): the root reads them.
    struct PermissionsReadRequested {
        bool operator==(const PermissionsReadRequested&) const = default;
    };
    using DelegateAction = std::variant<LearnFromSetupRequested, ClearLearnedTermsRequested, ReplayOnboardingRequested,
                                        PermissionsReadRequested>;
    struct Delegate {
        DelegateAction action;
        bool operator==(const Delegate&) const = default;
    };

    using Action =
        std::variant<Binding, RefreshPermissions, LoadCaptureLocales, CaptureLocalesLoaded, InstalledCleanupArtifacts,
                     InstallLanguage, LanguageInstallEvent, LoadInputDevices, InputDevicesLoaded,
                     AddDictionaryTermTapped, RemoveDictionaryTerm, RequestAccessibilityTapped, RequestCaptureTapped,
                     OpenSettingsPaneTapped, ReplayOnboardingTapped, LearnFromSetupTapped, ClearLearnedTermsTapped,
                     RefreshProModel, DownloadProModelTapped, CancelProModelTapped, RemoveProModelTapped,
                     ProModelEvent, ProModelPrepared, Delegate>;

    static Effect<Action> reduce(State& state, const Action& action);

    // Locale identifiers by their names in the user's language, as a file browser sorts.
    static std::vector<CaptureLocale> sortedLocales(std::vector<CaptureLocale> locales);
    // The system default first, then by name, as a file browser sorts (9 before 10).
    static std::vector<AudioInputDevice> sortedDevices(std::vector<AudioInputDevice> devices);
};

std::ostream& operator<<(std::ostream& out, const SettingsFeature::Action& action);
std::ostream& operator<<(std::ostream& out, const SettingsFeature::State& state);

} // namespace orvane
