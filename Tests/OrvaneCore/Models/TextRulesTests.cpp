/*
 * Checks the user's text replacement rules and the per-app choice between prose and literal text.
 * Applying rules is a chain: enabled snippets run first, then enabled transforms, each on the text
 * the previous one left, and replaceMatches does the work for a single rule. Edits return a new
 * set and keep a trigger unique within its kind, ignoring case. The style rules work on lower-case
 * bundle identifiers, with a stored override coming before the decision made from the app. Both
 * types are also written to JSON and read back strictly.
 */
#include "OrvaneCore/Models/StyleRules.hpp"
#include "Base/Json.hpp"
#include "OrvaneCore/Models/TextRules.hpp"
#include "Store/UuidGenerator.hpp"

#include "Support/RecordsTestSupport.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Kind = TextRule::Kind;

// The identifier is random, so two rules built from the same words are not equal. Tests that
// compare whole rules keep the built rule in a variable and reuse it.
TextRule rule(Kind kind, std::string trigger, std::string replacement, bool enabled = true)
{
    return TextRule{Uuid::random(), kind, std::move(trigger), std::move(replacement), enabled};
}

// Reduces a rule set to texts such as "snippet:tmux", so kind, trigger and order can be compared
// without knowing the identifiers.
std::vector<std::string> triggers(const TextRules& rules)
{
    std::vector<std::string> result;
    for (const auto& r : rules.rules)
        result.push_back(std::string(rawValue(r.kind)) + ":" + r.trigger);
    return result;
}

// The trigger is trimmed, and a blank one matches nothing. A word boundary is asked for only at an
// end where the trigger has a word character: "e.g." matches in "e.g.x" but not in "see.g.", and
// "(c)" matches even inside "a(c)b". The underscore belongs to words, so "_id" leaves "user_id"
// alone. Signs such as "." and "+" in the trigger and "$1" in the replacement are taken literally.
TEST(TextRulesApply, OneRuleMatchingTable)
{
    struct Case {
        const char* trigger;
        const char* replacement;
        const char* text;
        const char* expected;
    } cases[] = {
        {"teh", "the", "Teh cat ate teh TEH food", "the cat ate the the food"},
        {"teh", "the", "tehran and steh", "tehran and steh"},
        {" teh ", "the", "teh", "the"},
        {"   ", "x", "   a   ", "   a   "},
        {"GitHub", "GitHub", "github and GITHUB", "GitHub and GitHub"},
        {"e.g.", "such as", "e.g.x and see.g. too", "such asx and see.g. too"},
        {"(c)", "©", "(C) 2026 and a(c)b", "© 2026 and a©b"},
        {"price", "$1 \\n costs", "price", "$1 \\n costs"},
        {"a+b", "sum", "a+b aab a+bc", "sum aab a+bc"},
        {"node.js", "Node.js", "nodexjs node.js", "nodexjs Node.js"},
        {"my email", "me@example.com", "send it to My Email please", "send it to me@example.com please"},
        {"café", "Café", "CAFÉ au lait, cafe", "Café au lait, cafe"},
        {"_id", "ID", "user_id _id", "user_id ID"},
        {"dup", "", "dup dup", " "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextRules::replaceMatches(c.trigger, c.replacement, c.text), c.expected) << c.trigger << " in " << c.text;
        // A non-ASCII word elsewhere takes the regular-expression path, which must agree with the ASCII one.
        EXPECT_EQ(TextRules::replaceMatches(c.trigger, c.replacement, std::string(c.text) + " ünï"),
                  std::string(c.expected) + " ünï")
            << c.trigger << " in " << c.text;
    }
}

