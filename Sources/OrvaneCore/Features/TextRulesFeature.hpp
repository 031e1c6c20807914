#pragma once

// The rules page's edits of the user's text rules. Every edit saves the whole list, even one that
// changes nothing. Its state is the rule list itself: the root keeps it once and lends it to the
// dictation; the rules lend the settings' dictionary back for a reset.

#include "OrvaneCore/Models/TextRules.hpp"
#include "Store/Effect.hpp"

#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

struct TextRulesFeature {
    using State = TextRules;

    // The dictionary words a reset brings back as transforms.
    struct Records {
        const std::vector<std::string>& dictionary;
    };

    struct AddTapped {
        TextRule::Kind kind = TextRule::Kind::snippet;
        std::string trigger;
        std::string replacement;
        bool operator==(const AddTapped&) const = default;
    };
    struct RemoveTapped {
        Uuid id;
        bool operator==(const RemoveTapped&) const = default;
    };
    struct SetEnabled {
        Uuid id;
        bool enabled = true;
        bool operator==(const SetEnabled&) const = default;
    };
    struct UpdateTapped {
        Uuid id;
        std::string trigger;
        std::string replacement;
        bool operator==(const UpdateTapped&) const = default;
    };
    struct ResetTransformsTapped {
        bool operator==(const ResetTransformsTapped&) const = default;
    };
    // The list with the agent-config file's rules merged in, which the root works out with the
    // dictionary it imports beside them.
    struct Imported {
        TextRules rules;
        bool operator==(const Imported&) const = default;
    };
    using Action = std::variant<AddTapped, RemoveTapped, SetEnabled, UpdateTapped, ResetTransformsTapped, Imported>;

    static Effect<Action> reduce(State& rules, const Action& action, const Records& records);
};

std::ostream& operator<<(std::ostream& out, const TextRulesFeature::Action& action);

} // namespace orvane
