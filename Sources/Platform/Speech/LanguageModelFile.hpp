#pragma once

// Writing language models in the recogniser's form.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct WeightedSentence {
    std::vector<std::string> words;   // lower-case, without sentence marks
    double weight = 1;
    std::size_t group = 0;            // sentences made from one template share a group
};

// The ARPA text of a bigram model with absolute discounting over the sentences, each between
// sentence marks. Every sentence's words and the extra words get an add-one unigram, so no
// listed word is impossible; sentences of weight zero or less and empty ones are left out.
std::string discountedBigramModel(const std::vector<WeightedSentence>& sentences,
                                  const std::vector<std::string>& extraWords = {});

// The ARPA text of a bigram model of contextual terms, each sentence one way of saying a term.
// Only a sentence's first word has a share of its own; its later words and the sentence's end
// have one only after the word before them, so a term is favoured only as said in full from its
// first word, and after any other word its pieces ("py" of "main dot py") and the end of the
// dictation gain next to nothing. With `unknownHistoryBackoff` (a log10 weight), a term after a
// word of no term is that much weaker than at the start of the dictation or within a term.
std::string contextualTermModel(const std::vector<WeightedSentence>& sentences,
                                std::optional<double> unknownHistoryBackoff = std::nullopt);

// The ARPA text of an interpolated Kneser-Ney model of the given order (2 or 3) over the
// sentences, each between sentence marks: lower orders count the distinct words before an n-gram
// rather than its occurrences, and each order's discount comes from its counts of counts. Every
// history's probabilities sum to one. With `unknownHistoryBackoff` (a log10 weight), the model also
// has "<UNK>", never said itself, as the history that stands for any word it never saw: what it
// predicts after such a word is its unigram probability scaled by that weight. With `maxCount`, no
// n-gram counts more than that many times within one group of sentences, however often they repeat
// it, and the groups' counts add up: for sentences made from templates, where a count within a
// template says how many times it was filled in, and one across templates how widely a phrase is said.
std::string kneserNeyModel(const std::vector<WeightedSentence>& sentences, int order = 3,
                           std::optional<double> unknownHistoryBackoff = std::nullopt,
                           std::optional<double> maxCount = std::nullopt);

// Reads an ARPA text model and writes it as a binary model the recogniser loads; the error text
// when the model does not parse or the file cannot be written.
std::optional<std::string> writeBinaryLanguageModel(const std::string& arpa, const std::filesystem::path& output);

} // namespace orvane
