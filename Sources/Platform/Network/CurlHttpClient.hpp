#pragma once

// The libcurl implementation of HttpClient.

#include "Platform/Network/HttpClient.hpp"

#include <optional>
#include <string>

namespace orvane {

struct CurlHttpOptions {
    // A CA bundle to trust instead of the system's; for tests against a local server only.
    std::optional<std::string> caBundlePath;
    // How often a running transfer checks whether it should abort.
    std::chrono::milliseconds abortPollInterval{20};
};

HttpClient curlHttpClient(CurlHttpOptions options = {});

} // namespace orvane
