/*
 * Judges a transcript by counting unknown-token markers among its space-separated pieces, and a
 * locale by its leading language code. Both checks keep no state, so they can run in any order. A
 * rejected transcript yields a fallback verdict whose text is a reason, so callers must look at
 * the kind first.
 */
#include "OrvaneCore/Features/DictationProGuards.hpp"

#include "Base/Text.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace orvane {

namespace {

bool isUnknownMarker(std::string_view piece)
{
    static constexpr std::array<std::string_view, 4> markers{"<unk>", "[unk]", "<UNK>", "⁇"};
    return std::find(markers.begin(), markers.end(), piece) != markers.end();
}

std::vector<std::string_view> piecesAtSpaces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto space = text.find(' ', start);
        auto end = space == std::string_view::npos ? text.size() : space;
        // Doubled spaces give no empty pieces, which would otherwise dilute the share of markers.
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        if (space == std::string_view::npos)
            break;
        start = space + 1;
    }
    return pieces;
}

} // namespace

ProSpeechGuard::Verdict ProSpeechGuard::verdict(std::string_view transcript)
{
    const std::string trimmed = text::trimmed(transcript);
    std::size_t markers = 0;
    std::size_t run = 0;
    std::size_t longestRun = 0;
    const auto pieces = piecesAtSpaces(trimmed);
    for (auto piece : pieces) {
        if (isUnknownMarker(piece)) {
            ++markers;
            longestRun = std::max(longestRun, ++run);
        } else {
            run = 0;
        }
    }
    // Without markers > 0 an empty transcript would fall back, as 0 >= 0. One marker in two pieces
    // falls back (2 >= 2), one in three is accepted (2 < 3).
    if (longestRun >= 3 || (markers > 0 && markers * 2 >= pieces.size()))
        return {Verdict::Kind::fallback, "degenerate decode (unknown-token run)"};
    return {Verdict::Kind::accept, std::string(transcript)};
}

std::optional<std::string> ProVoiceLanguage::languageCode(std::string_view localeIdentifier)
{
    auto end = localeIdentifier.find_first_of("-_");
    auto code = localeIdentifier.substr(0, end);
    if (code.size() < 2 || code.size() > 3)
        return std::nullopt;
    std::string lower;
    for (char c : code) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return std::nullopt;
        // Setting bit 0x20 lower-cases correctly only because c is already known to be an ASCII
        // letter.
        lower.push_back(static_cast<char>(c | 0x20));
    }
    return lower;
}

bool ProVoiceLanguage::isSupported(const std::optional<std::string>& localeIdentifier)
{
    if (!localeIdentifier)
        return true;
    // A malformed code gives nullopt, which never equals "en", so it counts as unsupported.
    return languageCode(*localeIdentifier) == "en";
}

} // namespace orvane
