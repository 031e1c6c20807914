#pragma once

// Who holds secure input right now, asked when an insertion was blocked by it.

#include "Platform/Accessibility/Accessibility.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

struct SecureInputClient {
    std::function<std::optional<std::string>()> holderName =
        unimplemented<std::optional<std::string>>("SecureInputClient.holderName", std::nullopt);
    // The notice for the holder: what blocks typing and how to paste instead.
    std::function<std::string(const std::optional<std::string>&)> advice =
        unimplemented<std::string>("SecureInputClient.advice", std::string());

    // The insertion kit's probe on these layers.
    static SecureInputClient live(std::shared_ptr<Accessibility> accessibility, std::shared_ptr<Workspace> workspace);
    // Nobody holds secure input; the advice is the probe's own text.
    static SecureInputClient inert();
};

template <>
struct DependencyKey<SecureInputClient> {
    // The app's live value comes from its LivePlatform; without one every call is reported.
    static SecureInputClient liveValue() { return SecureInputClient{}; }
    static SecureInputClient previewValue() { return SecureInputClient::inert(); }
    static SecureInputClient testValue() { return SecureInputClient{}; }
};

} // namespace orvane
