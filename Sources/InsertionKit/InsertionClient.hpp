#pragma once

#include "InsertionKit/InsertionEngine.hpp"
#include "InsertionKit/InsertionMemory.hpp"
#include "InsertionKit/InsertionOutcome.hpp"
#include "InsertionKit/TargetApp.hpp"
#include "Store/Dependencies.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

// Text insertion as the rest of the app reaches it. Every operation may be called from any
// thread and blocks until done, so callers run them from an effect. A field left out of a
// construction reports "Unimplemented: 'InsertionClient.<operation>'" and then answers inertly.
struct InsertionClient {
    std::function<std::optional<TargetApp>()> frontmostApp = unimplementedFrontmostApp();
    // The visible text of that app's focused window, or nothing.
    std::function<std::optional<std::string>(std::int32_t)> focusedWindowText = unimplementedFocusedWindowText();
    // Never fails; the text is on the clipboard afterwards whatever the outcome.
    std::function<InsertionOutcome(std::string, std::optional<TargetApp>)> insert = unimplementedInsert();
    // Merges stored per-app results into the engine's memory; the engine's own entries win.
    std::function<void(InsertionMemory)> seed = unimplementedSeed();

    static InsertionClient of(std::shared_ptr<InsertionEngine> engine);
    // Inert: nothing in front, no text, every insertion `copiedOnly` without touching anything.
    static InsertionClient inert();

private:
    static std::function<std::optional<TargetApp>()> unimplementedFrontmostApp();
    static std::function<std::optional<std::string>(std::int32_t)> unimplementedFocusedWindowText();
    static std::function<InsertionOutcome(std::string, std::optional<TargetApp>)> unimplementedInsert();
    static std::function<void(InsertionMemory)> unimplementedSeed();
};

template <>
struct DependencyKey<InsertionClient> {
    // The app's live value comes from its LivePlatform; without one every call is reported.
    static InsertionClient liveValue() { return InsertionClient{}; }
    static InsertionClient previewValue() { return InsertionClient::inert(); }
    static InsertionClient testValue() { return InsertionClient{}; }
};

} // namespace orvane
