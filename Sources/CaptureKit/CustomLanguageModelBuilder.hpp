#pragma once

// Turns domain phrases with expected counts, and custom pronunciations, into a language model
// and vocabulary the recogniser can load. Building writes files and is slow, so a builder reuses
// its last result while the input's fingerprint is unchanged, and the builds of builders that share
// a gate run strictly one after another.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct CustomLanguageModelSpec {
    std::map<std::string, std::int64_t> phrases;                    // phrase → expected count
    std::map<std::string, std::vector<std::string>> pronunciations; // written form → phonemes
    std::string localeIdentifier;

    bool operator==(const CustomLanguageModelSpec&) const = default;
};

// The files a recogniser is pointed at.
struct LanguageModelConfiguration {
    std::filesystem::path languageModel;
    std::filesystem::path vocabulary;

    bool operator==(const LanguageModelConfiguration&) const = default;
};

struct CustomLanguageModelError {
    enum class Kind { invalidLocale, folder, corpus, preparation };
    Kind kind;
    std::string description;

    bool operator==(const CustomLanguageModelError&) const = default;
};

// A configuration, none (an empty spec), or the error of the build.
struct CustomLanguageModelResult {
    std::optional<LanguageModelConfiguration> configuration;
    std::optional<CustomLanguageModelError> error;
};

// Runs operations one after another, in the order their run() calls arrived.
class SerialGate {
public:
    template <class Operation>
    auto run(Operation&& operation) -> decltype(operation())
    {
        Turn turn(*this);
        return operation();
    }

    // Operations waiting for their turn (for tests).
    std::size_t waiting() const;

private:
    struct Turn {
        explicit Turn(SerialGate& gate);
        ~Turn();
        SerialGate& gate;
    };
    mutable std::mutex mutex_;
    std::condition_variable turnChanged_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
};

class CustomLanguageModelBuilder {
public:
    // Without a folder: "CustomLanguageModel" in the product folder (not created until a build).
    // Builders that write one folder share a gate; without one the builder takes turns with itself.
    explicit CustomLanguageModelBuilder(std::string clientIdentifier,
                                        std::optional<std::filesystem::path> directory = std::nullopt,
                                        std::shared_ptr<SerialGate> gate = nullptr);

    CustomLanguageModelResult configuration(const CustomLanguageModelSpec& spec);

    // One build without the cache.
    static CustomLanguageModelResult build(const CustomLanguageModelSpec& spec, const std::filesystem::path& directory,
                                           const std::string& clientIdentifier);
    // Lower-case hexadecimal SHA-256 over the locale, then the phrases and the pronunciations in
    // ascending order of their canonically composed keys.
    static std::string fingerprint(const CustomLanguageModelSpec& spec);
    // A language tag such as "en-US" that is safe inside a file name.
    static bool isValidLocaleIdentifier(const std::string& identifier);

    const std::filesystem::path& directory() const { return directory_; }

private:
    std::mutex mutex_;
    std::optional<std::string> cachedFingerprint_;
    std::optional<LanguageModelConfiguration> cachedConfiguration_;
    std::filesystem::path directory_;
    std::string clientIdentifier_;
    std::shared_ptr<SerialGate> gate_;
};

} // namespace orvane
