/*
 * Sends a raw dictation to a remote service and brings back the cleaned text, or a typed error
 * that says which step failed. A configuration is a function that yields JSON; the endpoint and
 * the token are looked up in it anew each time they are asked for, so the live client keeps
 * neither between calls. One cleanup runs from endpoint to request body to HTTP exchange to
 * checked answer, and the first step that fails ends it. The fixed clients at the end have the
 * same shape but use no configuration and no network.
 */
#include "ZuvavUde/CloudCleanupClient.hpp"

#include "Base/Json.hpp"

#include "Platform/Log/Logger.hpp"
#include "Platform/Network/CurlHttpClient.hpp"
#include "Store/Cancellation.hpp"
#include "Store/Overloaded.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

#include "Base/AtomicFile.hpp"
#include "Base/FileDescriptor.hpp"
#include "Base/ProductFolder.hpp"
#include "Base/Text.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

constexpr std::size_t configurationSizeLimit = 64 * 1024;

const Logger& logger()
{
    static const Logger log("cleanup");
    return log;
}

// Any failure becomes nullopt, which callers treat as no configuration. Two kinds are logged
// because the user can mend them; any other code, such as ENOENT, passes silently. Nothing
// remembers an earlier notice, so it is written again on each read that fails this way.
std::optional<std::string> readPrivateFile(const std::filesystem::path& path)
{
    auto read = readPrivateFileReportingError(path, configurationSizeLimit);
    if (auto* content = std::get_if<std::string>(&read))
        return std::move(*content);
    const int code = std::get<FileError>(read).code;
    if (code == EINVAL || code == EISDIR)
        logger().notice("Remote cleanup is off: its configuration is not a regular file.");
    else if (code == EPERM)
        // The token is a credential: a file others can read (or rewrite) is not trusted.
        logger().notice("Remote cleanup is off: its configuration file is accessible to other users; "
                        "make it private with chmod 600.");
    return std::nullopt;
}

// Yields a value only for a string that still has text after trimming. A missing key, a number, a
// blank string and a root that is not an object all give nullopt, so a caller has one absent case
// to handle.
std::optional<std::string> trimmedText(const Json& values, const char* key)
{
    if (!values.is_object())
        return std::nullopt;
    const auto found = values.find(key);
    if (found == values.end() || !found->is_string())
        return std::nullopt;
    auto trimmed = text::trimmed(found->get<std::string>());
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

// Failures come back as values of the result, each step with its own error case, and the checks
// run in order: nothing is sent without an endpoint and a serialized body, and no body is parsed
// before its status has passed.
CloudCleanupResult cleanRemotely(const CloudCleanupConfiguration& configuration, const HttpClient& http,
                                 const std::string& raw, const VoiceSettings& settings)
{
    const auto endpoint = configuration.endpoint();
    if (!endpoint)
        return CloudCleanupError::notConfigured();

    HttpRequest request{
        .url = *endpoint,
        .method = "POST",
        .headers = {{"Content-Type", "application/json"}},
        .body = {},
        .timeout = CloudCleanupClient::requestTimeout,
        .responseSizeLimit = CloudCleanupClient::responseSizeLimit,
    };
    // The token is optional: without one the request goes out with no Authorization header.
    if (const auto token = configuration.token())
        request.headers.emplace_back("Authorization", "Bearer " + *token);

    Json body = Json::object();
    body["raw"] = raw;
    body["dictionary"] = SmartCleanup::normalizedTerms(settings.customDictionary);
    // Writing the body can fail, so it happens before the send and such a failure costs no network
    // exchange.
    auto serialized = json::dumpCompact(body);
    if (!serialized)
        return CloudCleanupError::serialization("The request could not be written.");
    request.body = std::move(*serialized);

    // The ladder's caller may stop waiting at its budget; the request then stops too.
    const CancellationToken token = currentCancellation();
    const HttpResult result = http.send(request, [token] { return token.isCancelled(); });
    // Only the size limit has its own case here; the other failure kinds, a cancelled request
    // included, are reported as transport.
    if (const auto* failure = std::get_if<HttpFailure>(&result)) {
        return failure->kind == HttpFailure::Kind::tooLarge ? CloudCleanupError::oversizedResponse(failure->description)
                                                            : CloudCleanupError::transport(failure->description);
    }

    const auto& response = std::get<HttpResponse>(result);
    if (response.statusCode < 200 || response.statusCode > 299)
        return CloudCleanupError::httpStatus(static_cast<int>(response.statusCode));

    std::string parseError;
    const auto parsed = json::parse(response.body, parseError);
    if (!parsed)
        return CloudCleanupError::invalidResponse(parseError);
    // Valid JSON that is not an object, has no "text" or holds something other than a string there
    // falls through to emptyResponse, as does a blank string.
    if (parsed->is_object()) {
        const auto found = parsed->find("text");
        if (found != parsed->end() && found->is_string()) {
            auto cleaned = text::trimmed(found->get<std::string>());
            // Both lengths count graphemes, not bytes, so accented letters or emoji do not use up
            // the allowance faster. A dictation of 50 graphemes allows an answer of up to 2 * 50 +
            // 100 = 200.
            if (text::graphemeCount(cleaned) > CloudCleanupClient::answerLengthLimit(text::graphemeCount(raw)))
                return CloudCleanupError::oversizedResponse("The answer is far longer than the dictation.");
            if (!cleaned.empty())
                return cleaned;
        }
    }
    return CloudCleanupError::emptyResponse();
}

} // namespace

