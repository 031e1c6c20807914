/*
 * Describes the downloadable models as fixed lists of files and sizes, and builds the address of
 * each file. The file helper leaves the digest empty, and since a list is published only when each
 * file has one, the built-in lists report unpublished. The lists are created on first use and
 * returned by reference, while catalogs and releases hold copies. The host address comes from
 * resolve, which keeps the given default unless acceptedOverride approves the environment's value.
 */
#include "ZuvavUde/ProModelCatalog.hpp"

#include "Base/Json.hpp"

#include "Platform/Network/HttpClient.hpp"

#include "Base/Text.hpp"

#include <algorithm>
#include <cstdlib>

namespace orvane {

namespace {

// The digests come with each published release's listing; none is published for this build.
ProModelFile file(std::string name, std::int64_t bytes) { return ProModelFile{std::move(name), bytes, {}}; }

// An empty list counts as published, since there is no file without a digest in it.
bool allPublished(const std::vector<ProModelFile>& files)
{
    return std::all_of(files.begin(), files.end(), [](const ProModelFile& file) { return file.isPublished(); });
}

std::vector<ProModelFile> adapterFiles()
{
    return {file("adapter_config.json", 322), file("adapters.safetensors", 73'901'684)};
}

// Removes every slash at the end, so a base address ending in two still joins its path with one.
std::string withoutTrailingSlashes(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// Compares the whole host exactly, so a longer name that merely begins with "localhost" does not
// match. The IPv6 form has brackets because acceptedOverride leaves them on.
bool isLoopbackHost(std::string_view host)
{
    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

} // namespace

bool ProModelFile::isSafeName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos
        || name.find('\0') != std::string_view::npos)
        return false;
    // Checks each part between slashes; the part with no slash after it is the last. "a//b" and
    // "a/" fail on an empty part, "a/../b" on "..". After a final slash, start equals the length,
    // which substr still allows and answers with an empty part.
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const auto part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

Json toJson(const ProModelFile& file)
{
    return Json{{"name", file.name}, {"bytes", file.bytes}, {"sha256", file.sha256}};
}

bool decodeValue(const Json& value, ProModelFile& out)
{
    if (!value.is_object())
        return false;
    json::Reader reader(value);
    ProModelFile file{reader.required<std::string>("name"), reader.required<std::int64_t>("bytes"),
                      reader.required<std::string>("sha256")};
    // The reader is asked once, after all three fields, and out is assigned only when it reports
    // success, so a failed decode leaves the caller's file unchanged.
    if (!reader.ok())
        return false;
    out = std::move(file);
    return true;
}

std::int64_t ProModelCatalog::totalBytes() const
{
    std::int64_t total = 0;
    for (const auto& file : files)
        total += file.bytes;
    return total;
}

bool ProModelCatalog::isPublished() const { return allPublished(files); }

std::string ProModelCatalog::url(const ProModelFile& file) const
{
    // Trimmed here as well, because baseURL is a plain field that can be set with a trailing
    // slash.
    return withoutTrailingSlashes(baseURL) + "/" + version + "/" + file.name;
}

const std::string& ProModelHost::defaultBaseURL()
{
    static const std::string url = "https://models.zudavezovav.ai";
    return url;
}

std::optional<std::string> ProModelHost::acceptedOverride(std::string_view value)
{
    const std::string trimmed = text::trimmed(value);
    if (auto https = absoluteHttpsURL(trimmed))
        return withoutTrailingSlashes(*https);
    // Plain http is only for a test server on this machine.
    constexpr std::string_view http = "http://";
    if (text::startsWith(trimmed, http)) {
        const std::string rest = trimmed.substr(http.size());
        // The authority ends at the first "/", "?" or "#"; without one, the rest of the text is
        // taken.
        const std::size_t end = rest.find_first_of("/?#");
        std::string authority = rest.substr(0, end);
        // What precedes an "@" is user information and not the host, so "localhost@other" would
        // lead to another machine.
        if (authority.find('@') != std::string::npos)
            return std::nullopt;
        const std::size_t colon = authority.rfind(':');
        std::string host = authority;
        // The last colon starts a port only if no "]" follows it. In "[::1]" it belongs to the
        // address, so the whole text is the host; "[::1]:8080" splits into "[::1]" and "8080".
        if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
            const std::string port = authority.substr(colon + 1);
            // A colon with nothing after it is refused too, as is a port with anything but digits.
            if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            host = authority.substr(0, colon);
        }
        if (isLoopbackHost(host))
            return withoutTrailingSlashes(trimmed);
    }
    return std::nullopt;
}

// A missing variable and a refused value both fall back silently to the default, which is returned
// as given, while an accepted override has its trailing slashes removed. getenv returns null for a
// missing variable, so that is tested before the value is used.
std::string ProModelHost::resolve(const std::string& defaultURL, const char* environmentKey)
{
    if (const char* value = std::getenv(environmentKey)) {
        if (auto accepted = acceptedOverride(value))
            return *accepted;
    }
    return defaultURL;
}

const std::vector<ProModelFile>& ProCleanupModel::baseFiles()
{
    static const std::vector<ProModelFile> files{
        file("added_tokens.json", 605),
        file("chat_template.jinja", 2'507),
        file("config.json", 784),
        file("generation_config.json", 242),
        file("merges.txt", 1'671'853),
        file("model.safetensors", 868'628'559),
        file("model.safetensors.index.json", 51'569),
        file("special_tokens_map.json", 613),
        file("tokenizer.json", 7'031'673),
        file("tokenizer_config.json", 7'308),
        file("vocab.json", 2'776'833),
    };
    return files;
}

// Keys are the identifiers that publishes looks up; the version inside can change without
// affecting them. Each adapter has its own copy of the same two-file list and names baseID as the
// base it needs.
const std::map<std::string, ProCleanupModel::Adapter>& ProCleanupModel::adapters()
{
    static const std::map<std::string, Adapter> adapters{
        {"cleanup-en", Adapter{"cleanup-en-v5", "en", std::string(baseID), adapterFiles()}},
        {"cleanup-ko", Adapter{"cleanup-ko-v3", "ko", std::string(baseID), adapterFiles()}},
        {"cleanup-zh", Adapter{"cleanup-zh-v4", "zh", std::string(baseID), adapterFiles()}},
    };
    return adapters;
}

// Has the same eleven names as baseFiles but not the same files: tokenizer.json is 11,421,896
// bytes here and 7,031,673 there, so the lists can't stand in for each other.
const std::vector<ProModelFile>& ProCleanupModel::legacyFiles()
{
    static const std::vector<ProModelFile> files{
        file("config.json", 1'723),
        file("generation_config.json", 242),
        file("model.safetensors", 868'629'094),
        file("model.safetensors.index.json", 51'609),
        file("tokenizer.json", 11'421'896),
        file("tokenizer_config.json", 4'722),
        file("special_tokens_map.json", 613),
        file("added_tokens.json", 605),
        file("chat_template.jinja", 2'507),
        file("merges.txt", 1'671'853),
        file("vocab.json", 2'776'833),
    };
    return files;
}

ProModelCatalog ProCleanupModel::legacyCatalog(const std::string& baseURL)
{
    return ProModelCatalog{std::string(legacyVersion), baseURL, legacyFiles()};
}

// An unknown identifier gives false. The release's own base files are tested too, so one base file
// without a digest holds back every adapter.
bool ProCleanupRelease::publishes(const std::string& adapterID) const
{
    const auto adapter = adapters.find(adapterID);
    return adapter != adapters.end() && allPublished(adapter->second.files) && allPublished(baseFiles);
}

// The release receives copies, so changing one does not affect the built-in lists.
ProCleanupRelease ProCleanupRelease::builtIn()
{
    return {ProModelHost::defaultBaseURL(), ProCleanupModel::baseFiles(), ProCleanupModel::adapters()};
}

// The same endings, such as "weights/weight.bin", occur in several folders, so only the full
// relative name identifies a file.
const std::vector<ProModelFile>& ProSpeechModel::files()
{
    static const std::vector<ProModelFile> files{
        file("metadata.json", 1'046),
        file("parakeet_unified_decoder.mlmodelc/analytics/coremldata.bin", 243),
        file("parakeet_unified_decoder.mlmodelc/coremldata.bin", 560),
        file("parakeet_unified_decoder.mlmodelc/model.mil", 13'102),
        file("parakeet_unified_decoder.mlmodelc/weights/weight.bin", 14'429'952),
        file("parakeet_unified_encoder_int8.mlmodelc/analytics/coremldata.bin", 243),
        file("parakeet_unified_encoder_int8.mlmodelc/coremldata.bin", 492),
        file("parakeet_unified_encoder_int8.mlmodelc/model.mil", 1'110'902),
        file("parakeet_unified_encoder_int8.mlmodelc/weights/weight.bin", 595'051'904),
        file("parakeet_unified_joint_decision_single_step.mlmodelc/analytics/coremldata.bin", 243),
        file("parakeet_unified_joint_decision_single_step.mlmodelc/coremldata.bin", 556),
        file("parakeet_unified_joint_decision_single_step.mlmodelc/model.mil", 9'611),
        file("parakeet_unified_joint_decision_single_step.mlmodelc/weights/weight.bin", 3'446'978),
        file("vocab.json", 15'088),
    };
    return files;
}

} // namespace orvane
