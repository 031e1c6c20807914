/*
 * Models events and states as structs that each wrap one variant, so a value is in one case at a
 * time and its data exists just for that case. Defaulted equality compares the case and its data
 * together. The static factories on the event build its cases, and isFinal tells a reader of the
 * stream that nothing more will come. The progress functions are kept apart from these values and
 * work on plain byte counts.
 */
#pragma once

// The values that travel between the Pro model installer and its users: the events of one
// install, the state a screen keeps per component, the progress summary and its texts, and the
// installer's own error texts.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

namespace orvane {

struct ProModelProgressSummary {
    std::int64_t completedBytes = 0;
    std::int64_t totalBytes = 0;
    // The average rate over the whole install, once known.
    std::optional<double> bytesPerSecond = std::nullopt;

    bool operator==(const ProModelProgressSummary&) const = default;
    double fraction() const;
};

struct ProModelInstallEvent {
    struct Progress {
        // Counts the bytes of all files of the install so far, not those of the current file
        // alone.
        std::int64_t completedBytes = 0;
        std::int64_t totalBytes = 0;
        // Empty until the installer has at least one byte and more than 0.75 seconds have passed
        // since downloading began.
        std::optional<double> bytesPerSecond = std::nullopt;
        bool operator==(const Progress&) const = default;
    };
    struct Installed {
        std::string version;
        bool operator==(const Installed&) const = default;
    };
    struct Failed {
        std::string reason;
        bool operator==(const Failed&) const = default;
    };
    // Carries no data. The installer sends it once every file's digest has matched, just before it
    // writes the version marker and swaps the folders.
    struct Verifying {
        bool operator==(const Verifying&) const = default;
    };

    // A default-built event is a Progress of zero bytes, since a variant starts as its first
    // alternative.
    std::variant<Progress, Installed, Failed, Verifying> value;

    bool operator==(const ProModelInstallEvent&) const = default;

    static ProModelInstallEvent progress(std::int64_t completed, std::int64_t total, std::optional<double> rate)
    {
        return {Progress{completed, total, rate}};
    }
    static ProModelInstallEvent installed(std::string version) { return {Installed{std::move(version)}}; }
    static ProModelInstallEvent failed(std::string reason) { return {Failed{std::move(reason)}}; }
    static ProModelInstallEvent verifying() { return {Verifying{}}; }

    bool isFinal() const { return std::holds_alternative<Installed>(value) || std::holds_alternative<Failed>(value); }
};

std::ostream& operator<<(std::ostream& out, const ProModelInstallEvent& event);

struct ProModelInstallState {
    struct Downloading {
        ProModelProgressSummary progress;
        bool operator==(const Downloading&) const = default;
    };
    struct Installed {
        std::string version;
        bool operator==(const Installed&) const = default;
    };
    struct Failed {
        std::string reason;
        bool operator==(const Failed&) const = default;
    };
    struct Absent {
        bool operator==(const Absent&) const = default;
    };
    struct Installing {
        bool operator==(const Installing&) const = default;
    };
    struct Preparing {
        bool operator==(const Preparing&) const = default;
    };

    // Absent is set explicitly because the variant would otherwise start as Downloading, its first
    // alternative, and a fresh state would count as working.
    std::variant<Downloading, Installed, Failed, Absent, Installing, Preparing> value = Absent{};

    bool operator==(const ProModelInstallState&) const = default;

    // True while downloading, installing or preparing; installed, failed and absent are resting
    // states.
    bool isWorking() const;
    bool isInstalled() const { return std::holds_alternative<Installed>(value); }
};

// The installer's own failure texts, each built from a file's name.
struct ProModelError {
    std::string message;

    bool operator==(const ProModelError&) const = default;
    const std::string& description() const { return message; }

    static ProModelError serverStatus(const std::string& name, long status);
    static ProModelError cannotWrite(const std::string& name);
    static ProModelError integrity(const std::string& name);
    static ProModelError tooLarge(const std::string& name);
    static ProModelError unsafeName(const std::string& name);
    static ProModelError unpublished(const std::string& name);
};

struct ProModelProgress {
    // Deleted because the type just groups static functions.
    ProModelProgress() = delete;

    static double fraction(std::int64_t completedBytes, std::int64_t totalBytes);
    static std::string sizeText(std::int64_t completedBytes, std::int64_t totalBytes);
    static std::optional<std::string> rateText(std::optional<double> bytesPerSecond);
    // Nothing when the rate is missing or not above zero, when no bytes remain, or when the
    // duration has no text.
    static std::optional<std::string> remainingText(std::int64_t completedBytes, std::int64_t totalBytes,
                                                    std::optional<double> bytesPerSecond);
    // Size, then rate and remaining time when known, joined with " · ".
    static std::string detailText(std::int64_t completedBytes, std::int64_t totalBytes,
                                  std::optional<double> bytesPerSecond);
};

} // namespace orvane
