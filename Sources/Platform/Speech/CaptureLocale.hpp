#pragma once

#include <string>

namespace orvane {

// A language the recogniser supports.
struct CaptureLocale {
    std::string identifier;
    bool supportsOnDeviceRecognition = false;

    const std::string& id() const { return identifier; }
    bool operator==(const CaptureLocale&) const = default;
};

} // namespace orvane
