/*
 * Checks the rules that lead a user through setup: where the program is installed, which
 * permissions it holds, and which gate is the first still pending. The install location and a
 * PermissionsSnapshot feed the gates, and the same snapshot feeds the advisory steps that explain
 * what is missing. OnboardingFeature::State joins them with the results of the checks and with a
 * mode, setup or replay, that decides whether the gate is worked out or fixed. Mounts, hotkey and
 * capture are replaced by fakes, so the outcome does not depend on the computer running the tests.
 */
#include "CaptureKit/CaptureClient.hpp"
#include "HotkeyKit/HotkeyClient.hpp"
#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Models/InstallLocation.hpp"
#include "OrvaneCore/Models/OnboardingGate.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "OrvaneCore/Presentation/MenuBarHintPresenter.hpp"
#include "Platform/Files/FakeMountTable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace orvane {
namespace {

using Status = CaptureAuthorization::Status;
using Pane = PermissionAdvisory::SettingsPane;
using Remedy = PermissionAdvisory::Remedy;
using Gate = OnboardingGate;

// Builds a snapshot from the three answers the rules look at, in the order microphone, speech,
// accessibility.
PermissionsSnapshot snapshot(Status mic, Status speech, bool trusted)
{
    PermissionsSnapshot s;
    s.capture = {mic, speech};
    s.accessibilityTrusted = trusted;
    return s;
}

// The baseline with nothing missing; tests that use it can put a pending gate down to the location
// or the checks.
const PermissionsSnapshot granted = snapshot(Status::granted, Status::granted, true);

// ---- install location ----------------------------------------------------------------------------

// A small machine: a fixed disk at / and under /mnt, a USB stick under /media, a RAM /dev/shm and
// /run/user, an AppImage's own mount in /tmp, and a second fixed disk holding the user's ~/tmp.
FakeMountTable machine()
{
    // Each entry is mount point, file system type and whether the drive is removable. A path
    // belongs to the deepest mount above it, so /mnt/usb, which has no entry, falls back to the
    // fixed disk at /.
    return FakeMountTable({
        {"/", "ext4", false},
        {"/dev/shm", "tmpfs", false},
        {"/run/user/1000", "tmpfs", false},
        {"/mnt/data", "ext4", false},
        {"/media/someone/STICK", "vfat", true},
        {"/run/media/someone/CARD", "exfat", true},
        {"/tmp/.mount_OrvaneX", "fuse.OrvaneX", false},
        {"/home/someone/tmp", "xfs", false},
    });
}

TEST(InstallLocation, ClassifiesByWhatTheSystemSaysOfThePlace)
{
    struct Case {
        const char* path;
        InstallLocation expected;
    };
    // The order of the rules shows where two could apply. The AppImage mount holds a usr/bin
    // folder but is still temporary, and /tmp/build is temporary by its path although it lies on
    // the fixed root disk. A folder merely called tmp, as in the home folder here, is judged by
    // its own lasting mount.
    const Case cases[] = {
        {"/usr/bin/orvane-dazav", InstallLocation::applications},
        {"/usr/local/bin/orvane-dazav", InstallLocation::applications},
        {"/opt/orvane/bin/orvane-dazav", InstallLocation::applications},
        {"/home/someone/.local/bin/orvane-dazav", InstallLocation::applications},
        {"/usr", InstallLocation::elsewhere},                     // the prefix itself, no separator after it
        {"/usrlocal/bin/orvane-dazav", InstallLocation::elsewhere}, // a look-alike folder
        {"/media/someone/STICK/orvane-dazav", InstallLocation::diskImage},
        {"/run/media/someone/CARD/orvane-dazav", InstallLocation::diskImage},
        // A fixed disk mounted under /mnt or /media is no removable drive.
        {"/mnt/data/bin/orvane-dazav", InstallLocation::elsewhere},
        {"/mnt/usb/orvane-dazav", InstallLocation::elsewhere},
        {"/tmp/.mount_OrvaneX/usr/bin/orvane-dazav", InstallLocation::translocated}, // emptied wins over prefix
        {"/tmp/build/orvane-dazav", InstallLocation::translocated},
        {"/dev/shm/orvane-dazav", InstallLocation::translocated},
        {"/run/user/1000/orvane-dazav", InstallLocation::translocated},
        // Temporary by name but kept across restarts.
        {"/var/tmp/build/orvane-dazav", InstallLocation::elsewhere},
        {"/home/someone/tmp/x/orvane-dazav", InstallLocation::elsewhere},
        {"/home/someone/src/orvane/build/Orvane_Voice/orvane-dazav", InstallLocation::elsewhere},
        {"/home/someone/Downloads/orvane-dazav", InstallLocation::elsewhere},
        {"/home/other/.local/bin/orvane-dazav", InstallLocation::elsewhere}, // someone else's ~/.local
    };
    auto mounts = machine();
    for (const auto& c : cases)
        EXPECT_EQ(installLocation(c.path, "/home/someone", mounts), c.expected) << c.path;
    // Without a home folder, no .local/bin can be recognised as the user's own, so the path is an
    // ordinary place.
    EXPECT_EQ(installLocation("/home/someone/.local/bin/x", "", mounts), InstallLocation::elsewhere);
    // Without a readable mount table only what the path itself says counts.
    FakeMountTable unreadable;
    // The path under /tmp is enough by itself, but a removable drive is known only from the mount
    // table, so the stick below counts as an ordinary place.
    EXPECT_EQ(installLocation("/tmp/x/orvane-dazav", "/home/someone", unreadable), InstallLocation::translocated);
    EXPECT_EQ(installLocation("/media/someone/STICK/orvane-dazav", "/home/someone", unreadable),
              InstallLocation::elsewhere);
}

TEST(InstallLocation, OnlyLastingPlacesPassAndOnlyTheOthersAdvise)
{
    struct Case {
        InstallLocation location;
        bool sticks;
        const char* detailStart;
    };
    // A null detailStart means that no advice is expected, and it goes with exactly the places
    // where permissions last.
    const Case cases[] = {
        {InstallLocation::applications, true, nullptr},
        {InstallLocation::elsewhere, true, nullptr},
        {InstallLocation::diskImage, false, "It is running from a removable drive"},
        {InstallLocation::translocated, false, "It is running from a temporary folder"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(permissionsStick(c.location), c.sticks) << rawValue(c.location);
        auto advice = advisory(c.location);
        // Must stop the test on a mismatch: below, the advice is dereferenced and detailStart is
        // used as a string, and both are present only when this holds.
        ASSERT_EQ(advice.has_value(), c.detailStart != nullptr) << rawValue(c.location);
        if (!advice) continue;
        EXPECT_EQ(advice->title, "Install Orvane Dazav before you set it up");
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(advice->detail.rfind(c.detailStart, 0), 0u) << advice->detail;
        EXPECT_EQ(advice->actionTitle, "Open Install Folder");
    }
    // The flag chooses between the user's own program folder and, when false, the home folder
    // itself.
    EXPECT_EQ(installFolder("/home/someone", true), "/home/someone/.local/bin");
    EXPECT_EQ(installFolder("/home/someone", false), "/home/someone");
}

TEST(MenuBarHint, ShowsThreeTimesAndPicksItsMessage)
{
    // The count is of showings so far, so 0, 1 and 2 allow the first, second and third, and 3 ends
    // it.
    for (std::int64_t count : {0, 1, 2}) EXPECT_TRUE(MenuBarHint::shouldShow(count)) << count;
    for (std::int64_t count : {3, 4, 100}) EXPECT_FALSE(MenuBarHint::shouldShow(count)) << count;
    EXPECT_EQ(MenuBarHint::message(true), MenuBarHint::shortMessage);
    EXPECT_EQ(MenuBarHint::message(false), MenuBarHint::longMessage);
}

// ---- gates -----------------------------------------------------------------------------------------

TEST(OnboardingGate, FirstPendingFollowsTheOrder)
{
    // The last three flags stand for the microphone check, the shortcut check and the final proof,
    // in the order of their gates.
    struct Case {
        const char* name;
        InstallLocation location;
        PermissionsSnapshot permissions;
        bool heard, pressed, proved;
        std::optional<Gate> expected;
    };
    // Several rows set later conditions as met while an earlier one is not, to show that a later
    // success never skips a gate. With the shortcut not pressed but a proof present, the answer is
    // still the shortcut check; with the microphone denied, it is the microphone even though all
    // three checks have passed.
    const Case cases[] = {
        {"removable with everything granted", InstallLocation::diskImage, granted, true, true, true, Gate::location},
        {"temporary", InstallLocation::translocated, granted, true, true, true, Gate::location},
        {"a build tree passes the first gate", InstallLocation::elsewhere, PermissionsSnapshot::unknown(), false,
         false, false, Gate::microphone},
        {"mic denied, speech granted", InstallLocation::applications,
         snapshot(Status::denied, Status::granted, true), true, true, true, Gate::microphone},
        {"mic granted, speech and accessibility missing", InstallLocation::applications,
         snapshot(Status::granted, Status::restricted, false), false, false, false, Gate::speech},
        {"speech granted, accessibility missing", InstallLocation::applications,
         snapshot(Status::granted, Status::granted, false), true, true, true, Gate::accessibility},
        {"all granted", InstallLocation::applications, granted, false, false, false, Gate::micCheck},
        {"heard, a proof already there", InstallLocation::applications, granted, true, false, true,
         Gate::shortcutCheck},
        {"heard and pressed", InstallLocation::applications, granted, true, true, false, Gate::proveIt},
        {"everything", InstallLocation::elsewhere, granted, true, true, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OnboardingGates::firstPending(c.location, c.permissions, c.heard, c.pressed, c.proved), c.expected)
            << c.name;
}

TEST(OnboardingGate, StepsAndTexts)
{
    // Numbers start at 1 and rise by one along allCases, so a gate moved in that list without its
    // step number fails here.
    int expectedNumber = 1;
    for (auto gate : OnboardingGates::allCases) {
        EXPECT_EQ(OnboardingGates::stepNumber(gate), expectedNumber++);
        EXPECT_FALSE(OnboardingGates::title(gate).empty());
        EXPECT_FALSE(OnboardingGates::detail(gate).empty());
    }
    EXPECT_EQ(OnboardingGates::next(Gate::shortcutCheck), Gate::proveIt);
    // The last gate has no successor; this is what makes a replay stop there.
    EXPECT_EQ(OnboardingGates::next(Gate::proveIt), std::nullopt);
    EXPECT_EQ(OnboardingGates::doneTitle(Gate::accessibility), "Orvane can type for you");
    EXPECT_EQ(OnboardingGates::title(Gate::shortcutCheck), "Test the key you'll hold");
}

TEST(OnboardingState, GateFinishSatisfactionAndReplaySteps)
{
    // Starts with no proof and no check passed, so with all permissions granted the first thing
    // left is the microphone check.
    OnboardingFeature::State fresh(InstallLocation::applications, std::nullopt, OnboardingFeature::Mode::setup());
    EXPECT_EQ(fresh.gate(granted), Gate::micCheck);
    EXPECT_FALSE(fresh.canFinish(granted));

    // A copy that differs only in its mode, so the differences below come from replaying alone.
    auto replay = fresh;
    replay.mode = OnboardingFeature::Mode::replaying(Gate::location);
    // The location is fine and would be passed over in setup, but a replay shows the gate it was
    // given. It can also be finished at any time, here with no check done.
    EXPECT_EQ(replay.gate(granted), Gate::location);
    EXPECT_TRUE(replay.canFinish(granted));

    // Replays step one gate at a time and stop at the last; the setup never steps.
    replay.mode = OnboardingFeature::Mode::replaying(Gate::shortcutCheck);
    // The result tells whether the replay moved: true from the shortcut check to the proof, false
    // at the proof, where the mode stays as it was.
    EXPECT_TRUE(replay.advanceReplay());
    EXPECT_EQ(replay.mode, OnboardingFeature::Mode::replaying(Gate::proveIt));
    EXPECT_FALSE(replay.advanceReplay());
    EXPECT_EQ(replay.mode, OnboardingFeature::Mode::replaying(Gate::proveIt));
    auto setup = fresh;
    EXPECT_FALSE(setup.advanceReplay());
    // Compares the whole state, so a refused step must leave nothing changed, not just the mode.
    EXPECT_EQ(setup, fresh);

    // Each permission gate looks at its own condition only; the checks never count as satisfied.
    const auto micDenied = snapshot(Status::denied, Status::granted, true);
    // Starts on a removable drive with the checks marked as passed, so location and microphone
    // fail while speech and accessibility hold.
    auto partial = OnboardingFeature::State(InstallLocation::diskImage, std::string(), OnboardingFeature::Mode::setup());
    partial.heardAudio = true;
    partial.pressedShortcut = true;
    const std::vector<std::pair<Gate, bool>> satisfied{
        {Gate::location, false},  {Gate::microphone, false},   {Gate::speech, true}, {Gate::accessibility, true},
        {Gate::micCheck, false},  {Gate::shortcutCheck, false}, {Gate::proveIt, false}};
    // Speech is satisfied although the microphone gate before it is not: unlike the search for the
    // first pending gate, this question ignores order.
    for (auto [gate, expected] : satisfied) EXPECT_EQ(partial.isSatisfied(gate, micDenied), expected) << rawValue(gate);

    // All passed: no gate in the setup; a replay still stands where it is.
    auto done = fresh;
    // Both check flags and a proof are needed; the permissions come from the snapshot passed to
    // each call.
    done.heardAudio = done.pressedShortcut = true;
    done.proved = "";
    EXPECT_EQ(done.gate(granted), std::nullopt);
    EXPECT_TRUE(done.canFinish(granted));
    // With nothing pending, the replay still returns its own gate, so it does not close merely
    // because setup is complete.
    done.mode = OnboardingFeature::Mode::replaying(Gate::micCheck);
    EXPECT_EQ(done.gate(granted), Gate::micCheck);

    auto louder = fresh;
    louder.micLevel = 0.5f;
    // Equality takes in the live microphone level, so states that differ only there are not equal.
    EXPECT_NE(louder, fresh);
}

// ---- permissions -----------------------------------------------------------------------------------

TEST(PermissionAdvisory, StepsForEachSnapshot)
{
    struct Expected {
        Pane pane;
        std::string title;
        std::string actionTitle;
        Remedy remedy;
    };
    struct Case {
        const char* name;
        PermissionsSnapshot snapshot;
        std::vector<Expected> steps;
    };
    // Shared by each row with untrusted accessibility, because this step reads the same whatever
    // the other permissions are.
    const Expected accessibility{Pane::accessibility, "Accessibility access is off", "Open Accessibility Settings",
                                 Remedy::openSettings};
    // Steps come in the order microphone, speech, accessibility. Speech that is still undetermined
    // gets a step once the microphone is granted, but none while the microphone is denied. A
    // blocked step has an empty action title, as there is nothing a button could do; a request or
    // a settings step names its button.
    const Case cases[] = {
        {"all granted", granted, {}},
        {"mic denied, speech undetermined, untrusted",
         snapshot(Status::denied, Status::undetermined, false),
         {{Pane::microphone, "Microphone access is off", "", Remedy::blocked}, accessibility}},
        {"no sound server",
         snapshot(Status::restricted, Status::granted, true),
         {{Pane::microphone, "Microphone access is blocked on this computer", "", Remedy::blocked}}},
        {"no speech model",
         snapshot(Status::granted, Status::restricted, true),
         {{Pane::speechRecognition, "Speech Recognition access is blocked on this computer", "", Remedy::blocked}}},
        // Only a missing model turns recognition off here: a refusal reads as that, with no dead button.
        {"speech refused",
         snapshot(Status::granted, Status::denied, true),
         {{Pane::speechRecognition, "Speech Recognition access is blocked on this computer", "", Remedy::blocked}}},
        {"speech not checked yet",
         snapshot(Status::granted, Status::undetermined, true),
         {{Pane::speechRecognition, "Speech Recognition access hasn\u2019t been asked for yet", "Allow Speech Recognition",
           Remedy::request}}},
        {"only accessibility", snapshot(Status::granted, Status::granted, false), {accessibility}},
        {"unknown",
         PermissionsSnapshot::unknown(),
         {{Pane::microphone, "Microphone access hasn\u2019t been asked for yet", "Allow Microphone", Remedy::request},
          accessibility}},
    };
    for (const auto& c : cases) {
        const auto steps = PermissionAdvisory::steps(c.snapshot);
        // Stops the test on a different number of steps, since the loop below indexes the expected
        // list by the actual one.
        ASSERT_EQ(steps.size(), c.steps.size()) << c.name;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].pane, c.steps[i].pane) << c.name;
            EXPECT_EQ(steps[i].title, c.steps[i].title) << c.name;
            EXPECT_EQ(steps[i].actionTitle, c.steps[i].actionTitle) << c.name;
            EXPECT_EQ(steps[i].remedy, c.steps[i].remedy) << c.name;
            // Only presence is checked here; the wording of the details has its own test.
            EXPECT_FALSE(steps[i].detail.empty()) << c.name;
        }
    }
}

