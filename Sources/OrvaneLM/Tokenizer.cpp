#include "OrvaneLM/Tokenizer.hpp"

#include "Base/Regex.hpp"
#include "Base/Text.hpp"
#include "OrvaneLM/TextFile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <queue>

namespace orvane::lm {
namespace {

// The GPT-2 pattern that a ByteLevel pre-tokeniser applies when it splits by itself.
constexpr const char* byteLevelPattern =
    R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)";

// Handles code points below U+10000, since there is no four-byte form. U+0100 takes the two-byte
// branch: 0xc0 | 4 gives 0xc4, then 0x80 | 0 gives 0x80.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// Every byte gets a printable character: the printable Latin-1 ones stand for themselves, the rest
// take code points from U+0100 on, in byte order.
struct ByteMap {
    // Indexed by byte value. No code point here reaches 0x800, so each entry is one or two bytes
    // long, which encodePiece counts on when it reserves space.
    std::array<std::string, 256> encoded;
    std::unordered_map<char32_t, unsigned char> decoded;

    ByteMap()
    {
        // Advances only for bytes without a printable form. The 33 bytes from 0 to 32 come first,
        // so a space (32) becomes U+0120 and a newline (10) becomes U+010A.
        char32_t next = 256;
        for (int b = 0; b < 256; ++b) {
            bool printable = (b >= 33 && b <= 126) || (b >= 161 && b <= 172) || (b >= 174 && b <= 255);
            char32_t c = printable ? static_cast<char32_t>(b) : next++;
            appendUtf8(encoded[b], c);
            decoded[c] = static_cast<unsigned char>(b);
        }
    }
};

const ByteMap& byteMap()
{
    // Built on first use and shared from then on; the language makes this initialisation safe
    // between threads.
    static const ByteMap map;
    return map;
}

// Splits UTF-8 into its characters (invalid input was replaced before this is called).
std::vector<std::string> characters(std::string_view s)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        auto lead = static_cast<unsigned char>(s[i]);
        // The lead byte alone gives the length; continuation bytes are not checked. The clamp on
        // the next line keeps a character cut off at the end from reading past the string.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        length = std::min(length, s.size() - i);
        out.emplace_back(s.substr(i, length));
        i += length;
    }
    return out;
}

} // namespace

