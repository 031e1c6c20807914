#pragma once

#include "Platform/Workspace/Workspace.hpp"

#include <functional>
#include <mutex>
#include <vector>

namespace orvane {

// A desktop of scripted apps. Activation brings an app forward after `activationDelay` more
// frontmost queries (0: at once; negative: never), so polling can be exercised without a clock.
class FakeWorkspace final : public Workspace {
public:
    std::vector<WorkspaceApp> apps;       // running apps with a window
    std::optional<std::int32_t> frontmost; // process id of the app in front
    int activationDelay = 0;

    std::vector<std::int32_t> activations; // what activate() was asked, in order

    std::optional<WorkspaceApp> frontmostApp() override;
    std::optional<std::int32_t> frontmostProcessID() override;
    bool hasWindow(std::int32_t processID) override;
    bool activate(std::int32_t processID) override;

private:
    void advancePendingActivation();

    std::mutex mutex_;
    std::optional<std::int32_t> pending_;
    int pendingQueries_ = 0;
};

// Records every chord and character; `available` and `failing` script the answers.
class FakeSyntheticInput final : public SyntheticInput {
public:
    bool available = true;
    bool failing = false;
    std::vector<KeyChord> chords;
    std::u32string typed;
    // Called after each posted chord, e.g. for a fake app to react to a paste.
    std::function<void(KeyChord)> onChord;

    bool isAvailable() override { return available; }
    bool post(KeyChord chord) override;
    bool typeCharacter(char32_t character) override;
};

} // namespace orvane
