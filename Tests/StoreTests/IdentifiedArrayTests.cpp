/*
 * Checks that an array of items with an id keeps ids unique and order stable through edits, and
 * that items can be found by id. The first test applies one edit to a fresh three-item array per
 * table row and compares the resulting ids; the second covers building, lookup and equality.
 */
#include "Store/IdentifiedArray.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvane {
namespace {

struct Note {
    int id;
    std::string body;
    bool operator==(const Note&) const = default;
};

using Notes = IdentifiedArray<Note>;

std::vector<int> idsOf(const Notes& notes) { return notes.ids(); }

TEST(IdentifiedArray, EditsKeepOrderAndUniqueIds) {
    struct Case {
        const char* name;
        std::function<void(Notes&)> edit;
        std::vector<int> ids;
    };
    // Positions for move refer to the array after the item is taken out: move(0, 2) on 1, 2, 3
    // leaves 2, 3 and puts 1 at index 2, giving 2, 3, 1. Targets past the end are clamped, so 10
    // gives the same result.
    const std::vector<Case> cases = {
        {"append a duplicate id", [](Notes& n) { EXPECT_FALSE(n.append({2, "again"})); }, {1, 2, 3}},
        {"insert at the front", [](Notes& n) { EXPECT_TRUE(n.insert({9, ""}, 0)); }, {9, 1, 2, 3}},
        {"insert past the end appends", [](Notes& n) { n.insert({9, ""}, 99); }, {1, 2, 3, 9}},
        {"remove by id", [](Notes& n) { EXPECT_EQ(n.remove(2)->body, "b"); }, {1, 3}},
        {"remove a missing id", [](Notes& n) { EXPECT_FALSE(n.remove(7)); }, {1, 2, 3}},
        {"move forward", [](Notes& n) { n.move(0, 2); }, {2, 3, 1}},
        {"move backward", [](Notes& n) { n.move(2, 0); }, {3, 1, 2}},
        {"move beyond the end", [](Notes& n) { n.move(0, 10); }, {2, 3, 1}},
        {"update replaces in place", [](Notes& n) { n.updateOrAppend({2, "B"}); }, {1, 2, 3}},
        {"update appends a new id", [](Notes& n) { n.updateOrAppend({4, "d"}); }, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Notes notes{{1, "a"}, {2, "b"}, {3, "c"}};
        c.edit(notes);
        EXPECT_EQ(idsOf(notes), c.ids);
    }
}

TEST(IdentifiedArray, LookupByIdAndEquality) {
    // The first item with an id wins, so the third entry is dropped and the size is 2.
    Notes notes{{1, "a"}, {2, "b"}, {1, "dropped duplicate"}};
    ASSERT_EQ(notes.size(), 2u);
    ASSERT_NE(notes.find(2), nullptr);
    notes.find(2)->body = "edited";
    EXPECT_EQ(notes[1].body, "edited");
    EXPECT_EQ(notes.indexOf(2), 1u);
    EXPECT_EQ(notes.find(5), nullptr);

    Notes same{{1, "a"}, {2, "edited"}};
    // Same items in another order, which must compare unequal.
    Notes reordered{{2, "edited"}, {1, "a"}};
    EXPECT_EQ(notes, same);
    EXPECT_NE(notes, reordered);
}

} // namespace
} // namespace orvane