Result<Tokenizer> Tokenizer::parse(std::string_view text)
{
    // With exceptions turned off, a syntax error yields a discarded value, which the next line
    // turns into an Error.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return Error{"tokenizer.json is not a JSON object."};
    Tokenizer tokenizer;

    auto model = json.find("model");
    if (model == json.end() || !model->is_object() || model->value("type", "") != "BPE")
        return Error{"tokenizer.json does not describe a BPE model."};
    auto vocab = model->find("vocab");
    if (vocab == model->end() || !vocab->is_object()) return Error{"tokenizer.json has no vocabulary."};
    // Ids index tokens_ directly, so this bound also limits how large that vector can be made by a
    // single huge id.
    constexpr int maxId = 1 << 24;
    for (const auto& [token, id] : vocab->items()) {
        if (!id.is_number_integer() || id.get<std::int64_t>() < 0 || id.get<std::int64_t>() >= maxId)
            return Error{"tokenizer.json has an invalid id for \"" + token + "\"."};
        int value = id.get<int>();
        tokenizer.vocabulary_[token] = value;
        tokenizer.largestId_ = std::max(tokenizer.largestId_, value);
    }

    auto merges = model->find("merges");
    if (merges != model->end()) {
        if (!merges->is_array()) return Error{"tokenizer.json has invalid merges."};
        // A merge's rank is its position in the list, and a lower rank is applied earlier.
        int rank = 0;
        for (const auto& merge : *merges) {
            std::string left, right;
            if (merge.is_string()) {
                auto s = merge.get<std::string>();
                // Exactly one space is allowed in the string form, because with two there would be
                // no telling where the left half ends.
                auto space = s.find(' ');
                if (space == std::string::npos || s.find(' ', space + 1) != std::string::npos)
                    return Error{"tokenizer.json has the malformed merge \"" + s + "\"."};
                left = s.substr(0, space);
                right = s.substr(space + 1);
            } else if (merge.is_array() && merge.size() == 2 && merge[0].is_string() && merge[1].is_string()) {
                left = merge[0].get<std::string>();
                right = merge[1].get<std::string>();
            } else {
                return Error{"tokenizer.json has a malformed merge."};
            }
            // encodePiece looks merged symbols up with at(), which throws on a missing key.
            // Refusing such merges here keeps that lookup valid.
            if (!tokenizer.vocabulary_.contains(left + right))
                return Error{"The merge of \"" + left + "\" and \"" + right + "\" makes no token of the vocabulary."};
            // A space works as separator because byte-level text spells a space as U+0120, so the
            // keys built while encoding hold exactly one. On a duplicate pair emplace keeps the
            // first, better rank.
            tokenizer.mergeRanks_.emplace(left + " " + right, rank++);
        }
    }

    if (auto added = json.find("added_tokens"); added != json.end()) {
        if (!added->is_array()) return Error{"tokenizer.json has invalid added tokens."};
        for (const auto& entry : *added) {
            if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer() || !entry.contains("content")
                || !entry["content"].is_string() || entry["content"].get<std::string>().empty())
                return Error{"tokenizer.json has a malformed added token."};
            auto id = entry["id"].get<std::int64_t>();
            if (id < 0 || id >= maxId) return Error{"tokenizer.json has an added token with an invalid id."};
            AddedToken token{static_cast<int>(id), entry["content"].get<std::string>(), entry.value("special", false)};
            tokenizer.largestId_ = std::max(tokenizer.largestId_, token.id);
            tokenizer.added_.push_back(std::move(token));
        }
        // Encoding keeps the first token found at a position, so longest-first order is what makes
        // the longest win. Tokens of equal length stay in file order.
        std::stable_sort(tokenizer.added_.begin(), tokenizer.added_.end(),
                         [](const AddedToken& a, const AddedToken& b) { return a.content.size() > b.content.size(); });
        // Stores positions in added_, so it must run after the sort, and added_ must not be
        // reordered later.
        for (std::size_t i = 0; i < tokenizer.added_.size(); ++i) tokenizer.addedById_[tokenizer.added_[i].id] = i;
    }

    // Runs after both vocabulary and added tokens have raised largestId_. With neither present the
    // size is -1 + 1 = 0. Ids without a vocabulary entry keep an empty string, which decodes to
    // nothing.
    tokenizer.tokens_.resize(static_cast<std::size_t>(tokenizer.largestId_ + 1));
    for (const auto& [token, id] : tokenizer.vocabulary_) tokenizer.tokens_[static_cast<std::size_t>(id)] = token;

    if (auto normalizer = json.find("normalizer"); normalizer != json.end() && !normalizer->is_null()) {
        if (!normalizer->is_object() || normalizer->value("type", "") != "NFC")
            return Error{"Only the NFC normaliser is supported."};
        tokenizer.nfc_ = true;
    }

    std::string pattern;
    auto pre = json.find("pre_tokenizer");
    if (pre == json.end() || !pre->is_object()) return Error{"tokenizer.json has no pre-tokeniser."};
    // A single pre-tokeniser is treated as a sequence of one. A sequence nested in another is not
    // unfolded and ends in the unsupported error below.
    std::vector<nlohmann::json> steps;
    if (pre->value("type", "") == "Sequence" && pre->contains("pretokenizers") && (*pre)["pretokenizers"].is_array())
        for (const auto& step : (*pre)["pretokenizers"]) steps.push_back(step);
    else
        steps.push_back(*pre);
    bool byteLevel = false;
    for (const auto& step : steps) {
        if (!step.is_object()) return Error{"tokenizer.json has a malformed pre-tokeniser."};
        auto type = step.value("type", "");
        // A split counts only before the byte-level step, matching encodeOrdinary, which splits
        // the text first and maps bytes afterwards.
        if (type == "Split" && !byteLevel && pattern.empty()) {
            auto regex = step.find("pattern");
            if (regex == step.end() || !regex->is_object() || !regex->contains("Regex") || !(*regex)["Regex"].is_string())
                return Error{"Only regular-expression splits are supported."};
            // Isolated means that matches and the text between them both become pieces, which is
            // the one behaviour encodeOrdinary carries out.
            if (step.value("behavior", "") != "Isolated" || step.value("invert", false))
                return Error{"Only isolated splits are supported."};
            pattern = (*regex)["Regex"].get<std::string>();
        } else if (type == "ByteLevel" && !byteLevel) {
            byteLevel = true;
            tokenizer.addPrefixSpace_ = step.value("add_prefix_space", false);
            // An absent use_regex counts as true, so a Split followed by a ByteLevel step has to
            // switch it off explicitly or be refused.
            if (step.value("use_regex", true)) {
                if (!pattern.empty()) return Error{"A pre-tokeniser may split only once."};
                pattern = byteLevelPattern;
            }
        } else {
            return Error{"The pre-tokeniser \"" + type + "\" is not supported."};
        }
    }
    if (!byteLevel) return Error{"Only byte-level tokenisers are supported."};
    if (!pattern.empty()) {
        auto regex = Regex::make(pattern);
        if (!regex) return Error{"The tokeniser's split pattern does not compile."};
        // Copies of the tokenizer share one compiled expression. A shared_ptr also lets the header
        // get by with a mere declaration of Regex.
        tokenizer.split_ = std::make_shared<const Regex>(std::move(*regex));
    }

    // Guarantees that a piece can always be spelled out, even when no merge applies to any of its
    // bytes.
    for (const auto& symbol : byteMap().encoded)
        if (!tokenizer.vocabulary_.contains(symbol)) return Error{"The vocabulary lacks a token for one of the 256 bytes."};
    return tokenizer;
}

