// The root's cases for the settings record: its one step (the save and what the services are given),
// the settings and setup delegates, what the children tell the root (the crash notice, the
// scratchpad's focus), the window and its hint.

#include "OrvaneCore/Features/RootFeatureParts.hpp"

#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "OrvaneCore/Clients/LoginItemClient.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "OrvaneCore/Clients/RecordStores.hpp"
#include "OrvaneCore/Clients/SaveRecordEffect.hpp"
#include "OrvaneCore/Clients/WorkspaceClient.hpp"
#include "OrvaneCore/Models/MenuBarHintCount.hpp"
#include "Store/Clock.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/Store.hpp"

#include <cmath>
#include <mutex>

namespace orvane::root {

namespace {

// ---- the settings record's one step -------------------------------------------------------

std::mutex& loginItemWrites()
{
    static std::mutex writes;
    return writes;
}

E writeLoginItem(bool requested)
{
    // One write at a time, and a request replaced before its turn writes nothing: the entry ends
    // as the newest request asks, however the pool orders the two.
    return E::run([requested](Send<Action> send, const CancellationToken& token) {
               std::lock_guard guard(loginItemWrites());
               if (token.isCancelled()) return;
               send(AppFeature::LoginItemFinished{requested, dependency<LoginItemClient>().setEnabled(requested)});
           })
        .cancellable(AppFeature::CancelID::loginItem, true);
}

} // namespace

E settingsSettled(const OrvaneSettings& before, const State& state, const Action& action)
{
    const auto& after = state.settings.settings;
    if (after == before)
        return E::none();
    std::vector<E> effects{saveRecordEffect<Action, SettingsPersistence>(after)};
    if (before.hotkeyConfiguration() != after.hotkeyConfiguration())
        effects.push_back(startHotkey(after));
    if (before.sttLocaleIdentifier != after.sttLocaleIdentifier) {
        effects.push_back(E::run([locale = after.recognitionLocale()](Send<Action>) {
            dependency<CaptureClient>().prepareAssets(locale);
        }));
        effects.push_back(E::run([locale = after.recognitionLocale()](Send<Action>) {
            dependency<ProCleanupClient>().prewarm(locale);
        }));
    }
    // A login item that refused a value is set back in the record to what the entry still holds:
    // nothing to write again.
    if (before.launchAtLogin != after.launchAtLogin && !std::holds_alternative<AppFeature::LoginItemFinished>(action))
        effects.push_back(writeLoginItem(after.launchAtLogin));
    return E::merge(std::move(effects));
}

E loginItemFinished(State& state, const AppFeature::LoginItemFinished& finished)
{
    // A later change of the setting has its own answer coming.
    if (finished.succeeded || state.settings.settings.launchAtLogin != finished.requested)
        return E::none();
    state.notice = finished.requested ? "Couldn’t set Orvane Dazav to start at login."
                                      : "Couldn’t stop Orvane Dazav from starting at login.";
    state.settings.settings.launchAtLogin = !finished.requested;
    return E::none();
}

E settingsDelegate(State& state, const SettingsFeature::Action& action)
{
    const auto* delegate = std::get_if<SettingsFeature::Delegate>(&action);
    if (!delegate)
        return E::none();
    return std::visit(
        overloaded{
            [&](const SettingsFeature::LearnFromSetupRequested&) {
                return E::run([](Send<Action> send) {
                    send(AppFeature::LearnedFromSetup{dependency<EnvironmentScannerClient>().scan()});
                });
            },
            [&](const SettingsFeature::ClearLearnedTermsRequested&) {
                state.learnedTerms = LearnedTerms{};
                return saveLearnedTerms(state.learnedTerms);
            },
            [&](const SettingsFeature::ReplayOnboardingRequested&) { return replayOnboarding(state); },
            [&](const SettingsFeature::PermissionsReadRequested&) { return refreshPermissions(); },
        },
        delegate->action);
}

E crashNoticeDelegate(State& state, const CrashNoticeFeature::Action& action)
{
    const auto* delegate = std::get_if<CrashNoticeFeature::Delegate>(&action);
    if (!delegate)
        return E::none();
    return std::visit(overloaded{
                          [&](const CrashNoticeFeature::ReportSeen& seen) {
                              state.settings.settings.lastSeenCrashReport = seen.name;
                              return E::none();
                          },
                          [&](const CrashNoticeFeature::ShowNotice& notice) {
                              state.notice = notice.text;
                              return E::none();
                          },
                      },
                      delegate->action);
}

E onboardingDelegate(State& state, const OnboardingFeature::Action& action)
{
    const auto* delegate = std::get_if<OnboardingFeature::Delegate>(&action);
    if (!delegate)
        return E::none();
    return std::visit(
        overloaded{
            [&](const OnboardingFeature::MicDeviceChanged& changed) {
                state.settings.settings.micDeviceUID = changed.uid;
                return E::none();
            },
            [&](const OnboardingFeature::ShortcutChanged& changed) {
                state.settings.settings.hotkeyBinding = changed.binding;
                return E::none();
            },
            [&](const OnboardingFeature::Finished& finished) {
                state.onboarding.reset();
                state.settings.settings.hasOnboarded = true;
                state.pendingFirstUse = finished.firstUse;
                // The permissions the setup asked for may only now let the key be heard.
                return restartHotkeyThenReadPermissions(state.settings.settings);
            },
            [&](const OnboardingFeature::PermissionsReadRequested&) { return refreshPermissions(); },
        },
        delegate->action);
}

E replayOnboarding(State& state)
{
    state.showingSettings = false;
    state.onboarding = makeSetup(state, OnboardingFeature::Mode::replaying(OnboardingGate::location));
    return E::none();
}

E learnedFromSetup(State& state, const EnvironmentScannerClient::Counts& counts)
{
    if (counts.empty())
        return E::none();
    state.learnedTerms = state.learnedTerms.merging(counts, 3);
    return saveLearnedTerms(state.learnedTerms);
}

E windowClosed(State& state)
{
    if (!MenuBarHint::shouldShow(state.settings.settings.menuBarHintsShown))
        return E::none();
    state.showingMenuBarHint = true;
    ++state.settings.settings.menuBarHintsShown;
    return E::none();
}

E dictateButtonMoved(State& state, const AppFeature::DictateButtonMoved& moved)
{
    // A position that is not two finite numbers has no place on a screen: keep the stored one.
    if (!std::isfinite(moved.x) || !std::isfinite(moved.y))
        return E::none();
    state.settings.settings.dictateButtonPlacement.origin = DictateButtonPlacement::Point{moved.x, moved.y};
    return E::none();
}

} // namespace orvane::root
