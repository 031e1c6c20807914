// Letters, flags and numbers said as words, written as meant, and sentences that must stay words.

#include "ZuvavUde/SpelledLetters.hpp"
#include "ZuvavUde/SpokenNumbers.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Strings = std::vector<std::string>;

// Joining works on runs of single letters and leaves the spoken "dot", "underscore" and "dash" as
// words for other code to turn into symbols.
TEST(SpelledLetters, JoinsWhatSpellsAKnownWordOrAPartOfAnIdentifier)
{
    struct Case {
        const char* said;
        Strings dictionary;
        const char* written;
    };
    // A known word takes its usual spelling, but beside "dot" or "underscore" it is part of an
    // identifier and goes lower case: "user i d" gives "user ID", "user underscore i d" gives
    // "user underscore id". A dictionary term keeps its own case even there, as GQL shows. The
    // longest known word wins and leftovers stay, so "j s o n x" gives "JSON x". A leading "a" may
    // be an article: "a p r" becomes "a PR". Punctuation ends a run, so "j s, o n" yields JS and
    // two loose letters.
    const Case cases[] = {
        {"parse the j s o n and write c s v", {}, "parse the JSON and write CSV"},
        {"install it with n p m", {}, "install it with npm"},
        {"call the a p i", {}, "call the API"},
        {"store the u u i d.", {}, "store the UUID."},
        {"open index dot h t m l", {}, "open index dot html"},
        {"set user underscore i d", {}, "set user underscore id"},
        {"the a p i underscore key", {}, "the api underscore key"},
        {"the user i d", {}, "the user ID"},
        {"the j s o n x field", {}, "the JSON x field"},
        {"ask for g q l now", {"GQL"}, "ask for GQL now"},
        {"g q l underscore client", {"GQL"}, "GQL underscore client"},
        {"open a p r", {}, "open a PR"},
        {"call a t m p underscore dir", {}, "call a tmp underscore dir"},
        // Sentences keep their letters.
        {"plan b i think", {}, "plan b i think"},
        {"the dot is a p y", {}, "the dot is a p y"},
        {"i a m", {}, "i a m"},
        {"x marks the spot", {}, "x marks the spot"},
        {"j s, o n", {}, "JS, o n"},
        {"run it with dash x y z", {}, "run it with dash x y z"},
        {"", {}, ""},
    };
    // The dictionary is first turned into the lookup form that join takes, so each row is matched
    // against its own terms.
    for (const auto& c : cases)
        EXPECT_EQ(SpelledLetters::join(c.said, SpelledLetters::terms(c.dictionary)), c.written) << c.said;
}

TEST(SpelledLetters, WritesShortAndLongFlags)
{
    struct Case {
        const char* said;
        const char* written;
    };
    // One "dash" starts a short flag and gathers the single letters after it, while two start a
    // long flag. Inside a long flag a single "dash" becomes a hyphen, giving --no-verify, but a
    // double one starts the next flag. In "dash you see" the first word stands for u, yet "see" is
    // not taken as a further letter. A comma after "dash", or a word such as "you'd", keeps the
    // sentence as it is, and a dash with nothing after it stays a word.
    const Case cases[] = {
        {"run it with dash n", "run it with -n"},
        {"grep dash i for it", "grep -i for it"},
        {"tar dash x y z f", "tar -xyzf"},
        {"rm dash r f.", "rm -rf."},
        // A letter heard as the word its name sounds like.
        {"call eslint with dash you", "call eslint with -u"},
        {"rm dash are f", "rm -rf"},
        {"pass dash why.", "pass -y."},
        {"dash you see", "-u see"},
        {"push with dash dash force", "push with --force"},
        {"dash dash no dash verify", "--no-verify"},
        {"dash dash depth one", "--depth one"},
        {"dash dash verbose dash dash quiet", "--verbose --quiet"},
        {"make a dash for it", "make a dash for it"},
        {"a dash, you know", "a dash, you know"},
        {"a dash you'd love", "a dash you'd love"},
        {"a dash, a pinch", "a dash, a pinch"},
        {"dash", "dash"},
        {"dash dash", "dash dash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpelledLetters::writeFlags(c.said), c.written) << c.said;
}

TEST(SpokenNumbers, WritesNumbersWhereANumberIsMeant)
{
    struct Case {
        const char* said;
        const char* written;
    };
    // Spoken groups are set side by side when they do not form one number: "eighty eighty" is 80
    // and 80, so 8080, and "twenty seventeen" is 2017, whereas "two hundred fifty" adds up to 250.
    // Conversion needs a sign that a number is meant, such as "port", "line", "version" or a flag
    // in front, a run of digits like "four oh four", or a decimal with "point". "Oh" counts as
    // zero only within a number, and "a" only in phrases like "a hundred", so "oh no" and "line a"
    // stay. A comma after "port" cuts the link.
    const Case cases[] = {
        {"change the port to eight zero eight zero", "change the port to 8080"},
        {"change the port to eighty eighty", "change the port to 8080"},
        {"start it on port three thousand.", "start it on port 3000."},
        {"forward port four four three", "forward port 443"},
        {"port a hundred", "port 100"},
        {"bump the version to eighteen", "bump the version to 18"},
        {"bump the version to two point oh", "bump the version to 2.0"},
        {"upgrade to three point eleven", "upgrade to 3.11"},
        {"tag it one point two point three", "tag it 1.2.3"},
        {"it is zero point nine now", "it is 0.9 now"},
        {"look at line forty two", "look at line 42"},
        {"head -n twenty", "head -n 20"},
        {"make -j four", "make -j 4"},
        {"--retries three", "--retries 3"},
        {"return a four oh four", "return a 404"},
        {"connect on five four three two", "connect on 5432"},
        {"version two hundred fifty", "version 250"},
        {"port twenty seventeen", "port 2017"},
        // Counts and times in sentences stay words.
        {"dinner is at eight", "dinner is at eight"},
        {"squash the last three commits", "squash the last three commits"},
        {"retry it forty two times", "retry it forty two times"},
        {"at one point two of them left", "at one point two of them left"},
        {"the one point i want to make", "the one point i want to make"},
        {"for two hours", "for two hours"},
        {"port, eight", "port, eight"},
        {"one, two, three", "one, two, three"},
        {"a hundred people", "a hundred people"},
        {"line a", "line a"},
        {"oh no", "oh no"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpokenNumbers::write(c.said), c.written) << c.said;
}

} // namespace
} // namespace orvane
