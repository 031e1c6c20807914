#pragma once

// Decides when one dictation's text is final and which text it is. A pure value: every time is
// passed in as seconds of system uptime, and the owner serialises the calls.

#include <optional>
#include <string>

namespace orvane {

struct DictationOutcome {
    enum class Kind { finalized, bestEffort, nothing };

    Kind kind = Kind::nothing;
    std::string text;

    static DictationOutcome finalized(std::string text) { return {Kind::finalized, std::move(text)}; }
    static DictationOutcome bestEffort(std::string text) { return {Kind::bestEffort, std::move(text)}; }
    static DictationOutcome nothing() { return {Kind::nothing, {}}; }

    bool operator==(const DictationOutcome&) const = default;
};

class DictationFinalizer {
public:
    explicit DictationFinalizer(double timeout) : timeout_(timeout) {}

    void receivePartial(const std::string& text);
    std::optional<DictationOutcome> receiveFinal(const std::string& text);
    std::optional<DictationOutcome> receiveError();
    void stop(double now);
    std::optional<DictationOutcome> checkDeadline(double now);

    double timeout() const { return timeout_; }
    const std::string& lastPartial() const { return lastPartial_; }
    std::optional<double> deadline() const { return deadline_; }
    bool isResolved() const { return isResolved_; }

    // Floating-point comparison: a NaN timeout or deadline is never equal.
    bool operator==(const DictationFinalizer& other) const;

private:
    DictationOutcome partialOrNothing() const;

    double timeout_;
    std::string lastPartial_;
    std::optional<double> deadline_;
    bool isResolved_ = false;
};

} // namespace orvane
