#pragma once

#include "InsertionKit/InsertionRoute.hpp"

#include <string>

namespace orvane {

// What one insertion reports. `via` matters only for `inserted`; equality ignores it otherwise.
struct InsertionOutcome {
    enum class Kind {
        inserted,             // the text went in by `via`
        copiedOnly,           // the text could not be put in; it is only on the clipboard
        blockedBySecureInput, // a password field had the focus; the text is only on the clipboard
    };

    Kind kind = Kind::copiedOnly;
    InsertionRoute via = InsertionRoute::clipboardOnly;

    static InsertionOutcome inserted(InsertionRoute route) { return {Kind::inserted, route}; }
    static InsertionOutcome copiedOnly() { return {Kind::copiedOnly, InsertionRoute::clipboardOnly}; }
    static InsertionOutcome blockedBySecureInput() { return {Kind::blockedBySecureInput, InsertionRoute::clipboardOnly}; }

    bool operator==(const InsertionOutcome& other) const
    {
        return kind == other.kind && (kind != Kind::inserted || via == other.via);
    }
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