TEST(PermissionAdvisory, DetailsGiveTheLinuxRemedy)
{
    // Takes the first step, so the snapshot must lack something: with all granted, the list is
    // empty and front is undefined. The text is returned as a copy and outlives the temporary
    // list.
    auto detailOf = [](PermissionsSnapshot s) { return PermissionAdvisory::steps(s).front().detail; };
    // Each snapshot lacks a single permission, so its first step is also its only one. The
    // accessibility snapshot appears twice because its detail must hold two separate remedies.
    const std::vector<std::pair<PermissionsSnapshot, std::string>> cases{
        {snapshot(Status::restricted, Status::granted, true), "start PulseAudio or PipeWire"},
        {snapshot(Status::denied, Status::granted, true), "run Orvane in your own desktop session, not as another user"},
        {snapshot(Status::granted, Status::restricted, true), "install the pocketsphinx-en-us package"},
        {snapshot(Status::granted, Status::denied, true), "install the pocketsphinx-en-us package"},
        {snapshot(Status::granted, Status::granted, false), "choose an X11 session"},
        {snapshot(Status::granted, Status::granted, false), "accessibility bus (at-spi2-core)"},
    };
    for (const auto& [s, remedy] : cases) {
        const auto detail = detailOf(s);
        EXPECT_NE(detail.find(remedy), std::string::npos) << detail;
        // These two checks keep wording meant for another system out of the Linux texts.
        EXPECT_EQ(detail.find("macOS"), std::string::npos) << detail;
        EXPECT_EQ(detail.find("System Settings"), std::string::npos) << detail;
    }
    EXPECT_EQ(detailOf(snapshot(Status::denied, Status::granted, true)).rfind("Orvane can\u2019t hear you until", 0),
              0u);
    // The step and the refusal a dictation meets in the same state give one remedy.
    for (const auto& [mic, speech, remedy] :
         {std::tuple{Status::denied, Status::granted, "run Orvane in your own desktop session, not as another user"},
          std::tuple{Status::restricted, Status::granted, "start"},
          std::tuple{Status::granted, Status::denied, "install"}}) {
        // The same microphone and speech answers go to the refusal and to the advisory step, and
        // one fragment must occur in both, so the two texts cannot drift apart on the remedy.
        const auto refusal = captureRefusal({mic, speech});
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find(remedy), std::string::npos) << *refusal;
        EXPECT_NE(detailOf(snapshot(mic, speech, true)).find(remedy), std::string::npos);
    }
    // No sound settings let a refusing server in.
    EXPECT_EQ(captureRefusal({Status::denied, Status::granted})->find("sound settings"), std::string::npos);
    EXPECT_EQ(detailOf(snapshot(Status::denied, Status::granted, true)).find("sound settings"), std::string::npos);
}

