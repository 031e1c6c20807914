#pragma once

// The remote cleanup service: one HTTPS POST of the raw transcript and the dictionary, answered
// with the cleaned text. The address and the bearer token belong to the deployment: they are read
// from a private configuration file, never compiled in, and the token is never logged.

#include "Platform/Network/HttpClient.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/VoiceSettings.hpp"

#include "Base/Json.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace orvane {

struct CloudCleanupError {
    enum class Kind {
        httpStatus,       // the server answered outside 200...299
        notConfigured,    // no usable endpoint
        emptyResponse,    // the answer held no usable text
        serialization,    // the request body could not be written
        transport,        // no connection, timeout, cancellation
        invalidResponse,  // the body is not JSON
        oversizedResponse, // the body passed the size limit, or the text is far longer than the dictation
        unimplemented,    // a client built without its operation
    };

    Kind kind = Kind::notConfigured;
    int statusCode = 0;
    std::string description;

    static CloudCleanupError httpStatus(int code) { return {Kind::httpStatus, code, {}}; }
    static CloudCleanupError notConfigured() { return {Kind::notConfigured, 0, {}}; }
    static CloudCleanupError emptyResponse() { return {Kind::emptyResponse, 0, {}}; }

    // Same kind and, for a status, the same code.
    bool operator==(const CloudCleanupError& other) const
    {
        return kind == other.kind && (kind != Kind::httpStatus || statusCode == other.statusCode);
    }
};

// The cleaned text, or why there is none.
using CloudCleanupResult = std::variant<std::string, CloudCleanupError>;

// The deployment's keys "TarselCloudCleanupEndpoint" and "TarselCloudCleanupToken", read afresh on
// every use.
struct CloudCleanupConfiguration {
    static constexpr const char* endpointKey = "TarselCloudCleanupEndpoint";
    static constexpr const char* tokenKey = "TarselCloudCleanupToken";
    static constexpr const char* fileName = "cloud-cleanup.json";

    // A JSON object holding the keys; an empty object when there is no configuration.
    std::function<Json()> values;

    // A JSON file that only its owner may read or write (mode 0600 or stricter); a file that others
    // can read or write, that is not a regular file, or that is not a JSON object counts as absent.
    static CloudCleanupConfiguration file(std::filesystem::path path);
    // "cloud-cleanup.json" in the product folder.
    static CloudCleanupConfiguration productFolderFile();
    static CloudCleanupConfiguration fixed(Json values);

    // Trimmed; only an absolute https address counts.
    std::optional<std::string> endpoint() const;
    // Trimmed; blank counts as none.
    std::optional<std::string> token() const;
};

struct CloudCleanupClient {
    // True exactly when the endpoint resolves; the token plays no part.
    std::function<bool()> isConfigured = [] {
        reportIssue("Unimplemented: 'CloudCleanupClient.isConfigured'");
        return false;
    };
    std::function<CloudCleanupResult(const std::string& raw, const VoiceSettings& settings)> clean =
        [](const std::string&, const VoiceSettings&) -> CloudCleanupResult {
        reportIssue("Unimplemented: 'CloudCleanupClient.clean'");
        return CloudCleanupError{CloudCleanupError::Kind::unimplemented, 0, {}};
    };

    static constexpr std::chrono::milliseconds requestTimeout{60'000};
    // A cleaned dictation is a few kilobytes; a body past this is refused while it streams.
    static constexpr std::size_t responseSizeLimit = 256 * 1024;
    // Cleanup adds punctuation and capitals, not paragraphs: a text longer than this many
    // characters is not a cleanup of a dictation of rawLength characters.
    static constexpr std::size_t answerLengthLimit(std::size_t rawLength) { return 2 * rawLength + 100; }

    // Posts to the configured endpoint through http; aborts when the calling effect is cancelled.
    static CloudCleanupClient live(CloudCleanupConfiguration configuration, HttpClient http);
    // Never configured: clean answers notConfigured at once.
    static CloudCleanupClient unconfigured();
    // Configured, and clean always answers text.
    static CloudCleanupClient returning(std::string text);
    // Configured, and clean always fails with error.
    static CloudCleanupClient failing(CloudCleanupError error);
};

template <>
struct DependencyKey<CloudCleanupClient> {
    static CloudCleanupClient liveValue();
    static CloudCleanupClient previewValue() { return CloudCleanupClient::unconfigured(); }
    static CloudCleanupClient testValue() { return CloudCleanupClient{}; }
};

} // namespace orvane
