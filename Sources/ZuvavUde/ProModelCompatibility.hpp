#pragma once

// Whether this computer can run the Pro cleanup model: at all, comfortably, or with a caveat.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orvane {

// What the computer offers. `isAppleSilicon` keeps the product's name; on Linux it means a
// processor the cleanup engine runs on (x86-64 with AVX2 and FMA, or 64-bit ARM).
struct ProModelHardwareFacts {
    bool isAppleSilicon = false;
    std::int64_t physicalMemoryBytes = 0;
    // Free space on the file system that holds the product folder.
    std::int64_t freeDiskBytes = 0;

    bool operator==(const ProModelHardwareFacts&) const = default;
};

struct ProModelCompatibility {
    struct SupportedWithCaveat {
        std::string text;
        bool operator==(const SupportedWithCaveat&) const = default;
    };
    struct Unsupported {
        std::string text;
        bool operator==(const Unsupported&) const = default;
    };
    struct Supported {
        bool operator==(const Supported&) const = default;
    };

    std::variant<SupportedWithCaveat, Unsupported, Supported> value;

    bool operator==(const ProModelCompatibility&) const = default;
    bool canRun() const { return !std::holds_alternative<Unsupported>(value); }
};

struct ProModelRequirements {
    ProModelRequirements() = delete;

    static constexpr std::int64_t comfortableMemoryBytes = 16'000'000'000;
    static constexpr std::int64_t minimumMemoryBytes = 8'000'000'000;

    static ProModelCompatibility compatibility(bool isAppleSilicon, std::int64_t physicalMemoryBytes,
                                               std::int64_t freeDiskBytes, std::int64_t downloadBytes,
                                               std::int64_t residentBytes, std::int64_t minimumMemoryBytes,
                                               std::int64_t comfortableMemoryBytes, std::string_view deviceName);
    // Twice the download plus 200,000,000 bytes: the staging copy beside the installed one.
    static std::int64_t diskBytesNeeded(std::int64_t downloadBytes);
};

} // namespace orvane
