/*
 * Applies the user's text replacements and manages the list of them. TextRules::apply feeds one
 * RuleApplication the enabled snippets in list order, then the enabled transforms, so a later rule
 * works on the output of the earlier ones; take hands out the result and ends the object's use.
 * Each rule meets cheap tests on the folded text first, and only then a direct search for ASCII or
 * an ICU regular expression on UTF-16. The editing methods return a new list and leave the
 * original alone.
 */
#include "OrvaneCore/Models/TextRules.hpp"

#include "Base/Json.hpp"

#include "Base/Regex.hpp"
#include "Base/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <unordered_set>

namespace orvane {

namespace {

bool isWordCharacter(char32_t c) { return c == U'_' || text::isLetter(c) || text::isNumber(c); }

// Works on single bytes. The bytes of a multi-byte UTF-8 character lie outside these ranges, so
// they count as non-word here.
bool isAsciiWord(char c)
{
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiWordText(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), isAsciiWord);
}

// The maximal runs of ASCII word characters of a folded text.
void addWords(std::unordered_set<std::string>& words, std::string_view folded)
{
    std::size_t start = 0;
    // Runs one step past the last byte so that a word ending the text is closed too. "don't stop"
    // yields don, t and stop.
    for (std::size_t i = 0; i <= folded.size(); ++i) {
        if (i < folded.size() && isAsciiWord(folded[i]))
            continue;
        if (i > start)
            words.emplace(folded.substr(start, i - start));
        start = i + 1;
    }
}

std::string folded(std::string_view s) { return text::caseFolded(s); }

std::string folded(std::u16string_view s)
{
    // This constructor aliases the caller's buffer instead of copying it, and false says that no
    // terminator is promised. foldCase then writes to storage of its own, so the input stays
    // intact.
    icu::UnicodeString unicode(false, s.data(), static_cast<int32_t>(s.size()));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

// The boundary is added only beside a word character, because \b needs a word character on exactly
// one side: after "c++" it would demand that a letter or digit follow. Escaping makes punctuation
// in the trigger match literally.
std::optional<Regex> triggerPattern(const std::string& trimmed, bool boundaryBefore, bool boundaryAfter)
{
    std::string pattern;
    if (boundaryBefore)
        pattern += "\\b";
    pattern += Regex::escapedPattern(trimmed);
    if (boundaryAfter)
        pattern += "\\b";
    return Regex::make(pattern, RegexOptions{.caseInsensitive = true});
}

// The text under replacement with its folded form, both refreshed only when a rule replaced
// something. A trigger that folds to one plain word can match only where that word stands whole
// in the folded text, which a set of its words answers at once. While text and trigger are both
// ASCII, folding keeps every offset, so the match is found directly in the folded text; otherwise
// an ICU regular expression decides, on a UTF-16 copy of the text that is kept from then on.
class RuleApplication {
public:
    explicit RuleApplication(std::string_view text) : text_(text), folded_(folded(text)), ascii_(text::isAscii(text)) {}

    // Tests run from cheapest to dearest, and each early return leaves the text as it was.
    void apply(const TextRule& rule)
    {
        const std::string trimmed = text::trimmed(rule.trigger);
        // An empty trigger would be found at every offset, and the search in replaceAscii would
        // never move past it.
        if (trimmed.empty())
            return;
        // Each end is judged by itself. "C++" starts with a letter and ends with a plus, so it is
        // bounded in front only and also matches inside "C++17".
        const bool before = isWordCharacter(text::firstCodePoint(trimmed));
        const bool after = isWordCharacter(text::lastCodePoint(trimmed));
        const std::string trigger = folded(trimmed);
        // Only such a trigger can be answered by the word set: "cat" qualifies, while "e-mail"
        // does not, since the set holds e and mail separately.
        const bool wholeWord = before && after && isAsciiWordText(trigger);
        if (wholeWord && !words().contains(trigger))
            return;
        // The direct search is final for an ASCII pair: when it finds nothing, the regular
        // expression is not tried.
        if (ascii_ && text::isAscii(trimmed)) {
            if (replaceAscii(trigger, before, after, rule.replacement))
                noteReplacement(wholeWord, rule.replacement);
            return;
        }
        if (!mayMatch(trigger, before, after))
            return;
        const auto regex = triggerPattern(trimmed, before, after);
        if (!regex)
            return;
        // text_ is current whenever wide_ is empty, so the conversion can start from it. Later
        // rules reuse the copy.
        if (!wide_)
            wide_ = text::toUtf16(text_);
        // A replacement template gives "$" and backslash a special meaning, so they are escaped to
        // be inserted as typed.
        std::u16string replaced = regex->replacing(*wide_, text::toUtf16(Regex::escapedTemplate(rule.replacement)));
        // A match replaced by identical text counts as no change, and the folded text and the word
        // set stay valid.
        if (replaced == *wide_)
            return;
        wide_ = std::move(replaced);
        wideIsNewer_ = true;
        // Set even if the new text happens to be ASCII: replaceAscii copies from text_, which is
        // now out of date, so later rules must go through wide_.
        ascii_ = false;
        folded_ = folded(*wide_);
        noteReplacement(wholeWord, rule.replacement);
    }

    // wide_ may exist without being newer, after a regular expression that changed nothing; text_
    // is then still right and is moved out, which leaves this object spent.
    std::string take() { return wideIsNewer_ ? text::fromUtf16(*wide_) : std::move(text_); }

private:
    const std::unordered_set<std::string>& words()
    {
        // Built on demand, so a run without whole-word triggers never pays for the set.
        if (!wordsCurrent_) {
            words_.clear();
            addWords(words_, folded_);
            wordsCurrent_ = true;
        }
        return words_;
    }

    // A whole-word match sits between non-word characters, so the replacement's words stand whole
    // too; words that are gone stay in the set, which only costs a look by the regular expression.
    // Any other replacement may join words with its neighbours: the set is made again.
    void noteReplacement(bool wholeWord, const std::string& replacement)
    {
        // Replacing "cat" by "big dog" just adds big and dog. Replacing "+" by "x" turns "a+b"
        // into "axb", a word the old set lacks, so that case forces a rebuild.
        if (wholeWord && wordsCurrent_)
            addWords(words_, folded(replacement));
        else
            wordsCurrent_ = false;
    }

    // The start and end of the text count as boundaries. For "cat" in "concat" the match is at 3
    // and the byte at 2 is n, so a trigger bounded in front is refused.
    bool boundariesHold(std::size_t at, std::size_t end, bool before, bool after) const
    {
        return !(before && at > 0 && isAsciiWord(folded_[at - 1])) &&
               !(after && end < folded_.size() && isAsciiWord(folded_[end]));
    }

    // Whether the folded trigger occurs where its boundaries could hold. An ASCII word character
    // beside an occurrence rules it out (only word characters fold to one); anything else is left
    // for the regular expression to judge.
    bool mayMatch(const std::string& trigger, bool before, bool after) const
    {
        // Steps by one byte so that overlapping occurrences are tested too. The offsets belong to
        // the folded text, whose length may differ from the original's, so they serve only for a
        // yes or no.
        for (auto at = folded_.find(trigger); at != std::string::npos; at = folded_.find(trigger, at + 1))
            if (boundariesHold(at, at + trigger.size(), before, after))
                return true;
        return false;
    }

    // Leftmost non-overlapping matches, as the regular expression would find them in ASCII text.
    bool replaceAscii(const std::string& trigger, bool before, bool after, const std::string& replacement)
    {
        std::string replaced;
        std::size_t copied = 0;
        bool matched = false;
        // A refused match resumes one byte on, an accepted one at its end. With "cat" to "dog",
        // "cat concat cat" matches at 0 and 11 and becomes "dog concat dog". Inserted text is not
        // searched again, because folded_ stays unchanged during the loop.
        for (auto at = folded_.find(trigger); at != std::string::npos;) {
            const std::size_t end = at + trigger.size();
            if (!boundariesHold(at, end, before, after)) {
                at = folded_.find(trigger, at + 1);
                continue;
            }
            // Offsets found in folded_ are used on text_, which holds only because both are ASCII
            // here. Copying from text_ keeps the original capitals between matches.
            replaced.append(text_, copied, at - copied);
            replaced += replacement;
            copied = end;
            matched = true;
            at = folded_.find(trigger, end);
        }
        if (!matched)
            return false;
        replaced.append(text_, copied, std::string::npos);
        changeTo(std::move(replaced));
        return true;
    }

    void changeTo(std::string text)
    {
        text_ = std::move(text);
        // A non-ASCII trigger that changed nothing can leave a UTF-16 copy behind while ascii_ is
        // still true. It must go, or a later regular expression would work on the old text.
        wide_.reset();
        folded_ = folded(text_);
        // A replacement may bring in non-ASCII characters; rules after it then take the regular
        // expression route.
        ascii_ = text::isAscii(text_);
    }

    std::string text_;
    std::string folded_;
    bool ascii_;
    std::unordered_set<std::string> words_;
    // False until the set is first asked for, and again after a replacement that may have joined
    // words.
    bool wordsCurrent_ = false;
    // Once set, the text lives here; text_ is then stale.
    std::optional<std::u16string> wide_;
    // True once a regular expression has changed the text, which makes wide_ the only current
    // copy.
    bool wideIsNewer_ = false;
};

} // namespace

bool TextRule::isUsable() const { return !text::trimmed(trigger).empty() && !replacement.empty(); }

bool TextRule::sameKindAndTrigger(const TextRule& a, const TextRule& b)
{
    return a.kind == b.kind && text::lowercased(a.trigger) == text::lowercased(b.trigger);
}

std::string_view rawValue(TextRule::Kind kind) { return kind == TextRule::Kind::snippet ? "snippet" : "transform"; }

std::optional<TextRule::Kind> textRuleKind(std::string_view raw)
{
    for (auto kind : allTextRuleKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

std::string_view title(TextRule::Kind kind) { return kind == TextRule::Kind::snippet ? "Snippet" : "Transform"; }

TextRules TextRules::upserting(const TextRule& rule) const
{
    if (!rule.isUsable())
        return *this;
    TextRules result;
    for (const auto& existing : rules)
        if (!TextRule::sameKindAndTrigger(existing, rule))
            result.rules.push_back(existing);
    // Appending moves a re-entered rule behind the others of its kind, so it is now applied after
    // them.
    result.rules.push_back(rule);
    return result;
}

TextRules TextRules::removing(Uuid id) const
{
    TextRules result;
    for (const auto& rule : rules)
        if (rule.id != id)
            result.rules.push_back(rule);
    return result;
}

TextRules TextRules::settingEnabled(bool enabled, Uuid id) const
{
    TextRules result = *this;
    for (auto& rule : result.rules)
        if (rule.id == id)
            rule.isEnabled = enabled;
    return result;
}

TextRules TextRules::updating(Uuid id, std::string_view trigger, std::string_view replacement) const
{
    const auto found = std::find_if(rules.begin(), rules.end(), [&](const TextRule& rule) { return rule.id == id; });
    if (found == rules.end())
        return *this;
    // Starting from the stored rule keeps its id, kind and enabled state.
    TextRule updated = *found;
    updated.trigger = std::string(trigger);
    updated.replacement = std::string(replacement);
    if (!updated.isUsable())
        return *this;
    // Removal by id comes first because upserting matches by trigger: with a changed trigger it
    // would leave the old rule in the list. Upserting then also drops any other rule of that kind
    // that already has the new trigger.
    return removing(id).upserting(updated);
}

TextRules TextRules::removingAll(TextRule::Kind kind) const
{
    TextRules result;
    for (const auto& rule : rules)
        if (rule.kind != kind)
            result.rules.push_back(rule);
    return result;
}

std::vector<TextRule> TextRules::rulesOfKind(TextRule::Kind kind) const
{
    std::vector<TextRule> result;
    for (const auto& rule : rules)
        if (rule.kind == kind)
            result.push_back(rule);
    return result;
}

TextRules TextRules::addingDictionaryWords(const std::vector<std::string>& words,
                                           const std::function<Uuid()>& newID) const
{
    TextRules result = *this;
    for (const auto& word : words) {
        if (word.empty())
            continue;
        const std::string lowered = text::lowercased(word);
        // Searches the growing result, not the original list, so a word given twice in different
        // case is added once.
        const bool known = std::any_of(result.rules.begin(), result.rules.end(), [&](const TextRule& rule) {
            return rule.kind == TextRule::Kind::transform && text::lowercased(rule.trigger) == lowered;
        });
        if (known)
            continue;
        // The word is both trigger and replacement, so the transform restores its spelling: with
        // "Orvane", a dictated "orvane" comes out capitalised.
        result = result.upserting(TextRule{newID(), TextRule::Kind::transform, word, word, true});
    }
    return result;
}

std::string TextRules::apply(std::string_view text) const
{
    RuleApplication application(text);
    for (auto kind : allTextRuleKinds)
        for (const auto& rule : rules)
            if (rule.kind == kind && rule.isEnabled)
                application.apply(rule);
    return application.take();
}

std::string TextRules::replaceMatches(std::string_view trigger, std::string_view replacement, std::string_view text)
{
    RuleApplication application(text);
    // Goes through the same matching as a stored rule. Usability is not checked on this path, so
    // an empty replacement deletes the matches.
    application.apply(TextRule{Uuid(), TextRule::Kind::transform, std::string(trigger), std::string(replacement), true});
    return application.take();
}

Json toJson(TextRule::Kind kind) { return std::string(rawValue(kind)); }

bool decodeValue(const Json& value, TextRule::Kind& out)
{
    const auto raw = json::asString(value);
    const auto kind = raw ? textRuleKind(*raw) : std::nullopt;
    if (!kind)
        return false;
    out = *kind;
    return true;
}

Json toJson(const TextRule& rule)
{
    Json object = Json::object();
    object["id"] = toJson(rule.id);
    object["kind"] = toJson(rule.kind);
    object["trigger"] = rule.trigger;
    object["replacement"] = rule.replacement;
    object["isEnabled"] = rule.isEnabled;
    return object;
}

bool decodeValue(const Json& value, TextRule& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    // A missing or wrong field shows only in r.ok(), so the rule must not be used before that
    // check.
    TextRule rule{
        .id = r.required<Uuid>("id"),
        .kind = r.required<TextRule::Kind>("kind"),
        .trigger = r.required<std::string>("trigger"),
        .replacement = r.required<std::string>("replacement"),
        .isEnabled = r.required<bool>("isEnabled"),
    };
    if (!r.ok())
        return false;
    out = std::move(rule);
    return true;
}

Json toJson(const TextRules& rules)
{
    Json list = Json::array();
    for (const auto& rule : rules.rules)
        list.push_back(toJson(rule));
    Json object = Json::object();
    object["rules"] = std::move(list);
    return object;
}

bool decodeValue(const Json& value, TextRules& out)
{
    if (!value.is_object())
        return false;
    json::Reader r(value);
    auto rules = r.required<std::vector<TextRule>>("rules");
    if (!r.ok())
        return false;
    out = TextRules{std::move(rules)};
    return true;
}

} // namespace orvane
