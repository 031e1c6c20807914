/*
 * Finds out which versions of the speech and cleanup components are installed, and installs or
 * removes them through ProModelInstaller and LanguagePackInstaller. componentVersions collects
 * what is found, and currentComponents keeps the entries that equal the current version. Cleanup
 * can sit in two layouts, a base with language adapters or the older single folder, and
 * cleanupVersion folds both into one version for the rest of the code.
 */
#include "OrvaneCore/Clients/ProModelClient.hpp"

#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"
#include "OrvaneCore/Clients/LanguagePackInstaller.hpp"
#include "OrvaneCore/Clients/SupportFolder.hpp"
#include "ZuvavUde/ProModelInstaller.hpp"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// What the cleanup model runner would load for English, as the version the installation reader
// compares: the English pack at its published version over the current base, or the older merged
// model at its release, both count as the current cleanup component. Anything else installed
// reports the version it was found at, so it reads as outdated.
std::optional<std::string> cleanupVersion()
{
    const auto base = ProModelInstaller::installedVersion(CleanupArtifactStore::baseDirectory());
    const auto english =
        ProModelInstaller::installedVersion(CleanupArtifactStore::adapterDirectory(adapterID(DictationLanguage::english)));
    // The pack layout counts only when base and English adapter are both installed. With one of
    // them missing, the older folder decides.
    if (base && english) {
        const auto release = dependency<ProCleanupRelease>();
        const auto published = release.adapters.find(adapterID(DictationLanguage::english));
        // An adapter at its published version still fails here when the release ties that version
        // to another base, or when the installed base is not the current one.
        const bool current = *base == ProCleanupModel::baseID && published != release.adapters.end()
            && *english == published->second.version && published->second.requiresBase == ProCleanupModel::baseID;
        if (current)
            return ProVoice::currentVersion(ProComponent::cleanup);
        // An outdated pair must not report the current version by accident. If the current version
        // were "5", the English pack "5" and the base "old", this returns "old"; with the English
        // pack at "4" it returns "4".
        return *english != ProVoice::currentVersion(ProComponent::cleanup) ? *english : *base;
    }
    // The older model is matched against its own legacyVersion, and a match is translated to the
    // component's current version, because currentComponents compares with that one. A mismatch is
    // passed on as found.
    if (const auto legacy = ProModelInstaller::installedVersion(CleanupArtifactStore::legacyDirectory()))
        return *legacy == ProCleanupModel::legacyVersion ? ProVoice::currentVersion(ProComponent::cleanup) : *legacy;
    return std::nullopt;
}

// A component that is not found gets no entry, so callers can tell a missing one from an outdated
// one, which is present with another version.
std::map<ProComponent, std::string> componentVersions()
{
    std::map<ProComponent, std::string> versions;
    if (auto speech = ProModelInstaller::installedVersion(ProModelClient::speechFolder()))
        versions[ProComponent::speech] = *speech;
    if (auto cleanup = cleanupVersion())
        versions[ProComponent::cleanup] = *cleanup;
    return versions;
}

std::set<ProComponent> currentComponents()
{
    std::set<ProComponent> installed;
    for (const auto& [component, version] : componentVersions()) {
        // Plain equality, not an ordering: a version newer than the current one is left out just
        // like an older one.
        if (version == ProVoice::currentVersion(component))
            installed.insert(component);
    }
    return installed;
}

} // namespace

fs::path ProModelClient::speechFolder() { return supportFileURL("ProSpeech"); }

fs::path ProModelClient::folder(const ProModelCatalog& catalog)
{
    // Catalogs are told apart by version alone, and whatever does not match the speech version
    // goes to the older cleanup folder. The two catalogs must therefore never share a version, or
    // cleanup files would land in the speech folder.
    return catalog.version == OrvaneProModelHost::speechCatalog().version ? speechFolder()
                                                                          : CleanupArtifactStore::legacyDirectory();
}

ProModelClient ProModelClient::live()
{
    return {
        .installedVersion = [] { return ProModelInstaller::installedVersion(CleanupArtifactStore::legacyDirectory()); },
        .install =
            [] {
                // Installs the single-folder cleanup model, whereas installComponent takes the
                // language pack route for cleanup.
                const auto& catalog = OrvaneProModelHost::cleanupCatalog();
                return ProModelInstaller::install(catalog, folder(catalog));
            },
        .installComponent =
            [](ProComponent component) {
                if (component == ProComponent::speech) {
                    const auto& catalog = OrvaneProModelHost::speechCatalog();
                    return ProModelInstaller::install(catalog, folder(catalog));
                }
                // The pack's events are forwarded through a stream of its own so that pruning can
                // follow once they have ended.
                return ProModelInstaller::stream([](const ProModelInstaller::EventProducer& events) {
                    {
                        // The enclosing block destroys the pack's consumer before pruneLegacy
                        // starts.
                        auto pack = LanguagePackInstaller::install(DictationLanguage::english);
                        for (auto& event : pack)
                            events.yield(event);
                    }
                    // Also after a failed or cancelled install: it deletes only what a current
                    // English pack has made redundant.
                    CleanupArtifactStore::pruneLegacy();
                });
            },
        .installedComponents = [] { return currentComponents(); },
        .installedComponentVersions = [] { return componentVersions(); },
        .remove =
            [] {
                // Every folder the runners load from, so nothing remains that would still be used.
                ProModelInstaller::remove(speechFolder());
                ProModelInstaller::remove(CleanupArtifactStore::legacyDirectory());
                ProModelInstaller::remove(CleanupArtifactStore::baseDirectory());
                ProModelInstaller::remove(CleanupArtifactStore::adaptersFolder());
            },
    };
}

ProModelClient ProModelClient::inert()
{
    // Unlike a default-constructed client, which reports each call, this one answers quietly that
    // nothing is installed.
    return {
        .installedVersion = [] { return std::optional<std::string>(); },
        .install = [] { return Events(); },
        .installComponent = [](ProComponent) { return Events(); },
        .installedComponents = [] { return std::set<ProComponent>(); },
        .installedComponentVersions = [] { return std::map<ProComponent, std::string>(); },
        .remove = [] {},
    };
}

std::optional<fs::path> ProModelLocation::speechDirectory()
{
    // A folder holding an outdated speech model is not enough. The check goes through
    // currentComponents, so it reads the cleanup folders as well.
    if (!currentComponents().contains(ProComponent::speech))
        return std::nullopt;
    return ProModelClient::speechFolder();
}

} // namespace orvane
