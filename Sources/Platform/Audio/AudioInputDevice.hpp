#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane {

// A microphone. On Linux the uid is the PulseAudio source name, which survives restarts.
struct AudioInputDevice {
    std::string uid;
    std::string name;   // the uid when the server reports no description
    bool isSystemDefault = false;

    const std::string& id() const { return uid; }
    bool operator==(const AudioInputDevice&) const = default;

    // The first device whose uid equals the given one; nothing without a uid.
    static std::optional<AudioInputDevice> find(const std::optional<std::string>& uid,
                                                const std::vector<AudioInputDevice>& devices)
    {
        if (!uid) return std::nullopt;
        for (const auto& device : devices) {
            if (device.uid == *uid) return device;
        }
        return std::nullopt;
    }
};

} // namespace orvane
