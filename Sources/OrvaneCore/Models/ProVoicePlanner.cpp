/*
 * Plans which Pro components a computer can take, judging by publication, processor, memory and
 * disk, and supplies the sizes, catalogs and sentences that go with them. Filtering and planning
 * walk the components in one fixed order, speech before cleanup. Each component the planner
 * accepts is charged against a shared budget, so the earlier one has first claim on scarce room.
 * The host's catalogs are built on first use and then kept, and the speech size, version and
 * publication state are read from its catalog.
 */
#include "OrvaneCore/Models/ProVoicePlanner.hpp"

#include "Base/Json.hpp"

#include "ZuvavUde/ByteCountText.hpp"

#include "Base/Text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane {

namespace {

int64_t catalogTotal(const std::vector<ProModelFile>& files)
{
    // Wraps the list in a temporary catalog to borrow the catalog's own way of adding up file
    // sizes.
    return ProModelCatalog{"", "", files}.totalBytes();
}

// This key must stay the one isPublished asks the release about, or the version and size would
// describe a different adapter from the one checked for publication.
const ProCleanupModel::Adapter& englishAdapter() { return ProCleanupModel::adapters().at("cleanup-en"); }

std::string joinedTitles(const std::vector<ProComponent>& components)
{
    std::vector<std::string> titles;
    for (auto component : components)
        titles.emplace_back(ProVoice::title(component));
    return text::joined(titles, " and ");
}

bool contains(const std::vector<ProComponent>& list, ProComponent component)
{
    return std::find(list.begin(), list.end(), component) != list.end();
}

// The components that pass the test, in their own order.
std::vector<ProComponent> componentsWhere(bool (*test)(ProComponent))
{
    std::vector<ProComponent> kept;
    for (auto component : ProVoice::components()) {
        if (test(component))
            kept.push_back(component);
    }
    return kept;
}

} // namespace

// proComponent reads these texts back and toJson writes them, so changing one here alone makes
// stored values fail to decode.
std::string_view rawValue(ProComponent component)
{
    return component == ProComponent::speech ? "speech" : "cleanup";
}

std::optional<ProComponent> proComponent(std::string_view raw)
{
    if (raw == "speech")
        return ProComponent::speech;
    if (raw == "cleanup")
        return ProComponent::cleanup;
    return std::nullopt;
}

Json toJson(ProComponent component) { return Json(std::string(rawValue(component))); }

// Writes to out only on success; a value that is not a string, or a name that proComponent does
// not know, returns false and leaves out as it was.
bool decodeValue(const Json& value, ProComponent& out)
{
    if (!value.is_string())
        return false;
    const auto component = proComponent(value.get<std::string>());
    if (!component)
        return false;
    out = *component;
    return true;
}

std::string_view ProVoice::title(ProComponent component)
{
    return component == ProComponent::speech ? "Pro speech recognition" : "Pro cleanup";
}

std::string_view ProVoice::detail(ProComponent component)
{
    return component == ProComponent::speech ? "Hears technical words correctly instead of guessing at them."
                                             : "Turns spoken rambling into clean written text.";
}

const ProModelCatalog& ProVoice::catalog(ProComponent component)
{
    // For cleanup this is the legacy catalog, while downloadBytes counts the base files and the
    // adapter, so do not take one size for the other.
    return component == ProComponent::speech ? OrvaneProModelHost::speechCatalog()
                                             : OrvaneProModelHost::cleanupCatalog();
}

std::int64_t ProVoice::residentBytes(ProComponent component)
{
    // The cleanup figure is repeated in ProModelFacts::residentBytes; change both together, or the
    // planner and the texts will disagree.
    return component == ProComponent::speech ? 70'000'000 : 1'228'000'000;
}

std::string ProVoice::currentVersion(ProComponent component)
{
    return component == ProComponent::speech ? OrvaneProModelHost::speechCatalog().version
                                             : englishAdapter().version;
}

std::int64_t ProVoice::downloadBytes(ProComponent component)
{
    if (component == ProComponent::speech)
        return OrvaneProModelHost::speechCatalog().totalBytes();
    return catalogTotal(ProCleanupModel::baseFiles()) + catalogTotal(englishAdapter().files);
}

// With speech excluded, runnableComponents holds cleanup alone, and the sizes in ProVoiceFacts
// cover just that.
bool ProVoice::runsHere(ProComponent component) { return component == ProComponent::cleanup; }

