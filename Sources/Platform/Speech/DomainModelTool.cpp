// Builds the domain language model from the built part of our corpus, at build time:
//   orvane-domain-model <pronouncing dictionary> <output folder>
// writes the binary model and, for the words the dictionary lacks or says otherwise, their
// pronunciations (ours, else read from the spelling).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Platform/Speech/DomainCorpus.hpp"
#include "Platform/Speech/LanguageModelFile.hpp"
#include "Platform/Speech/LetterToSound.hpp"
#include "Platform/Speech/PocketSphinxRecognizer.hpp"

int main(int argc, char** argv)
{
    using namespace orvane;
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvane-domain-model <pronouncing dictionary> <output folder>\n");
        return 2;
    }
    std::set<std::string> known;
    {
        std::ifstream dictionary(argv[1]);
        if (!dictionary) {
            std::fprintf(stderr, "orvane-domain-model: cannot read %s\n", argv[1]);
            return 1;
        }
        std::string line;
        while (std::getline(dictionary, line)) {
            const auto space = line.find(' ');
            if (space == 0 || space == std::string::npos || line.find_first_not_of(' ', space) == std::string::npos)
                continue;
            auto word = line.substr(0, space);
            if (auto paren = word.find('('); paren != std::string::npos) word.erase(paren);
            known.insert(word);
        }
    }
    // A wrong path or an emptied file would have every word read from its spelling, against no
    // dictionary the recogniser loads: the build stops here rather than install that model.
    if (known.empty()) {
        std::fprintf(stderr, "orvane-domain-model: %s holds no pronunciations\n", argv[1]);
        return 1;
    }

    std::vector<WeightedSentence> sentences;
    std::set<std::string> vocabulary;
    for (const auto& corpusSentence : DomainCorpus::sentences(CorpusPart::build)) {
        WeightedSentence sentence;
        sentence.group = corpusSentence.templateIndex;
        std::istringstream words(corpusSentence.spoken);
        for (std::string word; words >> word;) {
            vocabulary.insert(word);
            sentence.words.push_back(word);
        }
        sentences.push_back(std::move(sentence));
    }

    const std::filesystem::path folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The recogniser adds this model's probabilities to the installed model's, and after a word
    // this model never saw it would otherwise predict its own few hundred words at full strength:
    // prose then turns into commands ("walk" heard as "log").
    constexpr double unknownHistoryBackoff = -2.0;
    // A template's own words are repeated in every one of its sentences, a hundred times over, and
    // would leave next to nothing for any other way of going on after them: within one template each
    // n-gram counts at most twice, and the templates' counts add up, so that a phrase many templates
    // say ("add a", "run the") still outweighs one a single template repeats. Capped across all the
    // templates at once instead, the model lost the first words people say most: "add a note about"
    // was heard as "i dunno to but".
    constexpr double maxCount = 2.0;
    if (auto failure = writeBinaryLanguageModel(kneserNeyModel(sentences, 3, unknownHistoryBackoff, maxCount),
                                                domainLanguageModelFile(folder))) {
        std::fprintf(stderr, "orvane-domain-model: %s\n", failure->c_str());
        return 1;
    }

    std::ostringstream entries;
    std::set<std::string> ours;
    for (const auto& word : DomainCorpus::words()) {
        ours.insert(word.word);
        for (const auto& phones : word.pronunciations) entries << word.word << ' ' << phones << '\n';
    }
    for (const auto& word : vocabulary) {
        if (known.count(word) || ours.count(word)) continue;
        const auto readings = LetterToSound::pronunciations(word);
        if (readings.empty()) continue;
        std::fprintf(stderr, "orvane-domain-model: \"%s\" is read from its spelling\n", word.c_str());
        for (const auto& phones : readings) entries << word << ' ' << phones << '\n';
    }
    std::ofstream out(domainDictionaryFile(folder), std::ios::trunc);
    out << entries.str();
    if (!out) {
        std::fprintf(stderr, "orvane-domain-model: cannot write the pronunciations\n");
        return 1;
    }
    std::printf("%zu sentences, %zu words\n", sentences.size(), vocabulary.size());
    return 0;
}
