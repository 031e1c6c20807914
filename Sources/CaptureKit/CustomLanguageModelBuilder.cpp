/*
 * Turns a set of weighted phrases and custom pronunciations into files on disk for the recogniser:
 * an inspectable corpus, a binary language model and a vocabulary. A request is first reduced to a
 * fingerprint and compared with the last successful build, and a match is answered from memory.
 * Otherwise the build runs through a gate that can be shared between builders, and its result is
 * remembered only if it succeeded. Both the model and the vocabulary split text with the same
 * helper, so a word is spelt alike in the two files.
 */
#include "CaptureKit/CustomLanguageModelBuilder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <openssl/evp.h>
#include <unicode/uloc.h>

#include "Base/ProductFolder.hpp"
#include "Base/Text.hpp"
#include "Platform/Speech/LanguageModelFile.hpp"
#include "Platform/Speech/LetterToSound.hpp"

namespace orvane {

namespace {

// Keys in ascending order of their composed forms' scalar values (UTF-8 byte order).
template <class Map>
std::vector<const typename Map::value_type*> orderedEntries(const Map& map)
{
    // The result points into the caller's map, so that map must outlive it and stay unchanged.
    // Sorting on the composed form keeps the files and the fingerprint independent of the map's
    // own order; the stable sort leaves keys with equal composed forms in the order the map gave
    // them.
    std::vector<std::pair<std::string, const typename Map::value_type*>> keyed;
    for (const auto& entry : map) keyed.emplace_back(text::normalizedNFC(entry.first), &entry);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const typename Map::value_type*> out;
    for (const auto& [key, entry] : keyed) out.push_back(entry);
    return out;
}

std::vector<std::string> lowercaseWords(const std::string& phrase)
{
    std::vector<std::string> words;
    for (const auto& piece : text::splitOnWhitespace(text::lowercased(phrase))) {
        // A piece made only of punctuation trims to nothing and is dropped, so a lone dash between
        // two words never becomes a word of the model.
        std::string word = text::trimmedNonAlphanumerics(piece);
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

// The phrases, weighted by their expected counts, with the pronounced words as extra unigrams.
std::string arpaModel(const CustomLanguageModelSpec& spec)
{
    std::vector<WeightedSentence> sentences;
    for (const auto* entry : orderedEntries(spec.phrases)) {
        sentences.push_back({lowercaseWords(entry->first), static_cast<double>(entry->second)});
    }
    // Words that have a pronunciation but occur in no phrase still have to be in the model, so
    // they are passed separately, without a count.
    std::vector<std::string> extra;
    for (const auto& entry : spec.pronunciations) {
        for (const auto& word : lowercaseWords(entry.first)) extra.push_back(word);
    }
    return discountedBigramModel(sentences, extra);
}

// The recogniser's dictionary format: one word and its phones a line; custom pronunciations win.
std::string vocabulary(const CustomLanguageModelSpec& spec)
{
    // Custom readings go in first, because the phrase loop below fills only the words still
    // absent. Keys that reduce to the same word, such as "Read" and "read", add their readings to
    // one entry.
    std::map<std::string, std::vector<std::string>> entries;
    for (const auto* entry : orderedEntries(spec.pronunciations)) {
        for (const auto& word : lowercaseWords(entry->first)) {
            std::string phones;
            for (const auto& phoneme : entry->second) {
                if (!phones.empty()) phones += ' ';
                phones += text::uppercased(phoneme);
            }
            // A pronunciation without phones creates no entry, which leaves the word open to a
            // generated reading if a phrase contains it.
            if (!phones.empty()) entries[word].push_back(phones);
        }
    }
    for (const auto& [phrase, count] : spec.phrases) {
        for (const auto& word : lowercaseWords(phrase)) {
            // This also skips a word that an earlier phrase already supplied, so a generated
            // reading is added at most once per word.
            if (entries.count(word)) continue;
            auto readings = LetterToSound::pronunciations(word);
            if (!readings.empty()) entries[word].push_back(readings.front());
        }
    }
    std::string out;
    for (const auto& [word, readings] : entries) {
        for (std::size_t i = 0; i < readings.size(); ++i) {
            // The first reading carries the bare word and later ones a number from 2: two readings
            // of "read" give lines starting "read" and "read(2)".
            out += i == 0 ? word : word + "(" + std::to_string(i + 1) + ")";
            out += " " + readings[i] + "\n";
        }
    }
    return out;
}

// The exported input, so a build can be inspected and redone: a header, then one entry a line.
std::string corpus(const CustomLanguageModelSpec& spec, const std::string& clientIdentifier)
{
    std::string out = "orvane-custom-language-model 1\nidentifier\t" + clientIdentifier + "\nversion\t1\nlocale\t" +
                      spec.localeIdentifier + "\n";
    for (const auto* entry : orderedEntries(spec.phrases)) out += "phrase\t" + std::to_string(entry->second) + "\t" + entry->first + "\n";
    for (const auto* entry : orderedEntries(spec.pronunciations)) {
        out += "pronunciation\t" + entry->first;
        for (const auto& phoneme : entry->second) out += "\t" + phoneme;
        out += "\n";
    }
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::string& content)
{
    // Binary mode keeps line ends as written on every platform, and truncation replaces an earlier
    // build's file. If the file cannot be opened, the write does nothing and the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

} // namespace

SerialGate::Turn::Turn(SerialGate& g) : gate(g)
{
    std::unique_lock lock(gate.mutex_);
    // The ticket is drawn under the mutex, so turns are served in order of arrival. Waiting
    // releases the mutex, which lets later arrivals draw theirs.
    const std::uint64_t ticket = gate.nextTicket_++;
    gate.turnChanged_.wait(lock, [&] { return gate.serving_ == ticket; });
}

SerialGate::Turn::~Turn()
{
    {
        std::lock_guard lock(gate.mutex_);
        ++gate.serving_;
    }
    // All waiters share one condition variable but each waits for a different ticket. Waking just
    // one could pick a thread whose turn has not come, while the next in line sleeps on.
    gate.turnChanged_.notify_all();
}

std::size_t SerialGate::waiting() const
{
    std::lock_guard lock(mutex_);
    // Counts every ticket drawn and not yet finished, including the turn now being served: one
    // running and two queued give 3.
    return static_cast<std::size_t>(nextTicket_ - serving_);
}

// Without a gate the builder gets one of its own, so builders queue behind one another only when
// they are handed the same gate.
CustomLanguageModelBuilder::CustomLanguageModelBuilder(std::string clientIdentifier,
                                                       std::optional<std::filesystem::path> directory,
                                                       std::shared_ptr<SerialGate> gate)
    : directory_(directory ? *directory : productFolderPath(FolderEnvironment::current()) / "CustomLanguageModel"),
      clientIdentifier_(std::move(clientIdentifier)), gate_(gate ? std::move(gate) : std::make_shared<SerialGate>())
{
}

bool CustomLanguageModelBuilder::isValidLocaleIdentifier(const std::string& identifier)
{
    if (identifier.empty() || identifier.size() > 64) return false;
    for (char c : identifier) {
        // Letters, digits, hyphen and underscore leave no way to write a path separator or a dot,
        // so the identifier cannot lead out of the target folder.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    std::string tag = identifier;
    // Language tags use hyphens, so "en_US" is parsed as "en-US"; all 5 characters must then be
    // consumed.
    std::replace(tag.begin(), tag.end(), '_', '-');
    char locale[ULOC_FULLNAME_CAPACITY];
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(tag.c_str(), locale, sizeof locale, &parsed, &status);
    // The whole text must be one well-formed tag with a language.
    if (U_FAILURE(status) || parsed != static_cast<int32_t>(tag.size())) return false;
    char language[ULOC_LANG_CAPACITY];
    status = U_ZERO_ERROR;
    uloc_getLanguage(locale, language, sizeof language, &status);
    // A tag can be well formed and still name no language, as "und" does; it is refused here.
    return U_SUCCESS(status) && language[0] != '\0';
}

std::string CustomLanguageModelBuilder::fingerprint(const CustomLanguageModelSpec& spec)
{
    std::string input = spec.localeIdentifier;
    // Different lead bytes keep a phrase apart from a pronunciation with the same key. The phrase
    // "hi" with count 3 adds the byte 1 and then "hi=3", so changing only a count changes the
    // fingerprint.
    for (const auto* entry : orderedEntries(spec.phrases)) input += "\x01" + entry->first + "=" + std::to_string(entry->second);
    for (const auto* entry : orderedEntries(spec.pronunciations)) {
        input += "\x02" + entry->first + "=";
        for (std::size_t i = 0; i < entry->second.size(); ++i) {
            if (i > 0) input += '|';
            input += entry->second[i];
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    // Two hex digits and the terminator; the 32 bytes of a SHA-256 digest become 64 characters.
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

CustomLanguageModelResult CustomLanguageModelBuilder::build(const CustomLanguageModelSpec& spec,
                                                            const std::filesystem::path& directory,
                                                            const std::string& clientIdentifier)
{
    using Kind = CustomLanguageModelError::Kind;
    // The locale becomes part of file names: nothing but a language tag may get there.
    if (!isValidLocaleIdentifier(spec.localeIdentifier)) {
        return {std::nullopt, CustomLanguageModelError{Kind::invalidLocale, "not a language tag: " + spec.localeIdentifier}};
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // An existing folder is no error for the create call, so rebuilding into the same place
    // passes.
    if (error || !std::filesystem::is_directory(directory)) {
        return {std::nullopt, CustomLanguageModelError{Kind::folder, error ? error.message() : "not a folder"}};
    }
    const std::string& locale = spec.localeIdentifier;
    // Written before the model, so the input can still be inspected when a later step fails. Files
    // written before a failure stay on disk.
    if (!writeFile(directory / ("corpus-" + locale + ".bin"), corpus(spec, clientIdentifier))) {
        return {std::nullopt, CustomLanguageModelError{Kind::corpus, "the corpus could not be written"}};
    }
    LanguageModelConfiguration configuration{directory / ("model-" + locale + ".lm"), directory / ("model-" + locale + ".vocab")};
    // A returned value is the failure text; an empty optional means the model was written.
    if (auto failure = writeBinaryLanguageModel(arpaModel(spec), configuration.languageModel)) {
        return {std::nullopt, CustomLanguageModelError{Kind::preparation, *failure}};
    }
    if (!writeFile(configuration.vocabulary, vocabulary(spec))) {
        return {std::nullopt, CustomLanguageModelError{Kind::preparation, "the vocabulary could not be written"}};
    }
    return {configuration, std::nullopt};
}

CustomLanguageModelResult CustomLanguageModelBuilder::configuration(const CustomLanguageModelSpec& spec)
{
    // With nothing to customise there is neither a configuration nor an error, and no file is
    // touched.
    if (spec.phrases.empty() && spec.pronunciations.empty()) return {};
    const std::string print = fingerprint(spec);
    {
        std::lock_guard lock(mutex_);
        if (cachedFingerprint_ == print && cachedConfiguration_) return {cachedConfiguration_, std::nullopt};
    }
    // The builder's lock is not held while building: other requests are answered meanwhile.
    CustomLanguageModelResult result =
        gate_->run([&] { return build(spec, directory_, clientIdentifier_); });
    // A failed build leaves the cache alone, so the same request tries again next time. Only the
    // latest success is kept: requests for A, B and then A build three times.
    if (result.configuration) {
        std::lock_guard lock(mutex_);
        cachedFingerprint_ = print;
        cachedConfiguration_ = result.configuration;
    }
    return result;
}

} // namespace orvane
