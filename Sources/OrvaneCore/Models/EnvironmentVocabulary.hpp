#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Term counts from the user's working environment: shell history, installed commands, project folders.
struct EnvironmentVocabulary {
    EnvironmentVocabulary() = delete;

    // Commands count 1; folder names and their technical tokens 2; each history line's technical
    // tokens and its command 1. Terms shorter than 2 characters are dropped.
    static std::map<std::string, std::int64_t> termCounts(const std::vector<std::string>& historyLines,
                                                          const std::vector<std::string>& executables,
                                                          const std::vector<std::string>& folders);
    // The command word of a history line, past an extended-history prefix and "sudo".
    static std::optional<std::string> command(std::string_view historyLine);
    // Lower-case letters, numbers, '-', '_' and '.', starting with a lower-case letter or number.
    static bool isCommandLike(std::string_view word);
};

// The identifier-like words (mixed-case names) of the focused window's text.
struct ScreenContextVocabulary {
    ScreenContextVocabulary() = delete;

    static constexpr std::size_t defaultLimit = 25;
    static const std::vector<std::string>& stopWords();

    // At most limit words, most frequent first (ties by first appearance), each as it first appeared.
    static std::vector<std::string> terms(std::string_view text, std::size_t limit);
    static bool isIdentifierLike(std::string_view word);
};

} // namespace orvane
