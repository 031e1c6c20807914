/*
 * Turns insertion results into short strings: the case of an outcome followed by what was learned,
 * and one fixed word for each attempt result.
 */
#include "InsertionKit/InsertionOutcome.hpp"

#include "Store/Overloaded.hpp"

namespace orvane {

std::string description(const InsertionOutcome& outcome)
{
    std::string learned;
    // Without a lesson nothing is added; with one, a line can read "inserted(via: pasteSwap),
    // accessibility refused".
    if (outcome.axWorks)
        learned = *outcome.axWorks ? ", accessibility works" : ", accessibility refused";
    // std::visit needs the same return type from each lambda, hence the explicit std::string
    // around the plain literals.
    return std::visit(overloaded{
                          [](const InsertionOutcome::Inserted& inserted) {
                              return "inserted(via: " + std::string(rawValue(inserted.via)) + ")";
                          },
                          [](const InsertionOutcome::CopiedOnly&) { return std::string("copiedOnly"); },
                          [](const InsertionOutcome::BlockedBySecureInput&) {
                              return std::string("blockedBySecureInput");
                          },
                      },
                      outcome.value) +
           learned;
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
