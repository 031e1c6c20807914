// The accuracy corpus is spoken by flite: a word it reads as no one says it would be counted as the
// recogniser's error.

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "Platform/Speech/DomainCorpus.hpp"
#include "SynthesizedSpeech.hpp"

namespace orvane {
namespace {

// Phones without stress, pauses or the difference between a reduced and a plain "uh", and a phone
// said twice over a word break ("l lite") as once.
std::string comparable(const std::string& phones)
{
    std::istringstream in(phones);
    std::string out;
    std::string last;
    for (std::string phone; in >> phone;) {
        for (auto& c : phone) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        while (!phone.empty() && std::isdigit(static_cast<unsigned char>(phone.back()))) phone.pop_back();
        if (phone == "pau" || phone.empty()) continue;
        if (phone == "ax") phone = "ah";
        if (phone == last) continue;
        if (!out.empty()) out += ' ';
        out += phone;
        last = phone;
    }
    return out;
}

std::map<std::string, std::set<std::string>> pronunciations()
{
    std::map<std::string, std::set<std::string>> out;
    std::ifstream dictionary("/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict");
    for (std::string line; std::getline(dictionary, line);) {
        const auto space = line.find(' ');
        if (space == std::string::npos) continue;
        out[line.substr(0, line.find_first_of(" ("))].insert(comparable(line.substr(space + 1)));
    }
    for (const auto& word : DomainCorpus::words()) {
        for (const auto& phones : word.pronunciations) out[word.word].insert(comparable(phones));
    }
    return out;
}

TEST(SynthesizedCorpus, EveryRespelledWordIsSaidAsTheRecogniserKnowsIt)
{
    ASSERT_TRUE(testing::synthesizedPhones("run")) << "flite's t2p is needed";
    const auto known = pronunciations();
    ASSERT_FALSE(known.empty()) << "the speech model pocketsphinx-en-us is needed";
    for (const auto& word : DomainCorpus::respelled()) {
        const auto said = DomainCorpus::said(word);
        const auto phones = testing::synthesizedPhones(said);
        ASSERT_TRUE(phones) << said;
        const auto found = known.find(word);
        ASSERT_NE(found, known.end()) << word;
        EXPECT_TRUE(found->second.count(comparable(*phones))) << word << " said as \"" << said << "\" is " << *phones;
    }
}

} // namespace
} // namespace orvane
