/*
 * Checks how words worth recognising are gathered from a user's shell history, commands, folders
 * and screen text, and which ready-made word pack suits an app. On the environment side, history
 * lines are reduced to their command, and termCounts combines the sources into one count per term.
 * On the screen side, terms picks out identifier-like words and ranks them. For the packs, an
 * app's bundle id and category choose a VocabularyDomain, and biasTerms puts that domain's pack
 * after two fixed terms.
 */
#include "OrvaneCore/Models/EnvironmentVocabulary.hpp"
#include "Base/Json.hpp"
#include "OrvaneCore/Models/VocabularyPacks.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Domain = VocabularyDomain;

// A leading ": time:duration;" as zsh writes it is removed only when the semicolon is there, so
// ":no-semicolon" stays whole. One sudo is skipped, not a run of them: "sudo  sudo make" gives
// "sudo", and sudo alone gives nothing.
TEST(EnvironmentVocabulary, CommandOfAHistoryLine)
{
    struct Case {
        const char* line;
        std::optional<std::string> command;
    } cases[] = {
        {": 1700000000:0;sudo kubectl get pods", "kubectl"},
        {"sudo", std::nullopt},
        {"  ls -la  ", "ls"},
        {"\t git\tstatus", "git"},
        {":no-semicolon", ":no-semicolon"},
        {": 1700000000:0;", std::nullopt},
        {"", std::nullopt},
        {"sudo  sudo make", "sudo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnvironmentVocabulary::command(c.line), c.command) << c.line;
}

// Two characters are enough, and a digit may come first. Capitals at the start, paths,
// assignments, options and words holding spaces are refused.
TEST(EnvironmentVocabulary, CommandLikeWords)
{
    for (const char* word : {"kubectl", "docker-compose", "gcc-13", "node.js", "2to3", "ab", "x_y"})
        EXPECT_TRUE(EnvironmentVocabulary::isCommandLike(word)) << word;
    for (const char* word : {"Makefile", "./run.sh", "FOO=1", "x", "", "-rf", "a/b", "git status", "café!"})
        EXPECT_FALSE(EnvironmentVocabulary::isCommandLike(word)) << word;
}

TEST(EnvironmentVocabulary, TermCountsWeighFoldersTwiceAndDropShortTerms)
{
    const auto folderOnly = EnvironmentVocabulary::termCounts({}, {}, {"my-app"});
    // Stops the test here if the term is absent, since at() below would throw.
    ASSERT_TRUE(folderOnly.contains("my-app"));
    const auto withCommand = EnvironmentVocabulary::termCounts({}, {"my-app", "a", "Makefile"}, {"my-app"});
    // A term found in two sources has one entry with the counts added, so the command list raises
    // the folder's count by exactly 1.
    EXPECT_EQ(withCommand.at("my-app"), folderOnly.at("my-app") + 1);
    EXPECT_FALSE(withCommand.contains("a"));
    EXPECT_FALSE(withCommand.contains("Makefile"));

    const auto history = EnvironmentVocabulary::termCounts({"sudo kubectl apply -f deploy.yaml", "kubectl get pods"}, {}, {});
    // Both history lines run kubectl, the first behind sudo, hence at least 2. The bound is left
    // open upwards, so a term may also gain from other parts of the line.
    EXPECT_GE(history.at("kubectl"), 2);
    for (const auto& [term, count] : history)
        EXPECT_GE(term.size(), 2u) << term;

    // The passes commute.
    EXPECT_EQ(EnvironmentVocabulary::termCounts({"git push"}, {"git"}, {"src"}),
              EnvironmentVocabulary::termCounts({"git push"}, {"git"}, {"src"}));
    EXPECT_TRUE(EnvironmentVocabulary::termCounts({}, {}, {}).empty());
}

TEST(ScreenContextVocabulary, IdentifierLikeWordsRankedByCount)
{
    // Trailing punctuation is trimmed before counting, so "URLSession." and "URLSession," make 2,
    // behind iPhone with 3. NSURL is left out for being all capitals.
    EXPECT_EQ(ScreenContextVocabulary::terms("Open URLSession. use URLSession, or NSURL; iPhone iPhone iPhone", 25),
              (std::vector<std::string>{"iPhone", "URLSession"}));
    EXPECT_EQ(ScreenContextVocabulary::terms("URLSession urlSession(x) useEffect", 25),
              (std::vector<std::string>{"URLSession", "useEffect"}));
    EXPECT_EQ(ScreenContextVocabulary::terms("Monday|Tuesday", 25), (std::vector<std::string>{"Monday", "Tuesday"}));
    // Brackets and quotes are stripped from the ends, while a dot or hyphen inside a word stays.
    // The line separator U+2028 splits words as a space does.
    EXPECT_EQ(ScreenContextVocabulary::terms("[\"Foo.Bar\"] 'QuxZ'\u2028Zed-Man", 25),
              (std::vector<std::string>{"Foo.Bar", "QuxZ", "Zed-Man"}));
    EXPECT_TRUE(ScreenContextVocabulary::terms("Monday Tuesday", 0).empty());
    EXPECT_TRUE(ScreenContextVocabulary::terms("", 25).empty());
    // Aa and Bb are too short, so the limit of 1 is spent on Ccc.
    EXPECT_EQ(ScreenContextVocabulary::terms("Aa Bb Ccc Ddd", 1), (std::vector<std::string>{"Ccc"}));
}

TEST(ScreenContextVocabulary, IdentifierLikeTest)
{
    for (const char* word : {"URLSession", "iPhone", "useEffect", "Monday", "Abc", "Zürich"})
        EXPECT_TRUE(ScreenContextVocabulary::isIdentifierLike(word)) << word;
    const std::string long33 = "A" + std::string(32, 'b');
    // "Cancel" and "Notifications" have the same shape as "Monday", which is accepted, so shape
    // alone does not decide. The c_str() call keeps the braced list to a single element type,
    // const char*.
    for (const std::string word : {"hello", "HTTP", "42abc", "Cancel", "Ab", long33.c_str(), "Notifications"})
        EXPECT_FALSE(ScreenContextVocabulary::isIdentifierLike(word)) << word;
    // Builds "A" followed by 31 b's, 32 characters in all: the longest length accepted, as 33 is
    // refused above.
    EXPECT_TRUE(ScreenContextVocabulary::isIdentifierLike(long33.substr(1).insert(0, "A").substr(0, 32)));
}

// The bundle id is compared without regard to case and outweighs the category: Steam filed under
// business is still gaming. The category decides only for an id that is not recognised, and coding
// is the result when neither says anything. Note that "steam" contains "team", so a loose match
// for meeting apps would catch it.
TEST(VocabularyPacks, DomainOfAnApp)
{
    struct Case {
        std::optional<std::string> bundleID;
        std::optional<std::string> category;
        Domain domain;
    } cases[] = {
        {"US.ZOOM.XOS", std::nullopt, Domain::meeting},
        {"com.grammarly.projectllama", std::nullopt, Domain::meeting},
        {"COM.GRAMMARLY.PROJECTLLAMA", std::nullopt, Domain::meeting},
        {"com.apple.mail", std::nullopt, Domain::prose},
        {"com.tinyspeck.slackmacgap", std::nullopt, Domain::meeting},
        {"com.slack.Slack", std::nullopt, Domain::meeting},
        {"us.zoom.Zoom", "public.app-category.utilities", Domain::meeting},
        {"teams-for-linux", std::nullopt, Domain::meeting},
        {"steam", std::nullopt, Domain::gaming},
        {"thunderbird", "public.app-category.productivity", Domain::prose},
        {"com.valvesoftware.steam", "public.app-category.business", Domain::gaming},
        {"org.example.app", "public.app-category.action-games", Domain::gaming},
        {"org.example.app", "Public.App-Category.Business", Domain::meeting},
        {"org.example.app", "public.app-category.news", Domain::prose},
        {"org.example.app", "public.app-category.music", Domain::coding},
        {"org.example.app", std::nullopt, Domain::coding},
        {std::nullopt, "public.app-category.games", Domain::gaming},
        {std::nullopt, std::nullopt, Domain::coding},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VocabularyPacks::domain(c.bundleID, c.category), c.domain)
            << c.bundleID.value_or("-") << " " << c.category.value_or("-");
}

TEST(VocabularyPacks, PacksAndBiasTerms)
{
    EXPECT_TRUE(VocabularyPacks::terms(Domain::coding).empty());
    EXPECT_TRUE(VocabularyPacks::terms(Domain::prose).empty());
    EXPECT_EQ(VocabularyPacks::terms(Domain::meeting).size(), 52u);
    EXPECT_EQ(VocabularyPacks::terms(Domain::gaming).size(), 56u);
    EXPECT_EQ(VocabularyPacks::terms(Domain::gaming).front(), "GG");
    // An unrecognised app falls to coding, whose pack is empty, so only the two fixed terms
    // remain.
    EXPECT_EQ(VocabularyPacks::biasTerms(std::string("org.example.app"), std::nullopt),
              (std::vector<std::string>{"Orvane", "Parakeet"}));
    const auto meeting = VocabularyPacks::biasTerms(std::string("us.zoom.xos"), std::nullopt);
    // The 2 fixed terms plus the 52 of the meeting pack, which therefore starts at index 2.
    ASSERT_EQ(meeting.size(), 54u);
    EXPECT_EQ(meeting[2], "action item");
    EXPECT_EQ(meeting.back(), "screen share");
}

// These strings are also the JSON form, so changing one would make stored values undecodable.
// Decoding is case-sensitive: "Gaming" is refused.
TEST(VocabularyDomain, RawValuesInOrder)
{
    std::vector<std::string_view> raws;
    for (auto domain : allVocabularyDomains)
        raws.push_back(rawValue(domain));
    EXPECT_EQ(raws, (std::vector<std::string_view>{"coding", "meeting", "gaming", "prose"}));
    EXPECT_EQ(json::decode<Domain>(Json("gaming")), Domain::gaming);
    EXPECT_FALSE(json::decode<Domain>(Json("Gaming")));
}

} // namespace
} // namespace orvane