Result<Tokenizer> Tokenizer::read(const std::filesystem::path& file)
{
    auto text = readTextFile(file);
    if (!text) return Error{text.error()};
    return parse(text.value());
}

std::optional<int> Tokenizer::tokenId(std::string_view content) const
{
    // Added tokens take precedence over the vocabulary. Their content is compared as plain text,
    // while vocabulary keys are in byte-level spelling, so a word with a leading space is found
    // there only if the caller writes that space as U+0120.
    for (const auto& token : added_)
        if (token.content == content) return token.id;
    if (auto it = vocabulary_.find(std::string(content)); it != vocabulary_.end()) return it->second;
    return std::nullopt;
}

std::vector<int> Tokenizer::encode(std::string_view text, bool allowAddedTokens) const
{
    // Relies on a default CancelCheck testing false in Steps::take. Nothing can then cancel the
    // work, so the optional always holds a value.
    return *encode(text, allowAddedTokens, {});
}

std::optional<std::vector<int>> Tokenizer::encode(std::string_view text, bool allowAddedTokens,
                                                  const CancelCheck& cancelled) const
{
    std::vector<int> out;
    // One counter serves the whole text, so many short pieces add up to a cancel check just as one
    // long piece does.
    Steps steps(cancelled);
    // The views taken below point into this string, so it has to outlive the loop.
    std::string valid = text::validUtf8(text);
    std::string_view rest = valid;
    while (allowAddedTokens && !rest.empty()) {
        // The earliest added token wins; at one position the longest.
        std::size_t best = std::string_view::npos;
        const AddedToken* found = nullptr;
        for (const auto& token : added_) {
            auto at = rest.find(token.content);
            // A token that does not occur gives npos, which is never below best. The strict
            // comparison keeps the earlier entry on a tie: in "x<ab>" both "<ab>" and "<a" are
            // found at 1, and the longer, listed first, stays.
            if (at < best) {
                best = at;
                found = &token;
            }
        }
        if (!found) break;
        // The stretch before the token is encoded by itself, so no normalisation, split or merge
        // reaches across an added token.
        if (!encodeOrdinary(rest.substr(0, best), out, steps)) return std::nullopt;
        out.push_back(found->id);
        // Parsing refuses empty content, so each round shortens the rest and the loop ends.
        rest.remove_prefix(best + found->content.size());
    }
    if (!encodeOrdinary(rest, out, steps)) return std::nullopt;
    return out;
}

bool Tokenizer::encodeOrdinary(std::string_view text, std::vector<int>& out, Steps& steps) const
{
    if (text.empty()) return true;
    std::string normal = nfc_ ? text::normalizedNFC(text) : std::string(text);
    // Applies to each stretch between added tokens, not just to the start of the whole text.
    if (addPrefixSpace_ && normal.front() != ' ') normal.insert(normal.begin(), ' ');
    if (!split_) return encodePiece(normal, out, steps);
    // Match ranges are used as offsets into this UTF-16 string, so last counts UTF-16 units too,
    // not bytes.
    std::u16string utf16 = text::toUtf16(normal);
    std::size_t last = 0;
    // If a pattern matches digits, "ab12c" has one match at 2 of length 2: the gap "ab" goes
    // first, then "12", last becomes 4, and the tail "c" is encoded after the loop.
    for (const auto& match : split_->matches(std::u16string_view(utf16))) {
        if (match.range.location > last && !encodePiece(substring(utf16, {last, match.range.location - last}), out, steps))
            return false;
        // An empty match adds no piece, but it still divides the text at its position, since last
        // moves there.
        if (match.range.length > 0 && !encodePiece(substring(utf16, match.range), out, steps)) return false;
        last = match.range.end();
    }
    return last >= utf16.size() || encodePiece(substring(utf16, {last, utf16.size() - last}), out, steps);
}

