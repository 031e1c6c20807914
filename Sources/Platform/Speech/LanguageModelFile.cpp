#include "Platform/Speech/LanguageModelFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <pocketsphinx.h>

namespace orvane {

namespace {

std::string formatNumber(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

} // namespace

// Each seen bigram gives up `discount` of its count to the unigram distribution, and the backoff
// weights make every history's probabilities sum to one.
std::string discountedBigramModel(const std::vector<WeightedSentence>& sentences, const std::vector<std::string>& extraWords)
{
    constexpr double discount = 0.5;
    std::map<std::string, double> unigrams;
    std::map<std::string, std::map<std::string, double>> bigrams;
    for (const auto& sentence : sentences) {
        if (sentence.weight <= 0 || sentence.words.empty()) continue;
        std::vector<std::string> words = sentence.words;
        words.insert(words.begin(), "<s>");
        words.push_back("</s>");
        for (std::size_t i = 0; i < words.size(); ++i) {
            unigrams[words[i]] += sentence.weight;
            if (i > 0) bigrams[words[i - 1]][words[i]] += sentence.weight;
        }
    }
    for (const auto& word : extraWords) {
        if (!word.empty()) unigrams.emplace(word, 0.0);
    }
    unigrams.emplace("<s>", 0.0);
    unigrams.emplace("</s>", 0.0);

    double total = 0;
    for (const auto& [word, count] : unigrams) total += word == "<s>" ? 0 : count + 1;
    std::map<std::string, double> unigramProb;
    for (const auto& [word, count] : unigrams) unigramProb[word] = word == "<s>" ? 0 : (count + 1) / total;

    std::ostringstream arpa;
    std::size_t bigramCount = 0;
    for (const auto& [history, next] : bigrams) bigramCount += next.size();
    arpa << "\\data\\\nngram 1=" << unigrams.size() << "\n";
    if (bigramCount > 0) arpa << "ngram 2=" << bigramCount << "\n";
    arpa << "\n\\1-grams:\n";
    for (const auto& [word, prob] : unigramProb) {
        const std::string logProb = word == "<s>" ? "-99.000000" : formatNumber(std::log10(prob));
        arpa << logProb << " " << word;
        auto found = bigrams.find(word);
        if (found != bigrams.end()) {
            double historyCount = 0, seenUnigramMass = 0;
            for (const auto& [w, c] : found->second) {
                historyCount += c;
                seenUnigramMass += unigramProb[w];
            }
            const double leftover = discount * static_cast<double>(found->second.size()) / historyCount;
            const double backoff = seenUnigramMass < 1.0 ? leftover / (1.0 - seenUnigramMass) : 1.0;
            arpa << " " << formatNumber(std::log10(std::max(backoff, 1e-10)));
        }
        arpa << "\n";
    }
    if (bigramCount > 0) {
        arpa << "\n\\2-grams:\n";
        for (const auto& [history, next] : bigrams) {
            double historyCount = 0;
            for (const auto& [w, c] : next) historyCount += c;
            for (const auto& [w, c] : next) {
                arpa << formatNumber(std::log10(std::max(c - discount, 1e-3) / historyCount)) << " " << history << " " << w
                     << "\n";
            }
        }
    }
    arpa << "\n\\end\\\n";
    return arpa.str();
}

std::optional<std::string> writeBinaryLanguageModel(const std::string& arpa, const std::filesystem::path& output)
{
    // sphinxbase reads models from files only: the text goes beside the output first.
    const std::filesystem::path text = output.string() + ".arpa";
    {
        std::ofstream out(text, std::ios::binary | std::ios::trunc);
        out << arpa;
        if (!out) return "the model text could not be written";
    }
    logmath_t* logmath = logmath_init(1.0001, 0, 0);
    if (!logmath) return "the recogniser's arithmetic could not be set up";
    std::optional<std::string> error;
    ngram_model_t* model = ngram_model_read(nullptr, text.c_str(), NGRAM_ARPA, logmath);
    if (!model) {
        error = "the language model could not be read back";
    } else {
        if (ngram_model_write(model, output.c_str(), NGRAM_BIN) != 0) error = "the language model could not be written";
        ngram_model_free(model);
    }
    logmath_free(logmath);
    std::error_code ignored;
    std::filesystem::remove(text, ignored);
    return error;
}

} // namespace orvane
