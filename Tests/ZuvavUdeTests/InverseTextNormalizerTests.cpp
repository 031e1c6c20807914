/*
 * Pins how spoken identifiers become written ones, then covers small helpers for pronunciations,
 * drawn text lines and quiet periods. A dictionary term is cut into word parts, the parts give the
 * phrases a speaker may use, and normalising swaps such phrases for the term and also joins words
 * around a spoken separator. The tables treat each case on its own, while the SettleDetector test
 * is one sequence whose calls must keep their order.
 */
#include "ZuvavUde/InverseTextNormalizer.hpp"
#include "ZuvavUde/PronunciationTable.hpp"
#include "ZuvavUde/NotCalledOnLinux/ResponseExtractor.hpp"
#include "ZuvavUde/NotCalledOnLinux/SettleDetector.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

using Strings = std::vector<std::string>;

TEST(InverseTextNormalizer, WordPartsSplitSeparatorsAndCamelCase)
{
    struct Case {
        const char* term;
        Strings parts;
    };
    // A run of capitals gives its last letter to the lower-case word after it, so XMLHttpRequest
    // yields XML and Http. A capital after a digit opens no new part, so v2Beta stays whole.
    const Case cases[] = {
        {"XMLHttpRequest", {"XML", "Http", "Request"}},
        {"iOS", {"i", "OS"}},
        {"v2Beta", {"v2Beta"}},
        {"--dry-run", {"dry", "run"}},
        {"app.config_dev", {"app", "config", "dev"}},
        {"src/main.swift", {"src", "main", "swift"}},
        {"Kafka", {"Kafka"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InverseTextNormalizer::wordParts(c.term), c.parts) << c.term;
}

TEST(InverseTextNormalizer, SpokenFormsUseOneSeparatorPerForm)
{
    // The plain form comes first, then one form per kind of separator, with that word at each
    // boundary. A mixed "app dot config underscore dev" is not offered.
    EXPECT_EQ(InverseTextNormalizer::spokenForms("app.config_dev"),
              (Strings{"app config dev", "app underscore config underscore dev", "app dot config dot dev"}));
    // The camel-case boundary takes the spoken separator too, hence "my dot app".
    EXPECT_EQ(InverseTextNormalizer::spokenForms("myApp.yaml"), (Strings{"my app yaml", "my dot app dot yaml"}));
    // A flag gets no plain "dry run" form, so normalising can leave those ordinary words alone.
    EXPECT_EQ(InverseTextNormalizer::spokenForms("--dry-run"), (Strings{"dry dash run", "dry hyphen run"}));
    EXPECT_EQ(InverseTextNormalizer::spokenForms("a/b"), (Strings{"a b", "a slash b"}));
    EXPECT_EQ(InverseTextNormalizer::spokenForms("Kafka"), Strings{});
}

TEST(InverseTextNormalizer, Normalizes)
{
    struct Case {
        const char* text;
        Strings dictionary;
        const char* expected;
    };
    // When two terms share a plain form, the one listed first wins: "foo bar" gives Foo.Bar, yet
    // "foo underscore bar" belongs to foo_bar alone. The mixed "my app dot yaml" matches no form
    // of myApp.yaml, so just the file extension is joined. Runs of spaces collapse, while tabs and
    // newlines survive.
    const Case cases[] = {
        {"set the api underscore key now", {"api_key"}, "set the api_key now"},
        {"set the api key now", {"api_key"}, "set the api_key now"},
        {"set the API Key.", {"api_key"}, "set the api_key."},
        {"use dry hyphen run", {"--dry-run"}, "use --dry-run"},
        {"use dry dash run", {"--dry-run"}, "use --dry-run"},
        {"use dry run", {"--dry-run"}, "use dry run"},
        {"foo bar", {"Foo.Bar", "foo_bar"}, "Foo.Bar"},
        {"foo underscore bar", {"Foo.Bar", "foo_bar"}, "foo_bar"},
        {"send xml http request now", {"XMLHttpRequest"}, "send XMLHttpRequest now"},
        {"(api, key)", {"api_key"}, "(api_key)"},
        {"edit my dot app dot yaml", {"myApp.yaml"}, "edit myApp.yaml"},
        {"edit my app dot yaml", {"myApp.yaml"}, "edit my app.yaml"},
        {"say kafka", {"Kafka"}, "say kafka"},
        // A compound of a term heard as two words.
        {"open read me dot md", {"README.md"}, "open README.md"},
        {"call parse con fig now", {"parse_config"}, "call parse_config now"},
        {"read me a story", {"README.md"}, "read me a story"},
        {"open main dot py", {}, "open main.py"},
        {"open main dot PY", {}, "open main.py"},
        {"go to site dot com", {}, "go to site dot com"},
        {"foo underscore bar underscore baz", {}, "foo_bar_baz"},
        {"Foo underscore Bar", {}, "Foo_Bar"},
        {"foo, underscore bar", {}, "foo, underscore bar"},
        {"foo underscore, bar", {}, "foo underscore, bar"},
        {"foo underscore bar.", {}, "foo_bar."},
        {"foo underscore", {}, "foo underscore"},
        {"underscore foo", {}, "underscore foo"},
        {"dot py", {}, "dot py"},
        {"foo underscore ...", {}, "foo underscore ..."},
        {"  a   b  ", {}, "a b"},
        {"   ", {}, ""},
        {"", {}, ""},
        {"a\tb  c\nd", {}, "a\tb c\nd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InverseTextNormalizer::normalize(c.text, c.dictionary), c.expected) << c.text;
}

TEST(InverseTextNormalizer, RewritesOnlyOutsideTheDictionarysPhrases)
{
    // The callback gets each whole stretch between phrases, and the phrases are copied as said,
    // not turned into their terms. Where nothing lies outside a phrase it is not called, or the
    // second and last cases would show "<>".
    const auto phrases = InverseTextNormalizer::phraseMap({"README.md", "api_key"});
    auto shout = [](std::string_view stretch) { return "<" + std::string(stretch) + ">"; };
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"use read me dot md now", "<use> read me dot md <now>"},
        {"readme dot md, api key.", "readme dot md, api key."},
        {"no phrase here", "<no phrase here>"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InverseTextNormalizer::rewriteOutsidePhrases(c.text, phrases, shout), c.expected) << c.text;
}

TEST(InverseTextNormalizer, LongestPhraseWins)
{
    const Strings dictionary{"foo_bar", "foo_bar_baz_qux"};
    EXPECT_EQ(InverseTextNormalizer::normalize("x foo bar baz qux y", dictionary), "x foo_bar_baz_qux y");
    // The four-word phrase is never completed here, so the match falls back to "foo bar" and
    // leaves "baz" as a plain word.
    EXPECT_EQ(InverseTextNormalizer::normalize("x foo bar baz y", dictionary), "x foo_bar baz y");
}

TEST(PronunciationTable, LooksUpWithoutCase)
{
    ASSERT_EQ(PronunciationTable::entries().size(), 32u);
    EXPECT_EQ(PronunciationTable::entries().front().grapheme, "Orvane");
    EXPECT_EQ(PronunciationTable::entries().back().grapheme, "x86");
    auto entry = PronunciationTable::lookup("KUBECTL");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->grapheme, "kubectl");
    EXPECT_EQ(entry->phonemes.size(), 3u);
    // A mere prefix of kubectl finds nothing, because the whole word has to match.
    EXPECT_EQ(PronunciationTable::lookup("kube"), std::nullopt);

    // Unknown words are skipped, and "SSH" is dropped as a repeat of "ssh". Results follow the
    // order asked for but carry the table's spelling, so "k8s" comes back as K8s.
    const auto found = PronunciationTable::pronunciations({"ssh", "nope", "SSH", "k8s"});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].grapheme, "ssh");
    EXPECT_EQ(found[1].grapheme, "K8s");
}

