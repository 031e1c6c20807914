/*
 * Builds the store inside a dependency scope, so the initial state and the store are both created
 * with the chosen clients in place.
 */
#include "OrvaneCore/Features/RootStore.hpp"

namespace orvane {

std::unique_ptr<RootStore::StoreType> RootStore::make(std::shared_ptr<MainQueue> queue, ProClients pro,
                                                      const std::function<void(DependencyValues&)>& overrides)
{
    return withDependencies(
        [&](DependencyValues& values) {
            if (overrides)
                overrides(values);
            // Set after the overrides, so it replaces a client they installed.
            if (pro.proSpeech)
                values.set<ProSpeechClient>(*pro.proSpeech);
            if (pro.proCleanup)
                values.set<ProCleanupClient>(*pro.proCleanup);
        },
        [&] { return std::make_unique<StoreType>(AppFeature::initialState(), std::move(queue)); });
}

} // namespace orvane
