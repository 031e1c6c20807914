// Word error rate of dictation on synthesised speech, per stage: the recogniser alone, with the
// dictionary as contextual words, with the domain model as well, and after the session's cleanup
// (the minimal cleanup, then the cleanup pipeline with the dictionary as the dictation's bias
// words). Not a benchmark of speed: it prints tables.
//
// Sentences: prose written here, and instructions to coding agents from the corpus part that the
// domain model was not built from ("measure", the default; "tune" is the part weights are chosen
// on; "earlier" is the first set this measure had, written before the corpus; "terms" says each
// dictionary term in three sentences of its own, "terms-tune" in three others).
//
//   RecognitionAccuracy [--part measure|tune|earlier|terms|terms-tune] [--terms 0|30|300]
//                       [--domain-weight W] [--prose-domain-weight W] [--context-weight W]
//                       [--prose-context-weight W] [--prose-context-backoff LOG10] [--wip W] [--lw W] [--maxwpf N]
//                       [--domain-only] [--prose-only] [--as-prose] [--audio-cache FOLDER]
//                       [--list] [--cleanup-only] [voice ...]
//
// --domain-only decodes the domain stage alone (for choosing its weights; the terms' recall then
// with the domain model only); --as-prose dictates every sentence as prose, into an app that is no
// terminal or code editor (for the terms' recall there); --audio-cache keeps the synthesised speech
// between runs; --cleanup-only decodes nothing and measures the cleanup of the exact spoken words
// (with --list, the sentences it gets wrong). After the tables, each dictionary term's recall after
// cleanup, with and without the domain model.
// Voices are flite's (default slt, awb and rms), each measured on a thread of its own.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Base/Text.hpp"
#include "ContextualTerms.hpp"
#include "Platform/Speech/DomainCorpus.hpp"
#include "Platform/Speech/PocketSphinxRecognizer.hpp"
#include "Recognise.hpp"
#include "SynthesizedSpeech.hpp"
#include "ZuvavUde/CleanupPipeline.hpp"

