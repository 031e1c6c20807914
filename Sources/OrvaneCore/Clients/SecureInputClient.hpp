#pragma once

// Who holds secure input right now, asked when an insertion was blocked by it.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

struct SecureInputClient {
    std::function<std::optional<std::string>()> holderName =
        unimplemented<std::optional<std::string>>("SecureInputClient.holderName", std::nullopt);
    // The notice for the holder: what blocks typing and how to paste instead.
    std::function<std::string(const std::optional<std::string>&)> advice =
        unimplemented<std::string>("SecureInputClient.advice", std::string());

    // The insertion kit's probe on the desktop's live layers.
    static SecureInputClient live();
    // Nobody holds secure input; the advice is the probe's own text.
    static SecureInputClient inert();
};

template <>
struct DependencyKey<SecureInputClient> {
    static SecureInputClient liveValue() { return SecureInputClient::live(); }
    static SecureInputClient previewValue() { return SecureInputClient::live(); }
    static SecureInputClient testValue() { return SecureInputClient::inert(); }
};

} // namespace orvane