bool ProVoice::isPublished(ProComponent component)
{
    if (component == ProComponent::speech)
        return OrvaneProModelHost::speechCatalog().isPublished();
    return dependency<ProCleanupRelease>().publishes("cleanup-en");
}

const std::string& OrvaneProModelHost::baseURL()
{
    static const std::string url = ProModelHost::defaultBaseURL();
    return url;
}

std::string OrvaneProModelHost::resolvedBaseURL() { return ProModelHost::resolve(baseURL(), environmentKey); }

const ProModelCatalog& OrvaneProModelHost::speechCatalog()
{
    // The address is resolved once, when the catalog is built, so a later change to the
    // environment variable does not reach it. The cleanup catalog behaves the same way.
    static const ProModelCatalog catalog{std::string(ProSpeechModel::version), resolvedBaseURL(),
                                         ProSpeechModel::files()};
    return catalog;
}

const ProModelCatalog& OrvaneProModelHost::cleanupCatalog()
{
    static const ProModelCatalog catalog = ProCleanupModel::legacyCatalog(resolvedBaseURL());
    return catalog;
}

const std::vector<ProComponent>& ProVoice::components()
{
    // The order matters: the planner offers room in this order, and titles joined with "and"
    // follow it.
    static const std::vector<ProComponent> components{ProComponent::speech, ProComponent::cleanup};
    return components;
}

std::vector<ProComponent> ProVoice::runnableComponents() { return componentsWhere(runsHere); }

std::vector<ProComponent> ProVoice::publishedComponents() { return componentsWhere(isPublished); }

std::int64_t ProVoice::downloadBytes(const std::vector<ProComponent>& list)
{
    std::int64_t total = 0;
    for (auto component : list)
        total += downloadBytes(component);
    return total;
}

// Works in stages: publication, then processor, then a greedy fit into memory and disk. Either of
// the first two can end the planning with every component omitted and a fixed sentence.
ProVoicePlan ProVoicePlanner::plan(bool isAppleSilicon, std::int64_t memoryBytes, std::int64_t freeDiskBytes,
                                   const std::vector<ProComponent>& runnable, const std::vector<ProComponent>& available)
{
    std::vector<ProComponent> offered;
    std::vector<ProComponent> unpublished;
    for (auto component : ProVoice::components()) {
        // A component that is not runnable enters neither list, which is how the loop below
        // recognises it as one that cannot run.
        if (contains(runnable, component))
            (contains(available, component) ? offered : unpublished).push_back(component);
    }
    // Said first: it holds on every computer, and no other sentence would be a way to Pro Dazav.
    if (offered.empty() && !unpublished.empty())
        return {{}, ProVoice::components(), nothingPublishedText, unpublished};

    // This plan leaves its unpublished list empty, so nothingPublished is false and the processor
    // stands as the only reason.
    if (!isAppleSilicon)
        return {{},
                ProVoice::components(),
                "Pro Dazav needs a 64-bit ARM processor, or an x86-64 one with AVX2 and FMA. Orvane's built-in "
                "voice keeps working here."};

    ProVoicePlan plan;
    plan.unpublished = unpublished;
    std::vector<ProComponent> noRoom;
    std::vector<ProComponent> cannotRun;
    // The reserve comes off first, and the result may be negative, in which case nothing fits.
    // With ample disk and both components offered, 8,000,000,000 bytes leave 2,000,000,000: speech
    // takes 70,000,000 and cleanup's 1,228,000,000 still fits. From 7,000,000,000, speech fits but
    // cleanup finds only 930,000,000.
    std::int64_t memory = memoryBytes - reservedMemoryBytes;
    std::int64_t disk = freeDiskBytes - reservedDiskBytes;
    for (auto component : ProVoice::components()) {
        if (!contains(offered, component)) {
            plan.omitted.push_back(component);
            if (!contains(unpublished, component))
                cannotRun.push_back(component);
            continue;
        }
        const std::int64_t needsMemory = ProVoice::residentBytes(component);
        const std::int64_t needsDisk = ProVoice::downloadBytes(component);
        // Both limits must hold, and only an accepted component is charged, so one that is refused
        // takes no room from the next.
        if (memory >= needsMemory && disk >= needsDisk) {
            plan.components.push_back(component);
            memory -= needsMemory;
            disk -= needsDisk;
        } else {
            plan.omitted.push_back(component);
            noRoom.push_back(component);
        }
    }

    // Only one reason is given even when several apply: lack of room comes before cannot run, and
    // that before unpublished. If just cleanup is runnable, published and fits, the sentence says
    // speech isn't available on Linux. A plan that omits nothing matches no branch and keeps its
    // explanation unset.
    if (plan.components.empty())
        plan.explanation = "This computer doesn't have enough free memory or disk for Pro Dazav. Orvane's built-in "
                           "voice keeps working.";
    else if (!noRoom.empty())
        plan.explanation = "This computer has room for " + joinedTitles(plan.components) + ", but not "
            + joinedTitles(noRoom) + ". Everything else still works.";
    else if (!cannotRun.empty())
        plan.explanation = joinedTitles(cannotRun) + " isn't available on Linux: its model is made for Apple's Core "
            + "ML. " + joinedTitles(plan.components) + " works here, and everything else still works.";
    else if (!unpublished.empty())
        plan.explanation = joinedTitles(unpublished) + " isn't published for this build. "
            + joinedTitles(plan.components) + " works here, and everything else still works.";
    return plan;
}

