/*
 * Edits the user's notes by building a new Scratchpad for each change, and converts notes to and
 * from JSON. Adding, updating and upserting sort their result, while pruning and removing only
 * filter and keep the order they find. Dictated text enters through appending or addingRecord, and
 * both hand a new note to upserting.
 */
#include "OrvaneCore/Models/Scratchpad.hpp"

#include "Base/Json.hpp"

#include "Base/Text.hpp"

#include <algorithm>

namespace orvane {

namespace {

constexpr std::size_t titleLimit = 60;

std::vector<ScratchpadNote> sortedNotes(std::vector<ScratchpadNote> notes)
{
    std::stable_sort(notes.begin(), notes.end(), precedesInNoteOrder);
    return notes;
}

} // namespace

bool ScratchpadNote::isBlank() const { return text::trimmed(body).empty(); }

std::string ScratchpadNote::title() const
{
    const auto lines = text::splitLines(body, /*keepEmpty=*/false);
    if (lines.empty())
        return "Untitled";
    const std::string line = text::trimmedBlanks(lines.front());
    if (line.empty())
        return "Untitled";
    // Length is counted in graphemes, so a cut never splits a combined character. A line of 60
    // stays whole; one of 61 keeps its first 57 and gains the "…".
    if (text::graphemeCount(line) > titleLimit)
        return text::graphemePrefix(line, titleLimit - 3) + "…";
    return line;
}

bool precedesInNoteOrder(const ScratchpadNote& a, const ScratchpadNote& b)
{
    if (a.modified != b.modified)
        return a.modified > b.modified;
    // The identifier breaks ties, so notes with equal dates do not change places between edits.
    return a.id.string() < b.id.string();
}

Scratchpad Scratchpad::pruningBlankNotes(std::optional<Uuid> keeping) const
{
    Scratchpad result;
    // With no identifier to keep, the comparison is false for each note and all blank ones go.
    for (const auto& note : notes)
        if (!note.isBlank() || note.id == keeping)
            result.notes.push_back(note);
    return result;
}

// The new note starts blank, which upserting would refuse; pruningBlankNotes drops it later unless
// it is filled or kept.
Scratchpad Scratchpad::addingNote(Uuid id, Date at) const
{
    auto result = notes;
    result.emplace_back(id, std::string(), at);
    return Scratchpad{sortedNotes(std::move(result))};
}

// An identifier that matches no note changes no text or date, though the list is still sorted.
Scratchpad Scratchpad::updatingNote(Uuid id, std::string_view body, Date at) const
{
    auto result = notes;
    for (auto& note : result) {
        if (note.id == id) {
            note.body = std::string(body);
            note.modified = at;
        }
    }
    return Scratchpad{sortedNotes(std::move(result))};
}

Scratchpad Scratchpad::removingNote(Uuid id) const
{
    Scratchpad result;
    for (const auto& note : notes)
        if (note.id != id)
            result.notes.push_back(note);
    return result;
}

Scratchpad Scratchpad::appending(std::string_view text, std::optional<Uuid> toNote, Date at,
                                 const std::function<Uuid()>& newID) const
{
    const std::string addition = text::trimmed(text);
    if (addition.empty())
        return *this;
    // An identifier no longer in the list falls through to a new note, so the dictated text is not
    // lost. newID is called only in that case or when no note was given.
    if (toNote) {
        const auto found = std::find_if(notes.begin(), notes.end(), [&](const auto& note) { return note.id == *toNote; });
        if (found != notes.end()) {
            ScratchpadNote updated = *found;
            // A blank body is replaced, so the text gains no leading space; "Hello" with "world"
            // becomes "Hello world".
            updated.body = updated.isBlank() ? addition : updated.body + " " + addition;
            updated.modified = at;
            std::vector<ScratchpadNote> result;
            for (const auto& note : notes)
                result.push_back(note.id == *toNote ? updated : note);
            return Scratchpad{sortedNotes(std::move(result))};
        }
    }
    return upserting(ScratchpadNote(newID(), addition, at));
}

Scratchpad Scratchpad::upserting(const ScratchpadNote& note) const
{
    if (note.isBlank())
        return *this;
    std::vector<ScratchpadNote> result{note};
    for (const auto& existing : notes)
        if (existing.id != note.id)
            result.push_back(existing);
    return Scratchpad{sortedNotes(std::move(result))};
}

Scratchpad Scratchpad::addingRecord(const DictationRecord& record, Date at, Uuid id) const
{
    // The note is created at the record's date but modified at the given time, which decides its
    // place. Using the same identifier again replaces the earlier note.
    return upserting(ScratchpadNote(id, record.text, record.date, at));
}

Json toJson(const ScratchpadNote& note)
{
    Json object = Json::object();
    object["id"] = toJson(note.id);
    object["body"] = note.body;
    object["created"] = toJson(note.created);
    object["modified"] = toJson(note.modified);
    return object;
}

bool decodeValue(const Json& value, ScratchpadNote& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    // Fields are read into a local note, so out stays untouched when a required one fails.
    ScratchpadNote note;
    note.id = r.required<Uuid>("id");
    note.body = r.required<std::string>("body");
    note.created = r.required<Date>("created");
    note.modified = r.required<Date>("modified");
    if (!r.ok())
        return false;
    out = std::move(note);
    return true;
}

Json toJson(const Scratchpad& scratchpad)
{
    Json notes = Json::array();
    for (const auto& note : scratchpad.notes)
        notes.push_back(toJson(note));
    Json object = Json::object();
    object["notes"] = std::move(notes);
    return object;
}

bool decodeValue(const Json& value, Scratchpad& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    auto notes = r.required<std::vector<ScratchpadNote>>("notes");
    if (!r.ok())
        return false;
    // Notes keep their stored order here; the next edit that sorts puts them in note order.
    out = Scratchpad{std::move(notes)};
    return true;
}

} // namespace orvane
