#pragma once

// The marker left on disk while a risky step runs, so the next launch knows the app died in it.

#include "Base/Date.hpp"
#include "Base/JsonFwd.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct CrashSentinel {
    enum class Stage { cleanup, recognition };

    Stage stage = Stage::cleanup;
    Date startedAt;
    std::string version;

    bool operator==(const CrashSentinel&) const = default;
};

std::string_view rawValue(CrashSentinel::Stage stage);
// Exact and case-sensitive.
std::optional<CrashSentinel::Stage> crashSentinelStage(std::string_view raw);

// {"stage":…,"startedAt":…,"version":…}
Json toJson(const CrashSentinel& sentinel);
// All three members required with their types; unknown members are ignored.
bool decodeValue(const Json& value, CrashSentinel& out);

struct CrashPolicy {
    CrashPolicy() = delete;

    static bool wasInterrupted(CrashSentinel::Stage stage, const std::optional<CrashSentinel>& sentinel)
    {
        return sentinel && sentinel->stage == stage;
    }
    static std::string_view noticeText(CrashSentinel::Stage stage);
};

} // namespace orvane
