#include "ZuvavUde/SpelledLetters.hpp"

#include "ZuvavUde/InverseTextNormalizer.hpp"

#include "Base/Text.hpp"

#include <algorithm>

namespace orvane {

namespace {

using Token = InverseTextNormalizer::Token;

bool isSingleLetter(const std::string& word)
{
    return word.size() == 1 && ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z'));
}

bool isLettersOnly(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isWord(const Token& token, std::string_view word)
{
    return text::lowercased(token.word) == word;
}

// A word that joins identifiers and file names: letters beside it are a part of one.
bool isJoiner(const Token& token)
{
    const std::string word = text::lowercased(token.word);
    return word == "underscore" || word == "dot" || word == "slash";
}

constexpr std::size_t longestSpelling = 8;

// A letter's name as a recogniser writes it when it hears a word: "dash you" is "-u". Only "a"
// and "e" are missing, which recognisers write as letters.
const std::unordered_map<std::string, char>& letterNames()
{
    static const std::unordered_map<std::string, char> names{
        {"be", 'b'}, {"bee", 'b'}, {"see", 'c'}, {"sea", 'c'}, {"cee", 'c'}, {"dee", 'd'}, {"ef", 'f'},
        {"eff", 'f'}, {"gee", 'g'}, {"aitch", 'h'}, {"eye", 'i'}, {"aye", 'i'}, {"jay", 'j'}, {"kay", 'k'},
        {"el", 'l'}, {"ell", 'l'}, {"em", 'm'}, {"en", 'n'}, {"oh", 'o'}, {"owe", 'o'}, {"pea", 'p'},
        {"pee", 'p'}, {"queue", 'q'}, {"cue", 'q'}, {"are", 'r'}, {"ar", 'r'}, {"es", 's'}, {"ess", 's'},
        {"tea", 't'}, {"tee", 't'}, {"you", 'u'}, {"vee", 'v'}, {"ex", 'x'}, {"why", 'y'}, {"wye", 'y'},
        {"zee", 'z'}, {"zed", 'z'},
    };
    return names;
}

} // namespace

const std::unordered_map<std::string, std::string>& SpelledLetters::knownWords()
{
    // Acronyms written in capitals, commands in lower case. Left out: what a sentence's "a" and "i"
    // would spell with a neighbouring letter ("a i", "i o u").
    static const std::unordered_map<std::string, std::string> words = [] {
        std::unordered_map<std::string, std::string> out;
        for (const char* acronym : {"API", "URL", "URI", "JSON", "YAML", "HTML", "CSS", "SQL", "CLI", "UI", "UX", "ID",
                                    "PR", "CI", "HTTP", "HTTPS", "DNS", "JWT", "CSV", "TSV", "XML", "UUID", "CPU",
                                    "GPU", "RAM", "OS", "TCP", "UDP", "AWS", "GCP", "SDK", "IDE", "PDF", "PNG", "JPG",
                                    "SVG", "GIF", "TLS", "SSL", "VM", "VPN", "DB", "ORM", "QA", "TTL", "CORS", "CSRF",
                                    "XSS", "SSO", "MFA", "LLM", "ML", "RPC", "REPL", "JS", "TS", "JSX", "TSX", "MD",
                                    "TOML", "CDN", "SMTP", "FTP", "SFTP", "ENV", "PID", "EOF", "UTF", "IO"})
            out.emplace(text::lowercased(acronym), acronym);
        for (const char* command : {"npm", "npx", "pnpm", "gcc", "jq", "ls", "rm", "pwd", "ssh", "scp", "nvm", "gdb"})
            out.emplace(command, command);
        return out;
    }();
    return words;
}

SpelledLetters::Terms SpelledLetters::terms(const std::vector<std::string>& dictionary)
{
    Terms out;
    for (const auto& term : dictionary) {
        if (term.size() >= 2 && term.size() <= longestSpelling && isLettersOnly(term))
            out.try_emplace(text::lowercased(term), term);
    }
    return out;
}

std::string SpelledLetters::join(std::string_view text, const Terms& terms)
{
    const auto tokens = InverseTextNormalizer::tokenize(text);
    auto spelled = [&](const std::string& letters) -> const std::string* {
        if (auto found = terms.find(letters); found != terms.end())
            return &found->second;
        if (auto found = knownWords().find(letters); found != knownWords().end())
            return &found->second;
        return nullptr;
    };

    std::vector<Token> output;
    std::size_t i = 0;
    while (i < tokens.size()) {
        // The run of letters from i: each a letter, no punctuation between them.
        std::size_t end = i;
        while (end < tokens.size() && isSingleLetter(tokens[end].word) && (end == i || tokens[end].leading.empty())
               && (end == i || tokens[end - 1].trailing.empty()))
            ++end;
        const bool flag = i > 0 && (isWord(tokens[i - 1], "dash") || isWord(tokens[i - 1], "hyphen"));
        if (end - i < 2 || flag) {
            output.push_back(tokens[i]);
            ++i;
            continue;
        }
        const bool afterJoiner = i > 0 && isJoiner(tokens[i - 1]) && tokens[i - 1].trailing.empty();
        const bool beforeJoiner = end < tokens.size() && isJoiner(tokens[end]) && tokens[end - 1].trailing.empty();
        auto emit = [&](std::size_t from, std::size_t to, std::string word) {
            output.push_back(Token{.word = std::move(word), .trailing = tokens[to - 1].trailing, .leading = tokens[from].leading});
        };
        std::string letters;
        for (std::size_t k = i; k < end; ++k)
            letters += text::lowercased(tokens[k].word);

        if (afterJoiner || beforeJoiner) {
            // Part of an identifier or a file name: written in lower case, as its parts are. A
            // sentence's "a" or "i" before the letters stays, unless the letters spell a word with it.
            std::size_t from = i;
            if (!afterJoiner && !spelled(letters) && (letters[0] == 'a' || letters[0] == 'i') && end - i > 2) {
                output.push_back(tokens[i]);
                from = i + 1;
            }
            const std::string part = letters.substr(from - i);
            const auto term = terms.find(part);
            emit(from, end, term != terms.end() ? term->second : part);
            i = end;
            continue;
        }
        // Anywhere else only what spells a known word, the longest first from each letter.
        std::size_t k = i;
        while (k < end) {
            bool matched = false;
            for (std::size_t length = std::min(end - k, longestSpelling); length >= 2; --length) {
                if (const auto* word = spelled(letters.substr(k - i, length))) {
                    emit(k, k + length, *word);
                    k += length;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                output.push_back(tokens[k]);
                ++k;
            }
        }
        i = end;
    }
    return InverseTextNormalizer::render(output);
}

std::string SpelledLetters::writeFlags(std::string_view text)
{
    const auto tokens = InverseTextNormalizer::tokenize(text);
    std::vector<Token> output;
    auto bare = [&](std::size_t k) { return tokens[k].leading.empty() && tokens[k].trailing.empty(); };
    auto flagWord = [&](std::size_t k) {
        return k < tokens.size() && tokens[k].leading.empty() && !isWord(tokens[k], "dash") && !tokens[k].word.empty()
            && std::all_of(tokens[k].word.begin(), tokens[k].word.end(), isLetterOrDigit);
    };
    std::size_t i = 0;
    while (i < tokens.size()) {
        if (!isWord(tokens[i], "dash") || !tokens[i].trailing.empty()) {
            output.push_back(tokens[i]);
            ++i;
            continue;
        }
        // A long flag: two dashes, a word, then any "dash word" that continues it.
        if (i + 2 < tokens.size() && isWord(tokens[i + 1], "dash") && bare(i + 1) && flagWord(i + 2)) {
            std::string flag = "--" + text::lowercased(tokens[i + 2].word);
            std::size_t last = i + 2;
            while (tokens[last].trailing.empty() && last + 2 < tokens.size() && isWord(tokens[last + 1], "dash")
                   && bare(last + 1) && flagWord(last + 2) && !isWord(tokens[last + 2], "dash")) {
                flag += "-" + text::lowercased(tokens[last + 2].word);
                last += 2;
            }
            output.push_back(Token{.word = flag, .trailing = tokens[last].trailing, .leading = tokens[i].leading});
            i = last + 1;
            continue;
        }
        // A short flag: one dash and letters, at most four. The first may be heard as the word its
        // name sounds like ("dash you"), which a sentence puts after "dash" no more than a letter.
        std::size_t end = i + 1;
        std::string letters;
        if (end < tokens.size() && tokens[end].leading.empty()) {
            if (const auto name = letterNames().find(text::lowercased(tokens[end].word)); name != letterNames().end()) {
                letters += name->second;
                ++end;
            }
        }
        while (end < tokens.size() && end - i <= 4 && isSingleLetter(tokens[end].word) && tokens[end].leading.empty()
               && tokens[end - 1].trailing.empty()) {
            letters += tokens[end].word;
            ++end;
        }
        if (letters.empty()) {
            output.push_back(tokens[i]);
            ++i;
            continue;
        }
        output.push_back(Token{.word = "-" + letters, .trailing = tokens[end - 1].trailing, .leading = tokens[i].leading});
        i = end;
    }
    return InverseTextNormalizer::render(output);
}

} // namespace orvane
