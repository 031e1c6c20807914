/*
 * Supplies a backend that refuses on both paths: it gives a reason for being unavailable, and its
 * load returns that same text as the error without touching the folder.
 */
#include "Runners/ProSpeechBackend.hpp"

namespace orvane {

namespace {

constexpr const char* unavailable = "Pro speech recognition needs Apple's Core ML to run its model, and Linux has no "
                                    "Core ML.";

} // namespace

ProSpeechBackend ProSpeechBackend::live()
{
    return {
        .unavailableReason = [] { return std::optional<std::string>(unavailable); },
        .load = [](const ProSpeechConfiguration&, const std::filesystem::path&) -> Loaded {
            return std::string(unavailable);
        },
    };
}

} // namespace orvane
