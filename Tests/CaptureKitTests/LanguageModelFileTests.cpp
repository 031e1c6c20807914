#include "Platform/Speech/LanguageModelFile.hpp"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// An ARPA model read back into tables, scored the way a recogniser scores it: an n-gram's own
// probability when listed, else its history's backoff weight times the shorter history's score.
struct ArpaModel {
    std::map<std::vector<std::string>, std::pair<double, double>> grams;   // log10 probability, log10 backoff
    std::set<std::string> words;
    int order = 0;

    explicit ArpaModel(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        int section = 0;
        while (std::getline(in, line)) {
            if (line.size() > 2 && line[0] == '\\' && std::isdigit(static_cast<unsigned char>(line[1]))) {
                section = line[1] - '0';
                order = std::max(order, section);
                continue;
            }
            if (section == 0 || line.empty() || line[0] == '\\') continue;
            std::istringstream fields(line);
            double probability = 0;
            fields >> probability;
            std::vector<std::string> gram(static_cast<std::size_t>(section));
            for (auto& word : gram) fields >> word;
            double backoff = 0;
            fields >> backoff;
            grams[gram] = {probability, backoff};
            if (section == 1) words.insert(gram[0]);
        }
    }

    double score(std::vector<std::string> history, const std::string& word) const
    {
        auto gram = history;
        gram.push_back(word);
        if (auto found = grams.find(gram); found != grams.end()) return std::pow(10.0, found->second.first);
        if (history.empty()) return 0;
        double backoff = 1;
        if (auto found = grams.find(history); found != grams.end()) backoff = std::pow(10.0, found->second.second);
        history.erase(history.begin());
        return backoff * score(history, word);
    }
};

std::vector<WeightedSentence> fixture()
{
    auto sentence = [](std::string text, double weight = 1) {
        WeightedSentence out;
        std::istringstream words(text);
        for (std::string word; words >> word;) out.words.push_back(word);
        out.weight = weight;
        return out;
    };
    return {sentence("run the tests"), sentence("run the linter on the utils folder"), sentence("run the tests again", 3),
            sentence("push the branch"), sentence("san francisco"), sentence("san francisco", 4),
            sentence("the glasses"), sentence("my glasses"), sentence("new glasses"), sentence("", 5),
            sentence("ignored", 0)};
}

// Contextual phrase sets of every shape: a history followed by every word ("go go": after "go"
// both "go" and the end are seen) has no unseen word to hand a discount to.
TEST(DiscountedBigramModel, EveryHistorysProbabilitiesSumToOne)
{
    auto phrases = [](std::initializer_list<std::pair<const char*, double>> list) {
        std::vector<WeightedSentence> out;
        for (const auto& [text, weight] : list) {
            WeightedSentence sentence;
            std::istringstream words(text);
            for (std::string word; words >> word;) sentence.words.push_back(word);
            sentence.weight = weight;
            out.push_back(std::move(sentence));
        }
        return out;
    };
    const struct {
        const char* name;
        std::vector<WeightedSentence> sentences;
        std::vector<std::string> extra;
    } cases[] = {
        {"a word followed by itself and the end", phrases({{"go go", 1}}), {}},
        {"one word", phrases({{"docker", 1}}), {}},
        {"every word after every word", phrases({{"a b", 1}, {"b a", 1}, {"a a", 1}, {"b b", 1}, {"a", 1}, {"b", 1}}), {}},
        {"a history missing one word", phrases({{"a b", 1}, {"a a", 1}}), {"c"}},
        {"weighted and repeated", phrases({{"api key", 3}, {"user id", 1}, {"key key key", 2}, {"id", 7}}), {"kubectl"}},
        {"the fixture", fixture(), {"orvane", "npm"}},
    };
    for (const auto& c : cases) {
        for (bool terms : {false, true}) {
            const ArpaModel model(terms ? contextualTermModel(c.sentences) : discountedBigramModel(c.sentences, c.extra));
            const char* kind = terms ? "term model, " : "";
            for (const auto& [gram, values] : model.grams) {
                if (gram.size() != 1 || gram[0] == "</s>") continue;
                double total = 0;
                for (const auto& word : model.words) {
                    if (word != "<s>") total += model.score(gram, word);
                }
                EXPECT_NEAR(total, 1.0, 1e-4) << kind << c.name << ", after " << gram[0];
            }
            double unigrams = 0;
            for (const auto& word : model.words) unigrams += model.score({}, word);
            EXPECT_NEAR(unigrams, 1.0, 1e-4) << kind << c.name;
        }
    }
}

