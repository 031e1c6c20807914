#pragma once

// Readings of this computer for planning the Pro models.

#include "ZuvavUde/ProModelCompatibility.hpp"

#include <cstdint>

namespace orvane {

struct ProModelHardware {
    ProModelHardware() = delete;

    static ProModelHardwareFacts current();
    // A processor the cleanup engine runs on: x86-64 with AVX2 and FMA, or 64-bit ARM.
    static bool hasCleanupEngineProcessor();
    static std::int64_t physicalMemoryBytes();
    // Free space for an unprivileged user on the file system that holds the product folder; 0 when unknown.
    static std::int64_t freeDiskBytes();
};

} // namespace orvane
