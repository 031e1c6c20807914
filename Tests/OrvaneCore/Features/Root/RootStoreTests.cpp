/*
 * Builds the root store over fakes, on a main queue the test pumps by hand, and checks that a Pro
 * cleanup client handed to RootStore::make is the one the launch effects call. The effects run
 * after make has returned, so the test sends Task and pumps until the bound prewarm is logged. The
 * fakes and the log are captured by reference and declared before the store, so they outlive it.
 */
#include "OrvaneCore/Features/RootStore.hpp"

#include "Support/RootFakes.hpp"
#include "Store/TestContext.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane::testing {
namespace {

TEST(RootStore, theBoundProClientsReachEffectsThatRunAfterTheStoreWasMade)
{
    RootFakes fakes;
    fakes.settings.stored = OrvaneSettings{};
    CallLog bound;
    ProCleanupClient cleanup{
        .isAvailable = [](const ProCleanupClient::Locale&) { return true; },
        .clean = [](const std::string&, const VoiceSettings&,
                    const ProCleanupClient::Locale&) -> std::optional<std::string> { return std::nullopt; },
        .prewarm = [&](const ProCleanupClient::Locale&) { bound.add("bound cleanup prewarm"); },
    };
    auto queue = std::make_shared<ManualMainQueue>();
    auto store = RootStore::make(queue, {.proSpeech = std::nullopt, .proCleanup = cleanup},
                                 [&](DependencyValues& d) { fakes.install(d); });
    EXPECT_EQ(store->state(), AppFeature::initialState());
    EXPECT_EQ(store->state().menuStatus(), AppFeature::MenuStatus::degraded);

    // Starts at degraded, the store's own first status, so idle can only come from the observer.
    AppFeature::MenuStatus seen = AppFeature::MenuStatus::degraded;
    auto subscription = store->observeState([&](const AppFeature::State& s) { seen = s.menuStatus(); });
    store->send(AppFeature::Task{});
    EXPECT_TRUE(queue->runUntil([&] { return bound.contains("bound cleanup prewarm"); }, std::chrono::seconds(10)));
    EXPECT_EQ(seen, AppFeature::MenuStatus::idle);
    const auto calls = fakes.log.all();
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.starts_with("proCleanup.prewarm"); }));

    // Let every part of the launch end before the fakes go.
    ASSERT_TRUE(fakes.intents.waitOpened(1) && fakes.agentConfig.waitOpened(1) && fakes.activations.waitOpened(1));
    // Each stream has to be opened once before it is finished, so that the effects reading them
    // can end and the count below can reach zero.
    fakes.intents.finishAll();
    fakes.agentConfig.finishAll();
    fakes.activations.finishAll();
    EXPECT_TRUE(queue->runUntil([&] { return store->runningEffectCount() == 0; }, std::chrono::seconds(10)));
}

} // namespace
} // namespace orvane::testing
