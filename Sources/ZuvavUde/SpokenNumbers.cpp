/*
 * Rewrites number words as digits in one pass from left to right. At each token the loop in write
 * asks Reader for a reading, then pushes either one digit token covering the words read or the
 * token unchanged. Reader's methods return the digits with the number of tokens taken, so pieces
 * can be appended and the loop can jump past them. Whether a lone count becomes digits depends on
 * the words before it, which are looked up in the output built so far rather than in the input.
 */
#include "ZuvavUde/SpokenNumbers.hpp"

#include "ZuvavUde/InverseTextNormalizer.hpp"

#include "Base/Text.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane {

namespace {

using Token = InverseTextNormalizer::Token;

// The position in each table is the value: units count from 0, teens from 10, tens from 20 in
// steps of ten. Reordering a table changes the numbers written.
constexpr std::array<std::string_view, 10> units{"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
constexpr std::array<std::string_view, 10> teens{"ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                                                 "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 8> tens{"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

template <std::size_t N>
std::optional<int> indexIn(const std::array<std::string_view, N>& words, std::string_view word)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (words[i] == word)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// Words after which a number is a number: "port eighty eighty", and with a short word between
// ("the port to eighty eighty", "version to eighteen").
bool isCue(std::string_view word)
{
    return word == "port" || word == "version" || word == "line";
}

// Counts only with a cue directly before it: "version to eighteen" gives 18, while "to eighteen"
// alone stays words.
bool isLinkWord(std::string_view word)
{
    return word == "to" || word == "as" || word == "at" || word == "on" || word == "is" || word == "number";
}

// The dash must already be part of the word, so a spoken "dash n" has to be written as "-n" before
// this pass. A dash before a digit, as in "-5", is no flag.
bool isFlag(std::string_view word)
{
    return word.size() >= 2 && word[0] == '-' && (std::isalpha(static_cast<unsigned char>(word[1])) || word[1] == '-');
}

struct Parsed {
    std::string digits;
    // Zero means no number was read; write tests this, not the digits.
    std::size_t length = 0;   // tokens taken
};

class Reader {
public:
    explicit Reader(const std::vector<Token>& tokens) : tokens_(tokens)
    {
        for (const auto& token : tokens)
            words_.push_back(text::lowercased(token.word));
    }

    // The word at k when it may continue a number begun before it: no punctuation between.
    std::string_view at(std::size_t k, std::size_t first) const
    {
        // Empty means the reading stops here, at the end of the text or at punctuation, so callers
        // need no bounds check of their own.
        if (k >= tokens_.size())
            return {};
        // Only the gap just before k is checked, so a reading has to step through its words one by
        // one. Punctuation in front of the first word does not matter.
        if (k > first && (!tokens_[k].leading.empty() || !tokens_[k - 1].trailing.empty()))
            return {};
        return words_[k];
    }

    // Digits said one by one from k: "four four three", "four oh four"; "oh" never first.
    Parsed digitRun(std::size_t k, bool ohFirst = false) const
    {
        Parsed out;
        for (std::size_t j = k;; ++j) {
            const auto word = at(j, k);
            if (auto unit = indexIn(units, word))
                out.digits += static_cast<char>('0' + *unit);
            else if (word == "oh" && (j > k || ohFirst))
                out.digits += '0';
            else
                break;
            ++out.length;
        }
        return out;
    }

    // One number below a million from k ("forty two", "two hundred fifty", "a thousand"); "a" only
    // before a hundred or a thousand.
    std::optional<std::pair<long, std::size_t>> cardinal(std::size_t k, std::size_t first) const
    {
        auto belowHundred = [&](std::size_t j) -> std::optional<std::pair<long, std::size_t>> {
            const auto word = at(j, first);
            if (auto t = indexIn(tens, word)) {
                const long value = 20 + 10L * *t;
                // A zero after a ten is not part of it: "forty two" is 20 + 10 * 2 + 2 = 42 with
                // two tokens, but "forty zero" is 40 with one.
                if (auto unit = indexIn(units, at(j + 1, first)); unit && *unit > 0)
                    return std::pair{value + *unit, std::size_t{2}};
                return std::pair{value, std::size_t{1}};
            }
            if (auto teen = indexIn(teens, word))
                return std::pair{10L + *teen, std::size_t{1}};
            if (auto unit = indexIn(units, word))
                return std::pair{static_cast<long>(*unit), std::size_t{1}};
            if (word == "a" && (at(j + 1, first) == "hundred" || at(j + 1, first) == "thousand"))
                return std::pair{1L, std::size_t{1}};
            return std::nullopt;
        };
        auto belowThousand = [&](std::size_t j) -> std::optional<std::pair<long, std::size_t>> {
            auto head = belowHundred(j);
            if (!head)
                return std::nullopt;
            // "two hundred and fifty": 2 * 100, then "and" is taken because a number follows, then
            // 50 is added, giving 250 over four tokens.
            if (head->first >= 1 && head->first <= 9 && at(j + head->second, first) == "hundred") {
                long value = head->first * 100;
                std::size_t length = head->second + 1;
                if (at(j + length, first) == "and" && belowHundred(j + length + 1))
                    ++length;
                if (auto rest = belowHundred(j + length); rest && rest->first > 0 && at(j + length, first) != "a") {
                    value += rest->first;
                    length += rest->second;
                }
                return std::pair{value, length};
            }
            return head;
        };
        auto head = belowThousand(k);
        if (!head)
            return std::nullopt;
        // The head is at most 999, which keeps the result below a million. "forty two thousand
        // five hundred" is 42 * 1000 + 500 = 42500. No "and" is accepted straight after
        // "thousand", so "two thousand and five" ends at 2000.
        if (head->first >= 1 && at(k + head->second, first) == "thousand") {
            long value = head->first * 1000;
            std::size_t length = head->second + 1;
            if (auto rest = belowThousand(k + length); rest && rest->first > 0 && at(k + length, first) != "a") {
                value += rest->first;
                length += rest->second;
            }
            return std::pair{value, length};
        }
        if (words_[k] == "a" && head->second == 1)
            return std::nullopt;
        return head;
    }

    // Numbers one after another, written one after another: "eighty eighty" is 8080, "eight zero
    // eight zero" too.
    Parsed chunks(std::size_t k) const
    {
        Parsed out;
        while (true) {
            const std::size_t j = k + out.length;
            if (out.length > 0 && at(j, k) == "oh") {
                out.digits += '0';
                ++out.length;
                continue;
            }
            // Later numbers are read with k as the first word, so punctuation between two numbers
            // ends the run.
            auto number = out.length == 0 ? cardinal(j, j) : (at(j, k).empty() ? std::nullopt : cardinal(j, k));
            if (!number || (out.length > 0 && at(j, k) == "a"))
                break;
            // Digits are put side by side, not added: "twenty twenty six" is 20 then 26, so
            // "2026".
            out.digits += std::to_string(number->first);
            out.length += number->second;
        }
        return out;
    }

    // "point" and what follows it, as many times as said: ".11", ".2.3", ".0".
    Parsed fraction(std::size_t k, std::size_t first) const
    {
        Parsed out;
        while (at(k + out.length, first) == "point") {
            const std::size_t j = k + out.length + 1;
            // A "point" with nothing joined to it is not counted and stays a word.
            if (!connected(j, first))
                break;
            Parsed part = digitRun(j, true);
            // "point one four" is a run of two digits, ".14". "point twenty five" has no such run
            // and is read as one number, ".25". The upper bound keeps "point one hundred" at ".1",
            // with "hundred" left over.
            if (part.length <= 1) {
                if (auto number = cardinal(j, first); number && number->first >= 10 && number->first < 100)
                    part = {std::to_string(number->first), number->second};
            }
            if (part.length == 0)
                break;
            out.digits += "." + part.digits;
            out.length += 1 + part.length;
        }
        return out;
    }

    bool connected(std::size_t k, std::size_t first) const { return !at(k, first).empty(); }

    const std::string& word(std::size_t k) const { return words_[k]; }

private:
    // A reference, not a copy: the tokens must outlive the reader and stay unchanged, since words_
    // is filled once with the same indexes.
    const std::vector<Token>& tokens_;
    std::vector<std::string> words_;
};

} // namespace

std::string SpokenNumbers::write(std::string_view text)
{
    const auto tokens = InverseTextNormalizer::tokenize(text);
    const Reader reader(tokens);
    std::vector<Token> output;
    // Counts back in written tokens, where a whole number is one token. Punctuation after the word
    // gives an empty string, so "port, eighty" is not cued.
    auto bareWordBefore = [&](std::size_t back) -> std::string {
        if (output.size() < back)
            return {};
        const Token& token = output[output.size() - back];
        return token.trailing.empty() ? text::lowercased(token.word) : std::string();
    };
    std::size_t i = 0;
    while (i < tokens.size()) {
        const std::string previous = tokens[i].leading.empty() ? bareWordBefore(1) : std::string();
        const bool cued = isCue(previous) || isFlag(previous) || (isLinkWord(previous) && isCue(bareWordBefore(2)));

        Parsed number;
        if (cued)
            number = reader.chunks(i);
        // Without a cue, or when the cue is followed by no number, only a decimal or at least two
        // single digits are accepted.
        if (number.length == 0) {
            number = reader.digitRun(i);
            if (number.length == 1) {
                // A single number counts only before "point": "two point oh", not "at two".
                if (auto whole = reader.cardinal(i, i); whole && reader.word(i) != "a")
                    number = {std::to_string(whole->first), whole->second};
            } else if (number.length == 0) {
                if (auto whole = reader.cardinal(i, i); whole && reader.word(i) != "a")
                    number = {std::to_string(whole->first), whole->second};
            }
            const Parsed fraction = reader.fraction(i + number.length, i);
            // "at one point" is a moment, not a number.
            const bool idiom = previous == "at" && reader.word(i) == "one";
            // "forty two point five" becomes 42.5. Without a whole number in front, "point five"
            // stays words.
            if (fraction.length > 0 && number.length > 0 && !idiom) {
                number.digits += fraction.digits;
                // Drops a plain count such as "two hundred", which has fewer than two single
                // digits in a row.
                number.length += fraction.length;
            } else if (reader.digitRun(i).length < 2) {
                number = {};
            } else {
                number = reader.digitRun(i);
            }
        } else {
            const Parsed fraction = reader.fraction(i + number.length, i);
            number.digits += fraction.digits;
            number.length += fraction.length;
        }
        if (number.length == 0) {
            output.push_back(tokens[i]);
            ++i;
            continue;
        }
        // The words inside a number carry no punctuation between them, so the first token's
        // leading and the last one's trailing are all there is to keep.
        output.push_back(Token{.word = number.digits, .trailing = tokens[i + number.length - 1].trailing,
                               .leading = tokens[i].leading});
        i += number.length;
    }
    return InverseTextNormalizer::render(output);
}

} // namespace orvane
