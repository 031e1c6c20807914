// The real recogniser on synthesised speech: results arrive, and contextual words bias them.

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>

#include <gtest/gtest.h>

#include "Support/PlantedFifo.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Base/Text.hpp"
#include "Platform/Speech/PocketSphinxRecognizer.hpp"
#include "Recognise.hpp"
#include "SynthesizedSpeech.hpp"

namespace orvane {
namespace {

struct Transcript {
    std::vector<std::string> partials;
    std::optional<SpeechResult> final;
};

Transcript recognise(SpeechRecognizer& recognizer, const std::vector<float>& samples, const std::vector<std::string>& context,
                     SpeechDomain domain = SpeechDomain::coding)
{
    std::mutex mutex;
    std::condition_variable done;
    Transcript transcript;
    auto task = recognizer.startTask(context, domain, [&](const auto& result, const auto&) {
        std::lock_guard lock(mutex);
        if (!result) return;
        if (result->isFinal) transcript.final = *result;
        else transcript.partials.push_back(result->text);
        done.notify_all();
    });
    for (std::size_t i = 0; i < samples.size(); i += 1024) task->append(samples.data() + i, std::min<std::size_t>(1024, samples.size() - i));
    task->endAudio();
    std::unique_lock lock(mutex);
    done.wait_for(lock, std::chrono::seconds(60), [&] { return transcript.final.has_value(); });
    return transcript;
}

bool containsWord(const std::string& text, const std::string& word)
{
    for (const auto& piece : text::splitOnWhitespace(text)) {
        if (text::equalsIgnoringCase(piece, word)) return true;
    }
    return false;
}

TEST(Recognition, ContextualWordsBiasTheRecogniser)
{
    auto speech = testing::synthesizeSpeech("please deploy the kubernetes cluster to staging and ask orvane to run the tests");
    ASSERT_TRUE(speech) << "flite and sox are needed";
    // Two decoders, so that each hears the utterance first: a decoder adapts to what it heard before.
    PocketSphinxEngine plainEngine;
    PocketSphinxEngine biasedEngine;
    ASSERT_TRUE(plainEngine.modelInstalled());
    auto plainRecognizer = plainEngine.recognizer("en-US");
    auto biasedRecognizer = biasedEngine.recognizer("en-US");
    ASSERT_TRUE(plainRecognizer && biasedRecognizer);
    const auto samples = testing::toFloat(*speech);

    const Transcript biased = recognise(*biasedRecognizer, samples, {"Kubernetes", "Orvane", "deploy", "cluster"});
    const Transcript plain = recognise(*plainRecognizer, samples, {});
    ASSERT_TRUE(plain.final && biased.final);
    std::cout << "without contextual words: " << plain.final->text << "\n"
              << "with contextual words:    " << biased.final->text << "\n";

    EXPECT_FALSE(biased.partials.empty());
    for (const char* word : {"Kubernetes", "Orvane", "deploy", "cluster"}) {
        EXPECT_TRUE(containsWord(biased.final->text, word)) << word << " in " << biased.final->text;
    }
    // The contextual spelling comes back, not the dictionary's lower case.
    EXPECT_NE(biased.final->text.find("Kubernetes"), std::string::npos);
    EXPECT_FALSE(biased.final->segments.empty());
    EXPECT_FALSE(biased.final->transcriptions.empty());
    for (const auto& segment : biased.final->segments) {
        EXPECT_GE(segment.confidence, 0.0);
        EXPECT_LE(segment.confidence, 1.0);
    }
    // Without the words the model cannot know the invented ones.
    EXPECT_FALSE(containsWord(plain.final->text, "Orvane"));
}

// Each dictation is biased by its own list: a word dropped from the list stops being heard and
// comes back with the list that names it again, also when every word is one heard before.
TEST(Recognition, AChangedListBiasesTheNextDictation)
{
    auto speech = testing::synthesizeSpeech("open the zorbinator settings and restart the zorbinator service");
    ASSERT_TRUE(speech) << "flite and sox are needed";
    PocketSphinxEngine engine;
    auto recognizer = engine.recognizer("en-US");
    ASSERT_TRUE(recognizer);
    const auto samples = testing::toFloat(*speech);
    const std::vector<std::string> withName = {"Zorbinator", "settings", "service"};
    const struct {
        std::vector<std::string> context;
        bool hearsName;
    } dictations[] = {
        {withName, true},
        {withName, true},
        {{"settings", "service", "restart"}, false},
        {withName, true},
        {{}, false},
        {withName, true},
    };
    for (const auto& dictation : dictations) {
        const Transcript transcript = recognise(*recognizer, samples, dictation.context);
        ASSERT_TRUE(transcript.final);
        EXPECT_EQ(containsWord(transcript.final->text, "Zorbinator"), dictation.hearsName) << transcript.final->text;
    }
}

// The parts of a multi-part term are biased as plain words; only a whole term takes its spelling.
TEST(Recognition, ATermsSpellingStaysWithTheTerm)
{
    auto speech = testing::synthesizeSpeech("please turn the key to the left");
    ASSERT_TRUE(speech) << "flite and sox are needed";
    PocketSphinxEngine engine;
    auto recognizer = engine.recognizer("en-US");
    ASSERT_TRUE(recognizer);
    const Transcript transcript = recognise(*recognizer, testing::toFloat(*speech), {"API_KEY", "--verbose", "Docker"});
    ASSERT_TRUE(transcript.final);
    EXPECT_TRUE(containsWord(transcript.final->text, "key")) << transcript.final->text;
    EXPECT_EQ(transcript.final->text.find("KEY"), std::string::npos) << transcript.final->text;
}

std::size_t wordErrors(const std::string& heard, const std::string& said)
{
    return testing::wordEditDistance(text::splitOnWhitespace(text::lowercased(heard)), text::splitOnWhitespace(said));
}

// The model built with the program is found from the build tree and knows how people talk to
// coding agents, which the installed model does not.
TEST(Recognition, TheDomainModelKnowsInstructionsToCodingAgents)
{
    const std::string said = "rerun the linter on the utils folder and add a flag called dash dash force to the deploy script";
    auto speech = testing::synthesizeSpeech(said);
    ASSERT_TRUE(speech) << "flite and sox are needed";
    PocketSphinxOptions without;
    without.domainModel = false;
    PocketSphinxEngine plainEngine(without);
    PocketSphinxEngine domainEngine;
    const auto samples = testing::toFloat(*speech);
    const Transcript plain = recognise(*plainEngine.recognizer("en-US"), samples, {});
    auto recognizer = domainEngine.recognizer("en-US");
    const Transcript domain = recognise(*recognizer, samples, {}, SpeechDomain::coding);
    ASSERT_TRUE(plain.final && domain.final);
    std::cout << "installed model: " << plain.final->text << "\n"
              << "with the domain model: " << domain.final->text << "\n";
    EXPECT_LE(wordErrors(domain.final->text, said), 2u) << domain.final->text;
    EXPECT_LT(wordErrors(domain.final->text, said), wordErrors(plain.final->text, said));

    // Dictated as prose, the same decoder gives the domain model no share, and takes it back for
    // the next coding dictation.
    const Transcript prose = recognise(*recognizer, samples, {}, SpeechDomain::prose);
    const Transcript again = recognise(*recognizer, samples, {}, SpeechDomain::coding);
    ASSERT_TRUE(prose.final && again.final);
    std::cout << "as prose: " << prose.final->text << "\n";
    EXPECT_GT(wordErrors(prose.final->text, said), wordErrors(domain.final->text, said) + 3) << prose.final->text;
    EXPECT_EQ(again.final->text, domain.final->text);
}

// Prose dictated beside a dictionary keeps its own words: a term is no likelier after a prose word
// than its share says, where it was heard in place of them ("i hope you have" as "i felt GitHub").
TEST(Recognition, ProseKeepsItsWordsBesideTheDictionary)
{
    const std::vector<std::string> dictionary = {"GitHub", "Docker", "Kubernetes", "Redis",  "Grafana",
                                                 "kubectl", "main.py", "--verbose", "API_KEY", "parse_config"};
    const struct {
        const char* said;
        const char* voice;
    } dictations[] = {
        {"happy birthday i hope you have a wonderful day", "slt"},
        {"the garden needs water before the heat wave", "rms"},
        {"the movie was long but the ending was worth it", "slt"},
    };
    // Two decoders, so that each hears every utterance first.
    PocketSphinxEngine plainEngine;
    PocketSphinxEngine biasedEngine;
    auto plain = plainEngine.recognizer("en-US");
    auto biased = biasedEngine.recognizer("en-US");
    ASSERT_TRUE(plain && biased);
    for (const auto& dictation : dictations) {
        auto speech = testing::synthesizeSpeech(dictation.said, dictation.voice);
        ASSERT_TRUE(speech) << "flite and sox are needed";
        const auto samples = testing::toFloat(*speech);
        const Transcript alone = recognise(*plain, samples, {}, SpeechDomain::prose);
        const Transcript withTerms = recognise(*biased, samples, dictionary, SpeechDomain::prose);
        ASSERT_TRUE(alone.final && withTerms.final);
        EXPECT_LE(wordErrors(withTerms.final->text, dictation.said), wordErrors(alone.final->text, dictation.said))
            << withTerms.final->text << " against " << alone.final->text;
    }
}

// A term with digits is said with them ("s three"), so it gets that pronunciation and its spelling.
TEST(Recognition, ATermWithDigitsIsHeardAsSaid)
{
    auto speech = testing::synthesizeSpeech("copy the backups to s three tonight");
    ASSERT_TRUE(speech) << "flite and sox are needed";
    PocketSphinxOptions without;
    without.domainModel = false;
    PocketSphinxEngine engine(without);
    const Transcript transcript = recognise(*engine.recognizer("en-US"), testing::toFloat(*speech), {"S3", "backups"});
    ASSERT_TRUE(transcript.final);
    EXPECT_TRUE(containsWord(transcript.final->text, "S3")) << transcript.final->text;
}

// A capital initial on a word the recogniser knows is as often a sentence's first word as a name:
// "The" read off the screen must not capitalise every "the" of the dictation.
TEST(Recognition, ACapitalisedCommonWordDoesNotCapitaliseTheDictation)
{
    auto speech = testing::synthesizeSpeech("the weather today is sunny and we will go for a walk in the park");
    ASSERT_TRUE(speech) << "flite and sox are needed";
    PocketSphinxEngine engine;
    auto recognizer = engine.recognizer("en-US");
    ASSERT_TRUE(recognizer);
    const Transcript transcript = recognise(*recognizer, testing::toFloat(*speech), {"The", "Walk", "Kubernetes"});
    ASSERT_TRUE(transcript.final);
    const std::string& text = transcript.final->text;
    EXPECT_TRUE(containsWord(text, "the")) << text;
    for (const auto& word : text::splitOnWhitespace(text)) {
        EXPECT_NE(word, "The") << text;
        EXPECT_NE(word, "Walk") << text;
    }
    for (const auto& partial : transcript.partials)
        EXPECT_EQ(partial.find("The"), std::string::npos) << partial;

    // A word the recogniser learned for the first context is still no word of its own dictionary.
    auto invented = testing::synthesizeSpeech("please deploy the kubernetes cluster to staging");
    ASSERT_TRUE(invented);
    const Transcript later = recognise(*recognizer, testing::toFloat(*invented), {"Kubernetes", "deploy", "cluster"});
    ASSERT_TRUE(later.final);
    EXPECT_NE(later.final->text.find("Kubernetes"), std::string::npos) << later.final->text;
}


// The last search over the word lattice can find no path to the end through the words the search
// kept, and the library then answers with no text: the dictation keeps what the forward pass heard.
// One word ending per frame makes that happen on most utterances.
TEST(Recognition, AFinalWhoseLastSearchFindsNoPathKeepsWhatWasHeard)
{
    auto speech = testing::synthesizeSpeech("restart the server and check the logs for errors");
    ASSERT_TRUE(speech) << "flite and sox are needed";
    PocketSphinxOptions starved;
    starved.domainModel = false;
    starved.maxWordsPerFrame = 1;
    PocketSphinxEngine engine(starved);
    const Transcript transcript = recognise(*engine.recognizer("en-US"), testing::toFloat(*speech), {});
    ASSERT_TRUE(transcript.final);
    ASSERT_FALSE(transcript.partials.empty());
    EXPECT_FALSE(transcript.final->text.empty());
    EXPECT_EQ(transcript.final->text, transcript.partials.back());
}

// A FIFO in place of either of the domain model's files would hold the first dictation in open for
// good, and every later one behind it: it counts as no domain model.
TEST(Recognition, ADomainModelFileThatIsNoRegularFileCountsAsMissing)
{
    const auto built = domainModelFolderFor(std::filesystem::read_symlink("/proc/self/exe"));
    ASSERT_FALSE(built.empty()) << "the build makes the domain model";
    auto speech = testing::synthesizeSpeech("rerun the linter on the utils folder");
    ASSERT_TRUE(speech) << "flite and sox are needed";
    const auto samples = testing::toFloat(*speech);
    PocketSphinxOptions without;
    without.domainModel = false;
    PocketSphinxEngine plainEngine(without);
    const Transcript plain = recognise(*plainEngine.recognizer("en-US"), samples, {});
    ASSERT_TRUE(plain.final);

    using FileOf = std::filesystem::path (*)(const std::filesystem::path&);
    const std::pair<const char*, FileOf> cases[] = {
        {"the model", domainLanguageModelFile},
        {"the pronunciations", domainDictionaryFile},
    };
    for (const auto& [name, fileOf] : cases) {
        TemporaryFolder folder("orvane-domain-model");
        std::filesystem::copy_file(domainLanguageModelFile(built), domainLanguageModelFile(folder.path()));
        std::filesystem::copy_file(domainDictionaryFile(built), domainDictionaryFile(folder.path()));
        std::filesystem::remove(fileOf(folder.path()));
        testing::PlantedFifo fifo(fileOf(folder.path()));
        ASSERT_TRUE(fifo.planted()) << name;
        PocketSphinxOptions options;
        options.domainModelFolder = folder.path();
        PocketSphinxEngine engine(options);
        auto recognizer = engine.recognizer("en-US");
        ASSERT_TRUE(recognizer);
        Transcript transcript;
        EXPECT_TRUE(fifo.returnsOnItsOwn([&] { transcript = recognise(*recognizer, samples, {}); },
                                         std::chrono::seconds(30)))
            << name << " as a FIFO";
        ASSERT_TRUE(transcript.final) << name;
        EXPECT_EQ(transcript.final->text, plain.final->text) << name << " as a FIFO";
    }
}

} // namespace
} // namespace orvane
