// Run under valgrind's memcheck by the suite: the real recogniser decodes synthesised speech with
// a contextual list of every kind, then with lists changed by new words, by known words and to
// none, and must stay inside its memory
// (the library is not instrumented, so only memcheck sees its reads). Exits non-zero when
// recognition gives no text.

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Speech/PocketSphinxRecognizer.hpp"
#include "ContextualTerms.hpp"
#include "Recognise.hpp"
#include "SynthesizedSpeech.hpp"

int main()
{
    using namespace orvane;
    struct Utterance {
        const char* text;
        const char* voice;
    };
    const Utterance utterances[] = {
        {"build the docker image and push it to github", "slt"},
        {"run main dot py with dash dash verbose", "awb"},
    };
    PocketSphinxEngine engine;
    if (!engine.modelInstalled()) {
        std::fprintf(stderr, "the speech model is not installed\n");
        return 2;
    }
    auto recognizer = engine.recognizer("en-US");
    const auto everyKind = testing::everyKindOfContextualTerm();
    std::vector<std::string> half(everyKind.begin(), everyKind.begin() + static_cast<std::ptrdiff_t>(everyKind.size() / 2));
    std::vector<std::string> invented = half;
    invented.push_back("Zorbinator");
    invented.push_back("quuxify");
    // New words rebuild the search; words it holds already only replace the contextual model; a
    // change of domain changes the domain model's share.
    const std::vector<std::string>* lists[] = {&everyKind, &invented, &half, &half, nullptr};
    const SpeechDomain domains[] = {SpeechDomain::coding, SpeechDomain::prose, SpeechDomain::prose,
                                    SpeechDomain::coding, SpeechDomain::prose};
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        const auto& utterance = utterances[i % std::size(utterances)];
        auto speech = testing::synthesizeSpeech(utterance.text, utterance.voice);
        if (!speech) {
            std::fprintf(stderr, "flite and sox are needed\n");
            return 2;
        }
        auto result = testing::recogniseAll(*recognizer, testing::toFloat(*speech), lists[i] ? *lists[i] : std::vector<std::string>{},
                                                domains[i]);
        if (!result || result->text.empty()) {
            std::fprintf(stderr, "no text for \"%s\"\n", utterance.text);
            return 1;
        }
        std::printf("%s: %s\n", utterance.voice, result->text.c_str());
    }
    return 0;
}
