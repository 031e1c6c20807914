#pragma once

#include "InsertionKit/InsertionMemory.hpp"
#include "InsertionKit/InsertionOutcome.hpp"
#include "InsertionKit/InsertionRoute.hpp"

#include <optional>
#include <string>

namespace orvane {

// The pure decisions of an insertion: which route first, which next, and what to learn.
// typeKeystrokes is never chosen, neither first nor as a fallback.
struct InsertionPlanner {
    static InsertionRoute firstRoute(const std::optional<std::string>& bundleID, const InsertionMemory& memory,
                                     bool trusted, bool secureInput);
    // Nothing once the chain has ended (after clipboardOnly).
    static std::optional<InsertionRoute> fallback(InsertionRoute after, bool trusted);
    // What one attempt teaches about accessibility insertion: only a definite axInsert outcome
    // for a known app answers.
    static std::optional<bool> lesson(const std::optional<std::string>& bundleID, InsertionRoute route,
                                      AttemptOutcome outcome);
    // The memory with that lesson recorded; unchanged when there is none.
    static InsertionMemory learn(const InsertionMemory& memory, const std::optional<std::string>& bundleID,
                                 InsertionRoute route, AttemptOutcome outcome);
};

} // namespace orvane
