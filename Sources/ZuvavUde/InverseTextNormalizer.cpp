/*
 * Rewrites dictated text so that spoken technical terms appear as they are written: "api
 * underscore key" becomes the dictionary's "api_key", and "main dot p y" becomes "main.py". Each
 * dictionary term is expanded into the ways it may be said, and these become the lowercase keys of
 * a phrase map. The text is split into tokens that keep their outer punctuation apart, the longest
 * known phrases are replaced first, then leftover spoken separators are joined, and the tokens are
 * rendered with single spaces. A second path uses the same phrase walk to run a caller's rewrite
 * only on the text between phrases.
 */
#include "ZuvavUde/InverseTextNormalizer.hpp"

#include "ZuvavUde/TextPieces.hpp"

#include "Base/Text.hpp"

#include <algorithm>
#include <optional>

namespace orvane {

namespace {

// The marks tokenize peels off a word's ends. Dashes, slashes and underscores are absent, so
// "--verbose" stays whole. All are ASCII, so peeling byte by byte cannot cut through a UTF-8
// character.
bool isPunctuation(char c)
{
    return std::string_view(".,;:!?\"'()[]{}").find(c) != std::string_view::npos;
}

bool isTermSeparator(char32_t c)
{
    return c == U'_' || c == U'.' || c == U'-' || c == U'/' || c == U' ';
}

// Splits before an uppercase letter that follows a lowercase one, and before the last capital of a
// run when a lowercase letter follows it. "parseJSONFile" gives "parse", "JSON", "File": the F
// starts a part because N precedes it and i follows. A capital after a digit starts none. The
// piece must not be empty, or the result would hold one empty part.
std::vector<std::string> camelCaseParts(const std::u32string& piece)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 1; i < piece.size(); ++i) {
        if (!text::isUppercase(piece[i]))
            continue;
        const bool afterLower = text::isLowercase(piece[i - 1]);
        const bool endsAcronym = text::isUppercase(piece[i - 1]) && i + 1 < piece.size()
            && text::isLowercase(piece[i + 1]);
        if (afterLower || endsAcronym) {
            parts.push_back(text::fromCodePoints(std::u32string_view(piece).substr(start, i - start)));
            start = i;
        }
    }
    parts.push_back(text::fromCodePoints(std::u32string_view(piece).substr(start)));
    return parts;
}

// Phrase keys have to be lowercase because walkPhrases looks tokens up in lowercase.
std::string joinedLowercased(const std::vector<std::string>& parts, std::string_view separator)
{
    return text::lowercased(text::joined(parts, separator));
}

bool isSingleLetter(const std::string& word)
{
    return word.size() == 1 && ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z'));
}

// A known extension spelled letter by letter from `first` on ("p y"): the extension and the
// number of tokens it takes, the longest that fits. Punctuation inside the letters ends them.
std::optional<std::pair<std::string, std::size_t>> spelledExtension(const std::vector<InverseTextNormalizer::Token>& tokens,
                                                                    std::size_t first)
{
    std::string letters;
    std::optional<std::pair<std::string, std::size_t>> found;
    // At most five letters are read. A later match replaces a shorter one: "j s o n" first finds
    // "js" after two letters, then "json" after four, and returns "json" with 4.
    for (std::size_t k = first; k < tokens.size() && k - first < 5; ++k) {
        const auto& token = tokens[k];
        if (!isSingleLetter(token.word) || (k > first && !token.leading.empty()))
            break;
        letters += text::lowercased(token.word);
        // A lone letter is not reported even if it is an extension, such as "c";
        // joinSpokenSeparators handles that one by its whole-word lookup.
        if (letters.size() >= 2 && InverseTextNormalizer::fileExtensions().contains(letters))
            found = std::pair{letters, k - first + 1};
        // Punctuation after a letter closes the run, but that letter itself still counts.
        if (!token.trailing.empty())
            break;
    }
    return found;
}

} // namespace

