#pragma once

// Terms the user's environment already uses (shell history, tool folders, project names), counted.

#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace orvane {

struct EnvironmentScannerClient {
    using Counts = std::map<std::string, std::int64_t>;

    std::function<Counts()> scan = unimplemented<Counts>("EnvironmentScannerClient.scan");

    static EnvironmentScannerClient empty()
    {
        return {.scan = [] { return Counts{}; }};
    }
};

template <>
struct DependencyKey<EnvironmentScannerClient> {
    static EnvironmentScannerClient liveValue() { return EnvironmentScannerClient::empty(); }
    static EnvironmentScannerClient previewValue()
    {
        return {.scan = [] { return EnvironmentScannerClient::Counts{{"kubectl", 14}, {"pnpm", 6}}; }};
    }
    static EnvironmentScannerClient testValue() { return EnvironmentScannerClient{}; }
};

} // namespace orvane
