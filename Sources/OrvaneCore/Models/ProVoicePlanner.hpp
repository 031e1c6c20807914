#pragma once

// The two downloadable parts of Pro Dazav, the model host's catalogs for them, and the planner that
// decides which of them this computer has room for, with the texts that describe them.

#include "ZuvavUde/ProModelCatalog.hpp"

#include "Base/JsonFwd.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

enum class ProComponent { speech, cleanup };

std::string_view rawValue(ProComponent component);
std::optional<ProComponent> proComponent(std::string_view rawValue);
Json toJson(ProComponent component);
bool decodeValue(const Json& value, ProComponent& out);

struct OrvaneProModelHost {
    OrvaneProModelHost() = delete;

    static constexpr const char* environmentKey = "ORVANE_PRO_MODEL_URL";
    static const std::string& baseURL();
    // The environment's address when it is an acceptable one, read on every use.
    static std::string resolvedBaseURL();
    // Made once, on first use.
    static const ProModelCatalog& speechCatalog();
    static const ProModelCatalog& cleanupCatalog();
};

struct ProVoicePlan {
    ProVoicePlan() = default;
    ProVoicePlan(std::vector<ProComponent> components, std::vector<ProComponent> omitted,
                 std::optional<std::string> explanation, std::vector<ProComponent> unpublished = {})
        : components(std::move(components)), omitted(std::move(omitted)), explanation(std::move(explanation)),
          unpublished(std::move(unpublished))
    {
    }

    std::vector<ProComponent> components;
    std::vector<ProComponent> omitted;
    std::optional<std::string> explanation;
    // Left out because no download of them is published for this build.
    std::vector<ProComponent> unpublished;

    bool operator==(const ProVoicePlan&) const = default;
    bool hasComponents() const { return !components.empty(); }
    bool isComplete() const { return !components.empty() && omitted.empty(); }
    // Nothing that runs here can be downloaded, whatever the computer.
    bool nothingPublished() const { return components.empty() && !unpublished.empty(); }
};

// The fixed facts of each component.
struct ProVoice {
    ProVoice() = delete;

    static std::string_view title(ProComponent component);
    static std::string_view detail(ProComponent component);
    // The catalog the model client installs for the component into its own folder: the speech model,
    // or the older single-folder cleanup model.
    static const ProModelCatalog& catalog(ProComponent component);
    // The memory the component's model holds while loaded.
    static std::int64_t residentBytes(ProComponent component);
    // The version an installed component must report to count as current: the speech catalog's, and
    // for cleanup the English language pack's adapter, which is what installing it puts in place.
    static std::string currentVersion(ProComponent component);
    // What installing the component downloads: the speech catalog, or the cleanup base model with the
    // English adapter.
    static std::int64_t downloadBytes(ProComponent component);
    // Whether the component's model can run on this system at all. Pro speech is made for Apple's
    // Core ML, which Linux does not have.
    static bool runsHere(ProComponent component);

    static const std::vector<ProComponent>& components();
    // The components whose models run on this system, in the same order.
    static std::vector<ProComponent> runnableComponents();
    // Whether the component's download is published: its files carry their digests (for cleanup,
    // the base model and the English adapter of the cleanup release).
    static bool isPublished(ProComponent component);
    static std::vector<ProComponent> publishedComponents();
    static std::int64_t downloadBytes(const std::vector<ProComponent>& components);
};

struct ProVoicePlanner {
    ProVoicePlanner() = delete;

    static constexpr std::int64_t reservedMemoryBytes = 6'000'000'000;
    static constexpr std::int64_t reservedDiskBytes = 2'000'000'000;

    static constexpr const char* nothingPublishedText =
        "No Pro model is published for this build, so there is nothing to download. Orvane's built-in voice keeps "
        "working.";

    // Components outside runnable, or runnable but not published (available: published, or already
    // installed), are left out whatever the room; with none left, nothing else is looked at.
    static ProVoicePlan plan(bool isAppleSilicon, std::int64_t memoryBytes, std::int64_t freeDiskBytes,
                             const std::vector<ProComponent>& runnable = ProVoice::runnableComponents(),
                             const std::vector<ProComponent>& available = ProVoice::publishedComponents());
};

struct ProVoiceFacts {
    ProVoiceFacts() = delete;

    // What holds for the Pro models that run here; the accuracy and speed rows describe Pro speech,
    // which does not run on Linux, so they are not among them.
    static std::vector<std::pair<std::string, std::string>> rows();
    // Over the components that run here.
    static std::string downloadText();
    static std::string memoryText();
};

struct ProModelFacts {
    ProModelFacts() = delete;

    static constexpr std::int64_t residentBytes = 1'228'000'000;
    static std::int64_t cleanupDownloadBytes();
    static std::string downloadSizeText();
    static std::string residentSizeText();
    static std::string codeText();
    static std::string summaryText();
    static std::string proseText();
};

struct ProVoiceProgress {
    ProComponent component = ProComponent::speech;
    int componentIndex = 0;
    int componentCount = 0;
    std::int64_t completedBytes = 0;
    std::int64_t totalBytes = 0;

    bool operator==(const ProVoiceProgress&) const = default;
    double fraction() const;
    std::string title() const;
    bool isLaterCleanupStep() const { return component == ProComponent::cleanup && componentIndex > 0; }
};

} // namespace orvane
