#pragma once

// One element each time the app becomes the active application.

#include "Store/Channel.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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

    class Source;
    // Each call of activations subscribes to the source; a stopped stream leaves it.
    static AppActivationClient of(std::shared_ptr<Source> source);
};

// Where the app reports that it became active (from the GUI toolkit's application state); every
// open stream receives one element per report.
class AppActivationClient::Source {
public:
    void activated();
    ChannelConsumer<Activation> subscribe();

private:
    std::mutex mutex_;
    std::vector<ChannelProducer<Activation>> subscribers_;
};

template <>
struct DependencyKey<AppActivationClient> {
    static AppActivationClient liveValue() { return AppActivationClient::silent(); }
    static AppActivationClient previewValue() { return AppActivationClient::silent(); }
    static AppActivationClient testValue() { return AppActivationClient{}; }
};

} // namespace orvane
