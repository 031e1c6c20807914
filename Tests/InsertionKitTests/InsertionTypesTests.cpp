/*
 * Pins down the small value types that the engine and planner exchange: their text and JSON forms,
 * and what counts as equal. Routes and memories must survive being written and read back, while
 * unknown or malformed input decodes to nothing. Outcomes and target apps are compared as a whole,
 * which the other insertion tests rely on when they check a result with one comparison.
 */
#include "InsertionKit/InsertionMemory.hpp"
#include "Base/Json.hpp"
#include "InsertionKit/InsertionOutcome.hpp"
#include "InsertionKit/InsertionRoute.hpp"
#include "InsertionKit/TargetApp.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(InsertionRoute, RawValuesRoundTripAndNothingElseParses)
{
    // The routes are listed by hand, so a new one is covered only once it is added here.
    for (auto route : {InsertionRoute::axInsert, InsertionRoute::pasteSwap, InsertionRoute::menuPaste,
                       InsertionRoute::typeKeystrokes, InsertionRoute::clipboardOnly}) {
        EXPECT_EQ(insertionRoute(rawValue(route)), route);
        EXPECT_EQ(json::decode<InsertionRoute>(toJson(route)), route);
    }
    // Near misses: wrong case, an empty string, a leading space and an unknown word. Matching is
    // exact, with no trimming or case folding.
    for (const char* raw : {"AXInsert", "axinsert", "", " pasteSwap", "typed"})
        EXPECT_EQ(insertionRoute(raw), std::nullopt) << raw;
    // A value of the wrong JSON type gives nothing, just like an unknown name.
    EXPECT_EQ(json::decode<InsertionRoute>(Json(3)), std::nullopt);
    EXPECT_EQ(json::decode<InsertionRoute>(Json("menu")), std::nullopt);
}

TEST(InsertionOutcome, OnlyAnInsertedTextHasARoute)
{
    EXPECT_EQ(InsertionOutcome::inserted(InsertionRoute::axInsert), InsertionOutcome::inserted(InsertionRoute::axInsert));
    EXPECT_NE(InsertionOutcome::inserted(InsertionRoute::axInsert), InsertionOutcome::inserted(InsertionRoute::pasteSwap));
    EXPECT_NE(InsertionOutcome::copiedOnly(), InsertionOutcome::blockedBySecureInput());
    // An insertion by way of clipboardOnly remains distinct from copiedOnly, although both involve
    // just the clipboard.
    EXPECT_NE(InsertionOutcome::inserted(InsertionRoute::clipboardOnly), InsertionOutcome::copiedOnly());
    EXPECT_EQ(InsertionOutcome::inserted(InsertionRoute::menuPaste).route(), InsertionRoute::menuPaste);
    EXPECT_EQ(InsertionOutcome::copiedOnly().route(), std::nullopt);
    EXPECT_EQ(InsertionOutcome::blockedBySecureInput().route(), std::nullopt);
    // A default outcome claims no insertion.
    EXPECT_EQ(InsertionOutcome{}, InsertionOutcome::copiedOnly());
    EXPECT_EQ(description(InsertionOutcome::inserted(InsertionRoute::menuPaste)), "inserted(via: menuPaste)");
    EXPECT_EQ(description(InsertionOutcome::copiedOnly()), "copiedOnly");
    EXPECT_EQ(description(InsertionOutcome::blockedBySecureInput()), "blockedBySecureInput");
    // What was learned is part of equality, so an expected outcome without learning also asserts
    // that nothing was learned.
    EXPECT_NE(InsertionOutcome::copiedOnly().learning(false), InsertionOutcome::copiedOnly());
    EXPECT_EQ(description(InsertionOutcome::inserted(InsertionRoute::axInsert).learning(true)),
              "inserted(via: axInsert), accessibility works");
    EXPECT_EQ(description(InsertionOutcome::copiedOnly().learning(false)), "copiedOnly, accessibility refused");
}

TEST(TargetApp, DiffersWhenOnlyCategoryDiffers)
{
    TargetApp a{"org.gnome.gedit", "Text Editor", 42, "public.app-category.productivity"};
    TargetApp b = a;
    EXPECT_EQ(a, b);
    b.category = std::nullopt;
    EXPECT_NE(a, b);
}

TEST(InsertionMemory, WritesTheStoredForm)
{
    // The key is written even when there are no entries, because reading requires it.
    EXPECT_EQ(json::dumpCompact(toJson(InsertionMemory{})), R"({"axWorks":{}})");
    InsertionMemory memory{{{"org.gnome.Terminal", false}, {"org.kde.kate", true}}};
    EXPECT_EQ(json::dumpCompact(toJson(memory)), R"({"axWorks":{"org.gnome.Terminal":false,"org.kde.kate":true}})");
    EXPECT_EQ(json::decode<InsertionMemory>(toJson(memory)), memory);
}

TEST(InsertionMemory, ReadsStrictly)
{
    struct Case {
        const char* file;
        std::optional<InsertionMemory> expected;
    };
    // Unknown keys beside axWorks are ignored, but axWorks itself must be an object holding only
    // booleans. One bad entry rejects the whole memory: with "b":1 the valid "a" is not kept
    // either.
    const Case cases[] = {
        {R"({"axWorks":{}})", InsertionMemory{}},
        {R"({"axWorks":{},"version":2,"other":[1]})", InsertionMemory{}},
        {R"({"axWorks":{"a":true,"B":false}})", InsertionMemory{{{"a", true}, {"B", false}}}},
        {R"({})", std::nullopt},
        {R"({"axWorks":null})", std::nullopt},
        {R"({"axWorks":[]})", std::nullopt},
        {R"({"axWorks":{"a":true,"b":1}})", std::nullopt},
        {R"({"axWorks":{"a":"true"}})", std::nullopt},
        {R"([])", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = json::parse(c.file);
        // Each text is valid JSON, so a missing result below comes from decoding and not from
        // parsing.
        ASSERT_TRUE(parsed) << c.file;
        EXPECT_EQ(json::decode<InsertionMemory>(*parsed), c.expected) << c.file;
    }
}

TEST(InsertionMemory, RecordingTouchesOnlyAccessibilityWithAnApp)
{
    InsertionMemory memory{{{"a", true}}};
    // An existing entry is overwritten, not kept beside the new one.
    EXPECT_EQ(memory.recording(InsertionRoute::axInsert, "a", false).axWorks, (std::map<std::string, bool>{{"a", false}}));
    EXPECT_EQ(memory.recording(InsertionRoute::axInsert, "b", true).axWorks.size(), 2u);
    EXPECT_EQ(memory.recording(InsertionRoute::pasteSwap, "a", false), memory);
    EXPECT_EQ(memory.recording(InsertionRoute::axInsert, std::nullopt, false), memory);
}

} // namespace
} // namespace orvane
