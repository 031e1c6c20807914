#pragma once

// The root feature's cases, grouped by what they touch; shared by its source files only.

#include "OrvaneCore/Features/RootFeature.hpp"

namespace orvane::root {

using Action = AppFeature::Action;
using State = AppFeature::State;
using E = Effect<Action>;

// Saves of one record keep the newest snapshot on disk.
E saveSettings(const OrvaneSettings& settings);
E saveTextRules(const TextRules& rules);
E saveScratchpad(const Scratchpad& scratchpad);
E saveUsage(const UsageStats& stats);
E saveLearnedTerms(const LearnedTerms& terms);
E saveInsertionMemory(const InsertionMemory& memory);
// One task: the settings, then the text rules.
E saveSettingsThenTextRules(const OrvaneSettings& settings, const TextRules& rules);
// One task: the settings, then the work, for work that must follow the save.
E saveSettingsThen(const OrvaneSettings& settings, std::function<void()> then);

E startHotkey(const OrvaneSettings& settings);
PermissionsSnapshot probePermissions();
OnboardingFeature::State makeSetup(PermissionsSnapshot permissions, OnboardingFeature::Mode mode,
                                   const OrvaneSettings& settings);

// A finished dictation into the records (after the dictation child has run).
E dictationEnvelope(State& state, const DictationFeature::Action& action);
E settingsDelegate(State& state, const SettingsFeature::Action& action);
E onboardingDelegate(State& state, const OnboardingFeature::Action& action);
// A delivery of the agent-config file into the dictionary and the text rules.
E agentConfigChanged(State& state, const AgentConfig& config);
// Rules, style, scratchpad, window, hint, agent config, crash notice and feedback.
E reduceMore(State& state, const Action& action);

} // namespace orvane::root
