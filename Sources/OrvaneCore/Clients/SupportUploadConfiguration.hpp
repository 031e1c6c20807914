#pragma once

// Where the crash report and feedback uploads go. The maker's web host belongs to the deployment:
// it is read from a private file in the product folder, never compiled in and never logged. No
// host means no upload: a send then answers false without a request.

#include "Base/Json.hpp"
#include "Platform/Network/HttpClient.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct SupportUploadConfiguration {
    static constexpr const char* webHostKey = "OrvaneWebHost";
    static constexpr const char* fileName = "support-uploads.json";

    // A JSON object holding the key; an empty object when there is no configuration.
    std::function<Json()> values;

    // A JSON object in a regular file that only its owner may read or write; anything else
    // counts as absent.
    static SupportUploadConfiguration file(std::filesystem::path path);
    // "support-uploads.json" in the product folder, read afresh on every send.
    static SupportUploadConfiguration productFolderFile();
    static SupportUploadConfiguration fixed(Json values);

    // The host's absolute https address with `path` ("/api/crash") after any path it has; nothing
    // without a usable host, or for one with a query or fragment, which the upload could not keep.
    std::optional<std::string> endpoint(std::string_view path) const;
};

// One JSON POST to the endpoint: true exactly for an answer from 200 to 299. Redirects are not
// followed; the answer's body is not read. Gives up when the running effect is cancelled.
bool postSupportJson(const SupportUploadConfiguration& configuration, std::string_view path, const Json& body,
                     std::chrono::milliseconds timeout, const HttpClient& http);

} // namespace orvane
