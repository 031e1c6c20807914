#pragma once

// Deliveries of the agent-config file while the app runs: the validated file when the stream
// starts and again 0.3 s after the last of a burst of changes of that file. A missing, unreadable
// or malformed file delivers nothing, and neither does a change that leaves the validated content
// as it was, so the app's own saves into the product folder never feed a cycle of deliveries.

#include "OrvaneAgentConfig/AgentConfig.hpp"
#include "Store/Channel.hpp"
#include "Store/Clock.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace orvane {

struct AgentConfigWatcher {
    std::function<ChannelConsumer<AgentConfig>()> changes =
        unimplemented<ChannelConsumer<AgentConfig>>("AgentConfigWatcher.changes");

    static constexpr std::chrono::milliseconds debounce{300};

    // A stream that finishes at once without a delivery.
    static AgentConfigWatcher silent()
    {
        return {.changes = [] { return ChannelConsumer<AgentConfig>(); }};
    }

    // Watches the agent-config file of the product folder, timing the debounce on the clock of
    // the dependency registry at the call of changes.
    static AgentConfigWatcher live();
    // Watches the given file; each subscription makes its own watch of the file's folder. noticed,
    // when given, is called on the watch's thread after each change of the file has armed the
    // reload, so a test knows when to move its clock.
    static AgentConfigWatcher watching(std::filesystem::path file, std::shared_ptr<Clock> clock,
                                       std::function<void()> noticed = {});

    // Whether a change notice for this entry of the folder can change the file: the file itself, or
    // the folder (an empty name).
    static bool concernsFile(std::string_view entry, std::string_view fileName);
};

template <>
struct DependencyKey<AgentConfigWatcher> {
    static AgentConfigWatcher liveValue() { return AgentConfigWatcher::live(); }
    static AgentConfigWatcher previewValue() { return AgentConfigWatcher::live(); }
    static AgentConfigWatcher testValue() { return AgentConfigWatcher{}; }
};

} // namespace orvane
