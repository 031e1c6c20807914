/*
 * Turns actions into state changes and effects for the whole app, with reduce as the single entry.
 * A start-up action makes a worker read the records, and the result comes back as one action that
 * fills the state, decides whether the setup shows, and starts the hotkey, the warm-ups and three
 * long-lived streams. Those streams feed key presses, config changes and app activations back in
 * as further actions. Reducers change state at once and leave client calls to the effects they
 * return, which report through new actions. The order inside reduce matters: loaded records first,
 * then the children, then the root's own cases, then the settings comparison.
 */
#include "OrvaneCore/Features/RootFeature.hpp"

#include "Base/Text.hpp"
#include "CaptureKit/CaptureClient.hpp"
#include "CaptureKit/ProSpeechClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "HotkeyKit/MenuKeyClient.hpp"
#include "InsertionKit/InsertionClient.hpp"
#include "OrvaneCore/Clients/AgentConfigWatcher.hpp"
#include "OrvaneCore/Clients/AppActivationClient.hpp"
#include "OrvaneCore/Clients/CrashSentinelStore.hpp"
#include "OrvaneCore/Clients/InstallLocationClient.hpp"
#include "OrvaneCore/Clients/OpenSettingsPaneClient.hpp"
#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "OrvaneCore/Clients/RecordStores.hpp"
#include "OrvaneCore/Clients/SaveRecordEffect.hpp"
#include "OrvaneCore/Features/RootFeatureParts.hpp"
#include "Platform/Log/Logger.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/Store.hpp"
#include "Store/UuidGenerator.hpp"
#include "ZuvavUde/TechnicalTokenClassifier.hpp"