TEST(PermissionAdvisory, PanesParseOnlyFromTheirRawValues)
{
    // Each listed pane must come back from its own raw value.
    for (auto pane : PermissionAdvisory::allPanes) EXPECT_EQ(settingsPane(rawValue(pane)), pane);
    // Other spellings and the empty string give no pane instead of falling back to some default.
    for (const char* raw : {"Privacy_Microphone", "Microphone", "", "speech"}) EXPECT_EQ(settingsPane(raw), std::nullopt);
}

// Reading a snapshot asks the clients in a fixed order and stops asking about accessibility as
// soon as the answer is no.
TEST(PermissionsSnapshot, ReadAsksPostingOnlyWhenTrustedWithALiveTap)
{
    struct Case {
        bool trusted;
        HotkeyTapState tap;
        bool canPost;
        bool expectedTrusted;
        bool postingAsked;
    };
    // Accessibility counts as trusted only when all three agree: trusted, a tap that has not
    // failed, and posting allowed. A tap not started yet is no failure, so posting is still asked
    // about; after a failed tap or without trust the question is left out and its answer of true
    // has no effect.
    const Case cases[] = {
        {true, HotkeyTapState::active, true, true, true},
        {true, HotkeyTapState::notStarted, true, true, true},
        {true, HotkeyTapState::active, false, false, true},
        {true, HotkeyTapState::failed, true, false, false},
        {false, HotkeyTapState::active, true, false, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> calls;
        HotkeyClient hotkey = HotkeyClient::inert();
        // Each fake notes its name before answering, which lets the test check both the order and
        // the calls that must not happen. They hold references to this round's list and row, so
        // the clients are made anew in each round.
        hotkey.isTrusted = [&] { calls.push_back("isTrusted"); return c.trusted; };
        hotkey.tapState = [&] { calls.push_back("tapState"); return c.tap; };
        hotkey.canPostEvents = [&] { calls.push_back("canPostEvents"); return c.canPost; };
        CaptureClient capture = CaptureClient::inert();
        capture.authorizationStatus = [&] {
            calls.push_back("authorizationStatus");
            // Microphone and speech are always granted here, which leaves accessibility as the
            // only thing that can be missing.
            return CaptureAuthorization{Status::granted, Status::granted};
        };
        const auto read = PermissionsSnapshot::read(capture, hotkey);
        EXPECT_EQ(read.accessibilityTrusted, c.expectedTrusted);
        // The tap state is asked for even without trust, as the last row shows.
        std::vector<std::string> expected{"isTrusted", "tapState"};
        if (c.postingAsked) expected.push_back("canPostEvents");
        // Capture is asked last in every row, whatever the accessibility answers were.
        expected.push_back("authorizationStatus");
        EXPECT_EQ(calls, expected);
        // With capture fully granted, these two answers are exact opposites, so each row checks
        // both sides.
        EXPECT_EQ(read.onlyAccessibilityMissing(), !c.expectedTrusted);
        EXPECT_EQ(read.allGranted(), c.expectedTrusted);
    }
}

TEST(OnboardingFeature, FirstUsesInOrderWithTheirSamples)
{
    std::vector<std::string> titles;
    // Goes through allFirstUses, so the comparison below fixes the order in which the uses are
    // offered as well as their titles.
    for (auto use : OnboardingFeature::allFirstUses) titles.emplace_back(OnboardingFeature::title(use));
    EXPECT_EQ(titles, (std::vector<std::string>{"Email & messages", "Notes & drafts", "Code & terminal"}));
    EXPECT_EQ(OnboardingFeature::sample(OnboardingFeature::FirstUse::code).typed, "git rebase --onto main");
    // The raw value is the plain case name and not the title shown to the user.
    EXPECT_EQ(rawValue(OnboardingFeature::FirstUse::notes), "notes");
}

} // namespace
} // namespace orvane