// The rules turn "foo-bar teh" into "foobar teh", then "foobar foo Bar", then "foobar foo baz" and
// at last "joined foo baz". An implementation that splits the text into words once and keeps them
// would miss these later matches. Both suffixes are tried so that the ASCII path and the other one
// give the same chain.
TEST(TextRulesApply, LaterRulesSeeWordsThatEarlierRulesMade)
{
    const TextRules rules{{rule(Kind::snippet, "-", ""), rule(Kind::transform, "teh", "foo Bar"),
                           rule(Kind::transform, "bar", "baz"), rule(Kind::transform, "foobar", "joined")}};
    for (const std::string suffix : {"", " ünï"}) {
        // The snippet joins "foo-bar" into one word; the first transform makes a word the second replaces.
        EXPECT_EQ(rules.apply("foo-bar teh" + suffix), "joined foo baz" + suffix) << suffix;
        // "tehbar" is a single word, so neither "teh" nor "bar" may match inside it.
        EXPECT_EQ(rules.apply("tehbar" + suffix), "tehbar" + suffix) << suffix;
    }
}

TEST(TextRulesApply, CaseFoldingBeyondAsciiFindsTheTrigger)
{
    // The Kelvin sign folds to k: a non-ASCII trigger can match ASCII text.
    EXPECT_EQ(TextRules::replaceMatches("\u212Aelvin", "K", "kelvin and KELVIN"), "K and K");
    // Folding joins capital and small letters but does not remove accents: "École" is found, while
    // "ecole" without the accent stays.
    EXPECT_EQ(TextRules::replaceMatches("ÉCOLE", "école", "École ecole"), "école ecole");
    // The byte 0xff cannot occur in valid UTF-8. Such text must come back byte for byte, neither
    // cut short nor repaired, and without an error.
    const std::string invalid = "bad \xff bytes";
    const TextRules rules{{TextRule{Uuid(), TextRule::Kind::transform, "zzz", "y", true}}};
    EXPECT_EQ(rules.apply(invalid), invalid);
}

// The kind decides the order between the groups, not the position in the list: the transform
// stands first in both sets and still runs last. Within a kind the list order holds, so "addr now"
// becomes "see github now" and then "see hub now". The disabled rule would have turned "see" into
// "view".
TEST(TextRulesApply, SnippetsRunBeforeTransformsAndDisabledRulesNever)
{
    const TextRules rules{{rule(Kind::transform, "GitHub", "GitHub"), rule(Kind::snippet, "addr", "see github"),
                           rule(Kind::transform, "see", "view", false), rule(Kind::snippet, "github", "hub")}};
    // The second snippet rewrites the first one's expansion; the transform then restores the capitals.
    EXPECT_EQ(rules.apply("addr now"), "see hub now");
    const TextRules ordered{{rule(Kind::transform, "GitHub", "GitHub"), rule(Kind::snippet, "addr", "see github")}};
    EXPECT_EQ(ordered.apply("addr"), "see GitHub");
    EXPECT_EQ(TextRules{}.apply("unchanged"), "unchanged");
    EXPECT_EQ((TextRules{{rule(Kind::transform, "a", "b", false)}}).apply("a"), "a");
}

// "Teh" replaces "teh" because triggers are compared without case, but the snippet with the same
// trigger stays. The new rule goes to the end and does not take the old one's place.
TEST(TextRulesEdits, UpsertReplacesOnlyTheSameKindAndTrigger)
{
    const auto snippet = rule(Kind::snippet, "teh", "snip");
    const auto old = rule(Kind::transform, "teh", "the");
    const auto other = rule(Kind::transform, "foo", "bar");
    const auto replacement = rule(Kind::transform, "Teh", "THE");
    const auto result = TextRules{{old, snippet, other}}.upserting(replacement);
    EXPECT_EQ(result.rules, (std::vector{snippet, other, replacement}));

    const TextRules base{{old}};
    // A blank trigger or an empty replacement is refused and the set stays as it was. A
    // replacement of one space is not empty, so that rule is added.
    EXPECT_EQ(base.upserting(rule(Kind::transform, "  ", "x")), base);
    EXPECT_EQ(base.upserting(rule(Kind::transform, "x", "")), base);
    EXPECT_EQ(base.upserting(rule(Kind::transform, "x", " ")).rules.size(), 2u);
    EXPECT_EQ(base.upserting(rule(Kind::transform, " teh", "x")).rules.size(), 2u); // untrimmed comparison
}

