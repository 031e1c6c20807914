#pragma once

// The style page's choices of prose or code per app. Its state is the overrides inside the
// settings record; the root saves the record after every choice, so a relaunch keeps them.

#include "OrvaneCore/Models/StyleRules.hpp"
#include "Store/Effect.hpp"

#include <ostream>
#include <string>
#include <variant>

namespace orvane {

struct StyleFeature {
    using State = StyleRules;

    struct SetStyle {
        std::string bundleID;
        StyleRules::Style style = StyleRules::Style::automatic;
        bool operator==(const SetStyle&) const = default;
    };
    using Action = std::variant<SetStyle>;

    static Effect<Action> reduce(State& styles, const Action& action);
};

std::ostream& operator<<(std::ostream& out, const StyleFeature::Action& action);

} // namespace orvane
