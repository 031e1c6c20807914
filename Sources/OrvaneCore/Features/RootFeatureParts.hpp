#pragma once

// The root feature's cases, grouped by what they touch; shared by its source files only.

#include "OrvaneCore/Features/RootFeature.hpp"

namespace orvane::root {

using Action = AppFeature::Action;
using State = AppFeature::State;
using E = Effect<Action>;

// Saves of one record keep the newest snapshot on disk.
E saveUsage(const UsageStats& stats);
E saveLearnedTerms(const LearnedTerms& terms);
E saveInsertionMemory(const InsertionMemory& memory);

// The launch's reads (its effect's, off the main thread), and the records among them into the
// state before the launch decides anything.
AppFeature::Launched readLaunch();
E loadRecords(State& state, const AppFeature::Launched& launched);
// The root's one step for the settings record, after every part of the action has run: a record
// that differs from `before` is saved once, and each service whose part of it differs is given the
// new value (the hotkey's configuration, the recognition locale, the login item).
E settingsSettled(const OrvaneSettings& before, const State& state, const Action& action);

E startHotkey(const OrvaneSettings& settings);
// Probes the permissions off the main thread and sends what it read.
E refreshPermissions();
// Starts the key again, then reads the permissions, which see its new tap.
E restartHotkeyThenReadPermissions(const OrvaneSettings& settings);
OnboardingFeature::State makeSetup(const State& state, OnboardingFeature::Mode mode);

// The setup in the root's own step, lent the root's permissions snapshot and the settings' key.
OnboardingFeature::Records onboardingRecords(const State& state);
E runOnboarding(State& state, const OnboardingFeature::Action& action);

// A finished dictation into the records (after the dictation child has run).
E dictationEnvelope(State& state, const DictationFeature::Action& action);
E settingsDelegate(State& state, const SettingsFeature::Action& action);
E onboardingDelegate(State& state, const OnboardingFeature::Action& action);
E crashNoticeDelegate(State& state, const CrashNoticeFeature::Action& action);
// A delivery of the agent-config file into the dictionary and the text rules.
E agentConfigChanged(State& state, const AgentConfig& config);
E replayOnboarding(State& state);
E learnedFromSetup(State& state, const EnvironmentScannerClient::Counts& counts);
// A login item that did not take the requested value sets the setting back and says so.
E loginItemFinished(State& state, const AppFeature::LoginItemFinished& finished);
// The tray hint shows on the first few closes of the window.
E windowClosed(State& state);
E dictateButtonMoved(State& state, const AppFeature::DictateButtonMoved& moved);

} // namespace orvane::root
