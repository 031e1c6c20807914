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

namespace {

// A bigram model with absolute discounting over the sentences: each seen bigram gives up part of
// its count to the unigram distribution, and the backoff weights make every history's
// probabilities sum to one. A history followed by every word has no unseen word to give to, so
// it keeps its counts whole. The unigram distribution is made of `unigrams`, each count raised by
// `unigramFloor`, so that no listed word is impossible. With `unknownHistoryBackoff`, "<UNK>" is
// the history of every word the model never saw, with that backoff weight (log10).
std::string bigramModel(const std::vector<WeightedSentence>& sentences, const std::map<std::string, double>& unigrams,
                        double discount, double unigramFloor, std::optional<double> unknownHistoryBackoff = std::nullopt)
{
    std::map<std::string, std::map<std::string, double>> bigrams;
    for (const auto& sentence : sentences) {
        if (sentence.weight <= 0 || sentence.words.empty()) continue;
        std::vector<std::string> words = sentence.words;
        words.insert(words.begin(), "<s>");
        words.push_back("</s>");
        for (std::size_t i = 1; i < words.size(); ++i) bigrams[words[i - 1]][words[i]] += sentence.weight;
    }

    double total = 0;
    for (const auto& [word, count] : unigrams) total += word == "<s>" ? 0 : count + unigramFloor;
    std::map<std::string, double> unigramProb;
    for (const auto& [word, count] : unigrams) unigramProb[word] = word == "<s>" ? 0 : (count + unigramFloor) / total;

    // What a seen bigram keeps: its count less the discount, or half a count below one, so that a
    // light sentence's bigram never drops to nothing; all of it when the history sees every word.
    const std::size_t predictable = unigrams.size() - 1;   // every word but the start mark
    auto kept = [&](const std::map<std::string, double>& next, double count) {
        if (next.size() >= predictable) return count;
        return count - std::min(discount, count / 2);
    };

    std::ostringstream arpa;
    std::size_t bigramCount = 0;
    for (const auto& [history, next] : bigrams) bigramCount += next.size();
    arpa << "\\data\\\nngram 1=" << unigrams.size() + (unknownHistoryBackoff ? 1 : 0) << "\n";
    if (bigramCount > 0) arpa << "ngram 2=" << bigramCount << "\n";
    arpa << "\n\\1-grams:\n";
    if (unknownHistoryBackoff) arpa << "-99.000000 <UNK> " << formatNumber(*unknownHistoryBackoff) << "\n";
    for (const auto& [word, prob] : unigramProb) {
        const std::string logProb = word == "<s>" ? "-99.000000" : formatNumber(std::log10(prob));
        arpa << logProb << " " << word;
        auto found = bigrams.find(word);
        if (found != bigrams.end()) {
            double historyCount = 0, keptCount = 0, unseenUnigramMass = 0;
            for (const auto& [w, c] : found->second) {
                historyCount += c;
                keptCount += kept(found->second, c);
            }
            for (const auto& [w, p] : unigramProb) {
                if (!found->second.count(w)) unseenUnigramMass += p;
            }
            const double leftover = (historyCount - keptCount) / historyCount;
            const double backoff = unseenUnigramMass > 0 ? leftover / unseenUnigramMass : 1.0;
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
                arpa << formatNumber(std::log10(kept(next, c) / historyCount)) << " " << history << " " << w << "\n";
            }
        }
    }
    arpa << "\n\\end\\\n";
    return arpa.str();
}

} // namespace

std::string discountedBigramModel(const std::vector<WeightedSentence>& sentences, const std::vector<std::string>& extraWords)
{
    std::map<std::string, double> unigrams;
    for (const auto& sentence : sentences) {
        if (sentence.weight <= 0 || sentence.words.empty()) continue;
        unigrams["<s>"] += sentence.weight;
        unigrams["</s>"] += sentence.weight;
        for (const auto& word : sentence.words) unigrams[word] += sentence.weight;
    }
    for (const auto& word : extraWords) {
        if (!word.empty()) unigrams.emplace(word, 0.0);
    }
    unigrams.emplace("<s>", 0.0);
    unigrams.emplace("</s>", 0.0);
    return bigramModel(sentences, unigrams, 0.5, 1.0);
}

std::string contextualTermModel(const std::vector<WeightedSentence>& sentences, std::optional<double> unknownHistoryBackoff)
{
    // A later word's and the end's own share: enough to be listed, too little to count.
    constexpr double pieceShare = 1e-4;
    std::map<std::string, double> unigrams{{"<s>", 0.0}, {"</s>", 0.0}};
    double firstWords = 0;
    for (const auto& sentence : sentences) {
        if (sentence.weight <= 0 || sentence.words.empty()) continue;
        for (const auto& word : sentence.words) unigrams.emplace(word, 0.0);
        unigrams[sentence.words.front()] += sentence.weight;
        firstWords += sentence.weight;
    }
    // Counts in which each piece's floor is its share of the first words' weight.
    return bigramModel(sentences, unigrams, 0.02, std::max(firstWords, 1.0) * pieceShare, unknownHistoryBackoff);
}

