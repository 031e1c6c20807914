#pragma once

// The settings sheet and pages. It holds the authoritative settings record and tells the root,
// through its delegate, what the rest of the app must follow.

#include "OrvaneCore/Models/OrvaneSettings.hpp"
#include "Store/Effect.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

struct SettingsFeature {
    struct State {
        OrvaneSettings settings = OrvaneSettings::defaults();
        // Written by the root from the learned-terms record.
        std::int64_t learnedTermsCount = 0;
        std::vector<std::string> learnedTermsSample;

        bool operator==(const State&) const = default;
    };

    // Sent after the feature has stored the new record in its own state.
    struct SettingsChanged {
        OrvaneSettings settings;
        bool operator==(const SettingsChanged&) const = default;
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
    using DelegateAction =
        std::variant<SettingsChanged, LearnFromSetupRequested, ClearLearnedTermsRequested, ReplayOnboardingRequested>;
    struct Delegate {
        DelegateAction action;
        bool operator==(const Delegate&) const = default;
    };

    using Action = std::variant<Delegate>;

    static Effect<Action> reduce(State& state, const Action& action);
};

std::ostream& operator<<(std::ostream& out, const SettingsFeature::Action& action);

} // namespace orvane
