/*
 * Pins down the rules of AgentConfig as a value in memory: validation, edits and JSON. Validation
 * returns a cleaned copy plus complaints, and is driven by a table of cases and a separate test of
 * the size caps. Edits change the config in place and match terms and triggers trimmed and without
 * regard to case, but do not clean what is stored. Decoding checks the document's shape and leaves
 * the content alone, so a decoded config may still need validated().
 */
#include "OrvaneAgentConfig/AgentConfig.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

using Rule = AgentConfig::Rule;
using Complaint = AgentConfig::Complaint;

Rule snippet(std::string trigger, std::string replacement, bool enabled = true)
{
    return Rule{"snippet", std::move(trigger), std::move(replacement), enabled};
}

Rule transform(std::string trigger, std::string replacement, bool enabled = true)
{
    return Rule{"transform", std::move(trigger), std::move(replacement), enabled};
}

// The count is in pieces, not bytes: repeated(family, 100) is 100 characters but 1800 bytes, as
// each family takes 18.
std::string repeated(std::string_view piece, std::size_t count)
{
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += piece;
    return s;
}

// A family emoji: several code points joined into one user-perceived character.
const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";

// One row of the validation table. The complaints are compared as a whole list, so their order and
// exact wording matter, and an empty list means the cleaning must be silent.
struct ValidationCase {
    const char* name;
    AgentConfig input;
    AgentConfig expected;
    std::vector<Complaint> complaints;
};

std::vector<ValidationCase> validationCases()
{
    std::vector<ValidationCase> cases;
    // Trimming comes before comparing, the first spelling wins, and neither the duplicate nor the
    // blank term earns a complaint.
    cases.push_back({"TermsTrimmedAndDeduplicatedIgnoringCase",
                     {1, {"  Kubernetes  ", "kubernetes", " \n ", "RunPod"}},
                     {1, {"Kubernetes", "RunPod"}},
                     {}});
    // The first term has a precomposed é, the second an e followed by a combining accent. They
    // differ in bytes and in case, yet count as the same term.
    cases.push_back({"CanonicallyEquivalentTermsAreDuplicates",
                     {1, {"Caf\xC3\xA9", "cafe\xCC\x81"}},
                     {1, {"Caf\xC3\xA9"}},
                     {}});
    // 100 emoji are 500 code points and still pass, so the limit counts user-perceived characters.
    // The refused term is quoted in the complaint by its first 40 characters.
    cases.push_back({"TermLengthCountsCharacters",
                     {1, {repeated("a", 100), repeated("b", 101), repeated(family, 100)}},
                     {1, {repeated("a", 100), repeated(family, 100)}},
                     {{repeated("b", 40), "longer than 100 characters"}}});
    // A cut at 40 bytes or code points would split an emoji; the subject has to be 40 whole ones.
    cases.push_back({"LongTermSubjectCutsWholeCharacters",
                     {1, {repeated(family, 101)}},
                     {1},
                     {{repeated(family, 40), "longer than 100 characters"}}});
    // The kind is neither trimmed nor case-folded, so both are unknown. The complaint names the
    // trigger trimmed, "a" for " a ", but quotes the kind untouched.
    cases.push_back({"KindIsExactAndQuotedAsStored",
                     {1, {}, {{"Snippet", " a ", "x", true}, {" snippet", "b", "x", true}}},
                     {1},
                     {{"a", "unknown kind 'Snippet' — use snippet or transform"},
                      {"b", "unknown kind ' snippet' — use snippet or transform"}}});
    // Both the trigger and the kind are wrong here, and just the trigger is reported: a rule gets
    // one complaint, from the first check it fails.
    cases.push_back({"EmptyTriggerIsCheckedBeforeKind",
                     {1, {}, {{"bogus", " \t ", "x", true}}},
                     {1},
                     {{"(empty trigger)", "a rule needs something to match"}}});
    // "Catalog" contains "cat" once case is ignored, so the transform is refused. The snippet has
    // the same overlap and is kept.
    cases.push_back({"TransformLoopIgnoresCaseAndSnippetsAreExempt",
                     {1, {}, {transform("cat", "Catalog"), snippet("dog", "DOGS")}},
                     {1, {}, {snippet("dog", "DOGS")}},
                     {{"cat", "replacement contains the trigger, which would loop"}}});
    // Triggers share one namespace across kinds: a transform collides with an earlier snippet.
    cases.push_back({"DuplicateTriggerKeepsTheFirst",
                     {1, {}, {snippet("Foo", "1"), transform(" foo ", "2")}},
                     {1, {}, {snippet("Foo", "1")}},
                     {{"foo", "duplicate trigger; keeping the first"}}});
    // "cat" to "cats" is refused as a loop and must not reserve its trigger, so the later "Cat" is
    // kept and not called a duplicate.
    cases.push_back({"RefusedRuleDoesNotBlockALaterOneWithTheSameTrigger",
                     {1, {}, {transform("cat", "cats"), transform("Cat", "feline")}},
                     {1, {}, {transform("Cat", "feline")}},
                     {{"cat", "replacement contains the trigger, which would loop"}}});
    // Lengths of exactly 100 and 2000 characters pass, and one more is refused. An overlong rule
    // is dropped whole rather than cut, unlike the style text.
    cases.push_back({"TriggerAndReplacementLengths",
                     {1, {}, {snippet(repeated("t", 100), "ok"), snippet(repeated("u", 101), "x"),
                                snippet("long", repeated("r", 2001)), snippet("edge", repeated(family, 2000))}},
                     {1, {}, {snippet(repeated("t", 100), "ok"), snippet("edge", repeated(family, 2000))}},
                     {{repeated("u", 40), "trigger longer than 100 characters"}, {"long", "replacement longer than 2000 characters"}}});
    // Spaces around a replacement are content and stay, while the trigger " sig " is stored as
    // "sig".
    cases.push_back({"ReplacementIsNeverTrimmedAndMayBeEmpty",
                     {1, {}, {snippet(" sig ", "  -- me  "), transform("um", "")}},
                     {1, {}, {snippet("sig", "  -- me  "), transform("um", "")}},
                     {}});
    // Being disabled exempts a rule from nothing: the looping one is still refused. The version 7
    // passes through unchanged.
    cases.push_back({"DisabledRuleIsValidatedAndStaysDisabled",
                     {7, {}, {snippet("a", "b", false), transform("x", "xx", false)}},
                     {7, {}, {snippet("a", "b", false)}},
                     {{"x", "replacement contains the trigger, which would loop"}}});
    cases.push_back({"BlankStyleBecomesAbsent",
                     {1, {}, {}, " \n\t "},
                     {1},
                     {}});
    // Trimming first leaves 2001 emoji, which are cut to 2000 with a complaint; the outer spaces
    // must not use up part of the limit.
    cases.push_back({"StyleIsTrimmedAndCutAfterTrimming",
                     {1, {}, {}, "  " + repeated(family, 2001) + "\n"},
                     {1, {}, {}, repeated(family, 2000)},
                     {{"style", "longer than 2000 characters; truncated"}}});
    // 2002 characters as stored but 2000 once trimmed, so nothing is cut and nothing is reported.
    cases.push_back({"StyleAtTheLimitIsKept",
                     {1, {}, {}, " " + repeated("s", 2000) + " "},
                     {1, {}, {}, repeated("s", 2000)},
                     {}});
    // One fault in each section, so the list shows the order in which the sections are reported.
    cases.push_back({"ComplaintsComeInOrderTermsRulesStyle",
                     {3, {repeated("w", 120)}, {transform("a", "ab")}, repeated("s", 2001)},
                     {3, {}, {}, repeated("s", 2000)},
                     {{repeated("w", 40), "longer than 100 characters"},
                      {"a", "replacement contains the trigger, which would loop"},
                      {"style", "longer than 2000 characters; truncated"}}});
    return cases;
}