std::string kneserNeyModel(const std::vector<WeightedSentence>& sentences, int order, std::optional<double> unknownHistoryBackoff,
                           std::optional<double> maxCount)
{
    order = std::clamp(order, 1, 3);
    using Gram = std::vector<int>;
    std::map<std::string, int> ids{{"<s>", 0}, {"</s>", 1}};
    std::vector<std::string> names{"<s>", "</s>"};
    auto id = [&](const std::string& word) {
        auto [it, inserted] = ids.emplace(word, static_cast<int>(names.size()));
        if (inserted) names.push_back(word);
        return it->second;
    };

    // Raw counts of every order; the start mark is never predicted. With a cap, each group's
    // counts are capped before they are added up.
    std::vector<std::map<Gram, double>> raw(static_cast<std::size_t>(order) + 1);
    std::vector<std::map<std::pair<std::size_t, Gram>, double>> grouped(maxCount ? raw.size() : 0);
    for (const auto& sentence : sentences) {
        if (sentence.weight <= 0 || sentence.words.empty()) continue;
        Gram padded{0};
        for (const auto& word : sentence.words) {
            if (!word.empty() && word != "<s>" && word != "</s>") padded.push_back(id(word));
        }
        if (padded.size() == 1) continue;
        padded.push_back(1);
        for (std::size_t end = 1; end < padded.size(); ++end) {
            for (int k = 1; k <= order && static_cast<std::size_t>(k) <= end + 1; ++k) {
                Gram gram(padded.begin() + static_cast<std::ptrdiff_t>(end + 1 - k), padded.begin() + static_cast<std::ptrdiff_t>(end + 1));
                if (maxCount) grouped[static_cast<std::size_t>(k)][{sentence.group, std::move(gram)}] += sentence.weight;
                else raw[static_cast<std::size_t>(k)][std::move(gram)] += sentence.weight;
            }
        }
    }
    for (std::size_t k = 0; k < grouped.size(); ++k) {
        for (const auto& [key, count] : grouped[k]) raw[k][key.second] += std::min(count, *maxCount);
    }
    // Below the top order an n-gram counts the distinct words seen before it, except one that
    // begins a sentence, which nothing can precede.
    std::vector<std::map<Gram, double>> counts(raw.size());
    counts[static_cast<std::size_t>(order)] = raw[static_cast<std::size_t>(order)];
    for (int k = order - 1; k >= 1; --k) {
        auto& adjusted = counts[static_cast<std::size_t>(k)];
        for (const auto& [gram, count] : raw[static_cast<std::size_t>(k)]) {
            if (gram[0] == 0) adjusted[gram] = count;
        }
        for (const auto& [gram, count] : raw[static_cast<std::size_t>(k) + 1]) adjusted[Gram(gram.begin() + 1, gram.end())] += 1;
    }

    auto discountOf = [](const std::map<Gram, double>& grams) {
        double once = 0, twice = 0;
        for (const auto& [gram, count] : grams) {
            if (std::lround(count) == 1) ++once;
            else if (std::lround(count) == 2) ++twice;
        }
        if (once + twice == 0) return 0.5;
        return std::clamp(once / (once + 2 * twice), 0.05, 0.95);
    };

    // Probabilities order by order; each history keeps the mass it leaves to the order below.
    std::vector<std::map<Gram, double>> probability(counts.size());
    std::vector<std::map<Gram, double>> backoff(counts.size());
    double unigramTotal = 0;
    for (const auto& [gram, count] : counts[1]) unigramTotal += count;
    for (const auto& [gram, count] : counts[1]) probability[1][gram] = count / unigramTotal;
    for (int k = 2; k <= order; ++k) {
        const double discount = discountOf(counts[static_cast<std::size_t>(k)]);
        std::map<Gram, std::pair<double, double>> histories;   // total count, distinct next words
        for (const auto& [gram, count] : counts[static_cast<std::size_t>(k)]) {
            auto& history = histories[Gram(gram.begin(), gram.end() - 1)];
            history.first += count;
            history.second += 1;
        }
        for (const auto& [history, totals] : histories) {
            backoff[static_cast<std::size_t>(k) - 1][history] = discount * totals.second / totals.first;
        }
        for (const auto& [gram, count] : counts[static_cast<std::size_t>(k)]) {
            const Gram history(gram.begin(), gram.end() - 1);
            const auto& totals = histories[history];
            const double lower = probability[static_cast<std::size_t>(k) - 1][Gram(gram.begin() + 1, gram.end())];
            probability[static_cast<std::size_t>(k)][gram] =
                std::max(count - discount, 0.0) / totals.first + backoff[static_cast<std::size_t>(k) - 1][history] * lower;
        }
    }
    probability[1][Gram{0}] = 0;   // the start mark: present as a history only

    std::ostringstream arpa;
    arpa << "\\data\\\n";
    const bool unknownHistory = unknownHistoryBackoff && order > 1;
    for (int k = 1; k <= order; ++k) {
        arpa << "ngram " << k << "=" << probability[static_cast<std::size_t>(k)].size() + (k == 1 && unknownHistory ? 1 : 0) << "\n";
    }
    for (int k = 1; k <= order; ++k) {
        arpa << "\n\\" << k << "-grams:\n";
        if (k == 1 && unknownHistory) arpa << "-99.000000 <UNK> " << formatNumber(*unknownHistoryBackoff) << '\n';
        for (const auto& [gram, p] : probability[static_cast<std::size_t>(k)]) {
            arpa << (p > 0 ? formatNumber(std::log10(p)) : std::string("-99.000000"));
            for (int word : gram) arpa << ' ' << names[static_cast<std::size_t>(word)];
            if (k < order) {
                auto found = backoff[static_cast<std::size_t>(k)].find(gram);
                if (found != backoff[static_cast<std::size_t>(k)].end()) arpa << ' ' << formatNumber(std::log10(std::max(found->second, 1e-10)));
            }
            arpa << '\n';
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