TEST(ResponseExtractor, TakesTheLastParagraph)
{
    // The empty line ends the boxed paragraph, so only the two lines after it count; they are
    // joined by a space once the spinner glyph is gone.
    const Strings lines{"\u256d\u2500\u2500\u256e", "\u2502 hi \u2502", "", "\u280b thinking", "Done."};
    EXPECT_EQ(ResponseExtractor::extract(lines, 100), "thinking Done.");
    // The limit keeps the end of the text: the last five characters of "thinking Done." are
    // "Done.".
    EXPECT_EQ(ResponseExtractor::extract(lines, 5), "Done.");
    // A zero limit gives an empty string, which differs from nullopt, the answer when the lines
    // hold no text.
    EXPECT_EQ(ResponseExtractor::extract(lines, 0), "");
    EXPECT_EQ(ResponseExtractor::extract({}, 10), std::nullopt);
    EXPECT_EQ(ResponseExtractor::extract({" ", "\u2500\u2500", "\t"}, 10), std::nullopt);
    // Block glyphs turn into a space instead of vanishing, otherwise "a" and "b" would run
    // together.
    EXPECT_EQ(ResponseExtractor::cleanLine("  a\u2588\u2588b  \u2800c "), "a b c");
}

TEST(SettleDetector, FiresOncePerBurst)
{
    SettleDetector detector(2);
    EXPECT_FALSE(detector.isArmed());
    EXPECT_FALSE(detector.shouldFire(100));
    detector.noteActivity(10);
    EXPECT_TRUE(detector.isArmed());
    EXPECT_FALSE(detector.shouldFire(11));
    // The quiet time is inclusive: 12 - 10 = 2 fires. Firing also disarms, so 13 stays silent
    // until new activity is noted.
    EXPECT_TRUE(detector.shouldFire(12));
    EXPECT_FALSE(detector.shouldFire(13));
    detector.noteActivity(14);
    // A NaN time neither fires nor uses up the burst, which still fires at 16, two after the
    // activity at 14.
    EXPECT_FALSE(detector.shouldFire(std::nan("")));
    EXPECT_TRUE(detector.shouldFire(16));
    detector.noteActivity(20);
    detector.reset();
    // Equality with a new detector shows that reset leaves no trace of the activity at 20.
    EXPECT_EQ(detector, SettleDetector(2));
    EXPECT_FALSE(detector.shouldFire(30));
}

} // namespace
} // namespace orvane
