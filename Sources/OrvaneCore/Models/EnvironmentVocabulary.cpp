/*
 * Draws vocabulary out of two sources: the user's shell surroundings and the text of a window. For
 * the first, termCounts adds up weighted counts, using command to find a history line's command
 * word and isCommandLike to filter names. For the second, terms cuts the text into words, keeps
 * those isIdentifierLike accepts, and ranks them by how often they occur. The two halves share no
 * state, and their filters pull apart: commands must have no capitals, while screen words must mix
 * cases.
 */
#include "OrvaneCore/Models/EnvironmentVocabulary.hpp"

#include "Base/Text.hpp"
#include "ZuvavUde/TechnicalTokenClassifier.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace orvane {

namespace {

// Spaces and tabs: the white space that is not a line break.
std::vector<std::string_view> splitOnBlanks(std::string_view line)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Runs one step past the end so that the last piece is closed too. The size test has to come
    // first, because line[i] is out of range on that step.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ' || line[i] == '\t') {
            // Two blanks in a row leave nothing between them, so "git  log" gives just "git" and
            // "log".
            if (i > start)
                pieces.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

std::string_view trimSpacesAndTabs(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    // Some other character was found above, so last cannot be npos here and is at least first.
    return s.substr(first, last - first + 1);
}

bool isScreenSeparator(char32_t c)
{
    // Hyphen, underscore and dot are not in the set, so a name such as "My-App.swift" stays one
    // word.
    static constexpr std::u32string_view punctuation = U"/\\|,;:()[]{}<>\"'";
    return text::isWhitespace(c) || punctuation.find(c) != std::u32string_view::npos;
}

} // namespace

bool EnvironmentVocabulary::isCommandLike(std::string_view word)
{
    if (text::graphemeCount(word) < 2)
        return false;
    // The first character is held to a stricter rule than the rest, which keeps out options and
    // hidden files such as "-rf" and ".git".
    const char32_t first = text::firstCodePoint(word);
    if (!text::isLowercase(first) && !text::isNumber(first))
        return false;
    for (char32_t c : text::toCodePoints(word)) {
        if (c == U'/' || c == U'=')
            return false;
        if (!text::isLowercase(c) && !text::isNumber(c) && c != U'-' && c != U'_' && c != U'.')
            return false;
    }
    return true;
}

std::optional<std::string> EnvironmentVocabulary::command(std::string_view historyLine)
{
    std::string_view line = trimSpacesAndTabs(historyLine);
    // Extended history: ": <start>:<elapsed>;<command>".
    if (line.starts_with(':')) {
        // ": 1700000000:0;git status" becomes "git status". Only the first semicolon counts, so
        // later ones stay part of the command; without one the line is kept whole.
        if (const auto semicolon = line.find(';'); semicolon != std::string_view::npos)
            line = line.substr(semicolon + 1);
    }
    auto pieces = splitOnBlanks(line);
    // Drops a single leading "sudo" and nothing after it. "sudo -u root ls" therefore yields "-u",
    // which termCounts then refuses through isCommandLike, and a bare "sudo" yields nothing.
    if (!pieces.empty() && pieces.front() == "sudo")
        pieces.erase(pieces.begin());
    if (pieces.empty())
        return std::nullopt;
    return std::string(pieces.front());
}

std::map<std::string, std::int64_t> EnvironmentVocabulary::termCounts(const std::vector<std::string>& historyLines,
                                                                      const std::vector<std::string>& executables,
                                                                      const std::vector<std::string>& folders)
{
    std::map<std::string, std::int64_t> counts;
    for (const auto& name : executables)
        if (isCommandLike(name))
            counts[name] += 1;
    for (const auto& folder : folders) {
        // Tokens and the whole folder name are counted separately, so a name that is also one of
        // its own tokens gains 4.
        for (const auto& token : TechnicalTokenClassifier::tokens(folder))
            counts[token] += 2;
        if (isCommandLike(folder))
            counts[folder] += 2;
    }
    for (const auto& line : historyLines) {
        for (const auto& token : TechnicalTokenClassifier::tokens(line))
            counts[token] += 1;
        // Comes on top of the tokens, so a command word that is also a token gains 2 from one
        // line.
        if (const auto name = command(line); name && isCommandLike(*name))
            counts[*name] += 1;
    }
    // isCommandLike already asks for two characters, so what goes here are short tokens from the
    // classifier.
    std::erase_if(counts, [](const auto& entry) { return text::graphemeCount(entry.first) < 2; });
    return counts;
}