// Entries must be lowercase, since both lookups lowercase the spoken word first. Those longer than
// five letters, such as "gradle", match only as a whole word, because spelledExtension stops at
// five.
const std::unordered_set<std::string>& InverseTextNormalizer::fileExtensions()
{
    static const std::unordered_set<std::string> extensions{
        "json", "yaml", "yml", "toml", "xml", "html", "css", "scss", "md", "txt", "csv", "tsv",
        "log", "lock", "env", "plist", "swift", "py", "rb", "rs", "go", "java", "kt", "kts",
        "js", "jsx", "ts", "tsx", "sh", "zsh", "bash", "sql", "php", "c", "h", "cpp",
        "hpp", "m", "mm", "gradle", "cfg", "conf", "ini", "properties", "proto", "graphql", "tf", "dockerfile",
    };
    return extensions;
}

// Cuts at separators first, then at capitals inside each piece: "user_idToken" gives "user", "id",
// "Token". Leading, trailing or doubled separators add no empty parts, so "--dry-run" gives just
// "dry" and "run".
std::vector<std::string> InverseTextNormalizer::wordParts(std::string_view term)
{
    std::vector<std::string> parts;
    std::u32string piece;
    auto flush = [&] {
        if (piece.empty())
            return;
        for (auto& part : camelCaseParts(piece))
            parts.push_back(std::move(part));
        piece.clear();
    };
    for (char32_t c : text::toCodePoints(term)) {
        if (isTermSeparator(c))
            flush();
        else
            piece.push_back(c);
    }
    flush();
    return parts;
}

// A term of one part has no spoken form here. Each separator found in the term is said between all
// the parts, not only where it stands: "read_me.md" gives "read me md", "read underscore me
// underscore md" and "read dot me dot md".
std::vector<std::string> InverseTextNormalizer::spokenForms(std::string_view term)
{
    const auto parts = wordParts(term);
    if (parts.size() < 2)
        return {};
    std::vector<std::string> forms;
    // A flag gets no plain form, or the everyday words "dry run" would turn into "--dry-run".
    if (!text::startsWith(term, "-"))
        forms.push_back(joinedLowercased(parts, " "));
    if (term.find('_') != std::string_view::npos)
        forms.push_back(joinedLowercased(parts, " underscore "));
    if (term.find('.') != std::string_view::npos)
        forms.push_back(joinedLowercased(parts, " dot "));
    if (term.find('-') != std::string_view::npos) {
        forms.push_back(joinedLowercased(parts, " dash "));
        forms.push_back(joinedLowercased(parts, " hyphen "));
    }
    if (term.find('/') != std::string_view::npos)
        forms.push_back(joinedLowercased(parts, " slash "));
    return forms;
}

