/*
 * Scripts a desktop and a keyboard without a display. activate only notes the wanted process; a
 * frontmost query of either kind first moves that pending activation on and then answers, so a
 * polling caller sees the app come forward after a set number of queries.
 */
#include "Platform/Workspace/FakeWorkspace.hpp"

#include <algorithm>

namespace orvane {

// The caller holds mutex_. With a delay of 2 the first two queries count down to 0 and still see
// the old app; the third sees the new one.
void FakeWorkspace::advancePendingActivation()
{
    if (!pending_)
        return;
    if (pendingQueries_ <= 0) {
        frontmost = pending_;
        pending_.reset();
        return;
    }
    --pendingQueries_;
}

std::optional<WorkspaceApp> FakeWorkspace::frontmostApp()
{
    std::lock_guard lock(mutex_);
    advancePendingActivation();
    for (const auto& app : apps)
        if (frontmost && app.processID == *frontmost)
            return app;
    return std::nullopt;
}

std::optional<std::int32_t> FakeWorkspace::frontmostProcessID()
{
    std::lock_guard lock(mutex_);
    advancePendingActivation();
    return frontmost;
}

bool FakeWorkspace::hasWindow(std::int32_t processID)
{
    std::lock_guard lock(mutex_);
    return std::any_of(apps.begin(), apps.end(), [&](const WorkspaceApp& app) { return app.processID == processID; });
}

bool FakeWorkspace::activate(std::int32_t processID)
{
    std::lock_guard lock(mutex_);
    activations.push_back(processID);
    bool known = std::any_of(apps.begin(), apps.end(), [&](const WorkspaceApp& app) { return app.processID == processID; });
    // A known app with a negative delay answers true yet sets nothing pending.
    if (!known || activationDelay < 0)
        return known;
    pending_ = processID;
    pendingQueries_ = activationDelay;
    return true;
}

bool FakeSyntheticInput::post(KeyChord chord)
{
    if (!available || failing)
        return false;
    chords.push_back(chord);
    // The chord is recorded first, so the callback already finds it in the list.
    if (onChord)
        onChord(chord);
    return true;
}

bool FakeSyntheticInput::typeCharacter(char32_t character)
{
    if (!available || failing)
        return false;
    typed.push_back(character);
    return true;
}

} // namespace orvane
