/*
 * Decides which insertion route is tried first, which comes next and what an attempt teaches, with
 * no state of its own. The three feed each other: learn stores an axInsert result in a new memory,
 * and firstRoute reads that memory the next time the same app is the target.
 */
#include "InsertionKit/InsertionPlanner.hpp"

namespace orvane {

InsertionRoute InsertionPlanner::firstRoute(const std::optional<std::string>& bundleID,
                                            const InsertionMemory& memory, bool trusted, bool secureInput)
{
    // Tested before the memory, so under secure input a stored success does not lead to axInsert.
    if (secureInput)
        return trusted ? InsertionRoute::menuPaste : InsertionRoute::clipboardOnly;
    if (!trusted)
        return InsertionRoute::clipboardOnly;
    if (!bundleID)
        return InsertionRoute::pasteSwap;
    // An app without an entry gets axInsert too, which is how a first lesson can come about; only
    // a stored false skips it.
    auto entry = memory.axWorks.find(*bundleID);
    if (entry == memory.axWorks.end() || entry->second)
        return InsertionRoute::axInsert;
    return InsertionRoute::pasteSwap;
}

std::optional<InsertionRoute> InsertionPlanner::fallback(InsertionRoute after, bool trusted)
{
    // With trust the longest chain is axInsert, pasteSwap, menuPaste, clipboardOnly; without it
    // every other route leads straight to clipboardOnly.
    switch (after) {
    case InsertionRoute::axInsert:
        return trusted ? InsertionRoute::pasteSwap : InsertionRoute::clipboardOnly;
    case InsertionRoute::pasteSwap:
        return trusted ? InsertionRoute::menuPaste : InsertionRoute::clipboardOnly;
    case InsertionRoute::menuPaste:
    case InsertionRoute::typeKeystrokes:
        return InsertionRoute::clipboardOnly;
    case InsertionRoute::clipboardOnly:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> InsertionPlanner::lesson(const std::optional<std::string>& bundleID, InsertionRoute route,
                                             AttemptOutcome outcome)
{
    if (route != InsertionRoute::axInsert || !bundleID || outcome == AttemptOutcome::inconclusive)
        return std::nullopt;
    return outcome == AttemptOutcome::succeeded;
}

InsertionMemory InsertionPlanner::learn(const InsertionMemory& memory, const std::optional<std::string>& bundleID,
                                        InsertionRoute route, AttemptOutcome outcome)
{
    auto works = lesson(bundleID, route, outcome);
    if (!works)
        return memory;
    return memory.recording(route, bundleID, *works);
}

} // namespace orvane
