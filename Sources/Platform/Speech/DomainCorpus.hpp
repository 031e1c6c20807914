#pragma once

// The sentences people say to coding agents, made from templates and word lists of our own: what
// the domain language model is built from, and what its accuracy is measured on. Each template
// belongs to one part, so the measured sentences share no template with the built ones.

#include <string>
#include <vector>

namespace orvane {

enum class CorpusPart { build, tune, measure };

struct CorpusSentence {
    std::string spoken;    // the recogniser's words, lower-case, space-separated
    std::string written;   // what the user wants typed
    std::string said;      // what a speech synthesiser is given to say it
    CorpusPart part = CorpusPart::build;
    std::size_t templateIndex = 0;   // the template it was made from
};

// A word that the pronouncing dictionary lacks or says otherwise than people say it at a keyboard.
struct DomainWord {
    std::string word;
    std::vector<std::string> pronunciations;   // ARPAbet phones, most likely first
};

struct DomainCorpus {
    // Every sentence of every part, in the same order on every call.
    static std::vector<CorpusSentence> sentences();
    static std::vector<CorpusSentence> sentences(CorpusPart part);
    static const std::vector<DomainWord>& words();
    // What a synthesiser is given for the spoken words (tool names said the way people say them).
    static std::string said(const std::string& spoken);
    // The words `said` gives the synthesiser in other letters.
    static std::vector<std::string> respelled();
};

} // namespace orvane
