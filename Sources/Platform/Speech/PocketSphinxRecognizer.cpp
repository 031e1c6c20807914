#include "Platform/Speech/PocketSphinxRecognizer.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <variant>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <pocketsphinx.h>

#include "Base/FileDescriptor.hpp"
#include "Base/SpscRing.hpp"
#include "Platform/Speech/LanguageModelFile.hpp"
#include "Platform/Speech/LetterToSound.hpp"
#include "Platform/Speech/SpokenTerms.hpp"

namespace orvane {

namespace {

// Bounds on what one dictation's contextual strings may cost: longer strings and words are not
// words anyone says, and the search is rebuilt over at most this many words.
constexpr std::size_t maxContextLength = 200;
constexpr std::size_t maxWordLength = 40;
constexpr std::size_t maxContextWords = 2000;
constexpr std::size_t ringCapacity = 16000 * 30;

bool isFiller(const std::string& word)
{
    return word.empty() || word[0] == '<' || word[0] == '[' || word[0] == '+';
}

// "to(2)" names the second pronunciation of "to".
std::string baseWord(const char* word)
{
    std::string w = word ? word : "";
    auto paren = w.find('(');
    if (paren != std::string::npos && !w.empty() && w.back() == ')') w.erase(paren);
    return w;
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        if (c == ' ') {
            if (!current.empty()) out.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

// A name for an open file that opens that same file again, whatever its path names by then.
std::string descriptorPath(const FileDescriptor& file) { return "/proc/self/fd/" + std::to_string(file.get()); }

std::string join(const std::vector<std::string>& pieces)
{
    std::string out;
    for (const auto& piece : pieces) {
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

} // namespace

std::filesystem::path domainLanguageModelFile(const std::filesystem::path& folder) { return folder / "en-us-domain.lm.bin"; }
std::filesystem::path domainDictionaryFile(const std::filesystem::path& folder) { return folder / "en-us-domain.dict"; }

std::filesystem::path domainModelFolderFor(const std::filesystem::path& program)
{
    std::error_code error;
    auto folder = program.parent_path();
    for (int level = 0; level < 5 && !folder.empty(); ++level) {
        const auto candidate = folder / "share" / "orvane";
        if (std::filesystem::exists(domainLanguageModelFile(candidate), error)) return candidate;
        if (folder == folder.root_path()) break;
        folder = folder.parent_path();
    }
    return {};
}

struct PocketSphinxEngine::Decoder {
    std::mutex mutex;   // one utterance at a time
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    ngram_model_t* general = nullptr;   // our own reference to the installed model
    ngram_model_t* domain = nullptr;    // instructions to coding agents, when installed
    std::vector<std::pair<std::string, std::string>> domainEntries;   // our pronunciations of its words
    std::set<std::string> domainWords;                                  // the words of those
    bool domainWordsAdded = false;
    std::string searchName;             // the decoder's one language-model search
    ngram_model_t* active = nullptr;    // the set the search was built over, none for the installed model alone
    std::vector<ngram_model_t*> retired;   // contextual models swapped out of `active`, which still names their words
    std::optional<std::string> appliedContext;   // none before the first utterance
    SpeechDomain domainOfSet = SpeechDomain::prose;   // whose share of the domain model `active` gives
    std::map<std::string, std::string> spelling;   // recognised lower-case word → the user's spelling
    std::vector<std::vector<std::string>> termForms;   // how the contextual terms are said, in lower-case words
    std::set<std::string> addedWords;              // words put into the dictionary for a context
    PocketSphinxOptions options;

    ~Decoder()
    {
        if (ps) ps_free(ps);
        releaseSet();
        if (domain) ngram_model_free(domain);
        if (general) ngram_model_free(general);
        if (config) cmd_ln_free_r(config);
    }

    bool load()
    {
        if (ps) return true;
        // The library keeps its log file and parts of its set-up in globals: decoders load one at a time.
        static std::mutex loading;
        std::lock_guard lock(loading);
        const std::string hmm = (options.modelFolder / "en-us").string();
        const std::string lm = (options.modelFolder / "en-us.lm.bin").string();
        const std::string dict = (options.modelFolder / "cmudict-en-us.dict").string();
        // The general model is mapped, not read into the heap: no word is ever added to it, and only
        // the pages scoring touches become resident, which keeps the idle app small.
        // Written without the locale, which could make the decimal point a comma.
        char wip[32] = {}, lw[32] = {}, maxwpf[32] = {};
        std::to_chars(wip, wip + sizeof wip - 1, options.wordInsertionPenalty);
        std::to_chars(lw, lw + sizeof lw - 1, options.languageWeight);
        std::to_chars(maxwpf, maxwpf + sizeof maxwpf - 1, options.maxWordsPerFrame);
        // The library's default beams stay. Widened to 1e-64 they took 0.4 points off the tuning
        // sentences' word errors, at 1.8 times the processor time (a second of speech in 0.56 s
        // rather than 0.31 s here), too little headroom for decoding while the user speaks on a
        // slower machine; 1e-56 changed no word.
        config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                             dict.c_str(), "-logfn", "/dev/null", "-fwdflat", options.flatPass ? "yes" : "no", "-mmap", "yes",
                             "-wip", wip, "-lw", lw, "-maxwpf", maxwpf, nullptr);
        if (!config) return false;
        ps = ps_init(config);
        if (!ps) return false;
        // The decoder's own name for its first search; asking it with ps_get_search leaks in this
        // library version, so the name is tried first.
        searchName = "_default";
        ngram_model_t* model = ps_get_lm(ps, searchName.c_str());
        if (!model) {
            const char* search = ps_get_search(ps);
            searchName = search ? search : "";
            model = ps_get_lm(ps, searchName.c_str());
        }
        if (!model) return false;
        // A search wraps its model in a set of one, mapped onto the whole dictionary; the bias set
        // is built over the model itself, so that only its own words and the contextual ones count.
        ngram_model_set_iter_t* models = ngram_model_set_iter(model);
        if (!models) return false;
        const char* name = nullptr;
        general = ngram_model_retain(ngram_model_set_iter_model(models, &name));
        ngram_model_set_iter_free(models);
        if (!general) return false;
        loadDomain();
        return true;
    }

    // A missing or unreadable domain model leaves recognition as it was without it. Both files are
    // opened only as regular files and without blocking: a FIFO in their place would otherwise hold
    // this utterance, and every later one, in open for good. The library and the stream then read
    // the opened file itself through its descriptor, so nothing can swap it in between.
    void loadDomain()
    {
        if (!options.domainModel) return;
        std::error_code error;
        const auto folder = !options.domainModelFolder.empty() ? options.domainModelFolder
                            : domainModelFolderFor(std::filesystem::read_symlink("/proc/self/exe", error));
        if (folder.empty()) return;
        auto model = openRegularFile(domainLanguageModelFile(folder), O_RDONLY);
        auto entries = openRegularFile(domainDictionaryFile(folder), O_RDONLY);
        auto* modelFile = std::get_if<FileDescriptor>(&model);
        auto* entriesFile = std::get_if<FileDescriptor>(&entries);
        if (!modelFile || !entriesFile) return;
        domain = ngram_model_read(config, descriptorPath(*modelFile).c_str(), NGRAM_AUTO, ps_get_logmath(ps));
        if (!domain) return;
        std::ifstream dictionary(descriptorPath(*entriesFile));
        std::string line;
        while (std::getline(dictionary, line)) {
            const auto space = line.find(' ');
            if (space == std::string::npos || space == 0 || space + 1 >= line.size()) continue;
            domainEntries.emplace_back(line.substr(0, space), line.substr(space + 1));
            domainWords.insert(baseWord(domainEntries.back().first.c_str()));
        }
    }

    // Our pronunciations join the dictionary's: a known word gets them as further readings.
    void addDomainWords()
    {
        if (domainWordsAdded) return;
        domainWordsAdded = true;
        for (const auto& [entry, phones] : domainEntries) {
            const std::string word = baseWord(entry.c_str());
            const auto known = readings(word);
            if (std::find(known.begin(), known.end(), phones) != known.end()) continue;
            const std::string name = known.empty() ? word : word + "(" + std::to_string(known.size() + 1) + ")";
            ps_add_word(ps, name.c_str(), phones.c_str(), FALSE);
        }
    }

    std::string mapped(const std::string& word) const
    {
        auto it = spelling.find(word);
        return it == spelling.end() ? word : it->second;
    }

    // Every pronunciation the dictionary holds for the word.
    std::vector<std::string> readings(const std::string& word) const
    {
        std::vector<std::string> out;
        for (int i = 1; i < 20; ++i) {
            const std::string name = i == 1 ? word : word + "(" + std::to_string(i) + ")";
            char* phones = ps_lookup_word(ps, name.c_str());
            if (!phones) break;
            out.emplace_back(phones);
            ckd_free(phones);
        }
        return out;
    }

    // The recognised words, those that sound like a term's written as the term's, in the user's spelling.
    std::vector<std::string> mappedWords(std::vector<std::string> heard) const
    {
        if (!termForms.empty())
            heard = SpokenTerms::asSaid(std::move(heard), termForms, [this](const std::string& w) { return readings(w); });
        for (auto& w : heard) w = mapped(w);
        return heard;
    }

    std::string mappedText(const char* hyp) const { return join(mappedWords(words(hyp ? hyp : ""))); }

    // The contextual words become a small bigram model of their own (each string a sentence of its
    // words), interpolated with the installed one; words the dictionary lacks get pronunciations
    // from it or from LetterToSound. Nothing is ever added to a loaded model: this library version
    // reads past a trie model's tables when a word added after loading is looked up as history.
    // The search is rebuilt only when the words change.
    void applyContext(const std::vector<std::string>& contextualStrings, SpeechDomain domain)
    {
        // A change of domain only reweighs the set, in microseconds: the search reads the weights
        // afresh for every word it scores.
        if (domain != domainOfSet) {
            domainOfSet = domain;
            if (active) reweigh();
        }
        // Whether the installed dictionary or ours holds a word, for how a term is said.
        auto held = [&](const std::string& lower) { return domainWords.count(lower) || installedWord(lower); };
        std::vector<std::pair<std::string, std::vector<std::vector<SpokenWord>>>> phrases;
        // In prose a term is weaker after a word of no term than at the start of the dictation.
        const std::optional<double> unknownHistoryBackoff =
            domain == SpeechDomain::prose && options.proseContextBackoff < 0 ? std::optional<double>(options.proseContextBackoff)
                                                                             : std::nullopt;
        std::string key = unknownHistoryBackoff ? "prose\n" : "";
        for (const auto& phrase : contextualStrings) {
            if (phrase.size() > maxContextLength) continue;
            auto forms = SpokenTerms::forms(phrase, held);
            // Prose is biased towards terms said in full only ("main dot py", not "main py"): a
            // shorter form's words would replace a sentence's own words.
            if (domain == SpeechDomain::prose && forms.size() > 1) forms.resize(1);
            if (forms.empty()) continue;
            for (const auto& form : forms) {
                for (const auto& word : form) key += word.spelling + ' ';
                key += '\n';
            }
            key += '\n';
            phrases.emplace_back(phrase, std::move(forms));
        }
        if (key == appliedContext) return;
        appliedContext = key;
        spelling.clear();
        termForms.clear();

        std::set<std::string> known;   // words with a pronunciation
        std::vector<std::pair<std::string, std::string>> entries;   // dictionary word, phones
        std::vector<WeightedSentence> sentences;
        for (const auto& [phrase, forms] : phrases) {
            // A term's spelling belongs to the term: the parts of "API_KEY" stay plain words.
            const auto& first = forms.front();
            if (forms.size() == 1 && first.size() == 1 && first[0].spelling == phrase && first[0].word != phrase &&
                !(onlyInitialCapital(first[0].word, first[0].spelling) && installedWord(first[0].word))) {
                spelling.emplace(first[0].word, first[0].spelling);
            }
            for (const auto& form : forms) {
                WeightedSentence sentence;
                for (const auto& [lower, original] : form) {
                    if (lower.size() > maxWordLength) {
                        sentence.words.clear();
                        break;
                    }
                    if (!known.count(lower) && known.size() < maxContextWords && pronounce(lower, original, entries)) {
                        known.insert(lower);
                    }
                    if (!known.count(lower)) {
                        sentence.words.clear();
                        break;
                    }
                    sentence.words.push_back(lower);
                }
                // The ways of saying one term share its weight.
                sentence.weight = 1.0 / static_cast<double>(forms.size());
                if (sentence.words.empty()) continue;
                termForms.push_back(sentence.words);
                sentences.push_back(std::move(sentence));
            }
        }

        ngram_model_t* context = sentences.empty() ? nullptr : readModel(contextualTermModel(sentences, unknownHistoryBackoff));
        // Rebuilding the search costs a few hundred milliseconds while the dictation's audio waits;
        // when every word is one the search already holds, only the contextual model is swapped.
        if (entries.empty() && swapContext(context, sentences)) return;

        // A word joins the dictionary while no language-model search exists, so that the library
        // does not add it to a loaded model too.
        ps_unset_search(ps, searchName.c_str());
        releaseSet();
        for (const auto& [word, phones] : entries) ps_add_word(ps, word.c_str(), phones.c_str(), FALSE);

        ngram_model_t* set = interpolated(context);
        if (context) ngram_model_free(context);   // the set holds its own reference
        // The search takes its own reference to its model.
        if (!set || ps_set_lm(ps, searchName.c_str(), set) != 0) {
            if (set) spelling.clear();
            if (set) ngram_model_free(set);
            set = interpolated(nullptr);
            if (!set || ps_set_lm(ps, searchName.c_str(), set) != 0) {
                if (set) ngram_model_free(set);
                set = nullptr;
                ps_set_lm(ps, searchName.c_str(), general);
            }
        }
        active = set;
        ps_set_search(ps, searchName.c_str());
    }

    void releaseSet()
    {
        if (active) ngram_model_free(active);
        active = nullptr;
        for (auto* model : retired) ngram_model_free(model);
        retired.clear();
    }

    // Replaces the contextual model inside the search's set; false when the search must be rebuilt:
    // no set, a word the set has never held, which the search's tree lacks, or many models retired.
    bool swapContext(ngram_model_t* context, const std::vector<WeightedSentence>& sentences)
    {
        constexpr std::size_t maxRetired = 32;
        if (!active || retired.size() >= maxRetired) return false;
        const int32 unknown = ngram_unknown_wid(active);
        for (const auto& sentence : sentences) {
            for (const auto& word : sentence.words) {
                if (ngram_wid(active, word.c_str()) == unknown) return false;
            }
        }
        // The set's words are the strings of its models: a removed model lives as long as the set.
        if (ngram_model_t* old = ngram_model_set_remove(active, contextName, TRUE)) retired.push_back(old);
        if (context) ngram_model_set_add(active, context, contextName, 1.0f, TRUE);   // the set takes our reference
        reweigh();
        return true;
    }

    // Gives the models of `active` their shares.
    void reweigh()
    {
        std::vector<const char*> names;
        std::vector<float> weights;
        for (const auto& [name, weight] : shares(ngram_model_set_lookup(active, contextName) != nullptr)) {
            names.push_back(name);
            weights.push_back(weight);
        }
        ngram_model_set_interp(active, names.data(), weights.data());
    }

    static constexpr const char* generalName = "general";
    static constexpr const char* domainName = "domain";
    static constexpr const char* contextName = "context";

    // Each present model's share of the interpolation, the installed model's first.
    std::vector<std::pair<const char*, float>> shares(bool withContext) const
    {
        std::vector<std::pair<const char*, float>> out{{generalName, 1.0f}};
        if (domain) {
            out.emplace_back(domainName, domainOfSet == SpeechDomain::coding ? options.domainWeight : options.proseDomainWeight);
        }
        if (withContext) {
            out.emplace_back(contextName, domainOfSet == SpeechDomain::coding ? options.contextWeight : options.proseContextWeight);
        }
        for (std::size_t i = 1; i < out.size(); ++i) out[0].second -= out[i].second;
        out[0].second = std::max(out[0].second, 0.01f);
        return out;
    }

    // The installed model with the domain model and the contextual words' model, those present;
    // none when the installed model serves alone.
    ngram_model_t* interpolated(ngram_model_t* context)
    {
        addDomainWords();
        if (!domain && !context) return nullptr;
        std::vector<ngram_model_t*> models{general};
        if (domain) models.push_back(domain);
        if (context) models.push_back(context);
        std::vector<char*> names;
        std::vector<float> weights;
        for (const auto& [name, weight] : shares(context != nullptr)) {
            names.push_back(const_cast<char*>(name));
            weights.push_back(weight);
        }
        return ngram_model_set_init(config, models.data(), names.data(), weights.data(), static_cast<int32>(models.size()));
    }

    // A capital initial on a word the installed dictionary knows says nothing of the word: on screen
    // it is as often a sentence's first word ("The") as a name, and as a spelling it would capitalise
    // that word all through the dictation. Such a term still biases what is heard.
    static bool onlyInitialCapital(const std::string& lower, const std::string& original)
    {
        return !original.empty() && std::isupper(static_cast<unsigned char>(original[0])) &&
               original.compare(1, std::string::npos, lower, 1, std::string::npos) == 0;
    }

    // In the installed dictionary, not added for an earlier context.
    bool installedWord(const std::string& lower)
    {
        if (addedWords.count(lower)) return false;
        char* phones = ps_lookup_word(ps, lower.c_str());
        if (!phones) return false;
        ckd_free(phones);
        return true;
    }

    // Adds the word's missing dictionary entries to `entries`; false when it has no pronunciation.
    bool pronounce(const std::string& lower, const std::string& original,
                   std::vector<std::pair<std::string, std::string>>& entries)
    {
        char* knownPhones = ps_lookup_word(ps, lower.c_str());
        if (knownPhones) {
            ckd_free(knownPhones);
            return true;
        }
        auto prons = LetterToSound::pronunciations(original);
        if (!prons.empty()) addedWords.insert(lower);
        for (std::size_t i = 0; i < prons.size(); ++i) {
            entries.emplace_back(i == 0 ? lower : lower + "(" + std::to_string(i + 1) + ")", prons[i]);
        }
        return !prons.empty();
    }

    // The library reads models from files only: the text goes through an unnamed in-memory file.
    ngram_model_t* readModel(const std::string& arpa)
    {
        int fd = memfd_create("orvane-context-lm", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        std::size_t written = 0;
        while (written < arpa.size()) {
            ssize_t n = ::write(fd, arpa.data() + written, arpa.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ngram_model_t* model = nullptr;
        if (written == arpa.size()) {
            const std::string path = "/proc/self/fd/" + std::to_string(fd);
            model = ngram_model_read(config, path.c_str(), NGRAM_ARPA, ps_get_logmath(ps));
        }
        ::close(fd);
        return model;
    }

    SpeechResult finalResult()
    {
        SpeechResult result;
        result.isFinal = true;
        int32 score = 0;
        result.text = mappedText(ps_get_hyp(ps, &score));
        logmath_t* logmath = ps_get_logmath(ps);
        std::vector<std::string> segmentWords;
        for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
            std::string word = baseWord(ps_seg_word(seg));
            if (isFiller(word)) continue;
            int32 ascr = 0, lscr = 0, lback = 0;
            double posterior = logmath_exp(logmath, ps_seg_prob(seg, &ascr, &lscr, &lback));
            segmentWords.push_back(std::move(word));
            result.segments.push_back({{}, std::clamp(posterior, 0.0, 1.0), {}});
        }
        segmentWords = mappedWords(std::move(segmentWords));
        for (std::size_t i = 0; i < segmentWords.size(); ++i) result.segments[i].text = segmentWords[i];
        result.transcriptions.push_back(result.text);
        int count = 0;
        ps_nbest_t* nbest = ps_nbest(ps);
        for (; nbest && count < 10; nbest = ps_nbest_next(nbest), ++count) {
            int32 nbestScore = 0;
            std::string hyp = mappedText(ps_nbest_hyp(nbest, &nbestScore));
            if (hyp.empty()) continue;
            if (std::find(result.transcriptions.begin(), result.transcriptions.end(), hyp) == result.transcriptions.end()) {
                result.transcriptions.push_back(hyp);
            }
            // Position-wise differences of equally long hypotheses are the segments' alternatives.
            auto alternative = words(hyp);
            if (alternative.size() != result.segments.size()) continue;
            for (std::size_t i = 0; i < alternative.size(); ++i) {
                auto& segment = result.segments[i];
                if (alternative[i] != segment.text &&
                    std::find(segment.alternatives.begin(), segment.alternatives.end(), alternative[i]) == segment.alternatives.end()) {
                    segment.alternatives.push_back(alternative[i]);
                }
            }
        }
        if (nbest) ps_nbest_free(nbest);
        if (result.transcriptions.size() > 5) result.transcriptions.resize(5);
        return result;
    }
};

namespace {

// What a task's thread and its handle share; the thread keeps it alive after the handle is gone.
struct TaskState {
    std::shared_ptr<PocketSphinxEngine::Decoder> decoder;
    std::vector<std::string> contextualStrings;
    SpeechDomain domain = SpeechDomain::prose;
    SpeechResultHandler handler;

    SpscRing<int16> ring{ringCapacity};   // the audio thread produces, the recognition thread consumes
    std::atomic<bool> ended{false};
    std::atomic<bool> cancelled{false};
    std::mutex wakeMutex;
    std::condition_variable wake;
    std::mutex handlerMutex;    // held while the handler runs, so cancel() can wait for it
    std::mutex takenMutex;              // guards the two below
    std::function<void()> audioTaken;   // run once the ring is drained after the end of audio
    bool drained = false;               // every sample up to the end of audio is decoded

    void run();
    void deliver(const std::optional<SpeechResult>& result, const std::optional<std::string>& error)
    {
        std::lock_guard lock(handlerMutex);
        if (cancelled.load()) return;
        handler(result, error);
    }
};

void TaskState::run()
{
    auto& d = *decoder;
    std::lock_guard utterance(d.mutex);
    if (cancelled.load()) return;
    if (!d.load()) {
        deliver(std::nullopt, std::string("the speech model could not be loaded"));
        return;
    }
    d.applyContext(contextualStrings, domain);
    if (ps_start_utt(d.ps) < 0) {
        deliver(std::nullopt, std::string("recognition could not start"));
        return;
    }
    std::string lastPartial;
    std::size_t sinceLastPartial = 0;
    const std::size_t partialSamples = static_cast<std::size_t>(d.options.partialInterval * 16000);
    std::vector<int16> chunk(4096);
    for (;;) {
        if (cancelled.load()) {
            ps_end_utt(d.ps);
            return;
        }
        const bool endSeen = ended.load(std::memory_order_acquire);
        std::size_t available = ring.size();
        while (available > 0 && !cancelled.load()) {
            const std::size_t n = ring.pop(chunk.data(), std::min(available, chunk.size()));
            ps_process_raw(d.ps, chunk.data(), n, FALSE, FALSE);
            available -= n;
            sinceLastPartial += n;
            if (sinceLastPartial >= partialSamples) {
                sinceLastPartial = 0;
                int32 score = 0;
                std::string text = d.mappedText(ps_get_hyp(d.ps, &score));
                if (text != lastPartial) {
                    lastPartial = text;
                    SpeechResult partial;
                    partial.text = text;
                    deliver(partial, std::nullopt);
                }
            }
        }
        if (endSeen && ring.size() == 0) break;
        std::unique_lock lock(wakeMutex);
        wake.wait_for(lock, std::chrono::milliseconds(10));
    }
    // Every sample is in: the text so far covers the whole dictation, so a final result that comes
    // too late still leaves all of it behind.
    int32 score = 0;
    const std::string forwardText = d.mappedText(ps_get_hyp(d.ps, &score));
    if (forwardText != lastPartial && !forwardText.empty()) {
        SpeechResult partial;
        partial.text = forwardText;
        deliver(partial, std::nullopt);
    }
    std::function<void()> taken;
    {
        std::lock_guard lock(takenMutex);
        drained = true;
        taken = std::move(audioTaken);
    }
    if (taken && !cancelled.load()) taken();
    ps_end_utt(d.ps);
    if (cancelled.load()) return;
    SpeechResult final = d.finalResult();
    // The last search builds a lattice of the words that survived pruning; when it finds no path
    // through them to the end, the library answers with no text at all. The forward pass's own
    // best text, taken once every sample was in, is then the dictation's text.
    if (final.text.empty() && !forwardText.empty()) {
        final.text = forwardText;
        final.segments.clear();
        final.transcriptions = {forwardText};
    }
    deliver(final, std::nullopt);
}

class PocketSphinxTask : public SpeechRecognitionTask {
public:
    explicit PocketSphinxTask(std::shared_ptr<TaskState> state) : state_(std::move(state))
    {
        thread_ = std::thread([s = state_] { s->run(); });
    }
    ~PocketSphinxTask() override { cancel(); }

    void append(const float* samples, std::size_t count) override
    {
        auto& s = *state_;
        if (s.ended.load(std::memory_order_relaxed)) return;
        // A full ring drops the rest.
        s.ring.push(samples, count, [](float v) { return static_cast<int16>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); });
    }

    void endAudio(std::function<void()> audioTaken) override
    {
        if (audioTaken) {
            std::unique_lock lock(state_->takenMutex);
            if (state_->drained) {
                lock.unlock();
                audioTaken();
            } else {
                state_->audioTaken = std::move(audioTaken);
            }
        }
        state_->ended.store(true, std::memory_order_release);
        state_->wake.notify_all();
    }

    void cancel() override
    {
        if (!thread_.joinable()) return;
        state_->cancelled.store(true);
        state_->wake.notify_all();
        if (std::this_thread::get_id() == thread_.get_id()) {
            // Called from the handler: the thread finishes on its own.
            thread_.detach();
            return;
        }
        { std::lock_guard wait(state_->handlerMutex); }
        thread_.join();
    }

private:
    std::shared_ptr<TaskState> state_;
    std::thread thread_;
};

class PocketSphinxRecognizer : public SpeechRecognizer {
public:
    PocketSphinxRecognizer(std::shared_ptr<PocketSphinxEngine::Decoder> decoder, bool available)
        : decoder_(std::move(decoder)), available_(available) {}

    bool isAvailable() override { return available_; }

    std::unique_ptr<SpeechRecognitionTask> startTask(const std::vector<std::string>& contextualStrings,
                                                     SpeechDomain domain, SpeechResultHandler handler) override
    {
        auto state = std::make_shared<TaskState>();
        state->decoder = decoder_;
        state->contextualStrings = contextualStrings;
        state->domain = domain;
        state->handler = std::move(handler);
        return std::make_unique<PocketSphinxTask>(std::move(state));
    }

private:
    std::shared_ptr<PocketSphinxEngine::Decoder> decoder_;
    bool available_;
};

} // namespace

std::shared_ptr<SpeechEngine> makeSystemSpeechEngine()
{
    auto engine = std::make_shared<PocketSphinxEngine>();
    engine->prewarm();
    return engine;
}

PocketSphinxEngine::PocketSphinxEngine(PocketSphinxOptions options) : options_(std::move(options)) {}

PocketSphinxEngine::~PocketSphinxEngine() = default;

bool PocketSphinxEngine::modelInstalled() const
{
    std::error_code error;
    return std::filesystem::exists(options_.modelFolder / "en-us" / "mdef", error) &&
           std::filesystem::exists(options_.modelFolder / "en-us.lm.bin", error) &&
           std::filesystem::exists(options_.modelFolder / "cmudict-en-us.dict", error);
}

std::vector<CaptureLocale> PocketSphinxEngine::supportedLocales()
{
    if (!modelInstalled()) return {};
    return {{"en-US", true}};
}

std::shared_ptr<SpeechRecognizer> PocketSphinxEngine::recognizer(const std::string& localeIdentifier)
{
    // The one model serves US English; other English locales are better served by it than by none.
    std::string language = localeIdentifier.substr(0, localeIdentifier.find_first_of("-_"));
    for (auto& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (language != "en" || !modelInstalled()) return nullptr;
    std::lock_guard lock(mutex_);
    if (!decoder_) {
        decoder_ = std::make_shared<Decoder>();
        decoder_->options = options_;
    }
    return std::make_shared<PocketSphinxRecognizer>(decoder_, true);
}

void PocketSphinxEngine::prewarm()
{
    if (!modelInstalled()) return;
    std::shared_ptr<Decoder> decoder;
    {
        std::lock_guard lock(mutex_);
        if (!decoder_) {
            decoder_ = std::make_shared<Decoder>();
            decoder_->options = options_;
        }
        decoder = decoder_;
    }
    std::thread([decoder] {
        std::lock_guard utterance(decoder->mutex);
        decoder->load();
    }).detach();
}

SpeechAccess PocketSphinxEngine::access() { return modelInstalled() ? SpeechAccess::granted : SpeechAccess::modelMissing; }

} // namespace orvane
