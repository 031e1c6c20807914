#pragma once

#include "InsertionKit/InsertionRoute.hpp"

#include <optional>
#include <string>
#include <variant>

namespace orvane {

// What one insertion reports: one of three cases, and only an inserted text has a route.
struct InsertionOutcome {
    // The text went in by `via`.
    struct Inserted {
        InsertionRoute via = InsertionRoute::clipboardOnly;
        bool operator==(const Inserted&) const = default;
    };
    // The text could not be put in; it is only on the clipboard.
    struct CopiedOnly {
        bool operator==(const CopiedOnly&) const = default;
    };
    // A password field had the focus; the text is only on the clipboard.
    struct BlockedBySecureInput {
        bool operator==(const BlockedBySecureInput&) const = default;
    };

    std::variant<CopiedOnly, Inserted, BlockedBySecureInput> value;
    // Whether accessibility insertion works in the target app, when this insertion found out: the
    // engine's own lesson, which the stored memory records as it is so a relaunch starts where the
    // run left off.
    std::optional<bool> axWorks;

    static InsertionOutcome inserted(InsertionRoute route) { return {Inserted{route}, std::nullopt}; }
    static InsertionOutcome copiedOnly() { return {CopiedOnly{}, std::nullopt}; }
    static InsertionOutcome blockedBySecureInput() { return {BlockedBySecureInput{}, std::nullopt}; }
    InsertionOutcome learning(std::optional<bool> works) const
    {
        InsertionOutcome result = *this;
        result.axWorks = works;
        return result;
    }

    template <class Case>
    bool is() const
    {
        return std::holds_alternative<Case>(value);
    }
    // The route of an inserted text; nothing when the text was not put in.
    std::optional<InsertionRoute> route() const
    {
        if (const auto* inserted = std::get_if<Inserted>(&value))
            return inserted->via;
        return std::nullopt;
    }

    bool operator==(const InsertionOutcome&) const = default;
};

// For logs: "inserted(via: pasteSwap)", "copiedOnly", "blockedBySecureInput".
std::string description(const InsertionOutcome& outcome);

// The result of one attempt by one route.
enum class AttemptOutcome {
    succeeded,    // the route delivered the text, as far as it can tell
    refused,      // the target answered no, or took the text without effect
    inconclusive, // the attempt could not be made or could not tell
};

std::string_view name(AttemptOutcome outcome);

} // namespace orvane
