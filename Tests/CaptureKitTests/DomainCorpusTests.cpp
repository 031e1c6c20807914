/*
 * Checks the sentences used to build, tune and measure the domain speech model. The held-out parts
 * must not overlap the built one, the spoken words must have a pronunciation, and tool names must
 * be spelled out as they are said.
 */
#include "Platform/Speech/DomainCorpus.hpp"

#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace orvane {
namespace {

std::set<std::string> spokenOf(CorpusPart part)
{
    std::set<std::string> out;
    for (const auto& sentence : DomainCorpus::sentences(part)) out.insert(sentence.spoken);
    return out;
}

// What is measured must be what the model never saw.
TEST(DomainCorpus, TheMeasuredAndTunedPartsShareNoSentenceWithTheBuiltOne)
{
    const auto built = spokenOf(CorpusPart::build);
    for (auto part : {CorpusPart::tune, CorpusPart::measure}) {
        const auto held = spokenOf(part);
        // The minimum size keeps the overlap check from passing on an empty or tiny part.
        EXPECT_GE(held.size(), 60u);
        for (const auto& sentence : held) EXPECT_FALSE(built.count(sentence)) << sentence;
    }
    // With 60 measured sentences, the built part needs more than 1200.
    EXPECT_GT(built.size(), 20 * spokenOf(CorpusPart::measure).size());
}

// A word without a pronunciation could never be recognised; one read from its spelling is a guess.
TEST(DomainCorpus, EveryWordIsInTheInstalledDictionaryOrOurs)
{
    std::ifstream dictionary("/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict");
    ASSERT_TRUE(dictionary) << "the speech model pocketsphinx-en-us is needed";
    std::set<std::string> known;
    // Cutting at a space or "(" turns a line such as "the(2) DH IY" into "the", so alternative
    // pronunciations count as the same word.
    for (std::string line; std::getline(dictionary, line);) known.insert(line.substr(0, line.find_first_of(" (")));
    for (const auto& word : DomainCorpus::words()) {
        known.insert(word.word);
        EXPECT_FALSE(word.pronunciations.empty()) << word.word;
    }
    std::set<std::string> missing;
    for (const auto& sentence : DomainCorpus::sentences()) {
        std::istringstream words(sentence.spoken);
        for (std::string word; words >> word;) {
            if (!known.count(word)) missing.insert(word);
        }
        EXPECT_FALSE(sentence.written.empty());
        EXPECT_FALSE(sentence.said.empty());
    }
    // The message is evaluated only on failure, when the set has a first element.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
}

TEST(DomainCorpus, SaysToolNamesTheWayPeopleSayThem)
{
    EXPECT_EQ(DomainCorpus::said("install it with npm and k8s"), "install it with n p m and k eight s");
    EXPECT_EQ(DomainCorpus::said("run the tests"), "run the tests");
}

} // namespace
} // namespace orvane
