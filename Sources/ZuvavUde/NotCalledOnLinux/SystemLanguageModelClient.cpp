/*
 * Supplies the client for systems without a model: never available, and each request gets no
 * answer.
 */
#include "ZuvavUde/NotCalledOnLinux/SystemLanguageModelClient.hpp"

namespace orvane {

SystemLanguageModelClient SystemLanguageModelClient::unavailable()
{
    return {
        .isAvailable = [] { return false; },
        .respond = [](const std::string&, const std::string&) -> std::optional<std::string> { return std::nullopt; },
    };
}

} // namespace orvane
