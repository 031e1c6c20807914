#pragma once

// Installs the Pro cleanup pack of one language: the shared base model first when it is not
// current, then the language's adapter, reported as one install with one progress bar. Also
// finds and updates packs that a newer base or adapter has made outdated.

#include "OrvaneCore/Models/DictationLanguage.hpp"
#include "Store/Channel.hpp"
#include "ZuvavUde/ProModelCatalog.hpp"
#include "ZuvavUde/ProModelInstallEvent.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {

struct LanguagePackInstaller {
    LanguagePackInstaller() = delete;

    struct PendingUpdates {
        bool baseNeedsUpdate = false;
        std::vector<DictationLanguage> outdated;
        bool operator==(const PendingUpdates&) const = default;
    };

    static constexpr const char* sharedModelFailure = "The shared model did not install.";

    static ProModelCatalog baseCatalog();
    static std::optional<ProModelCatalog> catalog(DictationLanguage language);
    // The language's adapter and the base model are in the release with every digest.
    static bool isPublished(DictationLanguage language);
    static bool isBaseCurrent();
    static ChannelConsumer<ProModelInstallEvent> install(DictationLanguage language);
    static std::int64_t downloadBytes(DictationLanguage language);
    static PendingUpdates pendingUpdates();
    static std::int64_t updateBytes();
    // Every outdated pack in turn, and the base when it is not current; always ends with a final
    // event, installed with the base's id when nothing was left to do.
    static ChannelConsumer<ProModelInstallEvent> installUpdates();
};

} // namespace orvane
