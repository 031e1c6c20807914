/*
 * Checks how the menu status is worked out from the dictation phase and the permissions, and what
 * a newly made app state contains. The table calls menuStatusOf() directly, so no store or effects
 * are involved. The second test asks the initial state for its own status.
 */
#include "OrvaneCore/Features/RootFeature.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Status = CaptureAuthorization::Status;
using Phase = DictationFeature::Phase;
using Menu = AppFeature::MenuStatus;

// One row of input and the status expected for it; the name labels a failure.
struct Case {
    const char* name;
    Phase phase;
    Status microphone;
    Status speech;
    bool trusted;
    Menu expected;
};

TEST(MenuStatus, followsThePhaseThenThePermissions)
{
    // A phase in progress wins over the permissions, so cleaning counts as listening even with
    // nothing granted. Idle and failed fall through to the permissions: all three granted gives
    // idle, while one that is denied, restricted or undetermined gives degraded.
    const Case cases[] = {
        {"listening beats a denied microphone", Phase::listening("hi"), Status::denied, Status::granted, true,
         Menu::listening},
        {"cleaning counts as listening", Phase::cleaning("raw"), Status::undetermined, Status::undetermined, false,
         Menu::listening},
        {"inserting counts as listening", Phase::inserting("text"), Status::granted, Status::granted, true,
         Menu::listening},
        {"idle with everything", Phase::idle(), Status::granted, Status::granted, true, Menu::idle},
        {"failed with everything", Phase::failed("no"), Status::granted, Status::granted, true, Menu::idle},
        {"failed without accessibility", Phase::failed("no"), Status::granted, Status::granted, false,
         Menu::degraded},
        {"restricted speech", Phase::idle(), Status::granted, Status::restricted, true, Menu::degraded},
        {"undetermined microphone", Phase::idle(), Status::undetermined, Status::granted, true, Menu::degraded},
        {"denied microphone", Phase::idle(), Status::denied, Status::granted, true, Menu::degraded},
    };
    for (const auto& c : cases) {
        PermissionsSnapshot permissions{{c.microphone, c.speech}, c.trusted};
        EXPECT_EQ(AppFeature::menuStatusOf(c.phase, permissions), c.expected) << c.name;
    }
}

TEST(MenuStatus, aFreshAppIsDegradedWithNothingShown)
{
    const auto state = AppFeature::initialState();
    EXPECT_EQ(state.menuStatus(), Menu::degraded);
    // The flags are joined into one check, so a failure says that something is showing but not
    // which.
    EXPECT_FALSE(state.showingSettings || state.feedback.showing || state.showingMenuBarHint);
    EXPECT_FALSE(state.crashNotice.report || state.crashNotice.lastCrash || state.onboarding);
    EXPECT_EQ(state.feedback.send, SendState::idle);
    EXPECT_EQ(state.crashNotice.send, SendState::idle);
    EXPECT_EQ(state.feedback.form, FeedbackSubmission{});
    EXPECT_EQ(state.settings.settings, OrvaneSettings::defaults());
}

} // namespace
} // namespace orvane
