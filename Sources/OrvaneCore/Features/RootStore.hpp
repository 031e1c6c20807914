#pragma once

// The app's one root store. Every client keeps its live value except the two Pro model clients,
// which the app binds to its own model runners, and the desktop's clients, which the live
// platform installs; both are given when the store is made.
//
//   LivePlatform platform;
//   auto store = RootStore::make(qtMainQueue, {.proSpeech = speech, .proCleanup = cleanup},
//                                [&](DependencyValues& d) { platform.install(d); });
//   store->send(AppFeature::Task{});
//   auto status = store.observeState([](const AppFeature::State& s) { showStatus(s.menuStatus()); });

#include "CaptureKit/ProSpeechClient.hpp"
#include "OrvaneCore/Clients/ProCleanupClient.hpp"
#include "OrvaneCore/Features/RootFeature.hpp"
#include "Store/Dependencies.hpp"
#include "Store/MainQueue.hpp"
#include "Store/Store.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class RootStore {
public:
    using StoreType = Store<AppFeature>;

    struct ProClients {
        std::optional<ProSpeechClient> proSpeech;
        std::optional<ProCleanupClient> proCleanup;
    };

    // A store with the initial state, made inside the given overrides; the Pro clients given win
    // over them. Every reduce and effect of the store, its children's included, keeps these values.
    // Destroy it before whatever its overrides point into (the live platform).
    static std::unique_ptr<StoreType> make(std::shared_ptr<MainQueue> queue, ProClients pro = {},
                                           const std::function<void(DependencyValues&)>& overrides = {});
};

} // namespace orvane
