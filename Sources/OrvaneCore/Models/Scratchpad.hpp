#pragma once

#include "Base/Date.hpp"
#include "Base/JsonFwd.hpp"
#include "Base/Uuid.hpp"

#include <functional>
#include "OrvaneCore/Models/DictationRecord.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ScratchpadNote {
    Uuid id;
    std::string body;
    Date created;
    Date modified;

    ScratchpadNote() = default;
    // Without a modification date the note counts as modified when it was made.
    ScratchpadNote(Uuid id, std::string body, Date created, std::optional<Date> modified = std::nullopt)
        : id(id), body(std::move(body)), created(created), modified(modified.value_or(created))
    {
    }

    // Nothing but white space and line breaks.
    bool isBlank() const;
    // The first non-empty line, trimmed of blanks, cut to 60 characters with "…"; "Untitled" when blank.
    std::string title() const;

    bool operator==(const ScratchpadNote&) const = default;
};

// The user's notes. Edits return a new value; those that add or change a note leave the list with
// the most recently modified note first.
struct Scratchpad {
    std::vector<ScratchpadNote> notes;

    Scratchpad pruningBlankNotes(std::optional<Uuid> keeping) const;
    Scratchpad addingNote(Uuid id, Date at) const;
    Scratchpad updatingNote(Uuid id, std::string_view body, Date at) const;
    Scratchpad removingNote(Uuid id) const;
    // Dictated text added to the open note (after one space), or to a new note, identified by
    // `newID`, when there is none.
    Scratchpad appending(std::string_view text, std::optional<Uuid> toNote, Date at,
                         const std::function<Uuid()>& newID) const;
    // The note in place of any with its identifier; a blank note changes nothing.
    Scratchpad upserting(const ScratchpadNote& note) const;
    Scratchpad addingRecord(const DictationRecord& record, Date at, Uuid id) const;

    bool operator==(const Scratchpad&) const = default;
};

// Newest modification first; equal dates by the identifier's text, smallest first.
bool precedesInNoteOrder(const ScratchpadNote& a, const ScratchpadNote& b);

Json toJson(const ScratchpadNote& note);
bool decodeValue(const Json& value, ScratchpadNote& out);
Json toJson(const Scratchpad& scratchpad);
bool decodeValue(const Json& value, Scratchpad& out);

} // namespace orvane
