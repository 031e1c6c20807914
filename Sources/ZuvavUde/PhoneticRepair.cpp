/*
 * Replaces misheard words with dictionary terms by looking up a consonant-class key and then
 * comparing spellings. A dictionary first becomes an index, and repairWith runs one
 * replacementPass per span size, each pass reading the text the previous one produced. For each
 * window of words, replacementFor strips outer punctuation, skips known terms, stop words and
 * short text, and finds a term by key, which isFalseMatch or the edit distance can still veto. The
 * index and the lookup must share phoneticKey, or terms would no longer be found.
 */
#include "ZuvavUde/PhoneticRepair.hpp"

#include "ZuvavUde/InverseTextNormalizer.hpp"
#include "ZuvavUde/TextPieces.hpp"

#include "Base/Text.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace orvane {

namespace {

bool isLetterOrNumber(char32_t c)
{
    return text::isLetter(c) || text::isNumber(c);
}

// Nothing for letters that only carry vowel sound away from the start.
std::optional<char32_t> phoneticClass(char32_t c, std::size_t position)
{
    // Letters that are easily confused by ear share a class, so "get hub" and "GitHub" both end up
    // with the key "kdb".
    switch (c) {
    case U'a': case U'e': case U'i': case U'o': case U'u': case U'y': case U'h': case U'w':
        if (position == 0)
            return c;
        return std::nullopt;
    case U'b': case U'p': case U'v': case U'f':
        return U'b';
    case U'c': case U'k': case U'q': case U'g': case U'j':
        return U'k';
    case U'x':
        // A leading x sounds like s, an inner one keeps only its k: "xerox" becomes "srk".
        return position == 0 ? U's' : U'k';
    case U'd': case U't':
        return U'd';
    case U's': case U'z':
        return U's';
    case U'm': case U'n':
        return U'm';
    case U'l': case U'r':
        return U'r';
    default:
        // Digits and letters outside a to z stand for themselves, so "é" is kept where an inner
        // "e" is dropped.
        return c;
    }
}

// Edit distance with two rows: previous[j] is the cost of turning the first i - 1 characters of a
// into the first j of b. The swap leaves the finished row in previous, so the result is read from
// there; with an empty a the starting row 0, 1, 2 and so on already gives b's length.
std::size_t levenshtein(const std::u32string& a, const std::u32string& b)
{
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    std::iota(previous.begin(), previous.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::u32string withoutSpaces(std::u32string s)
{
    s.erase(std::remove(s.begin(), s.end(), U' '), s.end());
    return s;
}

} // namespace

struct PhoneticRepair::Index {
    std::unordered_map<std::string, std::string> termByKey;
    std::unordered_set<std::string> lowercasedTerms;
};

namespace {

using Index = PhoneticRepair::Index;

// A key shared by two different terms can't tell which was meant, so it is dropped. It stays in
// the map until the loop ends, and the ambiguous set makes a third term with that key skip it.
// Repeating the same term is harmless, but "GitHub" and "Github" count as different and cancel
// each other.
Index buildIndex(const std::vector<std::string>& dictionary)
{
    Index index;
    std::unordered_set<std::string> ambiguous;
    for (const auto& term : dictionary) {
        // Recorded before the key is checked, so terms with an ambiguous key are still recognised
        // as already correct.
        index.lowercasedTerms.insert(text::lowercased(term));
        const std::string key = PhoneticRepair::phoneticKey(term);
        if (key.empty() || ambiguous.contains(key))
            continue;
        const auto found = index.termByKey.find(key);
        if (found == index.termByKey.end())
            index.termByKey.emplace(key, term);
        else if (found->second != term)
            ambiguous.insert(key);
    }
    for (const auto& key : ambiguous)
        index.termByKey.erase(key);
    return index;
}

// Lower-case letters and numbers only.
std::u32string skeleton(std::string_view s)
{
    std::u32string out;
    for (char32_t c : text::toCodePoints(text::lowercased(s))) {
        if (isLetterOrNumber(c))
            out.push_back(c);
    }
    return out;
}

// A space is not a mark: "README.md" and "--verbose" have marks, "Visual Studio" has none.
bool hasMarks(std::string_view term)
{
    for (char32_t c : text::toCodePoints(term)) {
        if (!isLetterOrNumber(c) && c != U' ')
            return true;
    }
    return false;
}

// A window that only resembles the term by accident of spelling: the term's own plain words
// ("verbose" for "--verbose", "dry-run" inside "--dry-run"), some of a multi-part term's parts
// ("account" for "account_id"), or a two-word span whose other word adds no sound ("the docker").
// Spoken forms of marked terms are inverse text normalisation's to write.
bool isFalseMatch(const std::vector<std::string_view>& window, const std::string& core, const std::string& term,
                  const Index& index)
{
    if (hasMarks(term) && skeleton(core) == skeleton(term))
        return true;
    std::vector<std::string> words;
    for (const auto piece : window)
        words.push_back(text::trimmedNonAlphanumerics(text::lowercased(piece)));
    std::vector<std::string> parts = InverseTextNormalizer::wordParts(term);
    for (auto& part : parts)
        part = text::lowercased(part);
    // Only a window with fewer words than the term has parts counts as partial, so two words that
    // spell out a two-part term are not rejected here.
    if (parts.size() >= 2 && words.size() < parts.size()
        && std::all_of(words.begin(), words.end(), [&](const std::string& word) {
               return std::find(parts.begin(), parts.end(), word) != parts.end();
           }))
        return true;
    // One of a marked term's parts said whole beside a small or separating word: "readme at" and
    // "readme dot" are not "README.md" misheard.
    if (hasMarks(term) && parts.size() >= 2 && words.size() > 1) {
        const bool hasPart = std::any_of(words.begin(), words.end(), [&](const std::string& word) {
            return std::find(parts.begin(), parts.end(), word) != parts.end();
        });
        const bool hasSmallWord = std::any_of(words.begin(), words.end(), [](const std::string& word) {
            return PhoneticRepair::stopWords().contains(word) || word == "dot" || word == "underscore" || word == "dash"
                || word == "hyphen" || word == "slash";
        });
        if (hasPart && hasSmallWord)
            return true;
    }
    // A pair is refused when one word is a term itself or already carries the whole key. "the
    // dokker" and "dokker" both give "dkr", because the d of "the" merges with the next one;
    // refusing the pair keeps "the" and leaves "dokker" to the single-word pass.
    if (words.size() > 1) {
        const std::string spanKey = PhoneticRepair::phoneticKey(core);
        for (const auto& word : words) {
            if (index.lowercasedTerms.contains(word) || PhoneticRepair::phoneticKey(word) == spanKey)
                return true;
        }
    }
    return false;
}

std::optional<std::string> replacementFor(const std::vector<std::string_view>& window, const Index& index)
{
    std::string joined;
    for (std::size_t i = 0; i < window.size(); ++i) {
        if (i > 0)
            joined += ' ';
        joined += window[i];
    }
    const std::u32string points = text::toCodePoints(joined);
    // The core lies between the first and last letter or number, and what surrounds it is put back
    // at the end: "(get hub)," has the core "get hub" and becomes "(GitHub),".
    std::size_t begin = 0;
    while (begin < points.size() && !isLetterOrNumber(points[begin]))
        ++begin;
    std::size_t end = points.size();
    while (end > begin && !isLetterOrNumber(points[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;

    const std::u32string_view all(points);
    const std::string core = text::fromCodePoints(all.substr(begin, end - begin));
    const std::string lowerCore = text::lowercased(core);
    // Text that already matches a term apart from case is left as it is, so "github" is not
    // recased to "GitHub".
    if (index.lowercasedTerms.contains(lowerCore))
        return std::nullopt;
    // Stop words block only single-word windows; the pair "get hub" contains one and must still be
    // able to match.
    if (window.size() == 1 && PhoneticRepair::stopWords().contains(lowerCore))
        return std::nullopt;
    // Spaces are dropped before measuring, so the break between two heard words adds neither
    // length nor edits.
    const std::u32string a = withoutSpaces(text::toCodePoints(lowerCore));
    if (text::graphemeCount(text::fromCodePoints(a)) < PhoneticRepair::minimumCandidateLength)
        return std::nullopt;

    const auto found = index.termByKey.find(PhoneticRepair::phoneticKey(core));
    if (found == index.termByKey.end())
        return std::nullopt;
    const std::string& term = found->second;
    if (isFalseMatch(window, core, term, index))
        return std::nullopt;
    const std::u32string b = text::toCodePoints(text::lowercased(term));
    // The distance is relative to the longer spelling: "gethub" against "github" is 1 edit in 6,
    // about 0.17, within the threshold of 0.34. The length check above keeps the divisor from
    // being zero.
    const double longer = static_cast<double>(std::max(a.size(), b.size()));
    if (static_cast<double>(levenshtein(a, b)) / longer > PhoneticRepair::closenessThreshold)
        return std::nullopt;

    return text::fromCodePoints(all.substr(0, begin)) + term + text::fromCodePoints(all.substr(end));
}

// One listed word is enough, so a pair is also tried when only its second word is in the limit.
bool isEligible(const std::vector<std::string_view>& window,
                const std::optional<std::unordered_set<std::string>>& limit)
{
    if (!limit)
        return true;
    return std::any_of(window.begin(), window.end(), [&](std::string_view piece) {
        return limit->contains(text::trimmedNonAlphanumerics(text::lowercased(piece)));
    });
}

// Moves a window over the pieces from left to right. A replacement uses up the whole window, so
// its words are not matched again in this pass; otherwise one piece is copied and the window moves
// on by one. With spans of two, "push to get hub" fails at "push to" and "to get", then gives
// "push to GitHub".
std::string replacementPass(const std::string& input, std::size_t spanSize, const Index& index,
                            const std::optional<std::unordered_set<std::string>>& limit)
{
    const auto pieces = piecesBetween(input, ' ');
    if (pieces.size() < spanSize)
        return input;
    std::string output;
    std::size_t i = 0;
    // A flag rather than a test for empty output, so that an empty first piece would still be
    // followed by its space.
    bool first = true;
    auto emit = [&](std::string_view piece) {
        if (!first)
            output += ' ';
        output += piece;
        first = false;
    };
    while (i < pieces.size()) {
        // The window shrinks at the end of the text so the range stays inside pieces; a short
        // window is copied and never matched.
        const std::size_t count = std::min(spanSize, pieces.size() - i);
        const std::vector<std::string_view> window(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                                                   pieces.begin() + static_cast<std::ptrdiff_t>(i + count));
        if (count == spanSize && isEligible(window, limit)) {
            if (auto replacement = replacementFor(window, index)) {
                emit(*replacement);
                i += spanSize;
                continue;
            }
        }
        emit(pieces[i]);
        ++i;
    }
    return output;
}

} // namespace

// Common words that must not be replaced on their own; isFalseMatch also uses them as small words
// beside a term's part. Entries must be lower case, because lookups use lower-cased text.
const std::unordered_set<std::string>& PhoneticRepair::stopWords()
{
    static const std::unordered_set<std::string> words{
        "a", "an", "and", "are", "as", "at", "be", "but", "by", "can", "did", "do", "for", "from", "get",
        "go", "had", "has", "have", "he", "her", "him", "his", "how", "i", "if", "in", "is", "it", "its",
        "just", "let", "make", "me", "my", "no", "not", "of", "on", "one", "or", "our", "out", "put", "run",
        "see", "she", "so", "some", "than", "that", "the", "their", "them", "then", "there", "they", "this",
        "to", "up", "us", "was", "we", "were", "what", "when", "which", "who", "why", "will", "with",
        "would", "you", "your", "room", "rule", "art", "time", "line", "file", "code", "type", "name",
        "test", "case", "work", "read", "write", "open",
    };
    return words;
}

// Only letters and numbers advance the position, so "--verbose" and "verbose" share the key
// "brbs". Neighbouring equal classes merge even across a dropped vowel, which makes "papa" just
// "b".
std::string PhoneticRepair::phoneticKey(std::string_view s)
{
    std::u32string key;
    std::size_t position = 0;
    for (char32_t c : text::toCodePoints(text::lowercased(s))) {
        if (!isLetterOrNumber(c))
            continue;
        const auto mapped = phoneticClass(c, position++);
        if (mapped && (key.empty() || key.back() != *mapped))
            key.push_back(*mapped);
    }
    return text::fromCodePoints(key);
}

namespace {

std::string repairWith(std::string_view text, const Index& index,
                       const std::optional<std::unordered_set<std::string>>& limitedTo)
{
    if (index.termByKey.empty())
        return std::string(text);
    std::string result(text);
    // Pairs go first, so that a single-word replacement can't change one half of a pair before it
    // is tried.
    for (int spanSize : PhoneticRepair::spanSizes)
        result = replacementPass(result, static_cast<std::size_t>(spanSize), index, limitedTo);
    return result;
}

} // namespace

std::string PhoneticRepair::repair(std::string_view text, const std::vector<std::string>& dictionary,
                                   const std::optional<std::unordered_set<std::string>>& limitedTo)
{
    // A limit that is present but empty admits no span, unlike an absent one, so the text returns
    // before an index is built.
    if (text.empty() || dictionary.empty() || (limitedTo && limitedTo->empty()))
        return std::string(text);
    return repairWith(text, buildIndex(dictionary), limitedTo);
}

// The index holds its own copies of the strings, so it outlives the dictionary; a changed
// dictionary needs a new index.
std::shared_ptr<const PhoneticRepair::Index> PhoneticRepair::index(const std::vector<std::string>& dictionary)
{
    return std::make_shared<const Index>(buildIndex(dictionary));
}

std::string PhoneticRepair::repair(std::string_view text, const Index& index)
{
    if (text.empty())
        return std::string(text);
    return repairWith(text, index, std::nullopt);
}

std::string PhoneticRepair::repair(std::string_view text, const std::vector<std::string>& dictionary)
{
    return repair(text, dictionary, std::nullopt);
}

} // namespace orvane
