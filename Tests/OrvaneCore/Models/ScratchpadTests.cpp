/*
 * Checks the scratchpad's note titles, its edits and its JSON form. Edits return a new Scratchpad
 * and leave the one they were called on as it was, so several tests run many edits on one constant
 * value. An edit that changes something puts the notes in order, newest modification first and
 * then by identifier text; one that has nothing to do returns the same value, even if its notes
 * are out of order. Several tests start from an unsorted pad to tell these two outcomes apart.
 */
#include "OrvaneCore/Models/Scratchpad.hpp"
#include "Base/Json.hpp"
#include "Store/UuidGenerator.hpp"

#include "Support/RecordsTestSupport.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::uuid;

// The three identifiers sort as A, B, C by text, which the tests for equal dates rely on.
const Uuid idA = uuid("AAAAAAAA-0000-4000-8000-000000000001");
const Uuid idB = uuid("BBBBBBBB-0000-4000-8000-000000000002");
const Uuid idC = uuid("CCCCCCCC-0000-4000-8000-000000000003");

// A title may have 60 characters. One more and it is cut to 57 with an ellipsis added. Characters
// are counted, not bytes: "é" takes two bytes in UTF-8 but is one of the 57, leaving room for 56
// letters after it. The Unicode line and paragraph separators end a line just as a line feed does.
TEST(ScratchpadNoteTitle, FirstNonEmptyLineTrimmedAndCut)
{
    const std::string sixty(60, 'x');
    struct Case {
        std::string body;
        std::string title;
    } cases[] = {
        {"", "Untitled"},
        {"   \nword", "Untitled"}, // a blank first line is not skipped
        {"\n\nword", "word"},
        {"\r\n\tShopping list \t\nmilk", "Shopping list"},
        {"\u2028first\u2029second", "first"},
        {sixty, sixty},
        {sixty + "y", std::string(57, 'x') + "…"},
        {std::string(61, 'a').replace(0, 1, "é"), "é" + std::string(56, 'a') + "…"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScratchpadNote(idA, c.body, Date(0)).title(), c.title) << c.body;
}

// The edit lifts A from date 5 to 10, so all three notes share one date and the identifiers
// decide. B and C start in the wrong order, which shows that the whole list is sorted and not only
// the edited note moved.
TEST(ScratchpadOrder, NewestModifiedFirstThenIdentifierText)
{
    Scratchpad pad{{ScratchpadNote(idC, "c", Date(10)), ScratchpadNote(idB, "b", Date(10)),
                    ScratchpadNote(idA, "a", Date(5))}};
    const auto edited = pad.updatingNote(idA, "a2", Date(10));
    ASSERT_EQ(edited.notes.size(), 3u);
    EXPECT_EQ(edited.notes[0].id, idA);
    EXPECT_EQ(edited.notes[1].id, idB);
    EXPECT_EQ(edited.notes[2].id, idC);
    EXPECT_EQ(edited.notes[0].body, "a2");
    EXPECT_EQ(edited.notes[0].created, Date(5));
    EXPECT_EQ(edited.notes[0].modified, Date(10));
}

// The dictated text is trimmed at both ends but the body is not, so "line\n" keeps its line break
// and the joining space follows it. A body of spaces alone is replaced, without a leading space in
// the result.
TEST(ScratchpadAppending, JoinsWithOneSpaceOrReplacesBlankBody)
{
    struct Case {
        std::string body;
        std::string dictated;
        std::string expected;
    } cases[] = {
        {"abc", "  new words \n", "abc new words"},
        {"   ", " hi ", "hi"},
        {"line\n", "more", "line\n more"},
    };
    for (const auto& c : cases) {
        const Scratchpad pad{{ScratchpadNote(idA, c.body, Date(1))}};
        // The generator offers idC, but the note already exists, so no new one is made. The single
        // note keeps its creation date and only its modification date moves.
        const auto result = pad.appending(c.dictated, idA, Date(7), [] { return idC; });
        ASSERT_EQ(result.notes.size(), 1u);
        EXPECT_EQ(result.notes[0].body, c.expected);
        EXPECT_EQ(result.notes[0].modified, Date(7));
        EXPECT_EQ(result.notes[0].created, Date(1));
    }
}

// The older note stands first on purpose. Had the call gone on to sort, the result would differ
// from the input even with no text added.
TEST(ScratchpadAppending, WhiteSpaceAloneChangesNothingNotEvenTheOrder)
{
    const Scratchpad unsorted{{ScratchpadNote(idA, "old", Date(1)), ScratchpadNote(idB, "new", Date(9))}};
    EXPECT_EQ(unsorted.appending(" \n\t", idA, Date(20), [] { return idC; }), unsorted);
}

TEST(ScratchpadAppending, UnknownOrNoNoteMakesANoteWithTheGivenIdentifier)
{
    const Scratchpad pad{{ScratchpadNote(idA, "a", Date(1))}};
    // The first call makes a generator and the second takes one identifier from it.
    const Uuid fresh = UuidGenerator::incrementing()();
    // An identifier that is not in the pad and no identifier at all must end the same way. The new
    // note stands first because its date 3 is later than 1.
    for (const auto target : {std::optional<Uuid>(idC), std::optional<Uuid>()}) {
        const auto result = pad.appending(" dictated ", target, Date(3), [&] { return fresh; });
        ASSERT_EQ(result.notes.size(), 2u);
        EXPECT_EQ(result.notes[0].body, "dictated");
        EXPECT_EQ(result.notes[0].id, fresh);
        EXPECT_EQ(result.notes[0].created, Date(3));
        EXPECT_EQ(result.notes[0].modified, Date(3));
    }
}

// The pruning argument names a note to spare: with none, both the blank A and the empty C go; with
// idC, C stays. Removing an unknown note returns the pad unsorted, just as it was.
TEST(ScratchpadEdits, PruneRemoveAddUpsert)
{
    const Scratchpad pad{{ScratchpadNote(idA, " \n", Date(3)), ScratchpadNote(idB, "text", Date(2)),
                          ScratchpadNote(idC, "", Date(1))}};
    EXPECT_EQ(pad.pruningBlankNotes(std::nullopt).notes, (std::vector{pad.notes[1]}));
    EXPECT_EQ(pad.pruningBlankNotes(idC).notes, (std::vector{pad.notes[1], pad.notes[2]}));

    const Scratchpad unsorted{{ScratchpadNote(idB, "b", Date(1)), ScratchpadNote(idA, "a", Date(9))}};
    EXPECT_EQ(unsorted.removingNote(idC), unsorted);
    EXPECT_EQ(unsorted.removingNote(idB).notes, (std::vector{unsorted.notes[1]}));

    // Date 5 falls between 9 and 1, so the new note lands in the middle. addingNote accepts an
    // empty body, whereas upserting below refuses a blank one and changes nothing.
    const auto added = unsorted.addingNote(idC, Date(5));
    ASSERT_EQ(added.notes.size(), 3u);
    EXPECT_EQ(added.notes[1], ScratchpadNote(idC, "", Date(5)));

    EXPECT_EQ(unsorted.upserting(ScratchpadNote(idC, "  ", Date(50))), unsorted);
    const auto replaced = unsorted.upserting(ScratchpadNote(idB, "b2", Date(50)));
    // B is replaced and not added a second time. Its new date 50 brings it ahead of A.
    ASSERT_EQ(replaced.notes.size(), 2u);
    EXPECT_EQ(replaced.notes[0].body, "b2");
}

// The note is as old as the dictation it came from, date 4, but counts as modified when it was
// added, date 8, and that second date is the one used for ordering.
TEST(ScratchpadEdits, AddingRecordKeepsTheRecordDateAsCreation)
{
    const DictationRecord record{.id = idA, .text = "hello", .date = Date(4), .appName = {}, .bundleID = {},
                                 .delivery = DictationRecord::Delivery::typed};
    const auto result = Scratchpad{}.addingRecord(record, Date(8), idB);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0].body, "hello");
    EXPECT_EQ(result.notes[0].created, Date(4));
    EXPECT_EQ(result.notes[0].modified, Date(8));
}

