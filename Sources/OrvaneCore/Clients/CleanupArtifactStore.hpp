#pragma once

// The Pro cleanup model's two layouts on disk: one shared base model with an adapter per
// language ("ProBase", "ProAdapters/cleanup-<code>"), and the older merged English model
// ("ProModel"). Reads the folders afresh on every call and reports no errors: a failure shows as
// a folder that is not installed.

#include "OrvaneCore/Models/DictationLanguage.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace orvane {

struct CleanupArtifactStore {
    CleanupArtifactStore() = delete;

    // The folders one cleanup run loads.
    struct Resolved {
        std::filesystem::path modelDirectory;
        std::optional<std::filesystem::path> adapterDirectory;

        bool operator==(const Resolved&) const = default;
    };

    struct InstalledVersions {
        std::optional<std::string> legacy;
        std::optional<std::string> base;
        std::map<std::string, std::string> adapters;

        bool operator==(const InstalledVersions&) const = default;
    };

    static std::filesystem::path baseDirectory();
    static std::filesystem::path adapterDirectory(const std::string& id);
    static std::filesystem::path adaptersFolder();
    static std::filesystem::path legacyDirectory();

    // The base with the language's adapter when both are installed; else, for English only, the
    // older merged model when it is installed.
    static std::optional<Resolved> resolve(DictationLanguage language);
    // Adapters installed on top of an installed base.
    static std::set<std::string> installedAdapters();
    static std::set<std::string> installedAdaptersIncludingLegacy();
    static InstalledVersions installedVersions();
    // Deletes the older model once the base and the English adapter are installed.
    static void pruneLegacy();
};

} // namespace orvane
