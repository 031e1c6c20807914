#pragma once

// One element each time the app becomes the active application.

#include "Store/Channel.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>

namespace orvane {

struct AppActivationClient {
    struct Activation {
        bool operator==(const Activation&) const = default;
    };

    std::function<ChannelConsumer<Activation>()> activations =
        unimplemented<ChannelConsumer<Activation>>("AppActivationClient.activations");

    // A stream that finishes at once.
    static AppActivationClient silent()
    {
        return {.activations = [] { return ChannelConsumer<Activation>(); }};
    }
};

template <>
struct DependencyKey<AppActivationClient> {
    static AppActivationClient liveValue() { return AppActivationClient::silent(); }
    static AppActivationClient previewValue() { return AppActivationClient::silent(); }
    static AppActivationClient testValue() { return AppActivationClient{}; }
};

} // namespace orvane
