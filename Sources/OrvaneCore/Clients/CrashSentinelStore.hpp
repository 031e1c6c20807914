#pragma once

// Loads, marks and clears "in-flight.json" in the product folder. Every operation is synchronous
// and swallows its failures: a failed load reads as no sentinel.

#include "OrvaneCore/Clients/CrashReportSummary.hpp"
#include "OrvaneCore/Clients/CrashSentinel.hpp"
#include "Store/Dependencies.hpp"
#include "Store/IssueReporter.hpp"

#include <filesystem>
#include <functional>
#include <optional>

namespace orvane {

struct CrashSentinelStore {
    static constexpr std::string_view fileName = "in-flight.json";

    std::function<std::optional<CrashSentinel>()> load =
        unimplemented<std::optional<CrashSentinel>>("CrashSentinelStore.load", std::nullopt);
    std::function<void(const CrashSentinel&)> mark = unimplemented<void>("CrashSentinelStore.mark");
    std::function<void()> clear = unimplemented<void>("CrashSentinelStore.clear");
    // The newest crash report of the app, or nothing.
    std::function<std::optional<CrashReportSummary>()> latestReport =
        unimplemented<std::optional<CrashReportSummary>>("CrashSentinelStore.latestReport", std::nullopt);

    // The marker file at path; its folder is created on mark.
    static CrashSentinelStore file(std::filesystem::path path);
    // The product folder's marker, located once per process.
    static CrashSentinelStore live();
    // Loads nothing and writes nothing.
    static CrashSentinelStore inert();
};

template <>
struct DependencyKey<CrashSentinelStore> {
    static CrashSentinelStore liveValue() { return CrashSentinelStore::live(); }
    static CrashSentinelStore previewValue() { return CrashSentinelStore::live(); }
    static CrashSentinelStore testValue() { return CrashSentinelStore{}; }
};

} // namespace orvane