namespace orvane {

namespace root {

// Taken from the state at the moment of the call, so a caller that has just changed the
// permissions must store them first for the setup to see them.
OnboardingFeature::Records onboardingRecords(const State& state)
{
    return {state.permissions, state.settings.settings.hotkeyBinding};
}

// Needs a setup to be in place. The calls below come after a gate test that has already found one.
E runOnboarding(State& state, const OnboardingFeature::Action& action)
{
    return runChild<OnboardingFeature, Action>(state.onboarding, action, casePath<&AppFeature::Onboarding::action>,
                                               onboardingRecords(state));
}

} // namespace root

namespace {

using Action = AppFeature::Action;
using State = AppFeature::State;
using E = Effect<Action>;

// The logger is built at first use, and C++ makes that initialisation safe between threads, which
// matters because the warm-up effects log from their own runs.
const Logger& log()
{
    static const Logger logger("dictation");
    return logger;
}

// The configuration is worked out while the effect is built and moves into it by value. The effect
// therefore holds no reference to the state, and a settings change made before it runs does not
// alter what it starts.
E startHotkey(const OrvaneSettings& settings)
{
    return E::run([configuration = settings.hotkeyConfiguration()](Send<Action>) {
        dependency<HotkeyClient>().start(configuration);
    });
}

// Asks the clients directly, so it is called from inside effects and the reducers get the result
// as a snapshot in an action.
PermissionsSnapshot probe()
{
    return PermissionsSnapshot::read(dependency<CaptureClient>(), dependency<HotkeyClient>());
}

// Leaves keyJustStarted at false, so a newly seen accessibility grant in this snapshot makes
// permissionsReceived start the hotkey.
E refreshPermissions()
{
    return E::run([](Send<Action> send) { send(AppFeature::PermissionsReceived{probe()}); });
}

// The dictation and the setup run in the root's own step on what the root decided for them, so
// their state has changed before the step ends, with no second action through the queue.
DictationFeature::Records dictationRecords(const State& state)
{
    return {state.settings.settings, state.textRules, state.learnedTerms, state.scratchpad.isFocused};
}

// Gives a dictation action from the root the same two stages as one that arrives in its envelope:
// first the child reduces it, then dictationEnvelope reacts to it.
E runDictation(State& state, const DictationFeature::Action& action)
{
    // This has to be a statement of its own ahead of the envelope call, which reads the dictation
    // state the child leaves behind.
    auto effect = runChild<DictationFeature, Action>(state.dictation, action, casePath<&AppFeature::Dictation::action>,
                                                     dictationRecords(state));
    return std::move(effect).merge(root::dictationEnvelope(state, action));
}

// A lone Alt key held for the dictation would open the front app's menu bar once released.
E maskMenuKey(const HotkeyBinding& binding)
{
    if (!binding.masksMenuKey())
        return E::none();
    return E::run([client = dependency<MenuKeyClient>()](Send<Action>) { client.tapControlKey(); });
}

// While this holds, the hotkey drives the setup's shortcut test instead of a dictation. Without a
// setup it is false, and the gate is worked out anew from the current permissions at each call.
bool inKeyCheck(const State& state)
{
    return state.onboarding && state.onboarding->gate(state.permissions) == OnboardingGate::shortcutCheck;
}

// Builds a fresh setup, with the fields not set here at their defaults. The install location comes
// from the state, so launched must store it before it calls this.
OnboardingFeature::State setupState(const State& state, OnboardingFeature::Mode mode)
{
    OnboardingFeature::State setup;
    setup.location = state.installLocation;
    setup.mode = mode;
    return setup;
}

// Runs for as long as the stream yields: the stream is opened inside the effect, and the loop ends
// when next returns an empty element, with the token passed in so that cancelling can end the
// wait. Cancelling in flight means that starting the same id again replaces the earlier reader, so
// one intent is not delivered twice.
template <class Stream, class Make>
E streamEffect(AppFeature::CancelID id, Stream (*open)(), Make make)
{
    return E::run([open, make](Send<Action> send, const CancellationToken& token) {
               auto stream = open();
               while (auto element = stream.next(token))
                   send(make(std::move(*element)));
           })
        .cancellable(id, /*cancelInFlight*/ true);
}

// These three are plain functions so that streamEffect can take their address. The client is
// looked up when the effect runs, not when it is built.
ChannelConsumer<HotkeyIntent> openIntents() { return dependency<HotkeyClient>().intents(); }
ChannelConsumer<AgentConfig> openAgentConfig() { return dependency<AgentConfigWatcher>().changes(); }
ChannelConsumer<AppActivationClient::Activation> openActivations() { return dependency<AppActivationClient>().activations(); }

// Asks for availability inside the effect, logs the answer either way, and prewarms only after a
// yes. The callables are owned by the effect, so whatever they capture must be held by value to
// outlive the reducer call.
E proWarmUp(std::function<bool()> isAvailable, std::function<void()> prewarm, std::string what)
{
    return E::run([isAvailable = std::move(isAvailable), prewarm = std::move(prewarm), what](Send<Action>) {
        const bool available = isAvailable();
        log().notice("launch: " + what + " available=" + (available ? "true" : "false"));
        if (available)
            prewarm();
    });
}

// ---- launch -------------------------------------------------------------------------------

// The files, the crash sentinel and the permissions are read on a worker; the reducer only
// applies what came back.
E task()
{
    return E::run([](Send<Action> send) { send(root::readLaunch()); });
}

// Expects loadRecords to have run earlier in the same step, so the settings here are already the
// loaded ones. Edits made to them here still count as changes, because reduce takes its comparison
// copy between the two.
E launched(State& state, const AppFeature::Launched& launched)
{
    std::vector<E> effects;
    auto& settings = state.settings.settings;
    auto& crash = state.crashNotice;
    crash.lastCrash = launched.lastCrash;
    // The crashed stage stays off until the user turns it back on, so the crash cannot come back
    // at every second launch.
    if (crash.lastCrash && CrashPolicy::wasInterrupted(CrashSentinel::Stage::cleanup, crash.lastCrash))
        settings.skipSmartCleanup = true;

    // Cleared first so that a report from before does not linger. If the last seen name is "a", a
    // report named "b" is shown; once "b" is the last seen name, the same report stays hidden.
    crash.report.reset();
    if (launched.report && settings.lastSeenCrashReport != launched.report->name)
        crash.report = launched.report;

    // The location and the permissions are stored before the test below, which reads the
    // permissions and may build a setup from the location.
    state.installLocation = launched.location;
    state.permissions = launched.permissions;
    // Either reason is enough: a user who finished the setup earlier but now lacks a permission
    // gets it again.
    if (!settings.hasOnboarded || !state.permissions.allGranted())
        state.onboarding = setupState(state, OnboardingFeature::Mode::setup());

    // The locale and both clients are copied into locals so that the effects below can capture
    // them by value and do not reach back into the state.
    const auto locale = settings.recognitionLocale();
    const auto proSpeech = dependency<ProSpeechClient>();
    const auto proCleanup = dependency<ProCleanupClient>();
    effects.insert(effects.end(),
                   {
                       E::run([memory = state.insertionMemory](Send<Action>) { dependency<InsertionClient>().seed(memory); }),
                       E::run([locale](Send<Action>) { dependency<CaptureClient>().prepareAssets(locale); }),
                       proWarmUp(proSpeech.isAvailable, proSpeech.prewarm, "pro speech"),
                       proWarmUp([proCleanup, locale] { return proCleanup.isAvailable(locale); },
                                 [proCleanup, locale] { proCleanup.prewarm(locale); }, "pro cleanup"),
                       E::run([configuration = settings.hotkeyConfiguration()](Send<Action> send) {
                           // The start comes before the probe, so the snapshot shows the
                           // permissions as they stand after it. It travels as LaunchProbe because
                           // PermissionsReceived could start the hotkey a second time.
                           dependency<HotkeyClient>().start(configuration);
                           send(AppFeature::LaunchProbe{probe()});
                       }),
                       streamEffect(AppFeature::CancelID::hotkeyIntents, &openIntents,
                                    [](HotkeyIntent intent) { return Action(AppFeature::HotkeyIntentReceived{intent}); }),
                       streamEffect(AppFeature::CancelID::agentConfig, &openAgentConfig,
                                    [](AgentConfig config) { return Action(AppFeature::AgentConfigChanged{std::move(config)}); }),
                       streamEffect(AppFeature::CancelID::appActivations, &openActivations,
                                    [](AppActivationClient::Activation) { return Action(AppFeature::AppActivated{}); }),
                   });
    return E::merge(std::move(effects));
}

// Takes the second look at the permissions, after the hotkey start. Unlike permissionsReceived it
// starts nothing.
E launchProbe(State& state, const PermissionsSnapshot& snapshot)
{
    state.permissions = snapshot;
    // A setup already open is kept, since building a new one here would throw away the user's
    // progress in it.
    if (snapshot.allGranted() || state.onboarding)
        return E::none();
    state.onboarding = setupState(state, OnboardingFeature::Mode::setup());
    return E::none();
}

// ---- hotkey, permissions, activation -------------------------------------------------------

E hotkeyIntent(State& state, HotkeyIntent intent)
{
    switch (intent) {
    case HotkeyIntent::beginDictation:
        // Tested before anything else, so a press during the shortcut test reaches the setup and
        // begins no dictation.
        if (inKeyCheck(state))
            return root::runOnboarding(state, OnboardingFeature::ShortcutDown{});
    {
        // Only a dictation this key press begins masks the key, as one already under way did before.
        const bool wasActive = state.dictation.phase.isActive();
        // Must run before the mask is chosen, because the phase it leaves shows whether the press
        // really began a dictation.
        auto begin = runDictation(state, DictationFeature::BeginDictation{.startedByClick = false});
        // Inactive before and active after gives the mask. Active before gives none, and so does a
        // press the dictation did not take up, which leaves the phase inactive.
        auto mask = !wasActive && state.dictation.phase.isActive() ? maskMenuKey(state.settings.settings.hotkeyBinding)
                                                                   : E::none();
        return E::merge({std::move(mask), std::move(begin)});
    }
    case HotkeyIntent::endDictation:
        // The gate is tested again at release. If it moved on while the key was held, the release
        // goes to the dictation instead of the setup.
        if (inKeyCheck(state))
            return root::runOnboarding(state, OnboardingFeature::ShortcutUp{});
        return runDictation(state, DictationFeature::EndDictation{});
    case HotkeyIntent::tapNeedsRestart:
        // The permissions are read again alongside the dictation's own handling, so the state
        // learns of a grant that has changed.
        return E::merge({refreshPermissions(), runDictation(state, DictationFeature::TapNeedsRestart{})});
    }
    return E::none();
}

// Stores a new snapshot and acts on the difference from the old one, both for an open setup and
// for the hotkey.
E permissionsReceived(State& state, const AppFeature::PermissionsReceived& received)
{
    // A copy, taken before the overwrite, since both comparisons below need the old values.
    const PermissionsSnapshot before = state.permissions;
    state.permissions = received.snapshot;
    E effect = E::none();
    // This calls the setup directly and not through runOnboarding, so the actions of its effect
    // have the child's type and must be wrapped in the envelope here to find their way back.
    if (state.onboarding)
        effect = OnboardingFeature::permissionsChanged(*state.onboarding, before, state.permissions)
                     .map<Action>([](OnboardingFeature::Action action) { return AppFeature::Onboarding{std::move(action)}; });
    // Starts the key on the step from untrusted to trusted, not on each snapshot that shows trust:
    // false to true starts it, true to true does not. The flag keeps a snapshot taken just after a
    // start from causing another.
    if (!received.keyJustStarted && !before.accessibilityTrusted && received.snapshot.accessibilityTrusted)
        effect = std::move(effect).merge(startHotkey(state.settings.settings));
    return effect;
}

E appActivated(State& state)
{
    // The gate is judged on the permissions known so far, as the refresh reports back in a later
    // action. During the microphone check the setup is told to meter again as well.
    if (state.onboarding && state.onboarding->gate(state.permissions) == OnboardingGate::micCheck)
        return E::merge({refreshPermissions(), root::runOnboarding(state, OnboardingFeature::Remeter{})});
    return refreshPermissions();
}

// ---- the root's own cases ------------------------------------------------------------------

E reduceOwn(State& state, const Action& action)
{
    // There is no catch-all handler, so a new alternative in Action does not compile until it gets
    // a case here. Envelopes that return no effect need nothing more from the root, as their child
    // has already reduced the action.
    return std::visit(
        overloaded{
            [&](const AppFeature::Task&) { return task(); },
            [&](const AppFeature::Launched& loaded) { return launched(state, loaded); },
            [&](const AppFeature::LaunchProbe& probed) { return launchProbe(state, probed.snapshot); },
            [&](const AppFeature::HotkeyIntentReceived& received) { return hotkeyIntent(state, received.intent); },
            [&](const AppFeature::PermissionsReceived& received) { return permissionsReceived(state, received); },
            [&](const AppFeature::AppActivated&) { return appActivated(state); },
            [&](const AppFeature::MenuOpened&) { return refreshPermissions(); },
            [&](const AppFeature::StartListeningTapped&) {
                // A click involves no held key, so this path skips the menu key mask that a key
                // press may need.
                return runDictation(state, DictationFeature::BeginDictation{.startedByClick = true});
            },
            [&](const AppFeature::StopListeningTapped&) { return runDictation(state, DictationFeature::EndDictation{}); },
            [&](const AppFeature::SetUpPermissionsTapped&) {
                // Settings are closed as the setup opens, and a setup already under way is
                // replaced by a fresh one.
                state.showingSettings = false;
                state.onboarding = setupState(state, OnboardingFeature::Mode::setup());
                return E::none();
            },
            [&](const AppFeature::RequestCaptureTapped&) {
                // Request and probe share one effect so that the snapshot is read after the
                // request call has returned.
                return E::run([](Send<Action> send) {
                    dependency<CaptureClient>().requestAuthorization();
                    send(AppFeature::PermissionsReceived{probe()});
                });
            },
            [&](const AppFeature::OpenSettingsPaneTapped& tapped) {
                return E::run([pane = tapped.pane](Send<Action>) { dependency<OpenSettingsPaneClient>().open(pane); });
            },
            [&](const AppFeature::Dictation& dictation) { return root::dictationEnvelope(state, dictation.action); },
            [&](const AppFeature::History&) { return E::none(); },
            [&](const AppFeature::Feedback&) { return E::none(); },
            [&](const AppFeature::Rules&) { return E::none(); },
            // The overrides live in the settings record, which the step saves.
            [&](const AppFeature::Style&) { return E::none(); },
            [&](const AppFeature::CrashNotice& notice) { return root::crashNoticeDelegate(state, notice.action); },
            // The dictation is lent the scratchpad's focus when it begins.
            [&](const AppFeature::Scratchpad&) { return E::none(); },
            [&](const AppFeature::Settings& settings) { return root::settingsDelegate(state, settings.action); },
            [&](const AppFeature::Onboarding& onboarding) { return root::onboardingDelegate(state, onboarding.action); },
            [&](const AppFeature::ReplayOnboardingTapped&) { return root::replayOnboarding(state); },
            [&](const AppFeature::FirstUseConsumed&) {
                state.pendingFirstUse.reset();
                return E::none();
            },
            [&](const AppFeature::SetShowingSettings& set) {
                state.showingSettings = set.showing;
                return E::none();
            },
            [&](const AppFeature::LearnedFromSetup& learned) { return root::learnedFromSetup(state, learned.counts); },
            [&](const AppFeature::LoginItemFinished& finished) { return root::loginItemFinished(state, finished); },
            [&](const AppFeature::WindowClosed&) { return root::windowClosed(state); },
            [&](const AppFeature::MenuBarHintDismissed&) {
                state.showingMenuBarHint = false;
                return E::none();
            },
            [&](const AppFeature::DictateButtonMoved& moved) { return root::dictateButtonMoved(state, moved); },
            [&](const AppFeature::NoticeDismissed&) {
                state.notice.reset();
                return E::none();
            },
            [&](const AppFeature::AgentConfigChanged& changed) { return root::agentConfigChanged(state, changed.config); },
        },
        action);
}

} // namespace

// ---- shared helpers ------------------------------------------------------------------------

namespace root {

// Reads everything the launch needs into one value without touching the state, so it can run on a
// worker. A record whose load gives nothing falls back to its default or to an empty one.
AppFeature::Launched readLaunch()
{
    AppFeature::Launched launched;
    // Must come before the text rules, which merge in the custom dictionary from these settings.
    launched.settings = dependency<SettingsPersistence>().load().value_or(OrvaneSettings::defaults());
    launched.history = dependency<HistoryPersistence>().load().value_or(std::vector<DictationRecord>{});
    launched.insertionMemory = dependency<InsertionMemoryPersistence>().load().value_or(InsertionMemory{});
    launched.learnedTerms = dependency<LearnedTermsStore>().load().value_or(LearnedTerms{});
    launched.usageStats = dependency<UsageStatsStore>().load().value_or(UsageStats{});
    launched.textRules = dependency<TextRulesStore>().load()
                             .value_or(TextRules{})
                             .addingDictionaryWords(launched.settings.voice.customDictionary,
                                                    dependency<UuidGenerator>());
    launched.scratchpad = dependency<ScratchpadStore>().load().value_or(orvane::Scratchpad{});
    const auto& sentinels = dependency<CrashSentinelStore>();
    // Loaded before it is cleared, and the value is kept in the result. Clearing it here keeps the
    // same crash from being reported again at the next launch.
    launched.lastCrash = sentinels.load();
    if (launched.lastCrash)
        sentinels.clear();
    launched.report = sentinels.latestReport();
    launched.permissions = probe();
    launched.location = dependency<InstallLocationClient>().current();
    return launched;
}

// Puts the loaded records in place before any child or root case sees the action. The crash data,
// permissions and location are left to launched, which makes decisions from them.
E loadRecords(State& state, const AppFeature::Launched& launched)
{
    state.settings.settings = launched.settings;
    state.insertionMemory = launched.insertionMemory;
    state.learnedTerms = launched.learnedTerms;
    state.usageStats = launched.usageStats;
    // The rules child saves on every change it makes, so the loaded list is set here.
    state.textRules = launched.textRules;
    // History and scratchpad take their records through their own Loaded action, so their reducers
    // set up whatever depends on them, and their effects come back in the matching envelope.
    return E::merge({
        runChild<HistoryFeature, Action>(state.history, HistoryFeature::Loaded{launched.history},
                                         casePath<&AppFeature::History::action>),
        runChild<ScratchpadFeature, Action>(state.scratchpad, ScratchpadFeature::Loaded{launched.scratchpad},
                                            casePath<&AppFeature::Scratchpad::action>),
    });
}

// This and the next two savers write to the same stores that readLaunch loads from, so what is
// saved here is what the next launch starts with.
E saveUsage(const UsageStats& stats) { return saveRecordEffect<Action, UsageStatsStore>(stats); }
E saveLearnedTerms(const LearnedTerms& terms) { return saveRecordEffect<Action, LearnedTermsStore>(terms); }
E saveInsertionMemory(const InsertionMemory& memory)
{
    return saveRecordEffect<Action, InsertionMemoryPersistence>(memory);
}

// The orvane qualifier is needed here and on the next line: an unqualified name would find the
// root function itself and recurse.
E startHotkey(const OrvaneSettings& settings) { return orvane::startHotkey(settings); }
E refreshPermissions() { return orvane::refreshPermissions(); }
// Start and probe run in order within one effect. The snapshot is marked as taken after a start,
// so a grant first seen in it does not lead permissionsReceived to start the hotkey once more.
E restartHotkeyThenReadPermissions(const OrvaneSettings& settings)
{
    return E::run([configuration = settings.hotkeyConfiguration()](Send<Action> send) {
        dependency<HotkeyClient>().start(configuration);
        send(AppFeature::PermissionsReceived{probe(), /*keyJustStarted*/ true});
    });
}
OnboardingFeature::State makeSetup(const State& state, OnboardingFeature::Mode mode) { return setupState(state, mode); }

} // namespace root

// ---- the composition -----------------------------------------------------------------------

State AppFeature::initialState()
{
    // Uses the same defaults that readLaunch falls back to, so a first launch without saved
    // settings does not shift them. The permissions stay unknown until the launch reports them.
    State state;
    state.settings.settings = OrvaneSettings::defaults();
    return state;
}

AppFeature::MenuStatus AppFeature::menuStatusOf(const DictationFeature::Phase& phase,
                                                const PermissionsSnapshot& permissions)
{
    // An active dictation wins over a missing permission: active with one missing is listening,
    // inactive with one missing is degraded.
    if (phase.isActive())
        return MenuStatus::listening;
    return permissions.allGranted() ? MenuStatus::idle : MenuStatus::degraded;
}

Effect<Action> AppFeature::reduce(State& state, const Action& action)
{
    // A record read from its file is what the launch starts from, not a change to save.
    auto loaded = E::none();
    if (const auto* launched = std::get_if<Launched>(&action))
        loaded = root::loadRecords(state, *launched);
    // The place of this copy is what makes saving right. Taken before loadRecords, it would make
    // the loaded settings look like an edit; taken after the children, it would miss their edits.
    // At launch it lets the skipSmartCleanup change after a crash show up as a difference.
    const OrvaneSettings before = state.settings.settings;
    // A braced list is evaluated from left to right, so the children run in the order written. The
    // dictation is lent the settings as they were before the settings child edits them, while the
    // rules child gets the dictionary after that edit. The style child works inside the settings
    // record, so its edits are caught by the same comparison.
    auto children = E::merge({
        reduceChild<DictationFeature>(state.dictation, action, casePath<&Dictation::action>,
                                      dictationRecords(state)),
        reduceChild<SettingsFeature>(state.settings, action, casePath<&Settings::action>),
        reduceChild<HistoryFeature>(state.history, action, casePath<&History::action>),
        reduceChild<FeedbackFeature>(state.feedback, action, casePath<&Feedback::action>),
        reduceChild<ScratchpadFeature>(state.scratchpad, action, casePath<&Scratchpad::action>),
        reduceChild<TextRulesFeature>(state.textRules, action, casePath<&Rules::action>,
                                      TextRulesFeature::Records{state.settings.settings.voice.customDictionary}),
        reduceChild<StyleFeature>(state.settings.settings.styleRules, action, casePath<&Style::action>),
        reduceChild<CrashNoticeFeature>(state.crashNotice, action, casePath<&CrashNotice::action>),
    });
    // The root's cases are handed over as a callback so that the setup reduces its action first.
    // They may replace or remove the setup, and the child must not lose its state before it has
    // handled the action.
    auto own = ifLet<OnboardingFeature>(state.onboarding, action, casePath<&Onboarding::action>,
                                        root::onboardingRecords(state),
                                        [&] { return reduceOwn(state, action); });
    // The children and the root's cases have already changed the state by this point, as their
    // effects are finished locals. The settings comparison therefore sees the final record of this
    // step, and one action leads to one comparison however many places edited it.
    return std::move(loaded).merge(std::move(children)).merge(std::move(own)).merge(
        root::settingsSettled(before, state, action));
}

} // namespace orvane
