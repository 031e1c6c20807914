/*
 * Judges a speech transcript by how many of its words are unknown-word tokens and how they
 * cluster. verdict() wraps assess(), returning the transcript untouched or a fixed reason for
 * falling back.
 */
#include "OrvaneCore/Models/ProSpeechGuard.hpp"

#include "Base/Text.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace orvane {

namespace {

bool isUnknownToken(std::string_view word)
{
    static constexpr std::array<std::string_view, 4> tokens{"<unk>", "[unk]", "<UNK>", "⁇"};
    return std::find(tokens.begin(), tokens.end(), word) != tokens.end();
}

// Split at U+0020 only: tabs and line breaks stay inside words.
std::vector<std::string_view> wordsAtSpaces(std::string_view text)
{
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto space = text.find(' ', start);
        const auto end = space == std::string_view::npos ? text.size() : space;
        // Skips the empty pieces that repeated spaces would produce.
        if (end > start)
            words.push_back(text.substr(start, end - start));
        if (space == std::string_view::npos)
            break;
        start = space + 1;
    }
    return words;
}

} // namespace

bool ProSpeechGuard::assess(std::string_view transcript)
{
    const std::string trimmed = text::trimmed(transcript);
    const auto words = wordsAtSpaces(trimmed);
    // A blank transcript is not degenerate, and leaving here also avoids dividing by zero below.
    if (words.empty())
        return false;
    std::size_t unknown = 0;
    std::size_t run = 0;
    std::size_t longestRun = 0;
    for (auto word : words) {
        if (isUnknownToken(word)) {
            ++unknown;
            longestRun = std::max(longestRun, ++run);
        } else {
            run = 0;
        }
    }
    // Three in a row are enough however long the transcript is.
    if (longestRun > 2)
        return true;
    // One unknown token in two words gives 0.5 and counts as degenerate; one in three does not.
    return unknown > 0 && static_cast<double>(unknown) / static_cast<double>(words.size()) >= 0.5;
}

ProSpeechGuard::Verdict ProSpeechGuard::verdict(std::string_view transcript)
{
    if (assess(transcript))
        return {Verdict::Kind::fallback, "degenerate decode (unknown-token run)"};
    return {Verdict::Kind::accept, std::string(transcript)};
}

} // namespace orvane
