#pragma once

// The scratchpad page: its notes, the open one, whether its editor has the focus, and the saves.
// Typed edits wait a moment to be saved together; every other change saves at once. The root
// reads the focus to send a dictation here and appends dictated text to the open note.

#include "OrvaneCore/Models/Scratchpad.hpp"
#include "Store/Effect.hpp"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

namespace orvane {

struct ScratchpadFeature {
    struct State {
        Scratchpad scratchpad;
        std::optional<Uuid> openNote;
        bool isFocused = false;
        // Set from the first unsaved typed edit to its save.
        bool savePending = false;

        bool operator==(const State&) const = default;
    };

    // The notes read at launch: kept as they are, not saved again.
    struct Loaded {
        Scratchpad scratchpad;
        bool operator==(const Loaded&) const = default;
    };
    struct NewNoteTapped {
        bool operator==(const NewNoteTapped&) const = default;
    };
    struct OpenNoteTapped {
        Uuid id;
        bool operator==(const OpenNoteTapped&) const = default;
    };
    struct EditNote {
        Uuid id;
        std::string body;
        bool operator==(const EditNote&) const = default;
    };
    struct DeleteNoteTapped {
        Uuid id;
        bool operator==(const DeleteNoteTapped&) const = default;
    };
    struct FocusChanged {
        bool focused = false;
        bool operator==(const FocusChanged&) const = default;
    };
    // A dictation's text, added to the open note (or a new one), saved at once.
    struct Dictated {
        std::string text;
        bool operator==(const Dictated&) const = default;
    };
    struct SaveDue { // internal: the pause after typed edits is over
        bool operator==(const SaveDue&) const = default;
    };
    using Action =
        std::variant<Loaded, NewNoteTapped, OpenNoteTapped, EditNote, DeleteNoteTapped, FocusChanged, Dictated, SaveDue>;

    // Typed edits are written at most this often.
    static constexpr std::chrono::milliseconds saveDelay{300};

    static Effect<Action> reduce(State& state, const Action& action);
};

std::ostream& operator<<(std::ostream& out, const ScratchpadFeature::Action& action);

} // namespace orvane