// What recognisers make of a term beyond its spoken forms: a flag with its dashes said
// ("dash dash dry run", "dash dash verbose") and a short term said letter by letter ("n p m").
std::vector<std::string> InverseTextNormalizer::saidForms(std::string_view term)
{
    const auto parts = wordParts(term);
    if (parts.empty())
        return {};
    std::vector<std::string> forms;
    std::size_t dashes = 0;
    while (dashes < term.size() && term[dashes] == '-')
        ++dashes;
    // "--dry-run" gives "dash dash dry run" and "dash dash dry dash run". With no leading dash, or
    // more than two, nothing is added here.
    if (dashes == 1 || dashes == 2) {
        std::string prefix;
        for (std::size_t i = 0; i < dashes; ++i)
            prefix += "dash ";
        forms.push_back(prefix + joinedLowercased(parts, " "));
        if (parts.size() > 1)
            forms.push_back(prefix + joinedLowercased(parts, " dash "));
    }
    const bool lettersOnly = std::all_of(term.begin(), term.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    // Each letter takes one token when spelled, so a term with more letters than longestPhrase is
    // not offered. A single letter is left out too, since it would make a one-word form.
    if (lettersOnly && term.size() >= 2 && term.size() <= longestPhrase) {
        std::string spelled;
        for (char c : text::lowercased(term)) {
            if (!spelled.empty())
                spelled += ' ';
            spelled += c;
        }
        forms.push_back(std::move(spelled));
    }
    return forms;
}

namespace {

// A spoken form with its short parts said letter by letter, one part at a time and all at once:
// "api key" is also "a p i key", "user id" also "user i d".
std::vector<std::string> spelledVariants(const std::string& form)
{
    static const std::unordered_set<std::string> separators{"underscore", "dot", "dash", "hyphen", "slash"};
    const auto words = piecesBetween(form, ' ');
    std::vector<std::size_t> shortParts;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string word(words[i]);
        // Only parts of two to four plain letters are spelled out. The separator words are
        // excluded, or "dot" would also be expected as "d o t".
        if (word.size() >= 2 && word.size() <= 4 && !separators.contains(word)
            && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            shortParts.push_back(i);
    }
    auto spelled = [&](const std::vector<std::size_t>& parts) {
        std::string out;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const bool spell = std::find(parts.begin(), parts.end(), i) != parts.end();
            for (std::size_t c = 0; c < words[i].size(); ++c) {
                // A space goes before every letter of a spelled part but only before the first
                // letter of the others: "user id" with part 1 spelled gives "user i d".
                if (!out.empty() && (spell || c == 0))
                    out += ' ';
                out += words[i][c];
            }
        }
        return out;
    };
    std::vector<std::string> variants;
    for (std::size_t part : shortParts)
        variants.push_back(spelled({part}));
    // With a single short part this would repeat the variant already added.
    if (shortParts.size() > 1)
        variants.push_back(spelled(shortParts));
    return variants;
}

} // namespace

// Maps each way of saying a term to the term as the dictionary writes it. try_emplace keeps an
// existing entry, so when two terms share a spoken form, the one earlier in the dictionary wins.
std::unordered_map<std::string, std::string> InverseTextNormalizer::phraseMap(const std::vector<std::string>& dictionary)
{
    std::unordered_map<std::string, std::string> phrases;
    for (const auto& term : dictionary) {
        auto forms = spokenForms(term);
        // Walks a copy, because pushing variants onto forms while iterating over it would
        // invalidate the loop.
        for (const auto& form : std::vector<std::string>(forms)) {
            for (auto& variant : spelledVariants(form))
                forms.push_back(std::move(variant));
        }
        for (auto& form : saidForms(term))
            forms.push_back(std::move(form));
        for (auto& form : forms) {
            // A one-word form is dropped, so no single ordinary word becomes a key.
            if (form.find(' ') == std::string::npos)
                continue;
            // Also without its spaces, for a compound the recogniser heard as two words ("read me
            // dot md"); no spoken form is one word, so the two kinds of key never meet.
            std::string squashed = form;
            std::erase(squashed, ' ');
            phrases.try_emplace(std::move(squashed), term);
            phrases.try_emplace(std::move(form), term);
        }
    }
    return phrases;
}

// Splits on spaces only and drops empty pieces, so runs of spaces collapse once rendered.
// "(hello)," becomes leading "(", word "hello", trailing "),", while marks inside a word, as in
// "3.5", stay. A piece made only of punctuation goes wholly into leading and leaves word empty.
std::vector<InverseTextNormalizer::Token> InverseTextNormalizer::tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    for (std::string_view piece : piecesBetween(text, ' ')) {
        if (piece.empty())
            continue;
        std::size_t lead = 0;
        while (lead < piece.size() && isPunctuation(piece[lead]))
            ++lead;
        std::size_t trail = piece.size();
        while (trail > lead && isPunctuation(piece[trail - 1]))
            --trail;
        tokens.push_back(Token{
            .word = std::string(piece.substr(lead, trail - lead)),
            .trailing = std::string(piece.substr(trail)),
            .leading = std::string(piece.substr(0, lead)),
        });
    }
    return tokens;
}

