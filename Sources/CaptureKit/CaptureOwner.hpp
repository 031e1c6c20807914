#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>

namespace orvane {

// Who opened a capture. A stop names its owner and ends only a capture that owner opened, so a late stop
// (a level meter's clean-up, say) never ends someone else's capture.
struct CaptureOwner {
    std::uint64_t value = 0;

    // Real dictations share one owner: a new dictation replaces the last.
    static constexpr CaptureOwner dictation() { return {0}; }
    // An owner of its own, never handed out twice in this process.
    static CaptureOwner unique()
    {
        static std::atomic<std::uint64_t> next{1};
        return {next.fetch_add(1)};
    }

    friend bool operator==(const CaptureOwner&, const CaptureOwner&) = default;
    friend std::ostream& operator<<(std::ostream& out, const CaptureOwner& owner)
    {
        return out << "owner " << owner.value;
    }
};

} // namespace orvane