TEST(AgentConfigValidation, CleansAndReports)
{
    for (const auto& c : validationCases()) {
        SCOPED_TRACE(c.name);
        // The copy proves that validated() leaves the config it is called on untouched.
        const AgentConfig before = c.input;
        const auto result = c.input.validated();
        EXPECT_EQ(result.config, c.expected);
        EXPECT_EQ(result.complaints, c.complaints);
        EXPECT_EQ(c.input, before);
    }
}

TEST(AgentConfigValidation, CapsCountOnlyRetainedEntries)
{
    AgentConfig config;
    // Each round adds one usable term and two that are dropped. If those counted, the cap of 2000
    // would be reached near round 667; instead it holds term0 to term1999 and just term2000 is
    // extra.
    for (int i = 0; i < 2001; ++i) {
        config.dictionary.push_back("term" + std::to_string(i));
        config.dictionary.push_back("TERM" + std::to_string(i));  // duplicates do not count
        config.dictionary.push_back("  ");                        // nor do blanks
    }
    for (int i = 0; i < 501; ++i) {
        config.rules.push_back(snippet("t" + std::to_string(i), "r"));
        // Differs from its replacement only in case, so it would loop, and it also repeats the
        // trigger before it.
        config.rules.push_back(transform("T" + std::to_string(i), "t" + std::to_string(i)));  // refused
    }
    const auto result = config.validated();
    ASSERT_EQ(result.config.dictionary.size(), AgentConfig::maxDictionaryEntries);
    EXPECT_EQ(result.config.dictionary.back(), "term1999");
    ASSERT_EQ(result.config.rules.size(), AgentConfig::maxRules);
    EXPECT_EQ(result.config.rules.back().trigger, "t499");

    // The refused transforms add complaints of their own, so only those about a whole list are
    // picked out. There must be one per list, however many entries were extra.
    std::vector<Complaint> caps;
    for (const auto& complaint : result.complaints)
        if (complaint.subject == "dictionary" || complaint.subject == "rules")
            caps.push_back(complaint);
    EXPECT_EQ(caps, (std::vector<Complaint>{{"dictionary", "more than 2000 entries; extra ones ignored"},
                                             {"rules", "more than 500; extra ones ignored"}}));
}

