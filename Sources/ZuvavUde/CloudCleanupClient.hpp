#pragma once

// The remote cleanup service: one HTTPS POST of the raw transcript and the dictionary, answered
// with the cleaned text. The address and the bearer token belong to the deployment: they are read
// from a private configuration file, never compiled in, and the token is never logged.

#include "Platform/Network/HttpClient.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/VoiceSettings.hpp"

#include "Base/JsonFwd.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace orvane {

// Why the remote cleanup gave no text: one case each, and only a status carries a code. The
// descriptions are for logs: two failures of one case with different wording are the same failure.
struct CloudCleanupError {
    // The server answered outside 200...299.
    struct HttpStatus {
        int code = 0;
        bool operator==(const HttpStatus&) const = default;
    };
    // No usable endpoint.
    struct NotConfigured {
        bool operator==(const NotConfigured&) const = default;
    };
    // The answer held no usable text.
    struct EmptyResponse {
        bool operator==(const EmptyResponse&) const = default;
    };
    // The request body could not be written.
    struct Serialization {
        std::string description;
        bool operator==(const Serialization&) const { return true; }
    };
    // No connection, timeout, cancellation.
    struct Transport {
        std::string description;
        bool operator==(const Transport&) const { return true; }
    };
    // The body is not JSON.
    struct InvalidResponse {
        std::string description;
        bool operator==(const InvalidResponse&) const { return true; }
    };
    // The body passed the size limit, or the text is far longer than the dictation.
    struct OversizedResponse {
        std::string description;
        bool operator==(const OversizedResponse&) const { return true; }
    };
    // A client built without its operation.
    struct Unimplemented {
        bool operator==(const Unimplemented&) const = default;
    };

    std::variant<NotConfigured, HttpStatus, EmptyResponse, Serialization, Transport, InvalidResponse,
                 OversizedResponse, Unimplemented>
        value;

    static CloudCleanupError httpStatus(int code) { return {HttpStatus{code}}; }
    static CloudCleanupError notConfigured() { return {NotConfigured{}}; }
    static CloudCleanupError emptyResponse() { return {EmptyResponse{}}; }
    static CloudCleanupError serialization(std::string description) { return {Serialization{std::move(description)}}; }
    static CloudCleanupError transport(std::string description) { return {Transport{std::move(description)}}; }
    static CloudCleanupError invalidResponse(std::string description)
    {
        return {InvalidResponse{std::move(description)}};
    }
    static CloudCleanupError oversizedResponse(std::string description)
    {
        return {OversizedResponse{std::move(description)}};
    }
    static CloudCleanupError unimplemented() { return {Unimplemented{}}; }

    template <class Case>
    bool is() const
    {
        return std::holds_alternative<Case>(value);
    }

    bool operator==(const CloudCleanupError&) const = default;
};

// For logs: "httpStatus(503)", "transport: Timeout was reached", "notConfigured".
std::string description(const CloudCleanupError& error);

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
        return CloudCleanupError::unimplemented();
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