const std::vector<std::string>& ScreenContextVocabulary::stopWords()
{
    // Entries must be in lower case, because isIdentifierLike lowercases a word before looking it
    // up.
    static const std::vector<std::string> words{
        "cancel", "ok",     "okay",   "done",    "close",    "save",          "delete", "edit",    "new",
        "open",   "back",   "next",   "previous", "search",  "settings",      "preferences", "help", "file",
        "view",   "window", "tools",  "options", "menu",     "home",          "inbox",  "sent",    "drafts",
        "trash",  "archive", "reply", "forward", "send",     "share",         "more",   "less",    "show",
        "hide",   "add",    "remove", "update",  "upgrade",  "sign",          "login",  "logout",  "account",
        "profile", "notifications", "unread", "today", "yesterday", "tomorrow", "now",  "online",  "offline",
        "away",   "busy",   "mute",   "unmute",  "start",    "stop",          "pause",  "resume",  "join",
        "leave",  "invite", "copy",   "paste",   "cut",      "undo",          "redo",   "select",  "all",
        "none",   "yes",    "no",     "loading", "error",    "warning",
    };
    return words;
}

bool ScreenContextVocabulary::isIdentifierLike(std::string_view word)
{
    const std::size_t length = text::graphemeCount(word);
    // Length is counted in graphemes, not bytes, so accented and non-Latin names are measured as a
    // reader sees them.
    if (length < 3 || length > 32)
        return false;
    // Built once, on the first call that gets this far, and reused, since this runs for every word
    // on the screen.
    static const std::unordered_set<std::string> stops(stopWords().begin(), stopWords().end());
    if (stops.contains(text::lowercased(word)))
        return false;
    bool letter = false, upper = false, lower = false;
    for (char32_t c : text::toCodePoints(word)) {
        letter = letter || text::isLetter(c);
        upper = upper || text::isUppercase(c);
        lower = lower || text::isLowercase(c);
    }
    // Both cases are needed: "GitHub" and "Anna" pass, "README" and "main" do not.
    return letter && upper && lower;
}

std::vector<std::string> ScreenContextVocabulary::terms(std::string_view text, std::size_t limit)
{
    struct Seen {
        std::string display;
        std::size_t firstAppearance = 0;
        std::int64_t count = 0;
    };
    // The map groups spellings that differ only in case, while order remembers the sequence in
    // which keys were first met, which the map itself does not keep.
    std::unordered_map<std::string, Seen> byKey;
    std::vector<std::string> order;

    std::u32string piece;
    const auto finishPiece = [&] {
        if (piece.empty())
            return;
        const std::string word = text::trimmedNonAlphanumerics(text::fromCodePoints(piece));
        // Cleared before the check below can return; otherwise a refused word would run into the
        // next one.
        piece.clear();
        if (!isIdentifierLike(word))
            return;
        std::string key = text::lowercased(word);
        // An existing entry is left alone, so display stays the first spelling seen. The map
        // copies the key, which is why it can be moved into order afterwards.
        auto [slot, inserted] = byKey.try_emplace(key, Seen{word, order.size(), 0});
        if (inserted)
            order.push_back(std::move(key));
        slot->second.count += 1;
    };
    for (char32_t c : text::toCodePoints(text)) {
        if (isScreenSeparator(c))
            finishPiece();
        else
            piece.push_back(c);
    }
    // The last word may have no separator after it and would be lost without this call.
    finishPiece();

    // The sort must be stable so that ties keep first appearance. "GitHub Xcode XCode" gives
    // "Xcode" with 2, then "GitHub" with 1.
    std::stable_sort(order.begin(), order.end(),
                     [&](const std::string& a, const std::string& b) { return byKey.at(a).count > byKey.at(b).count; });
    std::vector<std::string> result;
    for (std::size_t i = 0; i < order.size() && i < limit; ++i)
        result.push_back(byKey.at(order[i]).display);
    return result;
}

} // namespace orvane