namespace {

// The longest phrase said from token i on: how many tokens it takes and the term it writes.
std::optional<std::pair<std::size_t, const std::string*>> phraseAt(const std::vector<std::string>& lowered, std::size_t i,
                                                                  const std::unordered_map<std::string, std::string>& phrases)
{
    // One word more than the longest phrase: a compound of it may have been heard split.
    const std::size_t longest = std::min(InverseTextNormalizer::longestPhrase + 1, lowered.size() - i);
    // Tries the longest stretch first, so a phrase that contains a shorter one wins. Near the end
    // of the text the stretch is capped by the tokens left, and if fewer than shortestPhrase
    // remain the loop does not run.
    for (std::size_t length = longest; length >= InverseTextNormalizer::shortestPhrase; --length) {
        std::string spoken = lowered[i];
        std::string squashed = lowered[i];
        for (std::size_t k = 1; k < length; ++k) {
            spoken += ' ';
            spoken += lowered[i + k];
            squashed += lowered[i + k];
        }
        // The form with spaces is tried before the squashed one. "read me dot md" finds
        // "readme.md" by its squashed key "readmedotmd". The returned pointer refers into the map,
        // so the map must stay alive and keep that entry while it is used.
        auto found = phrases.find(spoken);
        if (found == phrases.end())
            found = phrases.find(squashed);
        if (found != phrases.end())
            return std::pair{length, &found->second};
    }
    return std::nullopt;
}

// Walks the tokens once, handing on each phrase said (its first token, length and term) and each
// token outside one.
template <class OnPhrase, class OnToken>
void walkPhrases(const std::vector<InverseTextNormalizer::Token>& tokens,
                 const std::unordered_map<std::string, std::string>& phrases, OnPhrase onPhrase, OnToken onToken)
{
    // Lowercased once up front, since phraseAt may look at the same token from several starting
    // points.
    std::vector<std::string> lowered;
    lowered.reserve(tokens.size());
    for (const auto& token : tokens)
        lowered.push_back(text::lowercased(token.word));
    std::size_t i = 0;
    while (i < tokens.size()) {
        if (const auto phrase = phraseAt(lowered, i, phrases)) {
            onPhrase(i, phrase->first, *phrase->second);
            // Skips all tokens of the phrase, so matches never overlap and a token is handed on
            // just once.
            i += phrase->first;
        } else {
            onToken(i);
            ++i;
        }
    }
}

} // namespace

// Replaces each phrase with one token holding its term. The punctuation before the first token and
// after the last is carried over: "(api key)." becomes "(api_key)." for the term "api_key".
std::vector<InverseTextNormalizer::Token> InverseTextNormalizer::applyPhrases(
    const std::vector<Token>& tokens, const std::unordered_map<std::string, std::string>& phrases)
{
    if (phrases.empty())
        return tokens;
    std::vector<Token> output;
    walkPhrases(
        tokens, phrases,
        [&](std::size_t first, std::size_t length, const std::string& term) {
            output.push_back(Token{
                .word = term,
                .trailing = tokens[first + length - 1].trailing,
                .leading = tokens[first].leading,
            });
        },
        [&](std::size_t i) { output.push_back(tokens[i]); });
    return output;
}