std::vector<std::pair<std::string, std::string>> ProVoiceFacts::rows()
{
    return {
        {"character.bubble", "English only, for now"},
        {"gift", "Free in early access — yours to keep"},
        {"arrow.down.circle", downloadText()},
        {"memorychip", memoryText()},
    };
}

std::string ProVoiceFacts::downloadText()
{
    char text[64];
    // Decimal gigabytes with one decimal place, so 1,340,000,000 bytes read "1.3 GB download".
    std::snprintf(text, sizeof text, "%.1f GB download",
                  static_cast<double>(ProVoice::downloadBytes(ProVoice::runnableComponents())) / 1e9);
    return text;
}

std::string ProVoiceFacts::memoryText()
{
    std::int64_t resident = 0;
    for (auto component : ProVoice::runnableComponents())
        resident += ProVoice::residentBytes(component);
    // Divides by 2^30, unlike the download text, then rounds to the nearest whole number and shows
    // at least 1. Cleanup's 1,228,000,000 bytes are about 1.14 and read "About 1 GB of RAM".
    const auto gigabytes = std::max<long long>(1, std::llround(static_cast<double>(resident) / 1073741824.0));
    return "About " + std::to_string(gigabytes) + " GB of RAM";
}

std::int64_t ProModelFacts::cleanupDownloadBytes() { return ProVoice::downloadBytes(ProComponent::cleanup); }

std::string ProModelFacts::downloadSizeText() { return ByteCountText::file(cleanupDownloadBytes()); }

std::string ProModelFacts::residentSizeText() { return ByteCountText::file(residentBytes); }

std::string ProModelFacts::codeText()
{
    return "Keeps code exactly as you said it — identifiers, paths, flags and branch names survive cleanup, where "
           "the built-in model rewrites them.";
}

std::string ProModelFacts::summaryText()
{
    return downloadSizeText() + " download, and about " + residentSizeText()
        + " of memory while it's loaded. It runs entirely on this computer — nothing you say is sent anywhere.";
}

std::string ProModelFacts::proseText()
{
    return "If you mostly dictate prose — messages, email, notes — the built-in model already does a good job and "
           "costs nothing. The Pro model earns its size when you dictate code.";
}

double ProVoiceProgress::fraction() const
{
    // An unknown or empty total counts as no progress, which also avoids dividing by zero. Past
    // this point the clamp holds an overshoot at 1, as with 120 bytes of 100.
    if (totalBytes <= 0)
        return 0;
    return std::clamp(static_cast<double>(completedBytes) / static_cast<double>(totalBytes), 0.0, 1.0);
}

std::string ProVoiceProgress::title() const
{
    const std::string name = text::lowercased(ProVoice::title(component));
    // The position is shown only when there are several components. The index counts from 0, so
    // index 1 of 2 reads "(2 of 2)".
    if (componentCount < 2)
        return "Downloading " + name + "…";
    return "Downloading " + name + " (" + std::to_string(componentIndex + 1) + " of " + std::to_string(componentCount)
        + ")…";
}

} // namespace orvane
