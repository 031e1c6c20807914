/*
 * Decides what the recording overlay shows and how it looks, without drawing anything. One
 * function maps the dictation phase and a waiting notice to text and styling; the others break
 * text into lines, place the panel and pick its colours. They share no state and don't call one
 * another, so the caller combines the results. Text widths come from a measuring function the
 * caller passes in, which should use the font the text is drawn with or the lines won't fit.
 */
#include "OrvaneCore/Presentation/RecordingOverlay.hpp"

#include "Base/Text.hpp"
#include "Store/Overloaded.hpp"

#include <algorithm>

namespace orvane {

std::optional<RecordingOverlay::Content> RecordingOverlay::content(const DictationFeature::Phase& phase,
                                                                   const std::optional<std::string>& notice)
{
    using P = DictationFeature::Phase;
    Content c;
    // Exactly one handler runs, and each fills the shared c, so a field it leaves alone keeps the
    // default from Content. The visit compiles only if every alternative of the phase has a
    // handler, so a new phase must be handled here.
    return std::visit(overloaded{
        [&](const P::Listening& listening) -> std::optional<Content> {
            c.phase = Phase::listening;
            c.leading = Leading::waveform;
            c.spacing = 12;
            if (listening.partial.empty()) {
                c.text = listeningPlaceholder;
                c.weight = Weight::medium;
                c.tone = Tone::secondary;
            } else {
                c.text = listening.partial;
            }
            return c;
        },
        [&](const P::Cleaning& cleaning) -> std::optional<Content> {
            c.phase = Phase::cleaning;
            c.leading = Leading::wand;
            c.text = cleaning.raw.empty() ? cleaningPlaceholder : cleaning.raw;
            c.tone = Tone::secondary;
            c.shimmer = true;
            return c;
        },
        [&](const P::Inserting& inserting) -> std::optional<Content> {
            c.phase = Phase::inserting;
            c.leading = Leading::check;
            c.text = inserting.text;
            return c;
        },
        [&](const P::Failed& failed) -> std::optional<Content> {
            c.phase = Phase::failed;
            c.leading = Leading::warning;
            c.text = failed.reason;
            c.maxLines = 3;
            c.truncation = Truncation::tail;
            return c;
        },
        [&](const P::Idle&) -> std::optional<Content> {
            // A notice waits while another phase shows; alone it shows with a check.
            if (!notice) return std::nullopt;
            c.phase = Phase::idle;
            c.leading = Leading::check;
            c.text = *notice;
            // Notices and failure reasons are cut at the end, which keeps their opening words in
            // view.
            c.truncation = Truncation::tail;
            return c;
        },
    }, phase.value);
}

namespace {

constexpr std::string_view ellipsis = "…";

// Runs of whitespace act as one break, and leading or trailing whitespace yields no empty word.
// Working by grapheme keeps a letter and its combining marks together.
std::vector<std::string> splitWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string current;
    for (const auto& g : text::graphemes(text)) {
        if (text::isWhitespace(text::firstCodePoint(g))) {
            if (!current.empty()) {
                words.push_back(std::move(current));
                // A moved-from string has no guaranteed content, so it is cleared before the next
                // word is collected.
                current.clear();
            }
        } else {
            current += g;
        }
    }
    if (!current.empty()) {
        words.push_back(std::move(current));
    }
    return words;
}

// Greedy wrapping of every word; long words are broken between characters.
std::vector<std::string> wrapAll(const std::vector<std::string>& words, double maxWidth,
                                 const std::function<double(std::string_view)>& measure)
{
    std::vector<std::string> lines;
    std::string line;
    const auto flush = [&] {
        if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
        }
    };
    for (const auto& word : words) {
        const std::string joined = line.empty() ? word : line + " " + word;
        if (measure(joined) <= maxWidth) {
            line = joined;
            continue;
        }
        // The word doesn't fit behind the current line, so that line is closed before the word is
        // tried alone. With a width of 5 characters, "ab abcdefg" becomes "ab", "abcde" and "fg".
        flush();
        if (measure(word) <= maxWidth) {
            line = word;
            continue;
        }
        for (const auto& g : text::graphemes(word)) {
            // The check for an empty line lets a character wider than maxWidth still take a line
            // of its own. What remains of a broken word stays in line, and the next word may join
            // it.
            if (!line.empty() && measure(line + g) > maxWidth) {
                flush();
            }
            line += g;
        }
    }
    flush();
    return lines;
}