// Phrases come back as they were said, not as their terms, so normalize can still match them in
// the result. With no phrases, rewrite gets the text untouched; otherwise it gets each stretch
// rendered with single spaces.
std::string InverseTextNormalizer::rewriteOutsidePhrases(std::string_view text,
                                                         const std::unordered_map<std::string, std::string>& phrases,
                                                         const std::function<std::string(std::string_view)>& rewrite)
{
    if (phrases.empty())
        return rewrite(text);
    const auto tokens = tokenize(text);
    // The phrases' tokens as said, a stretch between them as its rewrite.
    std::vector<Token> output;
    std::vector<Token> stretch;
    auto flush = [&] {
        if (stretch.empty())
            return;
        // An empty rewrite adds no token, since render would put an extra space around it.
        if (std::string rewritten = rewrite(render(stretch)); !rewritten.empty())
            output.push_back(Token{.word = std::move(rewritten), .trailing = {}, .leading = {}});
        stretch.clear();
    };
    walkPhrases(
        tokens, phrases,
        [&](std::size_t first, std::size_t length, const std::string&) {
            // The words before the phrase have to be written out first to keep the order of the
            // text.
            flush();
            output.insert(output.end(), tokens.begin() + static_cast<std::ptrdiff_t>(first),
                          tokens.begin() + static_cast<std::ptrdiff_t>(first + length));
        },
        [&](std::size_t i) { stretch.push_back(tokens[i]); });
    // Writes the words after the last phrase, which no later phrase would flush.
    flush();
    return render(output);
}

// Joins onto the last output token, so chains work: "a underscore b underscore c" grows from "a_b"
// to "a_b_c". An underscore takes any following word, while a dot joins only before a known
// extension, which leaves an ordinary "dot" in prose alone.
std::vector<InverseTextNormalizer::Token> InverseTextNormalizer::joinSpokenSeparators(const std::vector<Token>& tokens)
{
    std::vector<Token> output;
    std::size_t i = 0;
    while (i < tokens.size()) {
        const Token& token = tokens[i];
        const std::string separator = text::lowercased(token.word);
        // The separator needs a word on both sides, and punctuation after the left word or after
        // the separator itself blocks the join, since the speaker's phrase ended there.
        const bool candidate = (separator == "underscore" || separator == "dot") && !output.empty()
            && i + 1 < tokens.size() && !tokens[i + 1].word.empty() && output.back().trailing.empty()
            && token.trailing.empty();
        if (candidate) {
            const Token& next = tokens[i + 1];
            if (separator == "underscore") {
                output.back().word += "_" + next.word;
                output.back().trailing = next.trailing;
                i += 2;
                continue;
            }
            // Letters first: "c p p" is cpp, not c.
            if (auto spelled = spelledExtension(tokens, i + 1)) {
                output.back().word += "." + spelled->first;
                output.back().trailing = tokens[i + spelled->second].trailing;
                // Skips the "dot" and its letters. For "main dot c p p" the dot is at 1 and three
                // letters are taken, so the trailing punctuation comes from token 4 and the walk
                // resumes at 5.
                i += 1 + spelled->second;
                continue;
            }
            // The extension is written in lowercase however it was heard: "main dot PY" gives
            // "main.py".
            const std::string extension = text::lowercased(next.word);
            if (fileExtensions().contains(extension)) {
                output.back().word += "." + extension;
                output.back().trailing = next.trailing;
                i += 2;
                continue;
            }
        }
        output.push_back(token);
        ++i;
    }
    return output;
}

std::string InverseTextNormalizer::render(const std::vector<Token>& tokens)
{
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += tokens[i].leading;
        out += tokens[i].word;
        out += tokens[i].trailing;
    }
    return out;
}

// Empty text returns before the phrase map is built. Building it expands the whole dictionary, so
// a caller with many texts can build it once and use the other overload.
std::string InverseTextNormalizer::normalize(std::string_view text, const std::vector<std::string>& dictionary)
{
    if (text.empty())
        return std::string(text);
    return normalize(text, phraseMap(dictionary));
}

std::string InverseTextNormalizer::normalize(std::string_view text,
                                             const std::unordered_map<std::string, std::string>& phrases)
{
    if (text.empty())
        return std::string(text);
    // Dictionary phrases go first: joining first would turn "user underscore id" into the single
    // token "user_id", and a dictionary spelling such as "user_ID" would no longer be found.
    const auto tokens = applyPhrases(tokenize(text), phrases);
    return render(joinSpokenSeparators(tokens));
}

} // namespace orvane
