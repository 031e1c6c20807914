// A finished dictation into history, scratchpad, setup proof, usage, learned terms and insertion memory.

#include "OrvaneCore/Features/RootFeatureParts.hpp"

#include "OrvaneCore/Clients/CalendarClient.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/Store.hpp"
#include "Store/UuidGenerator.hpp"
#include "ZuvavUde/TechnicalTokenClassifier.hpp"

namespace orvane::root {

namespace {

std::optional<std::string> appLabel(const std::optional<TargetApp>& target)
{
    if (!target)
        return std::nullopt;
    return target->localizedName ? target->localizedName : target->bundleID;
}

E dictated(State& state, const DictationFeature::Dictated& dictation)
{
    // A secure field's text is a secret: it is kept nowhere, only counted.
    const bool secret = dictation.outcome.is<InsertionOutcome::BlockedBySecureInput>();
    const auto now = dependency<DateGenerator>()();
    std::vector<E> effects;

    const bool intoScratchpad = dictation.intoScratchpad;
    if (!secret && intoScratchpad)
        effects.push_back(runChild<ScratchpadFeature, Action>(state.scratchpad, ScratchpadFeature::Dictated{dictation.text},
                                                              casePath<&AppFeature::Scratchpad::action>));

    if (!secret) {
        // A scratchpad dictation is kept there, not left on the clipboard, whatever its outcome says.
        effects.push_back(runChild<HistoryFeature, Action>(
            state.history,
            HistoryFeature::Recorded{
                .text = dictation.text,
                .appName = appLabel(dictation.target),
                .bundleID = dictation.target ? dictation.target->bundleID : std::nullopt,
                .delivery = intoScratchpad ? DictationRecord::Delivery::scratchpad : deliveryOf(dictation.outcome),
            },
            casePath<&AppFeature::History::action>));
    }

    if (!secret && state.onboarding && state.onboarding->gate(state.permissions) == OnboardingGate::proveIt)
        effects.push_back(runOnboarding(state, OnboardingFeature::Proved{dictation.text}));

    if (const auto words = UsageStats::wordCount(dictation.text); words > 0) {
        state.usageStats =
            state.usageStats.record(words, appLabel(dictation.target), now, dependency<CalendarClient>().current());
        effects.push_back(saveUsage(state.usageStats));
    }

    if (!secret) {
        if (auto tokens = TechnicalTokenClassifier::tokens(dictation.text); !tokens.empty()) {
            state.learnedTerms = state.learnedTerms.record(tokens);
            effects.push_back(saveLearnedTerms(state.learnedTerms));
        }
    }

    // The engine's own lesson, recorded as it learned it: a relaunch seeded from the file then
    // chooses the route the run would have.
    if (dictation.target && dictation.outcome.axWorks) {
        auto memory = state.insertionMemory.recording(InsertionRoute::axInsert, dictation.target->bundleID,
                                                      *dictation.outcome.axWorks);
        if (memory != state.insertionMemory) {
            state.insertionMemory = std::move(memory);
            effects.push_back(saveInsertionMemory(state.insertionMemory));
        }
    }
    return E::merge(std::move(effects));
}

} // namespace

E dictationEnvelope(State& state, const DictationFeature::Action& action)
{
    // The dictation says whether its text went to the scratchpad: where it began, whatever the
    // focus did while it ran.
    if (const auto* delegate = std::get_if<DictationFeature::Delegate>(&action))
        return dictated(state, std::get<DictationFeature::Dictated>(delegate->action));
    return E::none();
}

} // namespace orvane::root