// Renaming a to "C" collides with c, which is dropped, so three rules become two: b, then the
// updated rule with a's identifier. An empty replacement, a blank trigger or an unknown identifier
// returns the set untouched, so no rule is lost to a refused edit.
TEST(TextRulesEdits, UpdateMovesTheRuleToTheEndOrChangesNothing)
{
    const auto a = rule(Kind::transform, "a", "1");
    const auto b = rule(Kind::transform, "b", "2");
    const auto c = rule(Kind::transform, "c", "3");
    const TextRules rules{{a, b, c}};

    const auto updated = rules.updating(a.id, "C", "three");
    EXPECT_EQ(triggers(updated), (std::vector<std::string>{"transform:b", "transform:C"}));
    EXPECT_EQ(updated.rules.back().id, a.id);

    EXPECT_EQ(rules.updating(a.id, "a", ""), rules);
    EXPECT_EQ(rules.updating(a.id, "  ", "x"), rules);
    EXPECT_EQ(rules.updating(Uuid::random(), "z", "x"), rules);
}

// The calls share one constant set, so each result shows its own edit alone. An unknown identifier
// is not an error; it gives back an equal set.
TEST(TextRulesEdits, RemoveEnableAndFilterByKind)
{
    const auto s = rule(Kind::snippet, "s", "1");
    const auto t = rule(Kind::transform, "t", "2");
    const TextRules rules{{s, t}};
    EXPECT_EQ(rules.removing(s.id).rules, (std::vector{t}));
    EXPECT_EQ(rules.removing(Uuid::random()), rules);
    EXPECT_FALSE(rules.settingEnabled(false, t.id).rules[1].isEnabled);
    EXPECT_EQ(rules.settingEnabled(false, Uuid::random()), rules);
    EXPECT_EQ(rules.removingAll(Kind::transform).rules, (std::vector{s}));
    EXPECT_EQ(rules.rulesOfKind(Kind::snippet), (std::vector{s}));
}

// Blank words are skipped, and so is "github" after "GitHub", as they differ only in case. Only
// transforms count as duplicates: "tmux" is added although a snippet has that trigger. The
// replacement is the word itself, so applying the rule restores its capitals.
TEST(TextRulesEdits, DictionaryWordsBecomeTransformsOnce)
{
    const TextRules start{{rule(Kind::snippet, "tmux", "terminal multiplexer")}};
    const auto ids = UuidGenerator::incrementing();
    const auto added = start.addingDictionaryWords({"GitHub", "github", "", "  ", "tmux"}, ids);
    EXPECT_EQ(triggers(added), (std::vector<std::string>{"snippet:tmux", "transform:GitHub", "transform:tmux"}));
    EXPECT_EQ(added.rules[1].replacement, "GitHub");
    EXPECT_TRUE(added.rules[1].isEnabled);
    // A fresh incrementing generator starts from the same identifier as the first one did, so its
    // first value can be compared with the first rule added.
    EXPECT_EQ(added.rules[1].id, UuidGenerator::incrementing()()) << "the rule takes the identifier it was given";
    EXPECT_EQ(added.addingDictionaryWords({"GitHub", "TMUX"}, ids), added);
}

// The second rule has a leading space in its trigger and an empty replacement. upserting would
// refuse that replacement, but reading keeps stored rules as they are, without applying the checks
// made on edits.
TEST(TextRulesJson, MatchesTheGoldenFileAndRejectsUnknownKinds)
{
    const TextRules rules{{TextRule{testing::uuid("0A1B2C3D-0000-4000-8000-00000000000A"), Kind::snippet, "my site",
                                    "https://example.com/me", true},
                           TextRule{testing::uuid("0a1b2c3d-0000-4000-8000-00000000000b"), Kind::transform, " teh", "",
                                    false}}};
    const auto written = json::dumpCompact(toJson(rules));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, testing::golden("text-rules.json"));
    EXPECT_EQ(json::decode<TextRules>(*json::parse(*written)), rules);

    // Besides the unknown kind, a missing list, a malformed identifier, a missing isEnabled and a
    // 1 in place of true are refused. One bad rule fails the whole set.
    for (const char* text :
         {R"({})", R"({"rules":[{"id":"0A1B2C3D-0000-4000-8000-00000000000A","kind":"macro","trigger":"a","replacement":"b","isEnabled":true}]})",
          R"({"rules":[{"id":"nope","kind":"snippet","trigger":"a","replacement":"b","isEnabled":true}]})",
          R"({"rules":[{"id":"0A1B2C3D-0000-4000-8000-00000000000A","kind":"snippet","trigger":"a","replacement":"b"}]})",
          R"({"rules":[{"id":"0A1B2C3D-0000-4000-8000-00000000000A","kind":"snippet","trigger":"a","replacement":"b","isEnabled":1}]})"})
        EXPECT_FALSE(json::decode<TextRules>(*json::parse(text))) << text;
}

