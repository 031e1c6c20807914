// Word error rate of dictation on synthesised speech, per stage: the recogniser alone, with the
// dictionary as contextual words, and after the session's cleanup (the minimal cleanup, then the
// cleanup pipeline with the dictionary as the dictation's bias words). Not a
// benchmark of speed: it prints a table. Arguments name flite voices (default slt and awb);
// "--list" prints each sentence's results too, "--weight W" sets the contextual words' share.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Text.hpp"
#include "Platform/Speech/PocketSphinxRecognizer.hpp"
#include "Recognise.hpp"
#include "SynthesizedSpeech.hpp"
#include "ZuvavUde/CleanupPipeline.hpp"
#include "ZuvavUde/SmartCleanup.hpp"

namespace orvane {
namespace {

struct Sentence {
    const char* said;      // what the voice speaks
    const char* written;   // what the user wants typed
};

// Prose first, then instructions to a coding agent.
const Sentence sentences[] = {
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

const std::vector<std::string> dictionary = {
    "Kubernetes", "PostgreSQL", "postgres", "Docker", "npm", "GitHub", "Redis", "Grafana", "kubectl", "TypeScript",
    "pytest", "Terraform", "webpack", "Orvane", "--verbose", "--dry-run", "--help", "--force", "parse_config",
    "API_KEY", "user_id", "account_id", "main.py", "config.yaml", "app.js", "README.md", "DATABASE_URL", "fetchUser",
    "migrate_db", "docker-compose.yml",
};

// Lower-case words without sentence punctuation: what the measure compares.
std::vector<std::string> measureWords(const std::string& text)
{
    std::vector<std::string> words;
    for (const auto& piece : text::splitOnWhitespace(text::lowercased(text))) {
        std::string word = piece;
        while (!word.empty() && std::strchr(".,;:!?\"'", word.back())) word.pop_back();
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

std::size_t editDistance(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// A recogniser error would count as a sentence of wrong words and hide in the rate: stop instead.
std::string recognise(SpeechRecognizer& recognizer, const std::vector<float>& samples, const std::vector<std::string>& context)
{
    auto result = testing::recogniseAll(recognizer, samples, context);
    if (!result) {
        std::fprintf(stderr, "the recogniser answered with an error\n");
        std::exit(3);
    }
    return result->text;
}

std::string sessionCleanup(const std::string& transcript)
{
    return CleanupPipeline::run(SmartCleanup::minimalCleanup(transcript, dictionary),
                                CleanupTerms::ofDictation(dictionary));
}

struct Tally {
    std::size_t errors = 0;
    std::size_t words = 0;
    void add(const std::string& hypothesis, const std::string& reference)
    {
        const auto ref = measureWords(reference);
        errors += editDistance(measureWords(hypothesis), ref);
        words += ref.size();
    }
    double rate() const { return words ? 100.0 * static_cast<double>(errors) / static_cast<double>(words) : 0; }
};

} // namespace
} // namespace orvane

int main(int argc, char** argv)
{
    using namespace orvane;
    std::vector<std::string> voices;
    bool list = false;
    PocketSphinxOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) list = true;
        else if (std::strcmp(argv[i], "--weight") == 0 && i + 1 < argc) options.contextWeight = std::stof(argv[++i]);
        else voices.emplace_back(argv[i]);
    }
    if (voices.empty()) voices = {"slt", "awb"};

    std::printf("%zu sentences, %zu dictionary terms\n\n", std::size(sentences), dictionary.size());
    std::printf("| voice | recogniser alone (spoken) | with contextual words (spoken) | alone (written) | with contextual words (written) | after cleanup (written) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const auto& voice : voices) {
        // Separate decoders, so that neither adapts to audio the other heard.
        PocketSphinxEngine plainEngine(options), biasedEngine(options);
        auto plain = plainEngine.recognizer("en-US");
        auto biased = biasedEngine.recognizer("en-US");
        if (!plain || !biased) {
            std::fprintf(stderr, "the speech model is not installed\n");
            return 2;
        }
        Tally plainSpoken, biasedSpoken, plainWritten, biasedWritten, cleanedWritten;
        for (const auto& sentence : sentences) {
            auto speech = testing::synthesizeSpeech(sentence.said, voice);
            if (!speech) {
                std::fprintf(stderr, "flite and sox are needed\n");
                return 2;
            }
            const auto samples = testing::toFloat(*speech);
            const std::string alone = recognise(*plain, samples, {});
            const std::string withContext = recognise(*biased, samples, dictionary);
            const std::string cleaned = sessionCleanup(withContext);
            plainSpoken.add(alone, sentence.said);
            biasedSpoken.add(withContext, sentence.said);
            plainWritten.add(alone, sentence.written);
            biasedWritten.add(withContext, sentence.written);
            cleanedWritten.add(cleaned, sentence.written);
            if (list) {
                std::fprintf(stderr, "[%s] %s\n  alone:   %s\n  context: %s\n  cleaned: %s\n", voice.c_str(), sentence.written,
                             alone.c_str(), withContext.c_str(), cleaned.c_str());
            }
        }
        std::printf("| %s | %.1f %% | %.1f %% | %.1f %% | %.1f %% | %.1f %% |\n", voice.c_str(), plainSpoken.rate(),
                    biasedSpoken.rate(), plainWritten.rate(), biasedWritten.rate(), cleanedWritten.rate());
        std::fflush(stdout);
    }
    return 0;
}
