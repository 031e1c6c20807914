#pragma once

// The app's one root store. Every client keeps its live value except the two Pro model clients,
// which the app binds to its own model runners when it makes the store.
//
//   auto& store = RootStore::shared(qtMainQueue, {.proSpeech = speech, .proCleanup = cleanup});
//   store.send(AppFeature::Task{});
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

    // The process's store, made on the first call (on the main queue's thread) and kept until
    // exit; later calls return it and ignore their arguments.
    static StoreType& shared(std::shared_ptr<MainQueue> queue, ProClients pro = {});

    // A store of its own, for tests and tools: the initial state inside the given overrides; the
    // Pro clients given win over them.
    static std::unique_ptr<StoreType> make(std::shared_ptr<MainQueue> queue, ProClients pro = {},
                                           const std::function<void(DependencyValues&)>& overrides = {});
};

} // namespace orvane
