/*
 * Turns the installs of a shared base model and of one adapter per language into a single stream
 * of events. The inner installs run one after the other through relay, whose map rewrites byte
 * counts, drops an event or lets it pass, and whose answer tells the caller whether to go on. What
 * is published comes from the ProCleanupRelease dependency, and what is installed from the version
 * found in each folder. The queries for sizes and pending updates compare the two without starting
 * an install, and installUpdates builds its run on them.
 */
#include "OrvaneCore/Clients/LanguagePackInstaller.hpp"

#include "OrvaneCore/Clients/CleanupArtifactStore.hpp"
#include "ZuvavUde/ProModelInstaller.hpp"

namespace orvane {

namespace {

using Producer = ProModelInstaller::EventProducer;

// Passes the events of one inner install on; answers the final event it saw, if any.
template <class Map>
std::optional<ProModelInstallEvent> relay(ChannelConsumer<ProModelInstallEvent> inner, const Producer& events, Map map)
{
    std::optional<ProModelInstallEvent> last;
    for (auto& event : inner) {
        // The final event is remembered before map sees it, so one that map drops still decides
        // the answer.
        if (event.isFinal())
            last = event;
        if (auto mapped = map(event))
            events.yield(*mapped);
    }
    return last;
}

// The base installs alone; its installed event becomes the stream's own.
void installBase(const Producer& events, std::int64_t total)
{
    relay(ProModelInstaller::install(LanguagePackInstaller::baseCatalog(), CleanupArtifactStore::baseDirectory()),
          events, [total](const ProModelInstallEvent& event) -> std::optional<ProModelInstallEvent> {
              if (auto* p = std::get_if<ProModelInstallEvent::Progress>(&event.value))
                  return ProModelInstallEvent::progress(p->completedBytes, total, p->bytesPerSecond);
              return event;
          });
}

// Answers true when the pack ended installed. Whether the base is current is read under the base
// folder's lock, so a pack started while another install puts the base in waits for it and then
// fetches only its adapter; the progress bar covers the base only when this pack fetches it.
bool installPack(DictationLanguage language, const Producer& events)
{
    const auto adapter = LanguagePackInstaller::catalog(language);
    // A pack whose files have no digests could never pass its check: nothing is fetched for it.
    if (!adapter || !LanguagePackInstaller::isPublished(language)) {
        events.yield(ProModelInstallEvent::failed("No cleanup model is published for "
                                                  + std::string(displayName(language)) + " yet."));
        return false;
    }
    const auto destination = CleanupArtifactStore::adapterDirectory(adapterID(language));
    const std::int64_t adapterBytes = adapter->totalBytes();

    std::int64_t baseBytes = 0;
    const auto last = relay(
        ProModelInstaller::installUnlessCurrent(LanguagePackInstaller::baseCatalog(), CleanupArtifactStore::baseDirectory()),
        events, [&baseBytes, adapterBytes](const ProModelInstallEvent& event) -> std::optional<ProModelInstallEvent> {
            if (auto* p = std::get_if<ProModelInstallEvent::Progress>(&event.value)) {
                // Stays 0 when the base reports no progress, which leaves the adapter alone on the
                // bar. relay drains the inner stream before it returns, so the captured reference
                // is settled by the time the adapter starts.
                baseBytes = p->totalBytes;
                return ProModelInstallEvent::progress(p->completedBytes, baseBytes + adapterBytes, p->bytesPerSecond);
            }
            // The base's installed event is held back, because the adapter is still to come and a
            // listener would take the pack for finished.
            if (std::holds_alternative<ProModelInstallEvent::Installed>(event.value))
                return std::nullopt;
            return event;
        });
    // relay has already passed the failure on, so nothing more is yielded here.
    if (last && std::holds_alternative<ProModelInstallEvent::Failed>(last->value))
        return false;
    // Asked before the base is checked, so that a cancelled install is not reported as a failed
    // shared model.
    if (currentCancellation().isCancelled())
        return false;
    // The last event can be empty or of another kind, so the version in the folder decides whether
    // the adapter may follow.
    if (!LanguagePackInstaller::isBaseCurrent()) {
        events.yield(ProModelInstallEvent::failed(LanguagePackInstaller::sharedModelFailure));
        return false;
    }

    // With a base of 900 bytes and an adapter of 100, the base at 450 shows 450 of 1000 and the
    // adapter at 50 shows 950 of 1000. With no base progress seen, the adapter at 50 shows 50 of
    // 100.
    const std::int64_t total = baseBytes + adapterBytes;
    const auto installed = relay(ProModelInstaller::install(*adapter, destination), events,
                                 [total, baseBytes](const ProModelInstallEvent& event) -> std::optional<ProModelInstallEvent> {
                                     if (auto* p = std::get_if<ProModelInstallEvent::Progress>(&event.value))
                                         return ProModelInstallEvent::progress(p->completedBytes + baseBytes, total,
                                                                               p->bytesPerSecond);
                                     return event;
                                 });
    // A stream that ended without a final event leaves this empty and counts as not installed.
    return installed && std::holds_alternative<ProModelInstallEvent::Installed>(installed->value);
}

} // namespace

ProModelCatalog LanguagePackInstaller::baseCatalog()
{
    const auto release = dependency<ProCleanupRelease>();
    // The version is ProCleanupModel::baseID and not a field of the release. isBaseCurrent
    // compares the folder with the same id, so the two must change together.
    return ProModelCatalog{std::string(ProCleanupModel::baseID), release.baseURL, release.baseFiles};
}

std::optional<ProModelCatalog> LanguagePackInstaller::catalog(DictationLanguage language)
{
    const auto release = dependency<ProCleanupRelease>();
    const auto found = release.adapters.find(adapterID(language));
    if (found == release.adapters.end())
        return std::nullopt;
    return ProModelCatalog{found->second.version, release.baseURL, found->second.files};
}

bool LanguagePackInstaller::isPublished(DictationLanguage language)
{
    return dependency<ProCleanupRelease>().publishes(adapterID(language));
}

bool LanguagePackInstaller::isBaseCurrent()
{
    // A folder without an installed version compares unequal, so a missing base counts as not
    // current.
    return ProModelInstaller::installedVersion(CleanupArtifactStore::baseDirectory()) == ProCleanupModel::baseID;
}

ChannelConsumer<ProModelInstallEvent> LanguagePackInstaller::install(DictationLanguage language)
{
    // The language is captured by value because the producer may run after this call has returned.
    // installPack's answer matters only to installUpdates and is dropped here.
    return ProModelInstaller::stream([language](const Producer& events) { installPack(language, events); });
}

std::int64_t LanguagePackInstaller::downloadBytes(DictationLanguage language)
{
    const auto adapter = catalog(language);
    // A language without an adapter adds 0 here, yet the base is still counted below when it is
    // not current.
    std::int64_t bytes = adapter ? adapter->totalBytes() : 0;
    if (!isBaseCurrent())
        bytes += baseCatalog().totalBytes();
    return bytes;
}

LanguagePackInstaller::PendingUpdates LanguagePackInstaller::pendingUpdates()
{
    PendingUpdates pending{!isBaseCurrent(), {}};
    const auto release = dependency<ProCleanupRelease>();
    for (auto language : allDictationLanguages) {
        const auto installed = ProModelInstaller::installedVersion(CleanupArtifactStore::adapterDirectory(adapterID(language)));
        const auto published = release.adapters.find(adapterID(language));
        // A language that was not installed is left alone, so an update never adds a pack. One the
        // release no longer carries is skipped too, as there is nothing to fetch for it.
        if (!installed || published == release.adapters.end())
            continue;
        // One of three reasons is enough: the version differs, whether older or newer; the
        // published adapter asks for another base; or the base itself is stale. A stale base
        // therefore lists every installed pack that is still published, even those whose version
        // matches.
        if (*installed != published->second.version || published->second.requiresBase != ProCleanupModel::baseID
            || pending.baseNeedsUpdate)
            pending.outdated.push_back(language);
    }
    return pending;
}

std::int64_t LanguagePackInstaller::updateBytes()
{
    const auto pending = pendingUpdates();
    // The base counts once however many packs need it: a stale base of 900 bytes and two outdated
    // adapters of 100 make 1100.
    std::int64_t bytes = pending.baseNeedsUpdate ? baseCatalog().totalBytes() : 0;
    for (auto language : pending.outdated) {
        if (auto adapter = catalog(language))
            bytes += adapter->totalBytes();
    }
    return bytes;
}

ChannelConsumer<ProModelInstallEvent> LanguagePackInstaller::installUpdates()
{
    return ProModelInstaller::stream([](const Producer& events) {
        // Read inside the producer, so the work follows the state found when the run starts, not
        // an earlier answer of pendingUpdates.
        const auto pending = pendingUpdates();
        if (pending.outdated.empty()) {
            // No pack is outdated, but the base may be: bring it up to date on its own.
            if (pending.baseNeedsUpdate)
                installBase(events, baseCatalog().totalBytes());
            else
                events.yield(ProModelInstallEvent::installed(std::string(ProCleanupModel::baseID)));
            return;
        }
        for (auto language : pending.outdated) {
            // Stops at the first pack that did not end installed, so the closing installed event
            // below never follows a failure. Once one pack has put the base in, the next ones find
            // it current and fetch only their adapters.
            if (!installPack(language, events))
                return;
        }
        events.yield(ProModelInstallEvent::installed(std::string(ProCleanupModel::baseID)));
    });
}

} // namespace orvane
