/*
 * Settles one dictation by remembering partial texts until a final text, an error or an expired
 * deadline yields the outcome. Whichever comes first sets isResolved_, and later calls then do
 * nothing, so the owner receives at most one outcome. stop only arms the deadline; the owner has
 * to call checkDeadline for it to expire.
 */
#include "CaptureKit/DictationFinalizer.hpp"

namespace orvane {

void DictationFinalizer::receivePartial(const std::string& text)
{
    if (isResolved_ || text.empty()) return;
    lastPartial_ = text;
}

std::optional<DictationOutcome> DictationFinalizer::receiveFinal(const std::string& text)
{
    if (isResolved_) return std::nullopt;
    isResolved_ = true;
    // An empty final falls back to the last partial and still counts as finalized, not bestEffort.
    const std::string& candidate = text.empty() ? lastPartial_ : text;
    if (candidate.empty()) return DictationOutcome::nothing();
    return DictationOutcome::finalized(candidate);
}

std::optional<DictationOutcome> DictationFinalizer::receiveError()
{
    if (isResolved_) return std::nullopt;
    isResolved_ = true;
    return partialOrNothing();
}

void DictationFinalizer::stop(double now)
{
    // The first stop wins, so repeating it cannot postpone the end: with a timeout of 2, stops at
    // 10 and 11 both leave the deadline at 12.
    if (isResolved_ || deadline_) return;
    deadline_ = now + timeout_;
}

std::optional<DictationOutcome> DictationFinalizer::checkDeadline(double now)
{
    if (isResolved_ || !deadline_) return std::nullopt;
    // Written so that a NaN uptime decides nothing.
    if (!(now >= *deadline_)) return std::nullopt;
    isResolved_ = true;
    return partialOrNothing();
}

DictationOutcome DictationFinalizer::partialOrNothing() const
{
    if (lastPartial_.empty()) return DictationOutcome::nothing();
    return DictationOutcome::bestEffort(lastPartial_);
}

bool DictationFinalizer::operator==(const DictationFinalizer& other) const
{
    if (!(timeout_ == other.timeout_)) return false;
    if (deadline_.has_value() != other.deadline_.has_value()) return false;
    if (deadline_ && !(*deadline_ == *other.deadline_)) return false;
    return lastPartial_ == other.lastPartial_ && isResolved_ == other.isResolved_;
}

} // namespace orvane
