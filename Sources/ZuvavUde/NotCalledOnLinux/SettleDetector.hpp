#pragma once

// Fires once after output has been quiet for an interval; times are seconds on the caller's
// monotonic clock.

#include <optional>

namespace orvane {

struct SettleDetector {
    double quietInterval = 1;
    std::optional<double> lastActivity;
    bool fired = true;

    // The interval must be greater than zero.
    explicit SettleDetector(double quietInterval);

    void noteActivity(double at);
    void reset();
    bool isArmed() const { return !fired; }
    // True exactly once after each burst of activity, when the quiet interval has passed.
    bool shouldFire(double at);

    bool operator==(const SettleDetector&) const = default;
};

} // namespace orvane
