#include "OrvaneCore/Features/SettingsFeature.hpp"

namespace orvane {

Effect<SettingsFeature::Action> SettingsFeature::reduce(State&, const Action&)
{
    // Delegate actions are the root's to handle.
    return Effect<Action>::none();
}

std::ostream& operator<<(std::ostream& out, const SettingsFeature::Action& action)
{
    const auto& delegate = std::get<SettingsFeature::Delegate>(action);
    const char* names[] = {"settingsChanged", "learnFromSetupRequested", "clearLearnedTermsRequested",
                           "replayOnboardingRequested"};
    return out << "delegate(" << names[delegate.action.index()] << ")";
}

} // namespace orvane
