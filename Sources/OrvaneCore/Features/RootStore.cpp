#include "OrvaneCore/Features/RootStore.hpp"

#include <mutex>

namespace orvane {

std::unique_ptr<RootStore::StoreType> RootStore::make(std::shared_ptr<MainQueue> queue, ProClients pro,
                                                      const std::function<void(DependencyValues&)>& overrides)
{
    return withDependencies(
        [&](DependencyValues& values) {
            if (overrides)
                overrides(values);
            if (pro.proSpeech)
                values.set<ProSpeechClient>(*pro.proSpeech);
            if (pro.proCleanup)
                values.set<ProCleanupClient>(*pro.proCleanup);
        },
        [&] { return std::make_unique<StoreType>(AppFeature::initialState(), std::move(queue)); });
}

RootStore::StoreType& RootStore::shared(std::shared_ptr<MainQueue> queue, ProClients pro,
                                       const std::function<void(DependencyValues&)>& overrides)
{
    // Never destroyed: effects of the store may still run while the process exits.
    static StoreType* store = nullptr;
    static std::once_flag once;
    std::call_once(once, [&] { store = make(std::move(queue), std::move(pro), overrides).release(); });
    return *store;
}

} // namespace orvane
