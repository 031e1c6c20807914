/*
 * Checks the rules that choose an insertion route, without an engine or fakes: the planner's
 * answers depend only on the arguments passed in. firstRoute picks where to start, fallback gives
 * the next route after a failure, and learn turns the result of an attempt into a new memory,
 * which firstRoute then reads. The tables cover each function alone, and two tests join them up.
 */
#include "InsertionKit/InsertionPlanner.hpp"
#include "Base/Json.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

using R = InsertionRoute;

// A memory with a single entry, saying whether accessibility works for that app.
const InsertionMemory memoryWith(const std::string& app, bool works)
{
    return InsertionMemory{{{app, works}}};
}

TEST(InsertionPlanner, FirstRoute)
{
    struct Case {
        const char* name;
        std::optional<std::string> bundleID;
        InsertionMemory memory;
        bool trusted;
        bool secureInput;
        R expected;
    };
    // The rules apply in order. Without trust the answer is clipboardOnly, even for secure input;
    // secure input then means the menu, whatever the memory says. After that a missing identifier
    // or a stored false leads to pasting, and everything else starts with accessibility, including
    // an app with no entry.
    const Case cases[] = {
        {"secure and trusted ignores memory", "app", memoryWith("app", true), true, true, R::menuPaste},
        {"secure, no target", std::nullopt, {}, true, true, R::menuPaste},
        {"secure and untrusted", "app", {}, false, true, R::clipboardOnly},
        {"untrusted", "app", memoryWith("app", true), false, false, R::clipboardOnly},
        {"no bundle identifier", std::nullopt, memoryWith("app", true), true, false, R::pasteSwap},
        {"empty memory", "app", {}, true, false, R::axInsert},
        {"no entry for the app", "app", memoryWith("other", false), true, false, R::axInsert},
        {"entry true", "app", memoryWith("app", true), true, false, R::axInsert},
        {"entry false", "app", memoryWith("app", false), true, false, R::pasteSwap},
        {"entry key is case-sensitive", "App", memoryWith("app", false), true, false, R::axInsert},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertionPlanner::firstRoute(c.bundleID, c.memory, c.trusted, c.secureInput), c.expected) << c.name;
}

TEST(InsertionPlanner, Fallback)
{
    struct Case {
        R after;
        bool trusted;
        std::optional<R> expected;
    };
    // Without trust each route drops straight to the clipboard. With trust the steps are
    // accessibility, paste, menu, clipboard. Nothing follows clipboardOnly, and this is what ends
    // a chain.
    const Case cases[] = {
        {R::axInsert, true, R::pasteSwap},      {R::axInsert, false, R::clipboardOnly},
        {R::pasteSwap, true, R::menuPaste},     {R::pasteSwap, false, R::clipboardOnly},
        {R::menuPaste, true, R::clipboardOnly}, {R::menuPaste, false, R::clipboardOnly},
        {R::typeKeystrokes, true, R::clipboardOnly}, {R::typeKeystrokes, false, R::clipboardOnly},
        {R::clipboardOnly, true, std::nullopt}, {R::clipboardOnly, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertionPlanner::fallback(c.after, c.trusted), c.expected)
            << rawValue(c.after) << " trusted=" << c.trusted;
}

// The whole chain a failing insertion walks, from the first route to the end.
TEST(InsertionPlanner, ChainsNeverTypeAndEndAtTheClipboard)
{
    struct Case {
        bool secureInput;
        bool trusted;
        std::optional<std::string> bundleID;
        InsertionMemory memory;
        std::vector<R> expected;
    };
    // The memory only decides where a chain starts: a stored false skips axInsert, and the rest of
    // the chain is the same.
    const Case cases[] = {
        {false, false, "app", {}, {R::clipboardOnly}},
        {true, false, "app", {}, {R::clipboardOnly}},
        {true, true, "app", memoryWith("app", true), {R::menuPaste, R::clipboardOnly}},
        {false, true, std::nullopt, {}, {R::pasteSwap, R::menuPaste, R::clipboardOnly}},
        {false, true, "app", memoryWith("app", false), {R::pasteSwap, R::menuPaste, R::clipboardOnly}},
        {false, true, "app", {}, {R::axInsert, R::pasteSwap, R::menuPaste, R::clipboardOnly}},
        {false, true, "app", memoryWith("app", true), {R::axInsert, R::pasteSwap, R::menuPaste, R::clipboardOnly}},
    };
    for (const auto& c : cases) {
        std::vector<R> chain{InsertionPlanner::firstRoute(c.bundleID, c.memory, c.trusted, c.secureInput)};
        // Feeds the last route back in until there is no successor. From axInsert with trust it
        // adds pasteSwap, menuPaste and clipboardOnly, then stops. A cycle among the fallbacks
        // would make this loop endless.
        while (auto next = InsertionPlanner::fallback(chain.back(), c.trusted))
            chain.push_back(*next);
        EXPECT_EQ(chain, c.expected) << "secure=" << c.secureInput << " trusted=" << c.trusted;
    }
}

TEST(InsertionPlanner, LearnsOnlyDefiniteAccessibilityOutcomes)
{
    struct Case {
        const char* name;
        InsertionMemory before;
        std::optional<std::string> bundleID;
        R route;
        AttemptOutcome outcome;
        InsertionMemory expected;
    };
    // Only axInsert with a known app and a clear result changes the memory, and the newest result
    // wins in both directions. An inconclusive attempt keeps the entry as it was; paste and menu
    // results say nothing about accessibility.
    const Case cases[] = {
        {"succeeded sets true", {}, "app", R::axInsert, AttemptOutcome::succeeded, memoryWith("app", true)},
        {"refused sets false", {}, "app", R::axInsert, AttemptOutcome::refused, memoryWith("app", false)},
        {"refused overwrites true", memoryWith("app", true), "app", R::axInsert, AttemptOutcome::refused,
         memoryWith("app", false)},
        {"succeeded overwrites false", memoryWith("app", false), "app", R::axInsert, AttemptOutcome::succeeded,
         memoryWith("app", true)},
        {"inconclusive", memoryWith("app", true), "app", R::axInsert, AttemptOutcome::inconclusive,
         memoryWith("app", true)},
        {"paste route", {}, "app", R::pasteSwap, AttemptOutcome::refused, {}},
        {"menu route", {}, "app", R::menuPaste, AttemptOutcome::succeeded, {}},
        {"no bundle identifier", {}, std::nullopt, R::axInsert, AttemptOutcome::refused, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertionPlanner::learn(c.before, c.bundleID, c.route, c.outcome), c.expected) << c.name;
}

TEST(InsertionPlanner, RefusalIsRememberedAndChangesTheFirstRoute)
{
    // Follows one refusal all the way: learned from an empty memory, written in its stored form,
    // then used to start the same app with pasting.
    auto memory = InsertionPlanner::learn({}, "org.gnome.Terminal", R::axInsert, AttemptOutcome::refused);
    EXPECT_EQ(json::dumpCompact(toJson(memory)), R"({"axWorks":{"org.gnome.Terminal":false}})");
    EXPECT_EQ(InsertionPlanner::firstRoute("org.gnome.Terminal", memory, true, false), R::pasteSwap);
}

} // namespace
} // namespace orvane
