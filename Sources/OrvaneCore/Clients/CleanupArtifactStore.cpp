/*
 * Works out from the folders on disk which cleanup model can run for a language. Whether a folder
 * counts as installed is decided by ProModelInstaller::installedVersion() alone, and nothing is
 * cached between calls. The base and an adapter are useful only together, while the older model
 * stands by itself and serves English only.
 */
#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"

#include "OrvaneCore/Clients/SupportFolder.hpp"
#include "ZuvavUde/ProModelInstaller.hpp"

namespace orvane {

namespace fs = std::filesystem;

fs::path CleanupArtifactStore::baseDirectory() { return supportFileURL("ProBase"); }

fs::path CleanupArtifactStore::adapterDirectory(const std::string& id) { return supportFileURL("ProAdapters/" + id); }

fs::path CleanupArtifactStore::adaptersFolder() { return supportFileURL("ProAdapters"); }

fs::path CleanupArtifactStore::legacyDirectory() { return supportFileURL("ProModel"); }

std::optional<CleanupArtifactStore::Resolved> CleanupArtifactStore::resolve(DictationLanguage language)
{
    const fs::path base = baseDirectory();
    const fs::path adapter = adapterDirectory(adapterID(language));
    // Both halves are required. With the base and only a German adapter, say, English falls
    // through to the older model and other languages get nothing.
    if (ProModelInstaller::installedVersion(base) && ProModelInstaller::installedVersion(adapter))
        return Resolved{base, adapter};
    if (language != DictationLanguage::english)
        return std::nullopt;
    const fs::path legacy = legacyDirectory();
    if (ProModelInstaller::installedVersion(legacy))
        return Resolved{legacy, std::nullopt};
    return std::nullopt;
}

std::set<std::string> CleanupArtifactStore::installedAdapters()
{
    std::set<std::string> adapters;
    // Without the base no adapter can run, so adapters on disk are not reported.
    if (!ProModelInstaller::installedVersion(baseDirectory()))
        return adapters;
    std::error_code error;
    // The error_code form turns a missing adapters folder into an empty set instead of an
    // exception.
    fs::directory_iterator entries(adaptersFolder(), error);
    if (error)
        return adapters;
    for (const auto& entry : entries) {
        // The folder's name is the adapter's id, the reverse of adapterDirectory().
        if (ProModelInstaller::installedVersion(entry.path()))
            adapters.insert(entry.path().filename().string());
    }
    return adapters;
}

std::set<std::string> CleanupArtifactStore::installedAdaptersIncludingLegacy()
{
    auto adapters = installedAdapters();
    // The older model counts as the English adapter, even without a base. If the real one is
    // installed too, the set keeps a single entry.
    if (ProModelInstaller::installedVersion(legacyDirectory()))
        adapters.insert(adapterID(DictationLanguage::english));
    return adapters;
}

CleanupArtifactStore::InstalledVersions CleanupArtifactStore::installedVersions()
{
    InstalledVersions versions{ProModelInstaller::installedVersion(legacyDirectory()),
                               ProModelInstaller::installedVersion(baseDirectory()),
                               {}};
    for (const auto& id : installedAdapters()) {
        // Asked again because the adapter may have gone since it was listed; it is then left out.
        if (auto version = ProModelInstaller::installedVersion(adapterDirectory(id)))
            versions.adapters[id] = *version;
    }
    return versions;
}

void CleanupArtifactStore::pruneLegacy()
{
    // The older model goes only once resolve() would pick the base and adapter for English.
    // Removing it sooner would leave English without a model.
    if (!ProModelInstaller::installedVersion(baseDirectory()))
        return;
    if (!ProModelInstaller::installedVersion(adapterDirectory(adapterID(DictationLanguage::english))))
        return;
    if (!ProModelInstaller::installedVersion(legacyDirectory()))
        return;
    ProModelInstaller::remove(legacyDirectory());
}

} // namespace orvane
