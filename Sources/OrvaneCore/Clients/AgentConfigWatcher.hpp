#pragma once

// Deliveries of the agent-config file while the app runs: the validated file when the stream
// starts and again after each burst of changes. A missing or unreadable file delivers nothing.

#include "OrvaneAgentConfig/AgentConfig.hpp"
#include "Store/Channel.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <functional>

namespace orvane {

struct AgentConfigWatcher {
    std::function<ChannelConsumer<AgentConfig>()> changes =
        unimplemented<ChannelConsumer<AgentConfig>>("AgentConfigWatcher.changes");

    // A stream that finishes at once without a delivery.
    static AgentConfigWatcher silent()
    {
        return {.changes = [] { return ChannelConsumer<AgentConfig>(); }};
    }
};

template <>
struct DependencyKey<AgentConfigWatcher> {
    static AgentConfigWatcher liveValue() { return AgentConfigWatcher::silent(); }
    static AgentConfigWatcher previewValue() { return AgentConfigWatcher::silent(); }
    static AgentConfigWatcher testValue() { return AgentConfigWatcher{}; }
};

} // namespace orvane