TEST(AgentConfigEdits, TermsCompareTrimmedAndIgnoringCase)
{
    AgentConfig config{7, {"RunPod", " Kubernetes "}};
    // " runpod" and " kubernetes " match stored terms and are skipped, as is the blank. "Foo" and
    // "foo" are both new against the starting set, so both go in, and validation later drops the
    // second.
    config.addTerms({" runpod", "Foo", "foo", "  ", " kubernetes "});
    EXPECT_EQ(config.dictionary, (std::vector<std::string>{"RunPod", " Kubernetes ", "Foo", "foo"}))
        << "the set of present terms is fixed at the start; a hand-padded stored term still matches";
    EXPECT_EQ(config.validated().config.dictionary, (std::vector<std::string>{"RunPod", "Kubernetes", "Foo"}));

    // Removal takes out each match, so " FOO " clears both "Foo" and "foo", and a term that is not
    // there is ignored.
    config.removeTerms({" FOO ", "nothing", "RUNPOD"});
    EXPECT_EQ(config.dictionary, (std::vector<std::string>{" Kubernetes "}));
    config.removeTerms({"kubernetes"});
    EXPECT_TRUE(config.dictionary.empty());
    // Edits leave the version alone; raising it is not their job.
    EXPECT_EQ(config.version, 7);
}

TEST(AgentConfigEdits, UpsertReplacesTheFirstMatchInPlace)
{
    AgentConfig config{7, {}, {snippet("brb", "be right back"), snippet("Foo", "1"), transform("foo", "2")}};
    // The first match, "Foo", gives way to the whole new rule, including its kind and its padded
    // trigger. The later "foo" stays, because upsert replaces a single rule.
    config.upsertRule(transform(" FOO ", "bar"));
    EXPECT_EQ(config.rules, (std::vector<Rule>{snippet("brb", "be right back"), transform(" FOO ", "bar"), transform("foo", "2")}));
    // Without a match the rule is appended at the end.
    config.upsertRule(snippet("omw", "on my way"));
    EXPECT_EQ(config.rules.back(), snippet("omw", "on my way"));
    // A trigger padded by hand in the file is still the same trigger.
    AgentConfig edited{1, {}, {snippet(" brb ", "old")}};
    edited.upsertRule(snippet("BRB", "new"));
    EXPECT_EQ(edited.rules, (std::vector<Rule>{snippet("BRB", "new")}));
    EXPECT_TRUE(edited.findRule(" brb"));
    edited.removeRule("brb");
    EXPECT_TRUE(edited.rules.empty());
    EXPECT_EQ(config.version, 7);
}

TEST(AgentConfigEdits, RemoveRuleRemovesEveryMatch)
{
    AgentConfig config{1, {}, {snippet("Foo", "1"), snippet("brb", "x"), transform("foo", "2")}};
    // Unlike upsert, this takes out both "Foo" and "foo", whatever their kind, and keeps the rule
    // between them.
    config.removeRule(" FOO ");
    EXPECT_EQ(config.rules, (std::vector<Rule>{snippet("brb", "x")}));
    config.removeRule("nothing");
    EXPECT_EQ(config.rules, (std::vector<Rule>{snippet("brb", "x")}));
    EXPECT_TRUE(config.findRule(" BRB "));
    EXPECT_FALSE(config.findRule("foo"));
}