// Identifiers are lower-cased both when stored and when looked up, so any capitalisation finds the
// entry. Setting automatic removes the entry instead of storing it, and an empty identifier
// changes nothing.
TEST(StyleRules, SettingLooksUpAndDecidesProse)
{
    using Style = StyleRules::Style;
    const auto mail = StyleRules{}.setting(Style::prose, "Com.Apple.Mail");
    EXPECT_EQ(mail.overrides, (std::map<std::string, Style>{{"com.apple.mail", Style::prose}}));
    EXPECT_EQ(mail.style(std::string("COM.APPLE.MAIL")), Style::prose);
    EXPECT_TRUE(mail.setting(Style::automatic, "com.apple.mail").overrides.empty());
    EXPECT_EQ(mail.setting(Style::code, ""), mail);

    // An override of prose or code settles the answer. Without one, or with automatic, the app
    // decides: Mail is prose and Terminal is not. The map written directly with capitals shows the
    // effect of lower-cased lookups: its code entry is passed over and Mail stays prose. With no
    // app known the answer is no.
    struct Case {
        StyleRules rules;
        std::optional<std::string> bundleID;
        bool prose;
    } cases[] = {
        {{}, "com.apple.mail", true},
        {{}, "COM.APPLE.MAIL", true},
        {StyleRules{}.setting(Style::code, "com.apple.mail"), "com.apple.mail", false},
        {{}, "com.apple.Terminal", false},
        {StyleRules{}.setting(Style::prose, "com.apple.Terminal"), "com.apple.terminal", true},
        {StyleRules{{{"com.apple.mail", Style::automatic}}}, "com.apple.mail", true},
        {StyleRules{{{"Com.Apple.Mail", Style::code}}}, "com.apple.mail", true}, // capitals are never found
        {{}, std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rules.prefersProse(c.bundleID), c.prose) << c.bundleID.value_or("none");
}

TEST(StyleRules, TextsSortingAndJson)
{
    using Style = StyleRules::Style;
    EXPECT_EQ(title(Style::code), "Keep it literal");
    EXPECT_EQ(styleDetail(Style::automatic), "Decide from the app — the default.");
    // The entries are set in reverse order so that the sorted list and the written object prove
    // the order by identifier.
    const auto rules = StyleRules{}.setting(Style::prose, "org.b").setting(Style::code, "com.a");
    EXPECT_EQ(rules.sortedOverrides(),
              (std::vector<std::pair<std::string, Style>>{{"com.a", Style::code}, {"org.b", Style::prose}}));
    EXPECT_EQ(json::dumpCompact(toJson(rules)), R"({"overrides":{"com.a":"code","org.b":"prose"}})");
    // setting never stores automatic, but a record that holds it is still readable. An unknown
    // style or a missing overrides key fails the record.
    EXPECT_EQ(json::decode<StyleRules>(*json::parse(R"({"overrides":{"x":"automatic"}})")),
              (StyleRules{{{"x", Style::automatic}}}));
    EXPECT_FALSE(json::decode<StyleRules>(*json::parse(R"({"overrides":{"x":"loud"}})")));
    EXPECT_FALSE(json::decode<StyleRules>(*json::parse(R"({})")));
}

} // namespace
} // namespace orvane
