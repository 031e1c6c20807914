#pragma once

// HTTPS requests. Only absolute https addresses are sent, TLS is always verified, redirects are
// not followed, and a request whose caller gives up is aborted rather than left to its timeout.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    // Sent in order. Values may be secrets: they are never logged.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds timeout{60'000};
    // The most bytes of response body accepted; a longer body fails as tooLarge while it streams.
    std::optional<std::size_t> responseSizeLimit;
};

struct HttpResponse {
    long statusCode = 0;
    std::string body;

    bool operator==(const HttpResponse&) const = default;
};

struct HttpFailure {
    enum class Kind { invalidURL, invalidHeader, cancelled, timedOut, tooLarge, transport };
    Kind kind = Kind::transport;
    // The transport's description; never holds header values.
    std::string description;

    bool operator==(const HttpFailure&) const = default;
};

using HttpResult = std::variant<HttpResponse, HttpFailure>;

// Polled while the request runs; true aborts it.
using HttpAbortCheck = std::function<bool()>;

struct HttpClient {
    std::function<HttpResult(const HttpRequest& request, const HttpAbortCheck& shouldAbort)> send;
};

// The address in its normalised form when it is an absolute https URL with a host; else nothing.
std::optional<std::string> absoluteHttpsURL(std::string_view text);

} // namespace orvane
