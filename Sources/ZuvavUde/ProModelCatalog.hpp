#pragma once

// What a downloadable Pro model is made of: a release version, the model host's base address and
// the files with their sizes and SHA-256 digests. Every catalog is built in; no list is fetched.
// A file's digest comes with its published release; this build carries none, so none of its
// built-in catalogs is published and nothing offers to download them.

#include "Store/Dependencies.hpp"

#include "Base/JsonFwd.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ProModelFile {
    // Relative to the model folder; "/" separates subfolders.
    std::string name;
    // Feeds totals and progress, and caps the download; the digest alone accepts a file.
    std::int64_t bytes = 0;
    // 64 lower-case hexadecimal characters; empty while no release of the file is published.
    std::string sha256;

    bool operator==(const ProModelFile&) const = default;
    bool isPublished() const { return !sha256.empty(); }

    // A name that stays inside the folder it is joined to: relative, no empty, "." or ".."
    // parts and no backslashes, since catalog and manifest names end up as paths.
    static bool isSafeName(std::string_view name);
};

Json toJson(const ProModelFile& file);
bool decodeValue(const Json& value, ProModelFile& out);

struct ProModelCatalog {
    std::string version;
    // An absolute address without a trailing "/".
    std::string baseURL;
    std::vector<ProModelFile> files;

    bool operator==(const ProModelCatalog&) const = default;

    std::int64_t totalBytes() const;
    // Every file has its digest, so the catalog can be downloaded and checked.
    bool isPublished() const;
    // baseURL, then the version, then the file's name, separated by "/".
    std::string url(const ProModelFile& file) const;
};

struct ProModelHost {
    ProModelHost() = delete;

    static const std::string& defaultBaseURL();
    // The environment's value for the key when it is an absolute https address (plain http only on
    // the loopback address, for tests); otherwise the default.
    static std::string resolve(const std::string& defaultURL, const char* environmentKey);
    // The same rule on a given value; exposed for its tests.
    static std::optional<std::string> acceptedOverride(std::string_view value);
};

struct ProCleanupModel {
    ProCleanupModel() = delete;

    struct Adapter {
        std::string version;
        std::string language;
        std::string requiresBase;
        std::vector<ProModelFile> files;

        bool operator==(const Adapter&) const = default;
    };

    static constexpr std::string_view baseID = "base-qwen25-1.5b-4bit";
    static const std::vector<ProModelFile>& baseFiles();
    // By adapter identifier: "cleanup-en", "cleanup-ko", "cleanup-zh".
    static const std::map<std::string, Adapter>& adapters();

    static constexpr std::string_view legacyVersion = "v5-mlx-4bit";
    static const std::vector<ProModelFile>& legacyFiles();
    static ProModelCatalog legacyCatalog(const std::string& baseURL);
};

// The cleanup release that language packs install from: the default model host, the base model's
// files and the adapters. A dependency so tests can publish small files of their own.
struct ProCleanupRelease {
    std::string baseURL;
    std::vector<ProModelFile> baseFiles;
    std::map<std::string, ProCleanupModel::Adapter> adapters;

    // Whether the adapter and the base model under it can be downloaded and checked.
    bool publishes(const std::string& adapterID) const;

    static ProCleanupRelease builtIn();
};

template <>
struct DependencyKey<ProCleanupRelease> {
    static ProCleanupRelease liveValue() { return ProCleanupRelease::builtIn(); }
    static ProCleanupRelease testValue() { return ProCleanupRelease::builtIn(); }
};

// The Pro speech model's release and files.
struct ProSpeechModel {
    ProSpeechModel() = delete;

    static constexpr std::string_view version = "parakeet-unified-en-0.6b-coreml-int8";
    static const std::vector<ProModelFile>& files();
};

} // namespace orvane
