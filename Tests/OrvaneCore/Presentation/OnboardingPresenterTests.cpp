/*
 * Pins down the texts, flags and numbers the onboarding presenter derives from the setup's state.
 * Many tests build a setup with state(), change a field or two, and compare what comes back; the
 * permissions and the hotkey travel beside the state as records. The rest feed a gate, a fraction
 * or a sound level straight to a presenter function. Table rows put their name or input into the
 * failure message, so a broken row can be told from its neighbours.
 */
#include "OrvaneCore/Presentation/OnboardingPresenter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane {
namespace {

namespace P = OnboardingPresenter;
using Gate = OnboardingGate;
using Status = CaptureAuthorization::Status;
using Tone = P::Tone;
using Feature = OnboardingFeature;

// The baseline in which the permissions hold. Tests take one away from it, so a changed result can
// be put down to that one.
PermissionsSnapshot allGranted()
{
    PermissionsSnapshot s;
    s.capture = {Status::granted, Status::granted};
    s.accessibilityTrusted = true;
    return s;
}

// The setup's state with what the root lends it.
struct LentSetup : Feature::State {
    // Kept outside Feature::State, so converting a LentSetup to its base leaves the records
    // behind. That is why the wrappers below pass them as an argument of their own.
    Feature::Records records;
};

// With the defaults the location and permission gates hold, so a test names just the mode and
// whatever it wants to fail.
LentSetup state(Feature::Mode mode, PermissionsSnapshot permissions = allGranted(),
            InstallLocation location = InstallLocation::applications)
{
    // Aggregate initialisation: the base class takes the first braces and the records the second,
    // so the order here must follow the declaration.
    return {Feature::State(location, std::nullopt, mode), {permissions, HotkeyBinding::rightOptionHold}};
}

P::Footer footer(const LentSetup& s) { return P::footer(s, s.records); }
P::PermissionPage permissionPage(const LentSetup& s, Gate gate) { return P::permissionPage(s, s.records, gate); }
P::KeyCheck keyCheck(const LentSetup& s) { return P::keyCheck(s, s.records); }
std::vector<P::PassedCheck> passedChecks(const LentSetup& s) { return P::passedChecks(s, s.records); }

// Steps before the current one are secondary, the current one is primary and later ones are ahead.
// The span widens the primary run, and progress counts up to its end: speech is the third of seven
// steps, so with a span of 2 the fill is (2 + 2) / 7.
TEST(OnboardingPresenter, StepStripShadesAndFills)
{
    struct Case {
        const char* name;
        std::optional<Gate> current;
        std::vector<Tone> tones;
        double progress;
        // Rows that leave this out describe a page that stands for a single gate.
        std::size_t span = 1;
    };
    const auto S = Tone::secondary, P_ = Tone::primary, A = Tone::ahead;
    const Case cases[] = {
        {"at the first gate", Gate::location, {P_, A, A, A, A, A, A}, 1.0 / 7},
        {"at the key check", Gate::shortcutCheck, {S, S, S, S, S, P_, A}, 6.0 / 7},
        {"all passed", std::nullopt, {S, S, S, S, S, S, S}, 1},
        {"four passed checks from the first", Gate::location, {P_, P_, P_, P_, A, A, A}, 4.0 / 7, 4},
        {"two passed checks from speech", Gate::speech, {S, S, P_, P_, A, A, A}, 4.0 / 7, 2},
    };
    for (const auto& c : cases) {
        const auto strip = P::stepStrip(c.current, c.span);
        // Must stop the test on a mismatch, since the loop indexes c.tones, which has seven
        // entries, by the strip's length.
        ASSERT_EQ(strip.size(), 7u) << c.name;
        for (std::size_t i = 0; i < strip.size(); ++i) {
            EXPECT_EQ(strip[i].tone, c.tones[i]) << c.name << " " << i;
            // A chevron separates two steps, so the first step has none before it.
            EXPECT_EQ(strip[i].chevronBefore, i > 0);
        }
        EXPECT_DOUBLE_EQ(P::progress(c.current, c.span), c.progress) << c.name;
    }
    EXPECT_EQ(P::stepStrip(Gate::location)[3].label, "TYPING");
    // An ahead step is the secondary colour at 45 percent of its alpha. The tolerance allows for
    // rounding in the product.
    EXPECT_NEAR(P::color(Tone::ahead, ColorScheme::light).alpha, OrvaneTheme::secondary(ColorScheme::light).alpha * 0.45,
                1e-9);
}

TEST(OnboardingPresenter, FooterFollowsModeAndGate)
{
    // A copy on a disk image fails the first gate, and in setup mode a failing gate keeps the
    // continue button disabled.
    auto atLocation = state(Feature::Mode::setup(), PermissionsSnapshot::unknown(), InstallLocation::diskImage);
    EXPECT_EQ(footer(atLocation), (P::Footer{"Do this later", "Continue", false}));
    auto done = state(Feature::Mode::setup());
    // The last gates hold once sound was heard, the shortcut was pressed and a text was proved.
    // With the permissions already granted, setup then has no gate left to stop at.
    done.heardAudio = done.pressedShortcut = true;
    done.proved = "ok";
    EXPECT_EQ(footer(done), (P::Footer{"Do this later", "Start dictating", true}));
    // A replay can be closed rather than put off, and it may move on although this state never
    // recorded a shortcut press.
    EXPECT_EQ(footer(state(Feature::Mode::replaying(Gate::shortcutCheck))), (P::Footer{"Close", "Continue", true}));
}

// A button appears while the microphone can still be asked for. Once it is refused or restricted,
// asking again is no help, so the page shows a note instead.
TEST(OnboardingPresenter, PermissionPagesByStatus)
{
    using A = P::PageAction;
    struct Case {
        const char* name;
        Gate gate;
        Status mic, speech;
        // Empty means that the page offers no button.
        std::optional<std::string> button;
        A action;
        bool hasNote;
    };
    const Case cases[] = {
        {"mic not checked: the button alone", Gate::microphone, Status::undetermined, Status::granted,
         "Allow Microphone", A::requestCapture, false},
        {"mic refused: the why alone, no settings can let it in", Gate::microphone, Status::denied, Status::granted,
         std::nullopt, A::requestCapture, true},
        {"no sound server: the why alone", Gate::microphone, Status::restricted, Status::granted, std::nullopt,
         A::requestCapture, true},
        {"speech page while the mic is missing shows the mic's step", Gate::speech, Status::undetermined,
         Status::undetermined, "Allow Microphone", A::requestCapture, false},
        {"no speech model", Gate::speech, Status::granted, Status::restricted, std::nullopt, A::requestCapture, true},
    };
    for (const auto& c : cases) {
        // Starting from everything granted keeps accessibility out of the result; just the two
        // capture statuses vary.
        PermissionsSnapshot s = allGranted();
        s.capture = {c.mic, c.speech};
        const auto page = permissionPage(state(Feature::Mode::replaying(c.gate), s), c.gate);
        EXPECT_EQ(page.doneTitle, std::nullopt) << c.name;
        EXPECT_EQ(page.buttonTitle, c.button) << c.name;
        // The action is compared only when there is a button to carry it; in the other rows the
        // table's value is a filler.
        if (c.button) {
            EXPECT_EQ(page.buttonAction, c.action) << c.name;
        }
        EXPECT_EQ(page.note.has_value(), c.hasNote) << c.name;
        EXPECT_EQ(page.pictureAction, A::requestCapture) << c.name;
        EXPECT_EQ(page.caption, "WHAT ORVANE WILL CHECK");
    }
    // No settings page lets a refusing sound server in, so the page names none.
    PermissionsSnapshot refused = allGranted();
    refused.capture.microphone = Status::denied;
    EXPECT_EQ(permissionPage(state(Feature::Mode::setup(), refused), Gate::microphone).pane, std::nullopt);

    // A gate that already holds shows its done title in place of a button.
    const auto trusted = permissionPage(state(Feature::Mode::replaying(Gate::accessibility)), Gate::accessibility);
    EXPECT_EQ(trusted.doneTitle, "Orvane can type for you");
    EXPECT_EQ(trusted.buttonTitle, std::nullopt);
    // The location gate asks for a move rather than a grant, so its button and picture lead to the
    // install folder.
    auto removable = state(Feature::Mode::setup(), allGranted(), InstallLocation::diskImage);
    const auto location = permissionPage(removable, Gate::location);
    EXPECT_EQ(location.buttonTitle, "Open Install Folder");
    EXPECT_EQ(location.pictureAction, A::revealApplications);
    EXPECT_EQ(permissionPage(state(Feature::Mode::replaying(Gate::location)), Gate::location).doneTitle,
              "Running from a place that lasts");
}

TEST(OnboardingPresenter, IllustrationsAndTheDragScene)
{
    EXPECT_EQ(P::mockup(Gate::location), P::Mockup::dragToApplications);
    for (auto gate : {Gate::microphone, Gate::speech, Gate::accessibility}) {
        // No consent dialog: the picture lists what is checked, and only Accessibility switches something on.
        EXPECT_EQ(P::mockup(gate), P::Mockup::checklist);
        const auto list = P::checklist(gate);
        // Guards the indexing of rows[0] and rows[1] below.
        ASSERT_EQ(list.rows.size(), 2u);
        EXPECT_EQ(list.rows[1].isSwitch, gate == Gate::accessibility);
    }
    EXPECT_EQ(P::checklist(Gate::microphone).rows[0].title, "Sound server");
    EXPECT_NE(P::checklist(Gate::speech).rows[0].detail.find("pocketsphinx-en-us"), std::string::npos);
    for (auto gate : {Gate::micCheck, Gate::shortcutCheck, Gate::proveIt}) EXPECT_EQ(P::mockup(gate), P::Mockup::none);
    // The items tick one after the other and all are ticked at the end.
    const std::pair<double, std::size_t> ticks[] = {{0, 0}, {0.49, 0}, {0.5, 1}, {0.99, 1}, {1, 2}, {-1, 0}};
    for (const auto& [p, done] : ticks) EXPECT_EQ(P::checklistDone(p, 2), done) << p;
    // The location picture names where this copy runs from.
    EXPECT_EQ(P::dragSource(InstallLocation::translocated), "Temporary folder");
    EXPECT_EQ(P::dragSource(InstallLocation::diskImage), "Removable drive");

    struct Case {
        double p;
        P::DragScene scene;
    };
    // The copy travels from -58 to 58, so its offset is p * 116 - 58 and it crosses the middle at
    // 0.5. The source fades just after that point. Near the end the copy vanishes and the badge
    // takes its place, so the two are not shown together.
    const Case cases[] = {
        {0, {1, false, -58, false}},     {0.02, {1, false, 0.02 * 116 - 58, false}},
        {0.5, {1, true, 0, false}},      {0.51, {0.25, true, 0.51 * 116 - 58, false}},
        {0.9, {0.25, true, 0.9 * 116 - 58, false}}, {0.98, {0.25, false, 0.98 * 116 - 58, true}},
        {1, {0.25, false, 58, true}},
    };
    for (const auto& c : cases) {
        const auto scene = P::dragScene(c.p);
        EXPECT_EQ(scene.sourceOpacity, c.scene.sourceOpacity) << c.p;
        EXPECT_EQ(scene.copyVisible, c.scene.copyVisible) << c.p;
        EXPECT_NEAR(scene.copyOffset, c.scene.copyOffset, 1e-9) << c.p;
        EXPECT_EQ(scene.badgeShown, c.scene.badgeShown) << c.p;
    }
}

// Bars lit are 16 times the square root of the level, rounded down and held between 0 and 16. A
// level of 0.25 gives 0.5 * 16 = 8, while 0.0039 gives just under 1 and lights nothing.
TEST(OnboardingPresenter, LevelMeterLightsBarsByTheSquareRoot)
{
    struct Case {
        float level;
        int lit;
    };
    // Negative and NaN levels must come out dark, and levels above 1 must not light more bars than
    // the meter has.
    const Case cases[] = {{0, 0},     {-1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1, 16}, {7, 16},
                          {0.25f, 8}, {0.0625f, 4}, {0.0039f, 0}, {float(9.0 / 256), 3}};
    for (const auto& c : cases) EXPECT_EQ(P::litBars(c.level), c.lit) << c.level;
    // k * k / 256 is the exact level at which bar k comes on, and a float holds it without
    // rounding. A bar lost to truncation would show here.
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(P::litBars(float(k * k) / 256.0f), k) << k;
}

TEST(OnboardingPresenter, MicCheckPickerOnlyWithTwoDevices)
{
    auto s = state(Feature::Mode::setup());
    s.inputDevices = {{"mic-1", "Desk Mic", true}};
    // With one device there is nothing to choose, so the picker has no options, not even the
    // system default.
    EXPECT_TRUE(P::micCheck(s).options.empty());
    s.inputDevices.push_back({"mic-2", "Headset", false});
    auto check = P::micCheck(s);
    ASSERT_EQ(check.options.size(), 3u);
    // The default entry carries no device UID, which is how an unset micDeviceUID selects it.
    EXPECT_EQ(check.options[0], (P::PickerOption{std::nullopt, "System default"}));
    EXPECT_EQ(check.options[2], (P::PickerOption{"mic-2", "Headset"}));
    EXPECT_EQ(check.selected, 0u);
    s.micDeviceUID = "mic-2";
    EXPECT_EQ(P::micCheck(s).selected, 2u);
    // A chosen device that is no longer listed selects nothing, rather than passing for the system
    // default.
    s.micDeviceUID = "unplugged";
    EXPECT_EQ(P::micCheck(s).selected, std::nullopt);
}

TEST(OnboardingPresenter, KeyCheckFollowsTheBinding)
{
    auto s = state(Feature::Mode::setup());
    auto hold = keyCheck(s);
    EXPECT_EQ(hold.question, "Does the key light up while you hold it?");
    EXPECT_EQ(hold.chipLabel, "right Alt");
    EXPECT_EQ(hold.note, std::nullopt);
    // Editing the records alone turns the same setup from hold to toggle wording.
    s.records.hotkeyBinding.activation = HotkeyActivation::toggle;
    // The failure brings the note, and the held key lights the chip; both were unset in the first
    // half.
    s.shortcutFailed = true;
    s.shortcutHeld = true;
    auto toggle = keyCheck(s);
    EXPECT_EQ(toggle.question, "Does the key light up when you press it?");
    EXPECT_TRUE(toggle.instruction.starts_with("Tap to start"));
    EXPECT_TRUE(toggle.note.has_value());
    EXPECT_TRUE(toggle.lit);
}

// A replay through permission gates that already hold shows them as one page; setup mode, which stands only
// at a failing gate, never does.
TEST(OnboardingPresenter, PassedChecksGatherTheRunOfHoldingPermissionGates)
{
    struct Case {
        const char* name;
        LentSetup state;
        std::vector<Gate> gates;
    };
    // Accessibility stays granted here, yet the row that uses this from the start ends at the
    // microphone. The run stops at the first failing gate instead of skipping over it.
    PermissionsSnapshot noSpeech = allGranted();
    noSpeech.capture.speech = Status::denied;
    const Case cases[] = {
        {"replay from the start, all holding", state(Feature::Mode::replaying(Gate::location)),
         {Gate::location, Gate::microphone, Gate::speech, Gate::accessibility}},
        {"replay stops before a failing gate", state(Feature::Mode::replaying(Gate::location), noSpeech),
         {Gate::location, Gate::microphone}},
        {"replay at a failing gate", state(Feature::Mode::replaying(Gate::speech), noSpeech), {}},
        {"replay past the permissions", state(Feature::Mode::replaying(Gate::micCheck)), {}},
        {"setup at a failing gate", state(Feature::Mode::setup(), noSpeech), {}},
        {"replay from a copy that will not stick",
         state(Feature::Mode::replaying(Gate::location), allGranted(), InstallLocation::diskImage), {}},
    };
    for (const auto& c : cases) {
        const auto checks = passedChecks(c.state);
        std::vector<Gate> gates;
        for (const auto& check : checks) {
            gates.push_back(check.gate);
            EXPECT_EQ(check.title, OnboardingGates::doneTitle(check.gate)) << c.name;
            EXPECT_FALSE(check.detail.empty()) << c.name;
        }
        EXPECT_EQ(gates, c.gates) << c.name;
    }
}

TEST(OnboardingPresenter, TheFinishedNoteSaysWhereTheAppGoes)
{
    EXPECT_NE(P::finishedNote(true).find("system tray"), std::string_view::npos);
    // Without a tray the note must not promise an icon, and speaks of minimising instead.
    EXPECT_EQ(P::finishedNote(false).find("icon in your desktop"), std::string_view::npos);
    EXPECT_NE(P::finishedNote(false).find("minimises"), std::string_view::npos);
}

TEST(OnboardingPresenter, ProofAreaAndFirstUses)
{
    // No text yet and an empty text are different states: they share the second flag but differ in
    // the last two. A single space already counts as text and clears the second flag.
    EXPECT_EQ(P::proofArea(std::nullopt), (P::ProofArea{"", true, true, false}));
    EXPECT_EQ(P::proofArea(std::string()), (P::ProofArea{"", true, false, true}));
    EXPECT_EQ(P::proofArea(std::string(" ")), (P::ProofArea{" ", false, false, true}));
    // Until a first use is picked, no row may look chosen.
    auto rows = P::firstUseRows(std::nullopt);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) EXPECT_FALSE(row.selected);
    rows = P::firstUseRows(Feature::FirstUse::code);
    EXPECT_TRUE(rows[2].selected);
    EXPECT_FALSE(rows[0].selected);
}

} // namespace
} // namespace orvane