namespace orvane {
namespace {

// The recogniser's stages are scored against `spoken` and the cleanup stages against `written`, so
// a sentence needs both even where they are the same text.
struct Sentence {
    std::string spoken;    // the recogniser's words
    std::string written;   // what the user wants typed
    std::string said;      // what the voice is given
    // Decides which row the sentence is counted in, and the speech domain unless a setting
    // overrides it; --prose-only leaves out the sentences where it is true.
    bool coding = false;
};

// Everyday prose, none of it in the corpus: the first ten are tuned on, the rest measured.
const char* const prose[] = {
    "could you move our call to friday afternoon",
    "i left my umbrella in the car again",
    "the kids loved the museum and want to go back",
    "dinner is at eight so do not be late",
    "my flight lands at noon on sunday",
    "we ran out of milk and coffee this morning",
    "happy birthday i hope you have a wonderful day",
    "the garden needs water before the heat wave",
    "i am sorry i missed your message yesterday",
    "the train was delayed by almost an hour",
    "thank you for the lovely flowers they made my week",
    "can we talk about the budget after lunch",
    "the doctor said to rest for a few days",
    "i will pick up the package on my way home",
    "our neighbours are having a party on saturday",
    "the hotel was quiet and the staff were friendly",
    "please remind me to call my sister tonight",
    "the new cafe on the corner makes great bread",
    "she finished the marathon in under four hours",
    "i need a new charger for my phone",
    "the movie was long but the ending was worth it",
    "let us meet at the library at ten",
    "the roads are icy so drive carefully",
    "my grandmother turns ninety next month",
    "we painted the kitchen a pale shade of green",
    "the concert sold out in a few minutes",
    "i forgot my password and cannot log in",
    "the price of the tickets went up again",
    "he always takes the dog for a walk after dinner",
    "the school closes early on wednesday",
    "i would love to hear more about your trip",
    "the meeting notes are attached to this email",
    "we should plant tomatoes and beans this spring",
    "the bakery opens at six every morning",
    "i am running a few minutes late",
    "the photos from the wedding look beautiful",
    "could you send me the address of the restaurant",
    "the storm knocked out the power for two hours",
    "my brother is moving to a new city in june",
    "the library has a great collection of old maps",
};

// The set this measure had first, written before the corpus: prose, then coding instructions.
const std::pair<const char*, const char*> earlier[] = {
    {"thanks for the quick reply i will look at it this afternoon", "thanks for the quick reply i will look at it this afternoon"},
    {"the meeting moved to thursday at three in the small room", "the meeting moved to thursday at three in the small room"},
    {"please send me the notes from yesterday", "please send me the notes from yesterday"},
    {"my account was locked after the update", "my account was locked after the update"},
    {"i think the new design looks much cleaner", "i think the new design looks much cleaner"},
    {"can you help me write a short summary for the team", "can you help me write a short summary for the team"},
    {"the key is under the mat by the front door", "the key is under the mat by the front door"},
    {"we should force ourselves to take a break", "we should force ourselves to take a break"},
    {"let me know if you need anything else", "let me know if you need anything else"},
    {"the report is late because the data came in on friday", "the report is late because the data came in on friday"},
    {"i will be working from home tomorrow morning", "i will be working from home tomorrow morning"},
    {"she gave a very verbose answer to a simple question", "she gave a very verbose answer to a simple question"},
    {"the docker at the port unloaded the ship", "the docker at the port unloaded the ship"},
    {"please book a table for four people at seven", "please book a table for four people at seven"},
    {"the weather was cold but the view was worth it", "the weather was cold but the view was worth it"},
    {"build the docker image and push it to github", "build the Docker image and push it to GitHub"},
    {"deploy the service to kubernetes after the tests pass", "deploy the service to Kubernetes after the tests pass"},
    {"connect to the postgres database and run the migration", "connect to the postgres database and run the migration"},
    {"install the package with npm and start the server", "install the package with npm and start the server"},
    {"run the script with dash dash verbose", "run the script with --verbose"},
    {"try it first with dash dash dry run", "try it first with --dry-run"},
    {"open main dot py and fix the import", "open main.py and fix the import"},
    {"rename the function to parse underscore config", "rename the function to parse_config"},
    {"read the api key from the environment", "read the API_KEY from the environment"},
    {"store the user id in the session", "store the user_id in the session"},
    {"add a test for the account id field", "add a test for the account_id field"},
    {"open a pull request on github when it builds", "open a pull request on GitHub when it builds"},
    {"restart the redis container with docker compose", "restart the Redis container with docker compose"},
    {"check the logs in grafana for errors", "check the logs in Grafana for errors"},
    {"use kubectl to list the pods", "use kubectl to list the pods"},
    {"the build fails on the typescript step", "the build fails on the TypeScript step"},
    {"commit the change and push to the main branch", "commit the change and push to the main branch"},
    {"run pytest on the parser module", "run pytest on the parser module"},
    {"update the readme with the new flags", "update the readme with the new flags"},
    {"add a dash dash help option to the command", "add a --help option to the command"},
    {"the server crashes when the database is empty", "the server crashes when the database is empty"},
    {"write a function that fetches the user profile", "write a function that fetches the user profile"},
    {"move the config into config dot yaml", "move the config into config.yaml"},
    {"delete the node modules folder and reinstall", "delete the node modules folder and reinstall"},
    {"show me the diff before you commit", "show me the diff before you commit"},
    {"use terraform to create the bucket", "use Terraform to create the bucket"},
    {"set the timeout to thirty seconds in the client", "set the timeout to thirty seconds in the client"},
    {"ask orvane to clean up the transcript", "ask Orvane to clean up the transcript"},
    {"the webpack build is too slow on my machine", "the webpack build is too slow on my machine"},
};
// Index of the first coding sentence in `earlier`: entries 0 to 14 are prose, 15 ("build the
// docker image") starts the coding ones. A prose sentence added to that list has to go before this
// point, and the number has to grow with it.
constexpr std::size_t earlierProse = 15;

// The user's dictionary: the project's own words, as the session gives them to the recogniser
// and to cleanup.
const std::vector<std::string> dictionary = {
    "Kubernetes", "PostgreSQL", "postgres", "Docker", "npm", "GitHub", "Redis", "Grafana", "kubectl", "TypeScript",
    "pytest", "Terraform", "webpack", "Orvane", "--verbose", "--dry-run", "--help", "--force", "parse_config",
    "API_KEY", "user_id", "account_id", "main.py", "config.yaml", "app.js", "README.md", "DATABASE_URL", "fetchUser",
    "migrate_db", "docker-compose.yml",
};

// How each dictionary term is said, for sentences of their own: each term is said in every one
// of the part's templates, so that its recall has enough samples.
const std::pair<const char*, const char*> spokenTerms[] = {
    {"Kubernetes", "kubernetes"}, {"PostgreSQL", "postgresql"}, {"postgres", "postgres"}, {"Docker", "docker"},
    {"npm", "npm"}, {"GitHub", "github"}, {"Redis", "redis"}, {"Grafana", "grafana"}, {"kubectl", "kubectl"},
    {"TypeScript", "typescript"}, {"pytest", "pytest"}, {"Terraform", "terraform"}, {"webpack", "webpack"},
    {"Orvane", "orvane"}, {"--verbose", "dash dash verbose"}, {"--dry-run", "dash dash dry run"},
    {"--help", "dash dash help"}, {"--force", "dash dash force"}, {"parse_config", "parse underscore config"},
    {"API_KEY", "api key"}, {"user_id", "user underscore id"}, {"account_id", "account underscore id"},
    {"main.py", "main dot py"}, {"config.yaml", "config dot yaml"}, {"app.js", "app dot js"},
    {"README.md", "readme dot md"}, {"DATABASE_URL", "database underscore url"}, {"fetchUser", "fetch user"},
    {"migrate_db", "migrate underscore db"}, {"docker-compose.yml", "docker compose yml"},
};
// Each template holds one {} where the term goes; sentencesOf cuts the text there. Three templates
// over the thirty entries of spokenTerms give 90 sentences a voice.
const char* const measuredTermTemplates[] = {"can you look at {} for me", "the problem is in {}",
                                             "please use {} from now on"};
// Kept apart from the measured templates, so that weights chosen on these sentences are not then
// scored on the same ones.
const char* const tunedTermTemplates[] = {"we talked about {} yesterday", "add a note about {}", "i think {} is fine"};

// Builds the contextual list with the dictionary first and other terms after it as filler. A count
// of 300 gives the 30 dictionary terms and up to 270 fillers, 10 gives the first ten of the
// dictionary, and zero or less gives an empty list.
std::vector<std::string> termsOf(int count)
{
    if (count <= 0) return {};
    std::vector<std::string> terms = dictionary;
    // Starts with the dictionary's own terms, so a filler that repeats one of them is passed over
    // and does not use up a place.
    std::set<std::string> seen(terms.begin(), terms.end());
    for (const auto& term : testing::everyKindOfContextualTerm()) {
        if (terms.size() >= static_cast<std::size_t>(count)) break;
        if (seen.insert(term).second) terms.push_back(term);
    }
    // Cuts the list only when the count is below the dictionary's size. Taking the smaller of the
    // two keeps resize from padding a short list with empty strings when the fillers run out.
    terms.resize(std::min(terms.size(), static_cast<std::size_t>(count)));
    return terms;
}

// Turns the name of a part into its sentences. "earlier", "terms" and "terms-tune" each have a
// branch of their own that returns at once; "tune" and every other name reach the end, where only
// "tune" selects the tuning half.
std::vector<Sentence> sentencesOf(const std::string& part)
{
    std::vector<Sentence> out;
    if (part == "earlier") {
        for (std::size_t i = 0; i < std::size(earlier); ++i) {
            // These sentences have no separate text for the voice, so the spoken words serve for
            // both.
            out.push_back({earlier[i].first, earlier[i].second, earlier[i].first, i >= earlierProse});
        }
        return out;
    }
    if (part == "terms" || part == "terms-tune") {
        // The outer loop goes over the templates and the inner one over the terms, so every term
        // is said once in each template.
        for (const char* pattern : part == "terms" ? measuredTermTemplates : tunedTermTemplates) {
            const std::string text = pattern;
            const auto slot = text.find("{}");
            for (const auto& [written, spoken] : spokenTerms) {
                // The slot is two characters wide, hence the + 2. With "the problem is in {}" and
                // the entry for --force, this gives "the problem is in dash dash force", and the
                // next line "the problem is in --force".
                const std::string said = text.substr(0, slot) + spoken + text.substr(slot + 2);
                const std::string typed = text.substr(0, slot) + written + text.substr(slot + 2);
                // The voice gets the sentence after DomainCorpus::said, while scoring uses the
                // plain spoken words. All of these count as coding, even where the template reads
                // like prose.
                out.push_back({said, typed, DomainCorpus::said(said), true});
            }
        }
        return out;
    }
    const bool tune = part == "tune";
    for (std::size_t i = 0; i < std::size(prose); ++i) {
        // Splits the forty prose sentences without overlap: for "tune" the comparison keeps
        // indices 0 to 9, otherwise 10 to 39.
        if ((i < 10) == tune) out.push_back({prose[i], prose[i], prose[i], false});
    }
    // The corpus sentences follow the prose and are all marked as coding, so each of these two
    // parts fills both rows of the table.
    for (auto& sentence : DomainCorpus::sentences(tune ? CorpusPart::tune : CorpusPart::measure)) {
        out.push_back({sentence.spoken, sentence.written, sentence.said, true});
    }
    return out;
}

// Lower-case words without sentence punctuation: what the measure compares.
std::vector<std::string> measureWords(const std::string& text)
{
    std::vector<std::string> words;
    // Lower-casing both sides means that "docker" for "Docker" is no error: the rate does not show
    // whether cleanup restored the capitals.
    for (const auto& piece : text::splitOnWhitespace(text::lowercased(text))) {
        // Punctuation is taken off the end only, so "main.py" and "--force" stay whole while
        // "lunch." becomes "lunch". A piece made of nothing but these marks ends up empty and is
        // not counted as a word.
        std::string word = piece;
        while (!word.empty() && std::strchr(".,;:!?\"'", word.back())) word.pop_back();
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

// A recogniser error would count as a sentence of wrong words and hide in the rate: stop instead.
std::string recognise(SpeechRecognizer& recognizer, const std::vector<float>& samples, const std::vector<std::string>& context,
                      SpeechDomain domain)
{
    // A result with empty text is not an error here: it goes on to be scored, and every word of
    // the reference then counts as missed.
    auto result = testing::recogniseAll(recognizer, samples, context, domain);
    if (!result) {
        std::fprintf(stderr, "the recogniser answered with an error\n");
        // Ends the whole program, the other voices' threads included, so no table is printed from
        // a partial run. Code 3 is for a recogniser error; a missing speech model or missing tools
        // end with 2.
        std::exit(3);
    }
    return result->text;
}

// Takes the same list the recogniser was given, fillers included, so a larger --terms also changes
// what cleanup has to choose from.
std::string sessionCleanup(const std::string& transcript, const std::vector<std::string>& terms)
{
    return CleanupPipeline::run(text::collapsedWhitespace(transcript), CleanupTerms::ofDictation(terms, terms));
}

// Errors and words are summed over sentences and divided only at the end, so a long sentence
// weighs more than a short one.
struct Tally {
    std::size_t errors = 0;
    std::size_t words = 0;
    // The order of the arguments matters: the reference alone supplies the word count that the
    // errors are divided by.
    void add(const std::string& hypothesis, const std::string& reference)
    {
        const auto ref = measureWords(reference);
        // Both sides go through measureWords, so differences in case and closing punctuation
        // cancel out before the distance is taken.
        errors += testing::wordEditDistance(measureWords(hypothesis), ref);
        words += ref.size();
    }
    void add(const Tally& other)
    {
        errors += other.errors;
        words += other.words;
    }
    // In percent: 3 errors in 12 words give 25. Without words it gives 0 instead of dividing by
    // zero, so a stage that was never measured would look perfect; printRow therefore prints a
    // dash for those.
    double rate() const { return words ? 100.0 * static_cast<double>(errors) / static_cast<double>(words) : 0; }
};

// Tallies of one voice and one kind of sentence, by stage.
enum Stage { alone, context, domain, cleaned, cleanedWithoutDomain, exactCleaned, stageCount };
// Printed as the column headings by position, so the order must match Stage. A new stage goes
// before stageCount and needs its name at the same place here.
const char* const stageNames[stageCount] = {"recogniser alone", "+ contextual words", "+ domain model",
                                            "+ cleanup", "cleanup without domain model", "cleanup of exact words"};

// One line of the table before printing, indexed by Stage.
struct Row {
    Tally stages[stageCount];
    void add(const Row& other)
    {
        // Adds counts, not rates. One error in 10 words and 9 in 30 make 10 in 40, or 25 %, where
        // the mean of the two rates would say 20 %.
        for (int s = 0; s < stageCount; ++s) stages[s].add(other.stages[s]);
    }
};

// Filled by main from the command line, then shared by all voice threads, which only read it.
struct Settings {
    std::string part = "measure";
    // As many as the dictionary holds, so by default the list is the dictionary without fillers.
    int terms = 30;
    // Starts from the recogniser's own defaults; the weight options overwrite single fields, and
    // the fields left alone are measured as the recogniser has them.
    PocketSphinxOptions options;
    bool domainOnly = false;
    bool cleanupOnly = false;
    bool proseOnly = false;
    // Goes before asCoding when both are set.
    bool asProse = false;
    bool asCoding = false;   // every sentence into a developer tool, as people dictate to coding agents
    bool list = false;
    // Empty means no cache: every sentence is synthesised anew.
    std::filesystem::path audioCache;
};

// Gives the samples from the cache when they are there, and otherwise synthesises and stores them.
// Returns nothing when the synthesis fails, and writes no file then, so a later run tries again.
std::optional<std::vector<std::int16_t>> speechOf(const std::string& said, const std::string& voice, const Settings& settings)
{
    if (settings.audioCache.empty()) return testing::synthesizeSpeech(said, voice);
    // The name is made of the voice and a hash of the text, so a reworded sentence gets a file of
    // its own, and threads for different voices write to different files. The folder has to exist
    // already, as nothing here creates it.
    const auto file = settings.audioCache / (voice + "-" + std::to_string(std::hash<std::string>{}(said)) + ".raw");
    std::vector<std::int16_t> samples;
    // The file is bare 16-bit samples in the machine's own byte order, with no header, just as the
    // write below leaves them.
    if (std::ifstream in{file, std::ios::binary}) {
        std::int16_t sample = 0;
        while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
        // An empty file counts as a miss and is replaced by the fresh speech.
        if (!samples.empty()) return samples;
    }
    auto speech = testing::synthesizeSpeech(said, voice);
    if (speech) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(speech->data()), static_cast<std::streamsize>(speech->size() * sizeof(std::int16_t)));
    }
    return speech;
}

// How often each dictionary term is written in the references, and found in the cleaned text.
struct TermRecall {
    // Keyed by the term as the contextual list spells it. `said` is what the other two are
    // compared with: foundWithout counts the cleaned text of the decoder without the domain model,
    // foundWith that of the decoder with it.
    std::map<std::string, std::size_t> said, foundWithout, foundWith;
    void add(const TermRecall& other)
    {
        // The index operator starts a term not seen before at zero, so results can be merged into
        // an empty object.
        for (const auto& [term, n] : other.said) said[term] += n;
        for (const auto& [term, n] : other.foundWithout) foundWithout[term] += n;
        for (const auto& [term, n] : other.foundWith) foundWith[term] += n;
    }
};

// Matches whole words exactly, so the term must be lower-cased by the caller. The words were split
// at whitespace, so a term with a space in it is never found.
std::size_t occurrences(const std::vector<std::string>& words, const std::string& term)
{
    return static_cast<std::size_t>(std::count(words.begin(), words.end(), term));
}

// Counts recall only: a term that turns up in the cleaned text but was not written adds nothing
// here and shows only in the word error rate.
void tallyTerms(TermRecall& recall, const std::vector<std::string>& terms, const std::string& written,
                const std::string& withoutDomain, const std::string& withDomain)
{
    const auto reference = measureWords(written);
    const auto without = measureWords(withoutDomain);
    const auto with = measureWords(withDomain);
    for (const auto& term : terms) {
        const auto word = text::lowercased(term);
        const std::size_t n = occurrences(reference, word);
        // Leaves terms the sentence doesn't contain out of all three maps, so the final table
        // lists only terms that were written somewhere.
        if (n == 0) continue;
        recall.said[term] += n;
        // Capped at the number written: if the reference has "redis" once and the cleaned text
        // twice, one is counted, so found can't exceed said. With an empty text this still stores
        // a zero.
        recall.foundWithout[term] += std::min(n, occurrences(without, word));
        recall.foundWith[term] += std::min(n, occurrences(with, word));
    }
}

// What one thread hands back to main.
struct VoiceResult {
    Row prose, coding;
    TermRecall terms;
    // Collected here instead of printed at once, because the voices run side by side and their
    // lines would mix.
    std::string log;
};

// Runs every sentence through up to three decoders and scores each stage. The same samples go to
// all of them, so the differences between stages come from the contextual words and the domain
// model, not from the audio. Works only on its own decoders and result, which lets main run one
// call per voice in parallel.
VoiceResult measureVoice(const std::string& voice, const std::vector<Sentence>& sentences, const Settings& settings)
{
    const auto terms = termsOf(settings.terms);
    // A copy with only the domain model switched off, so weights given on the command line apply
    // to all three decoders alike.
    PocketSphinxOptions without = settings.options;
    without.domainModel = false;
    // Separate decoders, so that none adapts to audio another heard.
    PocketSphinxEngine plainEngine(without), contextEngine(without), domainEngine(settings.options);
    auto plain = plainEngine.recognizer("en-US");
    auto withContext = contextEngine.recognizer("en-US");
    auto withDomain = domainEngine.recognizer("en-US");
    // The decoders are made before any sentence is spoken, so a missing model ends the run early.
    if (!plain || !withContext || !withDomain) {
        std::fprintf(stderr, "the speech model is not installed\n");
        std::exit(2);
    }
    VoiceResult result;
    for (const auto& sentence : sentences) {
        // Checked before the speech is made, so skipped sentences cost no synthesis.
        if (settings.proseOnly && sentence.coding) continue;
        auto speech = speechOf(sentence.said, voice, settings);
        if (!speech) {
            std::fprintf(stderr, "flite and sox are needed\n");
            std::exit(2);
        }
        const auto samples = testing::toFloat(*speech);
        // The row follows the kind of sentence, not the domain it is decoded in: with --as-prose a
        // coding sentence is decoded as prose and still counted under coding.
        Row& row = sentence.coding ? result.coding : result.prose;
        // Prose is dictated into other apps than terminals and code editors.
        const SpeechDomain kind = (sentence.coding || settings.asCoding) && !settings.asProse ? SpeechDomain::coding
                                                                                               : SpeechDomain::prose;
        // The decoder with the domain model runs in every mode, so the stages that depend on it
        // always have numbers.
        const std::string heardDomain = recognise(*withDomain, samples, terms, kind);
        const std::string cleanedDomain = sessionCleanup(heardDomain, terms);
        // What was heard is compared with the spoken words, but cleanup with the written text:
        // "dash dash verbose" is right before cleanup and "--verbose" after it.
        row.stages[domain].add(heardDomain, sentence.spoken);
        row.stages[cleaned].add(cleanedDomain, sentence.written);
        // Feeds cleanup the true words instead of the heard ones, which gives the errors that
        // would remain with a perfect recogniser. It doesn't depend on the voice or the audio.
        row.stages[exactCleaned].add(sessionCleanup(sentence.spoken, terms), sentence.written);
        // Both stay empty with --domain-only, so the log shows blanks for these two stages.
        std::string heardAlone, heardContext;
        // The empty text stands for the decoding that was not made; it records zero for the
        // decoder without the domain model, and main prints a dash in that column.
        if (settings.domainOnly) tallyTerms(result.terms, terms, sentence.written, "", cleanedDomain);
        else {
            // No contextual words at all: the baseline the later stages are compared with.
            heardAlone = recognise(*plain, samples, {}, kind);
            heardContext = recognise(*withContext, samples, terms, kind);
            row.stages[alone].add(heardAlone, sentence.spoken);
            row.stages[context].add(heardContext, sentence.spoken);
            // Cleaned in the same way as the domain decoder's text, so the two cleanup columns
            // differ only by the domain model.
            const std::string cleanedContext = sessionCleanup(heardContext, terms);
            row.stages[cleanedWithoutDomain].add(cleanedContext, sentence.written);
            tallyTerms(result.terms, terms, sentence.written, cleanedContext, cleanedDomain);
        }
        if (settings.list) {
            result.log += "[" + voice + "] " + sentence.written + "\n  spoken:  " + sentence.spoken + "\n  alone:   " +
                          heardAlone + "\n  context: " + heardContext + "\n  domain:  " + heardDomain +
                          "\n  cleaned: " + cleanedDomain + "\n";
        }
    }
    return result;
}

// Prints one row of a Markdown table, with as many cells as the heading main prints.
void printRow(const char* voice, const char* kind, const Row& row, bool domainOnly)
{
    std::printf("| %s | %s |", voice, kind);
    for (int s = 0; s < stageCount; ++s) {
        // With --domain-only just these three stages have tallies; the others get a dash, since
        // their rate would read as 0.
        const bool measured = !domainOnly || s == domain || s == cleaned || s == exactCleaned;
        if (measured) std::printf(" %.1f %% |", row.stages[s].rate());
        else std::printf(" – |");
    }
    // Counts the words of the written text, which can be fewer than were spoken: "run the script
    // with dash dash verbose" is 7 words, "run the script with --verbose" is 5. The first three
    // columns are therefore rates over a different total. The cleaned stage is used because every
    // mode measures it.
    std::printf(" %zu |\n", row.stages[cleaned].words);
}

} // namespace
} // namespace orvane