// The body holds a slash, quotes and a line break to exercise escaping, and the dates include a
// fraction and a negative value, which must survive both the golden text and the way back.
TEST(ScratchpadJson, MatchesTheGoldenFileAndReadsItBack)
{
    const Scratchpad pad{{ScratchpadNote(idB, "see a/b \"quoted\"\nnext", Date(725000000.5), Date(725000100)),
                          ScratchpadNote(idA, "", Date(-1.25))}};
    const auto written = json::dumpCompact(toJson(pad));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, testing::golden("scratchpad.json"));
    const auto parsed = json::parse(*written);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(json::decode<Scratchpad>(*parsed), pad);
}

// One damaged note makes the whole scratchpad unreadable, whether a key is missing or has the
// wrong type. Unknown keys are ignored, and a lower-case identifier equals its upper-case form.
// Loading does not sort: the note modified at 1 stays ahead of the one modified at 2.
TEST(ScratchpadJson, EveryKeyIsRequiredAndStoredOrderIsKept)
{
    const char* unreadable[] = {
        R"({})",
        R"({"notes":{}})",
        R"({"notes":[{"id":"AAAAAAAA-0000-4000-8000-000000000001","body":"x","created":1}]})",
        R"({"notes":[{"id":"not-a-uuid","body":"x","created":1,"modified":1}]})",
        R"({"notes":[{"id":"AAAAAAAA-0000-4000-8000-000000000001","body":7,"created":1,"modified":1}]})",
    };
    // The parse result is dereferenced directly, so each of these texts has to be valid JSON and
    // be refused only by the scratchpad reader.
    for (const char* text : unreadable)
        EXPECT_FALSE(json::decode<Scratchpad>(*json::parse(text))) << text;

    const auto loaded = json::decode<Scratchpad>(*json::parse(
        R"({"extra":1,"notes":[{"modified":1,"created":1,"body":"old","id":"aaaaaaaa-0000-4000-8000-000000000001"},)"
        R"({"id":"BBBBBBBB-0000-4000-8000-000000000002","body":"new","created":2,"modified":2}]})"));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->notes.size(), 2u);
    EXPECT_EQ(loaded->notes[0].id, idA);
    EXPECT_EQ(loaded->notes[1].id, idB);
}

} // namespace
} // namespace orvane
