/*
 * Applies a chosen style to the overrides in place, asks for no effect, and prints the choice for
 * logs.
 */
#include "OrvaneCore/Features/StyleFeature.hpp"

namespace orvane {

Effect<StyleFeature::Action> StyleFeature::reduce(State& styles, const Action& action)
{
    // SetStyle is the variant's one alternative, so std::get cannot throw here; a second
    // alternative would need a visit.
    const auto& set = std::get<SetStyle>(action);
    styles = styles.setting(set.style, set.bundleID);
    return Effect<Action>::none();
}

std::ostream& operator<<(std::ostream& out, const StyleFeature::Action& action)
{
    const auto& set = std::get<StyleFeature::SetStyle>(action);
    return out << "setStyle(" << set.bundleID << ", " << rawValue(set.style) << ")";
}

} // namespace orvane
