/*
 * Cuts a growing, still changing transcript into segments that can be handed out early. observe
 * records how far each partial agrees with the one before, nextSegment releases text that has
 * stayed the same over the whole agreement window, and finish compares the final transcript with
 * what was released. committed holds the exact text handed out so far, and every step depends on
 * it still being a prefix of the transcript.
 */
#include "ZuvavUde/NotCalledOnLinux/CleanupSegmenter.hpp"

#include "ZuvavUde/TextPieces.hpp"

#include "Base/Text.hpp"

#include <algorithm>

namespace orvane {

namespace {

// Counts graphemes, not bytes, the unit in which nextSegment cuts its stable prefix.
std::size_t commonPrefixLength(std::string_view a, std::string_view b)
{
    const auto left = text::graphemes(a);
    const auto right = text::graphemes(b);
    std::size_t n = 0;
    while (n < left.size() && n < right.size() && left[n] == right[n])
        ++n;
    return n;
}

bool isSentenceEnd(char32_t c)
{
    return c == U'.' || c == U'!' || c == U'?' || c == U'\u3002' || c == U'\uFF01' || c == U'\uFF1F';
}

} // namespace

void CleanupSegmenter::observe(std::string_view partial)
{
    if (partial.empty())
        return;
    if (!transcript.empty()) {
        agreement.push_back(commonPrefixLength(transcript, partial));
        while (agreement.size() > agreementWindow)
            agreement.erase(agreement.begin());
    }
    transcript = std::string(partial);
}

std::optional<std::string> CleanupSegmenter::nextSegment(Budget budget, bool isFinal)
{
    std::size_t stableLength = 0;
    if (agreement.size() >= agreementWindow) {
        // The smallest agreement in the window is the stretch no recent partial changed: 12, 9 and
        // 15 give 9.
        stableLength = *std::min_element(agreement.begin(), agreement.end());
        stableLength = std::min(stableLength, text::graphemeCount(transcript));
    }
    const std::string stable = text::graphemePrefix(transcript, stableLength);
    // The recogniser revised text that was already handed out.
    if (!text::startsWith(stable, committed))
        return std::nullopt;
    std::string pending = stable.substr(committed.size());

    if (!isFinal) {
        auto pieces = ownedPiecesBetween(pending, ' ');
        // The last words may still change, so they wait; with no more pieces than that, nothing is
        // pending.
        if (pieces.size() <= heldBackWords) {
            pending.clear();
        } else {
            pieces.resize(pieces.size() - heldBackWords);
            pending = text::joined(pieces, " ");
        }
    }

    const int tokens = estimatedTokens(pending);
    if (tokens < budget.target)
        return std::nullopt;

    std::string segment;
    const std::u32string points = text::toCodePoints(pending);
    const auto lastEnd = std::find_if(points.rbegin(), points.rend(), isSentenceEnd);
    if (lastEnd != points.rend()) {
        // The distance counts up to and including the last sentence mark: in "Hi. Yes" it is 3,
        // giving "Hi.".
        segment = text::fromCodePoints(std::u32string_view(points).substr(0, points.rend() - lastEnd));
    } else {
        // Without a sentence end the text waits until it reaches the hard limit, then goes out
        // whole.
        if (tokens < budget.hardLimit)
            return std::nullopt;
        segment = pending;
    }
    // Stored untrimmed, since trimming would break the prefix checks against later transcripts.
    committed += segment;
    return text::trimmedBlanks(segment);
}

std::string CleanupSegmenter::pendingTail() const
{
    if (text::startsWith(transcript, committed))
        return text::trimmedBlanks(std::string_view(transcript).substr(committed.size()));
    return transcript;
}

CleanupSegmenter::Finish CleanupSegmenter::finish(std::string_view finalTranscript) const
{
    if (committed.empty())
        return {Finish::Kind::tail, std::string(finalTranscript)};
    if (text::startsWith(finalTranscript, committed))
        return {Finish::Kind::tail, text::trimmedBlanks(finalTranscript.substr(committed.size()))};
    // The final text contradicts what was handed out, so a tail would not fit; the caller gets
    // everything.
    return {Finish::Kind::wholeTranscript, std::string(finalTranscript)};
}

std::string CleanupSegmenter::joinSegments(const std::vector<std::string>& segments)
{
    std::vector<std::string> kept;
    for (const auto& segment : segments) {
        auto trimmed = text::trimmedBlanks(segment);
        if (!trimmed.empty())
            kept.push_back(std::move(trimmed));
    }
    return text::joined(kept, " ");
}

int CleanupSegmenter::estimatedTokens(std::string_view s)
{
    // Rounds up at four graphemes to a token: 0 gives 0, 1 gives 1, 5 gives 2.
    return static_cast<int>((text::graphemeCount(s) + 3) / 4);
}

} // namespace orvane