TEST(AgentConfigJson, RoundTripsWithSortedKeysAndPlainSlashes)
{
    const AgentConfig config{7, {"src/main.cpp", "Caf\xC3\xA9"}, {snippet("my email", "me@example.com/x", false)}, "Terse."};
    const auto bytes = config.encoded();
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("src/main.cpp"), std::string::npos) << *bytes;
    // JSON also allows a slash to be written as an escaped pair; the output must use the plain
    // form.
    EXPECT_EQ(bytes->find("\\/"), std::string::npos) << *bytes;
    EXPECT_NE(bytes->find('\n'), std::string::npos) << "pretty-printed";

    // Finds a key by its quoted name, so the comparisons below check that keys are written in
    // alphabetical order, in the document and inside a rule.
    auto at = [&](const char* key) { return bytes->find(std::string("\"") + key + "\""); };
    EXPECT_LT(at("dictionary"), at("rules"));
    EXPECT_LT(at("rules"), at("style"));
    EXPECT_LT(at("style"), at("version"));
    EXPECT_LT(at("enabled"), at("kind"));
    EXPECT_LT(at("kind"), at("replacement"));
    EXPECT_LT(at("replacement"), at("trigger"));

    const auto decoded = AgentConfig::decoded(*bytes);
    ASSERT_TRUE(std::holds_alternative<AgentConfig>(decoded));
    EXPECT_EQ(std::get<AgentConfig>(decoded), config);
}

TEST(AgentConfigJson, NoStyleWritesNoKeyAndNullReadsAsNone)
{
    const auto bytes = AgentConfig{1}.encoded();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("style"), std::string::npos);
    EXPECT_EQ(bytes->find("null"), std::string::npos);

    // An explicit null means the same as a missing style, and the unknown key "note" is ignored
    // rather than refused.
    const auto decoded = AgentConfig::decoded(R"({"version":1,"dictionary":[],"rules":[],"style":null,"note":"x"})");
    ASSERT_TRUE(std::holds_alternative<AgentConfig>(decoded));
    EXPECT_EQ(std::get<AgentConfig>(decoded), AgentConfig{1});
}

TEST(AgentConfigJson, DecodesUnvalidated)
{
    // Blank terms, an unknown kind, a looping rule and a blank style come through as written; only
    // the unknown key "extra" is lost.
    const auto decoded = AgentConfig::decoded(
        R"({"version":2,"dictionary":[" a ","",""],"rules":[{"kind":"odd","trigger":" x ","replacement":"x","enabled":true,"extra":1}],"style":"  "})");
    ASSERT_TRUE(std::holds_alternative<AgentConfig>(decoded));
    EXPECT_EQ(std::get<AgentConfig>(decoded),
              (AgentConfig{2, {" a ", "", ""}, {{"odd", " x ", "x", true}}, "  "}));
}

TEST(AgentConfigJson, RefusesAWholeDocumentOnAnyFault)
{
    // Syntax faults come first, then missing keys and wrong types at each level. Types are not
    // converted: "1" is no version, nor is 1.5, and "true" in quotes is no boolean. One bad entry
    // refuses the document instead of being skipped.
    const char* documents[] = {
        "",
        "not json",
        "[]",
        R"({"version":1,"dictionary":[],"rules":[]} trailing)",
        R"({"dictionary":[],"rules":[]})",
        R"({"version":"1","dictionary":[],"rules":[]})",
        R"({"version":1.5,"dictionary":[],"rules":[]})",
        R"({"version":1,"rules":[]})",
        R"({"version":1,"dictionary":{},"rules":[]})",
        R"({"version":1,"dictionary":["a",2],"rules":[]})",
        R"({"version":1,"dictionary":[],"rules":[{"kind":"snippet","trigger":"a","replacement":"b"}]})",
        R"({"version":1,"dictionary":[],"rules":[{"kind":"snippet","trigger":"a","replacement":"b","enabled":"true"}]})",
        R"({"version":1,"dictionary":[],"rules":[{"kind":"snippet","trigger":1,"replacement":"b","enabled":true}]})",
        R"({"version":1,"dictionary":[],"rules":["snippet"]})",
        R"({"version":1,"dictionary":[],"rules":[],"style":3})",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        const auto decoded = AgentConfig::decoded(document);
        ASSERT_TRUE(std::holds_alternative<AgentConfig::DecodeError>(decoded));
        EXPECT_FALSE(std::get<AgentConfig::DecodeError>(decoded).message.empty());
    }
}

TEST(AgentConfigJson, DecodeErrorNamesTheOffendingKey)
{
    // The first rule is complete and the second lacks "enabled", so the path in the message must
    // be rules[1].enabled, counted from zero.
    const auto decoded = AgentConfig::decoded(
        R"({"version":1,"dictionary":[],"rules":[{"kind":"snippet","trigger":"a","replacement":"b","enabled":true},{"kind":"snippet","trigger":"a","replacement":"b"}]})");
    ASSERT_TRUE(std::holds_alternative<AgentConfig::DecodeError>(decoded));
    EXPECT_NE(std::get<AgentConfig::DecodeError>(decoded).message.find("rules[1].enabled"), std::string::npos)
        << std::get<AgentConfig::DecodeError>(decoded).message;
}

} // namespace
} // namespace orvane
