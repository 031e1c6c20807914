/*
 * Holds the state changes and background work behind the settings screens. The reducer alters
 * State at once and hands slow work (device lists, permission requests, downloads, disk scans) to
 * effects, whose results come back as further actions. Language packs and the Pro download take
 * turns through the ModelInstallGate, and so does removing the Pro models. A Pro download walks a
 * pending list: each installed component advances it, and the last one leads to a prewarm and then
 * to the finished record. What belongs to the root, such as permissions and learned terms, leaves
 * as a Delegate action that the reducer itself ignores.
 */
#include "OrvaneCore/Features/SettingsFeature.hpp"

#include "Base/Text.hpp"
#include "CaptureKit/CaptureClient.hpp"
#include "CaptureKit/LanguageChoice.hpp"
#include "CaptureKit/ProSpeechClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "OrvaneCore/Clients/ModelInstallGate.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/ProModelClient.hpp"
#include "Store/IssueReporter.hpp"
#include "Store/Overloaded.hpp"
#include "ZuvavUde/CloudCleanupClient.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

namespace orvane {

namespace {

using E = Effect<SettingsFeature::Action>;
using State = SettingsFeature::State;

enum class CancelID { proModelDownload, languageInstall };

// Gives each language its own cancel key, so that installs of two languages do not share one. The
// offset keeps these values clear of the enumerators' own 0 and 1: a language with value 3 gets
// 103.
CancelKey languageInstallID(DictationLanguage language)
{
    return CancelKey(typeid(CancelID), 100 + static_cast<std::uint64_t>(language));
}

// Wraps a request for the root as an ordinary action. It passes through reduce like the others,
// where the Delegate branch leaves the state alone.
E report(SettingsFeature::DelegateAction action)
{
    return E::send(SettingsFeature::Delegate{std::move(action)});
}

// The ordering a file browser uses: by the user's language, case-insensitive, digits as numbers.
class StandardOrder {
public:
    // Chooses the collator once, so that a sort makes it a single time and not for each
    // comparison. If ICU cannot supply one, the object still works and less falls back to
    // case-folded text.
    StandardOrder()
    {
        UErrorCode status = U_ZERO_ERROR;
        // The C locale's tailoring orders by code point, capitals first; the root order is what
        // a user without a language setting expects.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX" || std::string_view(locale.getLanguage()).empty())
            locale = icu::Locale::getRoot();
        collator_.reset(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status)) {
            collator_.reset();
            return;
        }
        // Secondary strength still tells accents apart but not capitals: "usb mic" and "USB Mic"
        // compare as equal, so neither is less than the other and a stable sort leaves them in the
        // order they came.
        collator_->setStrength(icu::Collator::SECONDARY);
        // Compares runs of digits by value, which puts "Mic 9" before "Mic 10".
        collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    // A strict "comes before", as std::stable_sort requires: equal names give false both ways
    // round.
    bool less(const std::string& a, const std::string& b) const
    {
        // The fallback ignores case but has no numeric rule, so here "Mic 10" sorts before "Mic
        // 9".
        if (!collator_)
            return text::caseFolded(a) < text::caseFolded(b);
        UErrorCode status = U_ZERO_ERROR;
        return collator_->compareUTF8(a, b, status) == UCOL_LESS;
    }

private:
    // Null when ICU could not create a collator; less checks this before each use.
    std::unique_ptr<icu::Collator> collator_;
};

// The request runs on a worker (it may wait for the user's answer); the root reads the permissions after it.
E requestThenReadPermissions(std::function<void()> request)
{
    return E::run([request = std::move(request)](Send<SettingsFeature::Action> send) {
        // The call has to return before the Delegate goes out, or the root would read the
        // permissions as they were before the request.
        request();
        send(SettingsFeature::Delegate{SettingsFeature::PermissionsReadRequested{}});
    });
}

// Reads the disk on the effect's side and sends identifiers and versions together in one action,
// so the reducer replaces all of them in the same step.
void sendArtifactScan(const ProModelFilesClient& files, const Send<SettingsFeature::Action>& send)
{
    send(SettingsFeature::InstalledCleanupArtifacts{files.installedAdapters(), files.installedVersions()});
}

// The version named by the speech catalog, not one found on disk. The versions found are kept per
// component in proVoiceInstalledVersions.
std::string proInstalledVersion() { return OrvaneProModelHost::speechCatalog().version; }

// Judges the installed versions against the components of the current plan, so proVoicePlan must
// be up to date before this is called. The reader needs the map first; only then is it moved into
// the state.
void readProVoiceInstallation(State& state, std::map<ProComponent, std::string> versions)
{
    state.proVoiceInstallation = ProVoiceInstallationReader::read(state.proVoicePlan.components, versions);
    state.proVoiceInstalledVersions = std::move(versions);
}

// The record as the Pro models need it once a run has put every component in place.
E finishProRun(State& state, std::string version)
{
    state.proModel.value = ProModelInstallState::Installed{std::move(version)};
    // Read again from the client, because the run has just changed what is installed.
    readProVoiceInstallation(state, dependency<ProModelClient>().installedComponentVersions());
    // Finishing a run also switches the Pro voice setting on, including when the download found
    // nothing left to fetch.
    state.settings.voice.proVoiceModel = true;
    return E::none();
}

// Records a pack install at zero bytes, then runs it as an effect that forwards each event with
// its language. The inner block ends the gate turn before the artifact scan, so another install
// need not wait for the scan.
E installLanguage(State& state, DictationLanguage language)
{
    // Overwrites an entry left by an earlier try, so a retry starts without the old failure text.
    state.languageInstalls[language] = SettingsFeature::LanguageInstall{language, 0, 0, std::nullopt};
    return E::run([files = dependency<ProModelFilesClient>(), language](Send<SettingsFeature::Action> send,
                                                                          const CancellationToken& token) {
        {
            // The pack and the Pro download both write the shared base model: one at a time.
            const auto gate = dependency<ModelInstallGate>();
            // Waits here while another install has the turn. If the token is cancelled first, the
            // turn may not be held, and nothing must be written then.
            ModelInstallGate::Turn turn(*gate, token);
            if (!turn.held())
                return;
            auto events = files.installLanguage(language);
            while (auto event = events.next(token))
                send(SettingsFeature::LanguageInstallEvent{language, *event});
        }
        // The scan also follows a failed install, since the loop simply ends after the last event;
        // only cancellation skips it.
        if (!send.isCancelled())
            sendArtifactScan(files, send);
    })
        .cancellable(languageInstallID(language), true);
}

// Keeps the per-language entry in step with its install. An entry means a pack is under way or has
// failed; success erases it, and the scan that follows makes the pack known as installed.
void applyLanguageEvent(State& state, const SettingsFeature::LanguageInstallEvent& action)
{
    // May be end() if there is no entry. Progress and Failed go through operator[], which creates
    // one, while Installed has to check before erasing.
    auto entry = state.languageInstalls.find(action.language);
    std::visit(overloaded{
                   [&](const ProModelInstallEvent::Progress& progress) {
                       state.languageInstalls[action.language] = {action.language, progress.completedBytes,
                                                                  progress.totalBytes, std::nullopt};
                   },
                   [](const ProModelInstallEvent::Verifying&) {},
                   [&](const ProModelInstallEvent::Installed&) {
                       if (entry != state.languageInstalls.end())
                           state.languageInstalls.erase(entry);
                   },
                   [&](const ProModelInstallEvent::Failed& failed) {
                       // The byte counts return to zero with the failure, so fraction() gives 0
                       // and not the point where the download stopped.
                       state.languageInstalls[action.language] = {action.language, 0, 0, failed.reason};
                   },
               },
               action.event.value);
}

// Rebuilds everything the Pro section shows from hardware, disk and client. The order matters: the
// plan needs the available components, the installation needs the plan, and the final state needs
// the installation.
void refreshProModel(State& state)
{
    const auto files = dependency<ProModelFilesClient>();
    const auto facts = files.hardware();
    state.proModelCompatibility = ProModelRequirements::compatibility(
        facts.isAppleSilicon, facts.physicalMemoryBytes, facts.freeDiskBytes, ProModelFacts::cleanupDownloadBytes(),
        ProModelFacts::residentBytes, ProModelRequirements::minimumMemoryBytes,
        ProModelRequirements::comfortableMemoryBytes, "computer");
    const auto client = dependency<ProModelClient>();
    // A component already installed needs no download, published or not. Any installed version
    // counts, as the runners load whatever version is installed: an older one is shown as such.
    state.proVoicePublished = ProVoice::publishedComponents();
    // Published components plus installed ones, without duplicates. With speech published and
    // cleanup only installed, the planner is offered both.
    auto available = state.proVoicePublished;
    auto versions = client.installedComponentVersions();
    for (const auto& [component, version] : versions)
        if (std::find(available.begin(), available.end(), component) == available.end())
            available.push_back(component);
    state.proVoicePlan = ProVoicePlanner::plan(facts.isAppleSilicon, facts.physicalMemoryBytes, facts.freeDiskBytes,
                                               ProVoice::runnableComponents(), available);
    // The last use of versions, which is moved away here.
    readProVoiceInstallation(state, std::move(versions));
    // With the setting on as well, dictated text leaves the computer.
    state.remoteCleanupConfigured = dependency<CloudCleanupClient>().isConfigured();
    // A run in progress owns proModel; overwriting it here would replace its progress with Absent
    // or Installed. Any other state is recomputed, so a refresh also clears an earlier Failed.
    if (state.isProModelBusy())
        return;
    if (std::holds_alternative<ProVoiceInstallation::None>(state.proVoiceInstallation.value))
        state.proModel.value = ProModelInstallState::Absent{};
    else
        state.proModel.value = ProModelInstallState::Installed{proInstalledVersion()};
}

// Starts a run for the planned components that are not installed yet. It does nothing if the
// computer cannot run them, the plan is empty or a run is already busy. Because the list is worked
// out afresh each time, a new try after a failure leaves out the components that did get
// installed.
E downloadProModel(State& state)
{
    if (!state.proModelCompatibility.canRun() || state.proVoicePlan.components.empty() || state.isProModelBusy())
        return E::none();
    const auto client = dependency<ProModelClient>();
    const auto installed = client.installedComponents();
    std::vector<ProComponent> pending;
    for (auto component : state.proVoicePlan.components)
        if (!installed.contains(component))
            pending.push_back(component);
    // The effect installs from its own copy of this list while applyProEvent takes entries off the
    // front of the state's, so both must keep the same order.
    state.proVoicePending = pending;
    state.proVoiceCompletedBytes = 0;
    state.proVoiceTotalBytes = ProVoice::downloadBytes(pending);
    // Everything is already in place: there is nothing to fetch, so there is no progress to show.
    if (pending.empty())
        return E::merge({E::cancel(CancelID::proModelDownload), finishProRun(state, proInstalledVersion())});
    state.proModel.value = ProModelInstallState::Downloading{{0, state.proVoiceTotalBytes, std::nullopt}};
    return E::run([client, pending](Send<SettingsFeature::Action> send, const CancellationToken& token) {
        const auto gate = dependency<ModelInstallGate>();
        // One turn covers the whole list, so a language pack cannot start between two components.
        ModelInstallGate::Turn turn(*gate, token);
        if (!turn.held())
            return;
        for (auto component : pending) {
            // Checked before each component, so a cancelled run does not begin the next one.
            if (token.isCancelled())
                return;
            auto events = client.installComponent(component);
            while (auto event = events.next(token)) {
                send(SettingsFeature::ProModelEvent{*event});
                // A failure ends the run and gives up the turn; the components after it are not
                // tried.
                if (std::holds_alternative<ProModelInstallEvent::Failed>(event->value))
                    return;
            }
        }
    })
        .cancellable(CancelID::proModelDownload, true);
}

// Turns events about single components into progress for the whole run. Say speech counts 300
// bytes and cleanup 200: 100 bytes into speech shows 100 of 500, its Installed event raises the
// completed sum to 300, and 50 bytes into cleanup shows 350 of 500.
E applyProEvent(State& state, const ProModelInstallEvent& event)
{
    return std::visit(
        overloaded{
            [&](const ProModelInstallEvent::Progress& progress) {
                state.proModel.value = ProModelInstallState::Downloading{
                    {state.proVoiceCompletedBytes + progress.completedBytes, state.proVoiceTotalBytes,
                     progress.bytesPerSecond}};
                return E::none();
            },
            [&](const ProModelInstallEvent::Verifying&) {
                state.proModel.value = ProModelInstallState::Installing{};
                return E::none();
            },
            [&](const ProModelInstallEvent::Failed& failed) {
                state.proModel.value = ProModelInstallState::Failed{failed.reason};
                return E::none();
            },
            [&](const ProModelInstallEvent::Installed& installed) {
                if (!state.proVoicePending.empty()) {
                    // The finished component is added at its full download size before it leaves
                    // the list, since the next component's progress counts from zero again.
                    state.proVoiceCompletedBytes += ProVoice::downloadBytes(state.proVoicePending.front());
                    state.proVoicePending.erase(state.proVoicePending.begin());
                }
                if (!state.proVoicePending.empty()) {
                    state.proModel.value = ProModelInstallState::Downloading{
                        {state.proVoiceCompletedBytes, state.proVoiceTotalBytes, std::nullopt}};
                    return E::none();
                }
                // Only the last component gets here. The state stays busy until the prewarm is
                // over and ProModelPrepared reaches finishProRun; the version passed on is the one
                // in this last event.
                state.proModel.value = ProModelInstallState::Preparing{};
                // Carries the download's cancel id, so cancelling or removing the Pro models
                // applies to this step too.
                return E::run([speech = dependency<ProSpeechClient>(),
                               version = installed.version](Send<SettingsFeature::Action> send) {
                           speech.prewarm();
                           send(SettingsFeature::ProModelPrepared{version});
                       })
                    .cancellable(CancelID::proModelDownload);
            },
        },
        event.value);
}

// Shows the models as absent at once, while the files go later, when the effect gets its turn.
E removeProModel(State& state)
{
    state.proModel.value = ProModelInstallState::Absent{};
    return E::merge({E::cancel(CancelID::proModelDownload),
                     E::run([client = dependency<ProModelClient>()](Send<SettingsFeature::Action>) {
                         // Not cancellable: it must not give up its turn, only wait for it. A
                         // cancelled download may still be writing until its turn ends.
                         const auto gate = dependency<ModelInstallGate>();
                         ModelInstallGate::Turn turn(*gate, CancellationToken());
                         client.remove();
                     })});
}

E addDictionaryTerm(State& state)
{
    const auto term = text::trimmed(state.newDictionaryTerm);
    // The field is emptied even if the word turns out to be blank or already listed.
    state.newDictionaryTerm.clear();
    auto& dictionary = state.settings.voice.customDictionary;
    // Compared in NFC: "café" typed precomposed or with a combining accent is one word, which would
    // otherwise show twice, looking the same.
    const auto same = [&](const std::string& entry) { return text::equalNFC(entry, term); };
    if (term.empty() || std::any_of(dictionary.begin(), dictionary.end(), same))
        return E::none();
    dictionary.push_back(term);
    return E::none();
}

} // namespace

double SettingsFeature::State::LanguageInstall::fraction() const
{
    // Before the first progress event the total is 0, and dividing by it would give no usable
    // number.
    if (totalBytes <= 0)
        return 0;
    return static_cast<double>(completedBytes) / static_cast<double>(totalBytes);
}

// A base with at least one adapter takes precedence over a merged model when both are installed. A
// base without adapters does not count, and the merged version is tried next.
std::optional<std::string> SettingsFeature::State::proVoiceVersionLabel() const
{
    if (installedBaseVersion && !installedAdapterVersions.empty())
        return "Orvane Pro Dazav v2.0";
    if (installedMergedCleanupVersion)
        return "Orvane Pro Dazav v1.0";
    return std::nullopt;
}

DictationLanguage SettingsFeature::State::dictationLanguage() const
{
    if (!settings.sttLocaleIdentifier)
        return DictationLanguage::english;
    // The qualifier is needed: inside this method the plain name finds the member, which takes no
    // argument. An identifier that maps to no known language falls back to English, as an unset
    // one does.
    return orvane::dictationLanguage(*settings.sttLocaleIdentifier).value_or(DictationLanguage::english);
}

std::vector<DictationLanguage> SettingsFeature::State::availableLanguages() const
{
    return orvane::availableLanguages(installedCleanupArtifacts);
}

// Until the capture locales have been loaded, this is true for English alone.
bool SettingsFeature::State::recognises(DictationLanguage language) const
{
    if (language == DictationLanguage::english)
        return true;
    return std::any_of(captureLocales.begin(), captureLocales.end(), [language](const CaptureLocale& locale) {
        return orvane::dictationLanguage(locale.identifier) == language;
    });
}

// The three stages of a run that must not be disturbed; both refreshProModel and downloadProModel
// hold back on it.
bool SettingsFeature::State::isProModelBusy() const
{
    return std::holds_alternative<ProModelInstallState::Downloading>(proModel.value)
        || std::holds_alternative<ProModelInstallState::Installing>(proModel.value)
        || std::holds_alternative<ProModelInstallState::Preparing>(proModel.value);
}

SettingsFeature::Binding SettingsFeature::setSettings(OrvaneSettings settings)
{
    // Only describes the change. The Binding branch in reduce does nothing, so the value is not
    // written to the state there.
    return Binding::set(&State::settings, std::move(settings), "settings");
}

SettingsFeature::Binding SettingsFeature::setNewDictionaryTerm(std::string text)
{
    return Binding::set(&State::newDictionaryTerm, std::move(text), "newDictionaryTerm");
}

// Works out each display name once and sorts the pairs by it, rather than looking names up in
// every comparison. Locales with equal names keep their incoming order.
std::vector<CaptureLocale> SettingsFeature::sortedLocales(std::vector<CaptureLocale> locales)
{
    const StandardOrder order;
    const std::string display = icu::Locale::getDefault().getName();
    std::vector<std::pair<std::string, CaptureLocale>> named;
    // std::move is only a cast at this point. The locale is moved inside emplace_back, after its
    // identifier has been read for the name.
    for (auto& locale : locales)
        named.emplace_back(localeDisplayName(locale.identifier, display), std::move(locale));
    std::stable_sort(named.begin(), named.end(),
                     [&](const auto& a, const auto& b) { return order.less(a.first, b.first); });
    std::vector<CaptureLocale> sorted;
    for (auto& entry : named)
        sorted.push_back(std::move(entry.second));
    return sorted;
}

std::vector<AudioInputDevice> SettingsFeature::sortedDevices(std::vector<AudioInputDevice> devices)
{
    const StandardOrder order;
    std::stable_sort(devices.begin(), devices.end(), [&](const AudioInputDevice& a, const AudioInputDevice& b) {
        // Decides only when exactly one of the two is the default. With "Mic 10", "Mic 9" and a
        // default "USB", the result is USB, Mic 9, Mic 10.
        if (a.isSystemDefault != b.isSystemDefault)
            return a.isSystemDefault;
        return order.less(a.name, b.name);
    });
    return devices;
}

// The visit has no catch-all branch, so an action added to the variant needs a branch here before
// this compiles. Clients are mostly looked up here and captured by value, which lets an effect run
// without touching State.
Effect<SettingsFeature::Action> SettingsFeature::reduce(State& state, const Action& action)
{
    return std::visit(
        overloaded{
            [&](const Binding&) { return E::none(); },
            [&](const RefreshPermissions&) { return report(PermissionsReadRequested{}); },
            [&](const LoadCaptureLocales&) {
                // Loaded once: a filled list skips the artifact scan as well, while an empty
                // result is asked for again next time.
                if (!state.captureLocales.empty())
                    return E::none();
                return E::run([capture = dependency<CaptureClient>(),
                               files = dependency<ProModelFilesClient>()](Send<Action> send) {
                    send(CaptureLocalesLoaded{capture.supportedLocales()});
                    sendArtifactScan(files, send);
                });
            },
            [&](const CaptureLocalesLoaded& loaded) {
                state.captureLocales = sortedLocales(loaded.locales);
                return E::none();
            },
            [&](const InstalledCleanupArtifacts& scanned) {
                state.installedCleanupArtifacts = scanned.identifiers;
                state.installedMergedCleanupVersion = scanned.versions.legacy;
                state.installedBaseVersion = scanned.versions.base;
                state.installedAdapterVersions = scanned.versions.adapters;
                return E::none();
            },
            [&](const InstallLanguage& install) { return installLanguage(state, install.language); },
            [&](const LanguageInstallEvent& event) {
                applyLanguageEvent(state, event);
                return E::none();
            },
            [&](const LoadInputDevices&) {
                // Has no such check, so each request reads the devices afresh and picks up a
                // microphone plugged in since.
                return E::run([capture = dependency<CaptureClient>()](Send<Action> send) {
                    send(InputDevicesLoaded{capture.availableInputDevices()});
                });
            },
            [&](const InputDevicesLoaded& loaded) {
                state.inputDevices = sortedDevices(loaded.devices);
                return E::none();
            },
            [&](const AddDictionaryTermTapped&) { return addDictionaryTerm(state); },
            [&](const RemoveDictionaryTerm& remove) {
                std::erase(state.settings.voice.customDictionary, remove.term);
                return E::none();
            },
            [&](const RequestAccessibilityTapped&) {
                return requestThenReadPermissions([hotkey = dependency<HotkeyClient>()] { hotkey.requestTrust(); });
            },
            [&](const RequestCaptureTapped&) {
                return requestThenReadPermissions(
                    [capture = dependency<CaptureClient>()] { capture.requestAuthorization(); });
            },
            [&](const OpenSettingsPaneTapped& open) {
                return E::run([client = dependency<OpenSettingsPaneClient>(), pane = open.pane](Send<Action>) {
                    client.open(pane);
                });
            },
            [&](const ReplayOnboardingTapped&) { return report(ReplayOnboardingRequested{}); },
            [&](const LearnFromSetupTapped&) { return report(LearnFromSetupRequested{}); },
            [&](const ClearLearnedTermsTapped&) { return report(ClearLearnedTermsRequested{}); },
            [&](const RefreshProModel&) {
                refreshProModel(state);
                return E::none();
            },
            [&](const DownloadProModelTapped&) { return downloadProModel(state); },
            [&](const CancelProModelTapped&) {
                state.proModel.value = ProModelInstallState::Absent{};
                return E::cancel(CancelID::proModelDownload);
            },
            [&](const RemoveProModelTapped&) { return removeProModel(state); },
            [&](const ProModelEvent& event) { return applyProEvent(state, event.event); },
            [&](const ProModelPrepared& prepared) { return finishProRun(state, prepared.version); },
            [&](const Delegate&) {
                // The root's to handle.
                return E::none();
            },
        },
        action);
}

namespace {

// Indexed by the variant's index, so the names must stay in the order of the alternatives in
// Action; inserting one there without a name here shifts every later name. A leading underscore
// marks results that effects send back.
const char* const actionNames[] = {
    "binding",          "refreshPermissions",      "loadCaptureLocales",   "_captureLocales",
    "_installedCleanupArtifacts", "installLanguage", "_languageInstallEvent", "loadInputDevices",
    "_inputDevices",    "addDictionaryTermTapped", "removeDictionaryTerm", "requestAccessibilityTapped",
    "requestCaptureTapped", "openSettingsPaneTapped", "replayOnboardingTapped", "learnFromSetupTapped",
    "clearLearnedTermsTapped", "refreshProModel", "downloadProModelTapped", "cancelProModelTapped",
    "removeProModelTapped", "_proModelEvent", "_proModelPrepared", "delegate"};

} // namespace

std::ostream& operator<<(std::ostream& out, const SettingsFeature::Action& action)
{
    out << actionNames[action.index()];
    std::visit(overloaded{
                   [&](const SettingsFeature::Binding& binding) { out << "(" << binding << ")"; },
                   [&](const SettingsFeature::LanguageInstallEvent& event) {
                       out << "(" << languageCode(event.language) << ", " << event.event << ")";
                   },
                   [&](const SettingsFeature::ProModelEvent& event) { out << "(" << event.event << ")"; },
                   [&](const SettingsFeature::ProModelPrepared& prepared) { out << "(" << prepared.version << ")"; },
                   [&](const SettingsFeature::RemoveDictionaryTerm& remove) { out << "(" << remove.term << ")"; },
                   [&](const SettingsFeature::InstallLanguage& install) {
                       out << "(" << languageCode(install.language) << ")";
                   },
                   [&](const SettingsFeature::Delegate& delegate) {
                       // Follows the order of DelegateAction in the same way.
                       const char* names[] = {"learnFromSetupRequested", "clearLearnedTermsRequested",
                                              "replayOnboardingRequested", "permissionsReadRequested"};
                       out << "(" << names[delegate.action.index()] << ")";
                   },
                   [](const auto&) {},
               },
               action);
    return out;
}

// A short summary with counts in place of lists. The Pro state appears as its variant index, with
// bytes added while downloading and the reason after a failure.
std::ostream& operator<<(std::ostream& out, const SettingsFeature::State& state)
{
    out << "Settings(dictionary " << state.settings.voice.customDictionary.size() << " words, term '"
        << state.newDictionaryTerm << "', " << state.inputDevices.size() << " devices, " << state.captureLocales.size()
        << " locales, " << state.languageInstalls.size() << " pack installs, pending " << state.proVoicePending.size()
        << ", " << state.proVoiceCompletedBytes << " of " << state.proVoiceTotalBytes << " bytes, proModel index "
        << state.proModel.value.index();
    if (auto* d = std::get_if<ProModelInstallState::Downloading>(&state.proModel.value))
        out << " (" << d->progress.completedBytes << " of " << d->progress.totalBytes << ")";
    if (auto* f = std::get_if<ProModelInstallState::Failed>(&state.proModel.value))
        out << " (" << f->reason << ")";
    return out << ", pro voice " << (state.settings.voice.proVoiceModel ? "on" : "off") << ")";
}

} // namespace orvane
