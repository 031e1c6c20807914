#pragma once

// Speech recognition with pocketsphinx and the installed US English model. One decoder per
// process, loaded on first use; each task runs on its own thread and holds the decoder for its
// utterance. The installed model is interpolated with our model of what people say to coding
// agents (built with the program) and with a small model of the contextual words, which get
// pronunciations from the dictionary, ours, or, for words neither has, LetterToSound.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Speech/SpeechRecognizer.hpp"

namespace orvane {

struct PocketSphinxOptions {
    std::filesystem::path modelFolder = "/usr/share/pocketsphinx/model/en-us";

    // Our model of instructions to coding agents and its pronunciations; empty: looked for in
    // share/orvane beside the program's folder or one of its parents (an installed program, or any
    // program of a build tree). Without it the installed model and the contextual words serve alone.
    std::filesystem::path domainModelFolder;
    bool domainModel = true;

    // The shares of the interpolated probability; the installed model has the rest. The library
    // adds the models' probabilities after raising each to the language weight, so a share counts
    // only as its root: the model that knows a phrase all but decides it unless its share is tiny.
    // Word error rates on the tuning sentences stayed within half a point for domain weights from
    // 0.01 to 0.6, and 300 contextual words did better at 0.1 than at 0.25. Prose takes no share of
    // the domain model: any share let its commands replace prose words.
    float domainWeight = 0.3f;        // dictations into a terminal or code editor
    float proseDomainWeight = 0.0f;   // dictations into any other app
    float contextWeight = 0.1f;
    float proseContextWeight = 0.1f;   // the contextual words' share in dictations into other apps
    // In those, how much weaker (log10) a term is after a word of no term than at the start of the
    // dictation or within a term: at full strength a term took the place of prose words after any of
    // them ("i hope you have" as "i felt GitHub"). 0: as strong.
    float proseContextBackoff = -1.0f;
    // The decoder's word insertion penalty (the library's default is 0.65; above 1 favours more,
    // shorter words): 0.3 did best of 0.3, 0.65 and 2 with the domain model.
    float wordInsertionPenalty = 0.3f;
    // How much the language model counts against the acoustic one (the library's default is 6.5):
    // 5 did better on the tuning sentences, in prose and in coding, and is the only one of 5, 5.5,
    // 6 and 6.5 at which a dictionary leaks no term into the recognition tests' prose ("i hope you
    // have" as "i held GitHub"). Those are synthesised voices, which a lower weight, trusting the
    // sound more, may flatter against a real microphone. It widens the search, which the bound on
    // words per frame below keeps affordable.
    float languageWeight = 5.0f;
    // At most this many words may end in one frame (the library's default, -1, is no bound). At a
    // low language weight many more survive, and the lattice the final result is searched in grows
    // with them: unbounded, that last search took most of the ~280 ms from the end of audio to the
    // final, and on a busy machine outlasted the grace period, so a poorer partial text was typed.
    // 40 halves the wait and changed 4 words of the measured coding sentences; 30 cost prose words.
    int maxWordsPerFrame = 40;
    // Seconds of new audio between two partial results.
    double partialInterval = 0.25;
    // A second, flat pass over the whole utterance at its end: a little more accurate, but its cost
    // grows with the utterance, so long dictations would outlast the grace period after stop.
    bool flatPass = false;
};

// The domain model's files in a folder.
std::filesystem::path domainLanguageModelFile(const std::filesystem::path& folder);
std::filesystem::path domainDictionaryFile(const std::filesystem::path& folder);
// Where a program finds them: share/orvane beside its folder or one of its parents; empty when none.
std::filesystem::path domainModelFolderFor(const std::filesystem::path& program);

class PocketSphinxEngine : public SpeechEngine {
public:
    explicit PocketSphinxEngine(PocketSphinxOptions options = {});
    ~PocketSphinxEngine() override;

    std::vector<CaptureLocale> supportedLocales() override;
    std::shared_ptr<SpeechRecognizer> recognizer(const std::string& localeIdentifier) override;
    std::string defaultLocale() override { return "en-US"; }
    SpeechAccess access() override;

    bool modelInstalled() const;
    // Loads the model in the background, so the first dictation does not wait for it.
    void prewarm();

    struct Decoder;

private:
    PocketSphinxOptions options_;
    std::mutex mutex_;
    std::shared_ptr<Decoder> decoder_;
};

} // namespace orvane