// Merges the best-ranked neighbouring pair, leftmost first, until no pair has a rank. The symbols
// form a linked list over the piece's byte-level text and the candidate pairs wait in a queue by
// rank and position, so each merge costs a logarithm instead of a pass over the piece. A queued
// pair is stale once either side has merged since, which their lengths tell: a symbol only grows.
bool Tokenizer::encodePiece(std::string_view piece, std::vector<int>& out, Steps& steps) const
{
    if (steps.take()) return false;
    if (piece.empty()) return true;
    const auto& map = byteMap();
    struct Symbol {
        std::size_t start;   // in text
        std::size_t length;  // 0 once merged into the symbol on its left
        int previous;
        int next;
    };
    std::string text;
    text.reserve(piece.size() * 2);
    std::vector<Symbol> symbols;
    symbols.reserve(piece.size());
    for (char c : piece) {
        // The cast matters where char is signed: a byte from 128 up would otherwise become a
        // negative index.
        const auto& symbol = map.encoded[static_cast<unsigned char>(c)];
        const int at = static_cast<int>(symbols.size());
        symbols.push_back({text.size(), symbol.size(), at - 1, at + 1});
        text += symbol;
    }
    // Needs at least one symbol, which the early return for an empty piece ensures.
    symbols.back().next = -1;

    struct Pair {
        int rank;
        int left;  // symbols keep the index of their first byte, so a smaller index lies further left
        int right;
        std::size_t rightLength;
    };
    // A priority_queue puts its greatest element on top, so the comparison is reversed to bring up
    // the lowest rank and, among equals, the smallest index.
    auto after = [](const Pair& a, const Pair& b) { return a.rank != b.rank ? a.rank > b.rank : a.left > b.left; };
    std::priority_queue<Pair, std::vector<Pair>, decltype(after)> queue(after);
    std::string key;
    // Queues a pair if it has a rank. An index of -1 marks an end of the list. The right side's
    // present length is stored so that a later change to it can be noticed.
    auto consider = [&](int left, int right) {
        if (left < 0 || right < 0) return;
        const Symbol& l = symbols[static_cast<std::size_t>(left)];
        const Symbol& r = symbols[static_cast<std::size_t>(right)];
        key.assign(text, l.start, l.length).append(" ").append(text, r.start, r.length);
        if (auto it = mergeRanks_.find(key); it != mergeRanks_.end()) queue.push({it->second, left, right, r.length});
    };
    for (int i = 0; i + 1 < static_cast<int>(symbols.size()); ++i) {
        if (steps.take()) return false;
        consider(i, i + 1);
    }
    while (!queue.empty()) {
        if (steps.take()) return false;
        const Pair top = queue.top();
        queue.pop();
        // These references stay valid because symbols gets no new elements once the piece is laid
        // out.
        Symbol& left = symbols[static_cast<std::size_t>(top.left)];
        Symbol& right = symbols[static_cast<std::size_t>(top.right)];
        // The left side's growth needs no stored length: it grows only by absorbing its neighbour,
        // which changes left.next. With "a a" ranked, "aaa" queues (0,1) and (1,2); merging the
        // first sets symbol 1 to length 0, so the second is dropped and "aa", "a" remain.
        if (left.length == 0 || right.length != top.rightLength || left.next != top.right) continue;
        left.length += right.length;
        right.length = 0;
        left.next = right.next;
        if (right.next >= 0) symbols[static_cast<std::size_t>(right.next)].previous = top.left;
        // Both new neighbourhoods are looked up after the lengths and links are updated, as the
        // key is built from the merged symbol's current span.
        consider(left.previous, top.left);
        consider(top.left, left.next);
    }
    // Every symbol is in the vocabulary: single bytes and merge results were checked at load.
    for (int i = 0; i >= 0; i = symbols[static_cast<std::size_t>(i)].next) {
        // The walk can begin at index 0 because that symbol has no left neighbour to absorb it.
        const Symbol& symbol = symbols[static_cast<std::size_t>(i)];
        key.assign(text, symbol.start, symbol.length);
        out.push_back(vocabulary_.at(key));
    }
    return true;
}

std::string Tokenizer::decode(const std::vector<int>& ids) const
{
    const auto& map = byteMap();
    // Bytes are collected over all ids before being checked as UTF-8, since one character's bytes
    // may be spread over several tokens.
    std::string bytes;
    for (int id : ids) {
        // Checked before the vocabulary because added content is plain text and must not go
        // through the byte map.
        if (auto added = addedById_.find(id); added != addedById_.end()) {
            if (!added_[added->second].special) bytes += added_[added->second].content;
            continue;
        }
        // Ids outside the table are skipped without an error.
        if (id < 0 || static_cast<std::size_t>(id) >= tokens_.size()) continue;
        for (const auto& c : characters(tokens_[static_cast<std::size_t>(id)])) {
            char32_t code = text::firstCodePoint(c);
            auto it = map.decoded.find(code);
            // U+0120 turns back into byte 32, a space. A character that stands for no byte is
            // copied unchanged.
            if (it != map.decoded.end()) bytes += static_cast<char>(it->second);
            else bytes += c;
        }
    }
    return text::validUtf8(bytes);
}

} // namespace orvane::lm
