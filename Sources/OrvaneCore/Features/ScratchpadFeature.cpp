#include "OrvaneCore/Features/ScratchpadFeature.hpp"

#include "OrvaneCore/Clients/RecordStores.hpp"
#include "OrvaneCore/Clients/SaveRecordEffect.hpp"
#include "Store/Clock.hpp"
#include "Store/DateGenerator.hpp"
#include "Store/Store.hpp"
#include "Store/UuidGenerator.hpp"

namespace orvane {

namespace {

using Feature = ScratchpadFeature;
using State = Feature::State;
using Action = Feature::Action;
using E = Effect<Action>;

// Private to the page: no other feature can cancel its pause.
enum class CancelID { save };

E save(const Scratchpad& scratchpad) { return saveRecordEffect<Action, ScratchpadStore>(scratchpad); }

// Saves the notes now; a save still waiting for typed edits is no longer needed.
E saveNow(State& state)
{
    if (!state.savePending)
        return save(state.scratchpad);
    state.savePending = false;
    return E::merge({E::cancel(CancelID::save), save(state.scratchpad)});
}

// GCC 12 under the sanitizers cannot tell that the action the pause sends holds a `SaveDue`, and warns
// that moving it may read the variant's other alternatives; no path reads them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Every keystroke is an edit; the file is rewritten once per pause rather than once per key, and the
// first edit of a burst starts the pause, so steady typing still saves a few times a second.
E editNote(State& state, const Feature::EditNote& edit)
{
    state.scratchpad = state.scratchpad.updatingNote(edit.id, edit.body, dependency<DateGenerator>()());
    if (state.savePending)
        return E::none();
    state.savePending = true;
    return E::run([](Send<Action> send, const CancellationToken& token) {
               if (dependency<Clock>()->sleep(Feature::saveDelay, token))
                   send(Feature::SaveDue{});
           })
        .cancellable(CancelID::save, true);
}

#pragma GCC diagnostic pop

E newNote(State& state)
{
    if (state.openNote) {
        for (const auto& note : state.scratchpad.notes)
            if (note.id == *state.openNote && note.isBlank())
                return E::none();
    }
    const Uuid id = dependency<UuidGenerator>()();
    state.scratchpad = state.scratchpad.pruningBlankNotes(std::nullopt).addingNote(id, dependency<DateGenerator>()());
    state.openNote = id;
    return saveNow(state);
}

} // namespace

Effect<Action> ScratchpadFeature::reduce(State& state, const Action& action)
{
    return std::visit(
        overloaded{
            [&](const Loaded& loaded) {
                state.scratchpad = loaded.scratchpad;
                return Effect<Action>::none();
            },
            [&](const NewNoteTapped&) { return newNote(state); },
            [&](const OpenNoteTapped& open) {
                state.scratchpad = state.scratchpad.pruningBlankNotes(open.id);
                state.openNote = open.id;
                return saveNow(state);
            },
            [&](const EditNote& edit) { return editNote(state, edit); },
            [&](const SaveDue&) {
                state.savePending = false;
                return save(state.scratchpad);
            },
            [&](const DeleteNoteTapped& remove) {
                state.scratchpad = state.scratchpad.removingNote(remove.id);
                if (state.openNote == remove.id)
                    state.openNote.reset();
                return saveNow(state);
            },
            [&](const Dictated& dictated) {
                state.scratchpad = state.scratchpad.appending(dictated.text, state.openNote, dependency<DateGenerator>()(),
                                                              dependency<UuidGenerator>());
                state.openNote = state.scratchpad.notes.empty() ? std::nullopt
                                                                : std::optional<Uuid>(state.scratchpad.notes.front().id);
                return saveNow(state);
            },
            [&](const FocusChanged& changed) {
                state.isFocused = changed.focused;
                // Leaving the page (or the app going away) writes what was typed at once.
                if (!changed.focused && state.savePending)
                    return saveNow(state);
                return E::none();
            },
        },
        action);
}

std::ostream& operator<<(std::ostream& out, const ScratchpadFeature::Action& action)
{
    static const char* const names[] = {"loaded", "newNoteTapped", "openNoteTapped", "editNote", "deleteNoteTapped",
                                        "focusChanged",  "dictated",       "_saveDue"};
    static_assert(std::size(names) == std::variant_size_v<ScratchpadFeature::Action>);
    out << names[action.index()];
    if (const auto* changed = std::get_if<Feature::FocusChanged>(&action))
        out << "(" << (changed->focused ? "true" : "false") << ")";
    return out;
}

} // namespace orvane
