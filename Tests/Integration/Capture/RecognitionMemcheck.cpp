// Run under valgrind's memcheck by the suite: the real recogniser decodes synthesised speech with
// a contextual list of every kind, then with a changed list, and must stay inside its memory
// (the library is not instrumented, so only memcheck sees its reads). Exits non-zero when
// recognition gives no text.

#include <cstdio>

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
    auto terms = testing::everyKindOfContextualTerm();
    for (const auto& utterance : utterances) {
        auto speech = testing::synthesizeSpeech(utterance.text, utterance.voice);
        if (!speech) {
            std::fprintf(stderr, "flite and sox are needed\n");
            return 2;
        }
        auto result = testing::recogniseAll(*recognizer, testing::toFloat(*speech), terms);
        if (!result || result->text.empty()) {
            std::fprintf(stderr, "no text for \"%s\"\n", utterance.text);
            return 1;
        }
        std::printf("%s: %s\n", utterance.voice, result->text.c_str());
        // The next dictation brings other words, so the search is rebuilt around new entries.
        terms.resize(terms.size() / 2);
        terms.push_back("Zorbinator");
        terms.push_back("quuxify");
    }
    return 0;
}