// Drops characters from the front (head) or back (tail) of `line` until it fits with the ellipsis.
std::string withEllipsis(const std::string& line, double maxWidth, RecordingOverlay::Truncation truncation,
                         const std::function<double(std::string_view)>& measure)
{
    // Split into graphemes so that each step removes a whole visible character and never part of a
    // UTF-8 sequence.
    auto pieces = text::graphemes(line);
    const auto compose = [&] {
        std::string body;
        for (const auto& p : pieces) body += p;
        return truncation == RecordingOverlay::Truncation::head ? std::string(ellipsis) + body
                                                                : body + std::string(ellipsis);
    };
    std::string candidate = compose();
    // The ellipsis is measured along with the text, so its width counts towards the limit. At a
    // width of 5 characters, "hello world" ends as "hell…" for tail and "…orld" for head. If
    // nothing fits, the ellipsis alone is returned, even when it is wider than maxWidth.
    while (!pieces.empty() && measure(candidate) > maxWidth) {
        if (truncation == RecordingOverlay::Truncation::head) {
            pieces.erase(pieces.begin());
        } else {
            pieces.pop_back();
        }
        candidate = compose();
    }
    return candidate;
}

} // namespace

std::vector<std::string> RecordingOverlay::fitLines(std::string_view text, double maxWidth, int maxLines,
                                                    Truncation truncation,
                                                    const std::function<double(std::string_view)>& measure)
{
    // Must come before the cast below, where a negative count would turn into a huge limit, and
    // before limit - 1, which would wrap around at zero.
    if (maxLines <= 0) {
        return {};
    }
    auto lines = wrapAll(splitWords(text), maxWidth, measure);
    const auto limit = static_cast<std::size_t>(maxLines);
    if (lines.size() <= limit) {
        return lines;
    }
    if (truncation == Truncation::tail) {
        // Keep the opening lines; the last kept line carries on into the cut.
        std::string last = lines[limit - 1] + " " + lines[limit];
        lines.resize(limit - 1);
        lines.push_back(withEllipsis(last, maxWidth, truncation, measure));
        return lines;
    }
    // Keep the newest words: wrap again from the last word backwards, so the last line stays full and
    // whatever does not fit joins the first kept line, which gives way to the ellipsis at its start.
    const auto words = splitWords(text);
    // Lines are found from the bottom up and inserted at the front, so kept stays in reading
    // order. next counts the words not yet placed. With a width of 7 and two lines, "one two three
    // four" keeps "four" and ends as "… three" and "four".
    std::vector<std::string> kept;
    std::string line;
    std::size_t next = words.size();
    while (next > 0) {
        const std::string& word = words[next - 1];
        const std::string joined = line.empty() ? word : word + " " + line;
        if (!line.empty() && measure(joined) > maxWidth) {
            kept.insert(kept.begin(), line);
            line.clear();
            if (kept.size() == limit - 1) {
                break;
            }
            // next is unchanged here, so the same word is tried again on the now empty line. The
            // test for an empty line accepts it there whatever its width, which keeps the loop
            // from repeating forever.
            continue;
        }
        line = joined;
        --next;
    }
    std::string first = line;
    // Puts every unplaced word in front, in reading order, so that the shortening below removes
    // the oldest text first and fills the line up to the width.
    for (std::size_t i = next; i > 0; --i) {
        first = first.empty() ? words[i - 1] : words[i - 1] + " " + first;
    }
    kept.insert(kept.begin(), withEllipsis(first, maxWidth, truncation, measure));
    return kept;
}

// The panel keeps its fitting size and is centred across the frame: in a frame from 0 to 1920, a
// panel 400 wide starts at 960 - 200 = 760. Without a frame the fallback one is used, so there is
// always a position.
Rect RecordingOverlay::panelFrame(Size fitting, const std::optional<Rect>& visibleFrame)
{
    const Rect frame = visibleFrame.value_or(fallbackVisibleFrame);
    return {{frame.midX() - fitting.width * 0.5, frame.minY() + raise}, fitting};
}

RecordingOverlay::Palette RecordingOverlay::palette(bool dark, bool translucent)
{
    // Translucency changes only the alpha of the material; text and accent colours keep theirs, so
    // they stay as strong on a see-through panel.
    const double materialAlpha = translucent ? 0.86 : 1.0;
    if (dark) {
        return {
            .material = Rgba{0.13, 0.14, 0.17, materialAlpha},
            .border = Rgba{1, 1, 1, borderOpacity},
            .primary = Rgba{1, 1, 1, 0.92},
            .secondary = Rgba{0.92, 0.92, 0.96, 0.6},
            .green = Rgba{0.188, 0.82, 0.345, 1},
            .orange = Rgba{1.0, 0.624, 0.039, 1},
            .shadow = Rgba{0, 0, 0, shadowOpacity},
        };
    }
    // The light set differs from the dark one in material, text and accents, while border and
    // shadow are the same in both. A colour added to the palette needs a value in each set.
    return {
        .material = Rgba{0.965, 0.965, 0.972, materialAlpha},
        .border = Rgba{1, 1, 1, borderOpacity},
        .primary = Rgba{0, 0, 0, 0.85},
        .secondary = Rgba{0.235, 0.235, 0.263, 0.6},
        .green = Rgba{0.204, 0.78, 0.349, 1},
        .orange = Rgba{1.0, 0.584, 0.0, 1},
        .shadow = Rgba{0, 0, 0, shadowOpacity},
    };
}

} // namespace orvane