// The visitor names each alternative, so a case added to the variant will not compile until it has
// a text here.
std::string description(const CloudCleanupError& error)
{
    using E = CloudCleanupError;
    return std::visit(overloaded{
                          [](const E::HttpStatus& e) { return "httpStatus(" + std::to_string(e.code) + ")"; },
                          [](const E::NotConfigured&) { return std::string("notConfigured"); },
                          [](const E::EmptyResponse&) { return std::string("emptyResponse"); },
                          [](const E::Serialization& e) { return "serialization: " + e.description; },
                          [](const E::Transport& e) { return "transport: " + e.description; },
                          [](const E::InvalidResponse& e) { return "invalidResponse: " + e.description; },
                          [](const E::OversizedResponse& e) { return "oversizedResponse: " + e.description; },
                          [](const E::Unimplemented&) { return std::string("unimplemented"); },
                      },
                      error.value);
}

CloudCleanupConfiguration CloudCleanupConfiguration::file(std::filesystem::path path)
{
    // The read happens inside the closure, on each call, so an edited file takes effect at the
    // next use. Every failure gives an empty object, which makes endpoint() answer nullopt.
    return {.values = [path = std::move(path)]() -> Json {
        const auto bytes = readPrivateFile(path);
        if (!bytes)
            return Json::object();
        auto parsed = json::parse(*bytes);
        if (!parsed || !parsed->is_object())
            return Json::object();
        return *parsed;
    }};
}

CloudCleanupConfiguration CloudCleanupConfiguration::productFolderFile()
{
    // The folder is also resolved per call, not when the configuration is built.
    return {.values = [] {
        return file(productFolderPath(FolderEnvironment::current()) / fileName).values();
    }};
}

CloudCleanupConfiguration CloudCleanupConfiguration::fixed(Json values)
{
    return {.values = [values = std::move(values)] { return values; }};
}

std::optional<std::string> CloudCleanupConfiguration::endpoint() const
{
    // The check for an empty values matters because calling an empty std::function throws; an
    // empty object stands in and leads to nullopt.
    const auto trimmed = trimmedText(values ? values() : Json::object(), endpointKey);
    if (!trimmed)
        return std::nullopt;
    return absoluteHttpsURL(*trimmed);
}

std::optional<std::string> CloudCleanupConfiguration::token() const
{
    return trimmedText(values ? values() : Json::object(), tokenKey);
}

// Both closures hold their own copy of the configuration. clean looks the endpoint up again
// instead of relying on an earlier isConfigured, so a file removed between the two calls gives
// notConfigured.
CloudCleanupClient CloudCleanupClient::live(CloudCleanupConfiguration configuration, HttpClient http)
{
    return {
        .isConfigured = [configuration] { return configuration.endpoint().has_value(); },
        .clean = [configuration, http = std::move(http)](const std::string& raw, const VoiceSettings& settings) {
            return cleanRemotely(configuration, http, raw, settings);
        },
    };
}

CloudCleanupClient CloudCleanupClient::unconfigured()
{
    return {
        .isConfigured = [] { return false; },
        .clean = [](const std::string&, const VoiceSettings&) -> CloudCleanupResult {
            return CloudCleanupError::notConfigured();
        },
    };
}

CloudCleanupClient CloudCleanupClient::returning(std::string text)
{
    return {
        .isConfigured = [] { return true; },
        .clean = [text = std::move(text)](const std::string&, const VoiceSettings&) -> CloudCleanupResult {
            return text;
        },
    };
}

CloudCleanupClient CloudCleanupClient::failing(CloudCleanupError error)
{
    return {
        .isConfigured = [] { return true; },
        .clean = [error = std::move(error)](const std::string&, const VoiceSettings&) -> CloudCleanupResult {
            return error;
        },
    };
}

CloudCleanupClient DependencyKey<CloudCleanupClient>::liveValue()
{
    return CloudCleanupClient::live(CloudCleanupConfiguration::productFolderFile(), curlHttpClient());
}

} // namespace orvane
