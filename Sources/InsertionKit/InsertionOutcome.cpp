#include "InsertionKit/InsertionOutcome.hpp"

namespace orvane {

std::string description(const InsertionOutcome& outcome)
{
    switch (outcome.kind) {
    case InsertionOutcome::Kind::inserted:
        return "inserted(via: " + std::string(rawValue(outcome.via)) + ")";
    case InsertionOutcome::Kind::copiedOnly:
        return "copiedOnly";
    case InsertionOutcome::Kind::blockedBySecureInput:
        return "blockedBySecureInput";
    }
    return {};
}

std::string_view name(AttemptOutcome outcome)
{
    switch (outcome) {
    case AttemptOutcome::succeeded:
        return "succeeded";
    case AttemptOutcome::refused:
        return "refused";
    case AttemptOutcome::inconclusive:
        return "inconclusive";
    }
    return {};
}

} // namespace orvane
