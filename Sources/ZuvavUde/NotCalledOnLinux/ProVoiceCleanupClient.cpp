/*
 * Supplies the client that reports no model and cleans nothing, without raising the issues the
 * default members report.
 */
#include "ZuvavUde/NotCalledOnLinux/ProVoiceCleanupClient.hpp"

namespace orvane {

ProVoiceCleanupClient ProVoiceCleanupClient::inert()
{
    return {
        .isAvailable = [] { return false; },
        .clean = [](const std::string&, const VoiceSettings&) -> std::optional<std::string> { return std::nullopt; },
        .prewarm = [] {},
    };
}

} // namespace orvane