// A term counts only as said in full from its first word: after a word of no term (the model's
// history is then empty), its later words and the end of the dictation are all but impossible,
// where the plain model would favour "py" and the end as much as any first word.
TEST(ContextualTermModel, OnlyATermsFirstWordStandsAlone)
{
    std::vector<WeightedSentence> terms;
    for (const char* text : {"main dot py", "main py", "api underscore key", "api key", "docker"}) {
        WeightedSentence sentence;
        std::istringstream words(text);
        for (std::string word; words >> word;) sentence.words.push_back(word);
        sentence.weight = 0.5;
        terms.push_back(std::move(sentence));
    }
    terms.back().weight = 1;
    const ArpaModel model(contextualTermModel(terms));
    const ArpaModel plain(discountedBigramModel(terms));
    for (const char* first : {"main", "api", "docker"}) {
        for (const char* later : {"py", "dot", "key", "underscore", "</s>"}) {
            EXPECT_GT(model.score({}, first), 1000 * model.score({}, later)) << first << " against " << later;
            EXPECT_LT(plain.score({}, first), 10 * plain.score({}, later)) << first << " against " << later;
        }
    }
    // Within a term its next word is all but certain.
    EXPECT_GT(model.score({"main"}, "dot") + model.score({"main"}, "py"), 0.9);
    EXPECT_GT(model.score({"dot"}, "py"), 0.9);
    EXPECT_GT(model.score({"docker"}, "</s>"), 0.9);
    const auto folder = std::filesystem::temp_directory_path() / ("orvane-lm-terms-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_EQ(writeBinaryLanguageModel(contextualTermModel(terms), folder / "model.lm.bin"), std::nullopt);
    std::filesystem::remove_all(folder);
}

// For prose, a term after a word of no term ("<UNK>" to this model) is that much weaker, while at
// the start of the dictation and within a term it keeps every probability it had.
TEST(ContextualTermModel, AfterAWordOfNoTermATermIsWeaker)
{
    std::vector<WeightedSentence> terms;
    for (const char* text : {"main dot py", "main py", "github", "docker"}) {
        WeightedSentence sentence;
        std::istringstream words(text);
        for (std::string word; words >> word;) sentence.words.push_back(word);
        sentence.weight = 0.5;
        terms.push_back(std::move(sentence));
    }
    const ArpaModel plain(contextualTermModel(terms));
    const ArpaModel weaker(contextualTermModel(terms, -1.0));
    EXPECT_FALSE(plain.words.count("<UNK>"));
    ASSERT_TRUE(weaker.words.count("<UNK>"));
    EXPECT_LT(weaker.grams.at({"<UNK>"}).first, -90);   // never a word of its own
    for (const auto& word : plain.words) {
        EXPECT_NEAR(weaker.score({"<UNK>"}, word), 0.1 * plain.score({}, word), 1e-9) << word;
        for (const char* history : {"<s>", "main", "dot", "github"}) {
            EXPECT_DOUBLE_EQ(weaker.score({history}, word), plain.score({history}, word)) << history << " " << word;
        }
    }
    const auto folder = std::filesystem::temp_directory_path() / ("orvane-lm-terms-unk-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_EQ(writeBinaryLanguageModel(contextualTermModel(terms, -1.0), folder / "model.lm.bin"), std::nullopt);
    std::filesystem::remove_all(folder);
}

TEST(KneserNeyModel, EveryHistorysProbabilitiesSumToOne)
{
    for (int order : {2, 3}) {
        const ArpaModel model(kneserNeyModel(fixture(), order));
        ASSERT_EQ(model.order, order);
        EXPECT_FALSE(model.words.count("ignored"));
        for (const auto& [gram, values] : model.grams) {
            if (static_cast<int>(gram.size()) == order || gram.back() == "</s>") continue;   // not a history
            double total = 0;
            for (const auto& word : model.words) {
                if (word != "<s>") total += model.score(gram, word);
            }
            EXPECT_NEAR(total, 1.0, 1e-4) << "order " << order << " after " << gram.back();
        }
    }
}

// Lower orders count the words seen before a word, not how often it was said: a word heard often
// but only after one other word is a poor guess on its own.
TEST(KneserNeyModel, AWordSeenInManyPlacesOutranksOneRepeatedInOne)
{
    const ArpaModel model(kneserNeyModel(fixture(), 3));
    EXPECT_GT(model.score({}, "glasses"), model.score({}, "francisco"));
    EXPECT_GT(model.score({"<s>", "san"}, "francisco"), 0.5);
    // A seen continuation beats an unseen one after the same two words.
    EXPECT_GT(model.score({"run", "the"}, "tests"), model.score({"run", "the"}, "branch"));
}

// Sentences made from templates repeat a template's words once per filling: with a cap, a phrase
// said a hundred times weighs what one said twice does, and its history leaves room for others.
TEST(KneserNeyModel, ACappedCountStopsGrowingWithRepeats)
{
    auto corpus = [](double repeats) {
        std::vector<WeightedSentence> out = fixture();
        out.push_back({{"show", "the", "logs"}, repeats});
        out.push_back({{"show", "the", "diff"}, 1});
        return out;
    };
    EXPECT_EQ(kneserNeyModel(corpus(100), 3, -2.0, 2.0), kneserNeyModel(corpus(2), 3, -2.0, 2.0));
    EXPECT_NE(kneserNeyModel(corpus(100), 3, -2.0), kneserNeyModel(corpus(2), 3, -2.0));
    const ArpaModel capped(kneserNeyModel(corpus(100), 3, std::nullopt, 2.0));
    const ArpaModel plain(kneserNeyModel(corpus(100), 3));
    EXPECT_GT(capped.score({"show", "the"}, "diff"), 10 * plain.score({"show", "the"}, "diff"));
    EXPECT_GT(capped.score({"show", "the"}, "logs"), capped.score({"show", "the"}, "diff"));
}

// Templates that share a phrase say it is widely said: the cap holds within each template only.
TEST(KneserNeyModel, ACapHoldsWithinEachGroupAndTheGroupsAddUp)
{
    auto corpus = [](std::size_t groupsSayingLogs) {
        std::vector<WeightedSentence> out = fixture();
        for (std::size_t g = 1; g <= groupsSayingLogs; ++g) out.push_back({{"show", "the", "logs"}, 100, g});
        out.push_back({{"show", "the", "diff"}, 100, 10});
        return out;
    };
    const ArpaModel one(kneserNeyModel(corpus(1), 3, std::nullopt, 2.0));
    const ArpaModel three(kneserNeyModel(corpus(3), 3, std::nullopt, 2.0));
    EXPECT_NEAR(one.score({"show", "the"}, "logs"), one.score({"show", "the"}, "diff"), 1e-9);
    EXPECT_GT(three.score({"show", "the"}, "logs"), 2 * three.score({"show", "the"}, "diff"));
    // A group's repeats beyond the cap change nothing.
    auto repeated = corpus(3);
    for (auto& sentence : repeated) {
        if (sentence.group > 0) sentence.weight = 2;
    }
    EXPECT_EQ(kneserNeyModel(repeated, 3, std::nullopt, 2.0), kneserNeyModel(corpus(3), 3, std::nullopt, 2.0));
}

// Beside a larger model, a word this one never saw stands for "<UNK>": what it predicts next is
// then scaled down, so that its own few words do not outbid the larger model after foreign ones.
TEST(KneserNeyModel, AWordItNeverSawIsAFaintHistory)
{
    EXPECT_FALSE(ArpaModel(kneserNeyModel(fixture(), 3)).words.count("<UNK>"));
    const ArpaModel model(kneserNeyModel(fixture(), 3, -2.0));
    ASSERT_TRUE(model.words.count("<UNK>"));
    EXPECT_LT(model.grams.at({"<UNK>"}).first, -90);   // never a word of its own
    for (const char* word : {"tests", "glasses", "</s>"}) {
        EXPECT_NEAR(model.score({"<UNK>"}, word), 0.01 * model.score({}, word), 1e-9) << word;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("orvane-lm-unk-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_EQ(writeBinaryLanguageModel(kneserNeyModel(fixture(), 3, -2.0), folder / "model.lm.bin"), std::nullopt);
    std::filesystem::remove_all(folder);
}

TEST(KneserNeyModel, TheRecogniserReadsIt)
{
    const auto folder = std::filesystem::temp_directory_path() / ("orvane-lm-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_EQ(writeBinaryLanguageModel(kneserNeyModel(fixture(), 3), folder / "model.lm.bin"), std::nullopt);
    EXPECT_GT(std::filesystem::file_size(folder / "model.lm.bin"), 0u);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace orvane