// Reads the options, then either scores cleanup alone and returns, or measures each voice on a
// thread, waits for all of them and prints the tables. Tables go to standard output and the lists
// of sentences to standard error, so the two can be redirected apart.
int main(int argc, char** argv)
{
    using namespace orvane;
    Settings settings;
    std::vector<std::string> voices;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that takes a value matches only when another argument follows, and ++i then
        // steps over that value. Whatever matches no branch is taken as the name of a voice.
        const bool hasValue = i + 1 < argc;
        if (arg == "--list") settings.list = true;
        else if (arg == "--domain-only") settings.domainOnly = true;
        else if (arg == "--cleanup-only") settings.cleanupOnly = true;
        else if (arg == "--part" && hasValue) settings.part = argv[++i];
        else if (arg == "--terms" && hasValue) settings.terms = std::atoi(argv[++i]);
        else if (arg == "--domain-weight" && hasValue) settings.options.domainWeight = std::stof(argv[++i]);
        else if (arg == "--prose-domain-weight" && hasValue) settings.options.proseDomainWeight = std::stof(argv[++i]);
        else if (arg == "--context-weight" && hasValue) settings.options.contextWeight = std::stof(argv[++i]);
        else if (arg == "--prose-context-weight" && hasValue) settings.options.proseContextWeight = std::stof(argv[++i]);
        else if (arg == "--prose-context-backoff" && hasValue) settings.options.proseContextBackoff = std::stof(argv[++i]);
        else if (arg == "--prose-only") settings.proseOnly = true;
        else if (arg == "--as-prose") settings.asProse = true;
        else if (arg == "--as-coding") settings.asCoding = true;
        else if (arg == "--audio-cache" && hasValue) settings.audioCache = argv[++i];
        else if (arg == "--domain-folder" && hasValue) settings.options.domainModelFolder = argv[++i];
        else if (arg == "--wip" && hasValue) settings.options.wordInsertionPenalty = std::stof(argv[++i]);
        else if (arg == "--lw" && hasValue) settings.options.languageWeight = std::stof(argv[++i]);
        else if (arg == "--maxwpf" && hasValue) settings.options.maxWordsPerFrame = std::atoi(argv[++i]);
        else voices.push_back(arg);
    }
    // The defaults apply only when no voice was named; naming one replaces all three.
    if (voices.empty()) voices = {"slt", "awb", "rms"};
    const auto sentences = sentencesOf(settings.part);
    // Returns before any decoder or speech is made, so this mode needs neither the speech model
    // nor the synthesiser.
    if (settings.cleanupOnly) {
        const auto terms = termsOf(settings.terms);
        // These hide the sentence array `prose` of the same name for the rest of the block, as the
        // rows further down do for the rest of main.
        Tally prose, coding;
        for (const auto& sentence : sentences) {
            const std::string cleaned = sessionCleanup(sentence.spoken, terms);
            (sentence.coding ? coding : prose).add(cleaned, sentence.written);
            // Compares the words as the rate does, so a sentence that differs only in capitals or
            // closing punctuation is not listed.
            if (settings.list && measureWords(cleaned) != measureWords(sentence.written)) {
                std::fprintf(stderr, "%s\n  wanted:  %s\n  cleaned: %s\n", sentence.spoken.c_str(), sentence.written.c_str(),
                             cleaned.c_str());
            }
        }
        std::printf("part %s: %zu sentences, %d contextual words; cleanup of the exact spoken words: prose %.1f %% "
                    "(%zu words), coding %.1f %% (%zu words)\n",
                    settings.part.c_str(), sentences.size(), settings.terms, prose.rate(), prose.words, coding.rate(),
                    coding.words);
        return 0;
    }

    // Has its full size before the first thread starts. Each thread writes only its own element,
    // so no lock is needed as long as the vector isn't resized while they run.
    std::vector<VoiceResult> results(voices.size());
    std::vector<std::thread> threads;
    for (std::size_t v = 0; v < voices.size(); ++v) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, v] { results[v] = measureVoice(voices[v], sentences, settings); });
    }
    // Must come before any result is read: the join is what makes the threads' writes visible
    // here.
    for (auto& thread : threads) thread.join();

    const auto& o = settings.options;
    // Tests asProse first, the same precedence measureVoice uses, so the heading names the domain
    // that was really dictated.
    const char* dictatedAs = settings.asProse ? " dictated as prose" : settings.asCoding ? " dictated as coding" : "";
    std::printf("part %s: %zu sentences%s, %d contextual words; domain weight %g (prose %g), context weight %g "
                "(prose %g, after a word of no term %g), word insertion penalty %.2f, language weight %.2f, "
                "at most %d words per frame\n\n",
                settings.part.c_str(), sentences.size(), dictatedAs, settings.terms,
                o.domainWeight, o.proseDomainWeight, o.contextWeight, o.proseContextWeight, o.proseContextBackoff, o.wordInsertionPenalty,
                o.languageWeight, o.maxWordsPerFrame);
    std::printf("| voice | sentences |");
    for (const char* name : stageNames) std::printf(" %s |", name);
    std::printf(" words |\n|---|---|");
    // One separator a stage, between the two for voice and sentences and the one for words: nine
    // columns with the six stages.
    for (int s = 0; s < stageCount; ++s) std::printf("---|");
    std::printf("---|\n");
    Row prose, coding, all;
    TermRecall recall;
    for (std::size_t v = 0; v < voices.size(); ++v) {
        recall.add(results[v].terms);
        // A copy, since adding the coding tallies to it must not change the prose row that is
        // printed and summed below.
        Row both = results[v].prose;
        both.add(results[v].coding);
        printRow(voices[v].c_str(), "prose", results[v].prose, settings.domainOnly);
        printRow(voices[v].c_str(), "coding", results[v].coding, settings.domainOnly);
        printRow(voices[v].c_str(), "all", both, settings.domainOnly);
        prose.add(results[v].prose);
        coding.add(results[v].coding);
        all.add(both);
        // Written voice by voice in the order of the command line, whichever thread ended first.
        if (settings.list) std::fputs(results[v].log.c_str(), stderr);
    }
    // Pooled from the counts of all voices, so these rows are not averages of the rates above
    // them.
    printRow("every voice", "prose", prose, settings.domainOnly);
    printRow("every voice", "coding", coding, settings.domainOnly);
    printRow("every voice", "all", all, settings.domainOnly);
    std::printf("\nStages against the spoken words: recogniser alone, + contextual words, + domain model; the "
                "cleanup stages against the written text.\n");
    // Empty when no written sentence contains a term of the list, as with --terms 0; the table is
    // then left out.
    if (!recall.said.empty()) {
        std::printf("\n| term | written | found without domain model | found with it |\n|---|---|---|---|\n");
        std::size_t said = 0, without = 0, with = 0;
        // The map keeps the terms in byte order: those starting with dashes come first, then
        // capitals, then small letters.
        for (const auto& [term, n] : recall.said) {
            said += n;
            without += recall.foundWithout[term];
            with += recall.foundWith[term];
            // Without --domain-only a row ends in "lost", after the last bar, when the domain
            // model made the term be found less often than without it.
            if (settings.domainOnly) std::printf("| %s | %zu | – | %zu |\n", term.c_str(), n, recall.foundWith[term]);
            else std::printf("| %s | %zu | %zu | %zu |%s\n", term.c_str(), n, recall.foundWithout[term], recall.foundWith[term],
                             recall.foundWith[term] < recall.foundWithout[term] ? " lost" : "");
        }
        if (settings.domainOnly) std::printf("| every term | %zu | – | %zu |\n", said, with);
        else std::printf("| every term | %zu | %zu | %zu |\n", said, without, with);
    }
    return 0;
}
