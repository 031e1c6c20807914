#pragma once

// The client that answers the computer's hardware facts for the voice library's model. Nothing in the
// app reads it; it is the library's interface for its other users.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"
#include "ZuvavUde/ProModelCompatibility.hpp"

#include <functional>

namespace orvane {

struct ProModelHardwareClient {
    std::function<ProModelHardwareFacts()> facts = [] {
        reportIssue("Unimplemented: 'ProModelHardwareClient.facts'");
        return ProModelHardwareFacts{true, 0, 0};
    };
};

template <>
struct DependencyKey<ProModelHardwareClient> {
    static ProModelHardwareClient liveValue()
    {
        return {.facts = [] { return ProModelHardwareFacts{true, 0, 0}; }};
    }
    static ProModelHardwareClient testValue() { return ProModelHardwareClient{}; }
};

} // namespace orvane
