/*
 * Maps the setup's state, its permission records and a few view inputs to the values the screens
 * draw. The functions keep nothing between calls and change none of their inputs, so a view can
 * ask again whenever the state moves. The current gate drives the frame and the permission pages:
 * the strip and the progress line take it with a span, and passedChecks walks forward from it.
 * Texts and pictures that differ by gate come from switches that name the gates one by one, so a
 * new gate needs a place in each of them.
 */
#include "OrvaneCore/Presentation/OnboardingPresenter.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::OnboardingPresenter {

using Gate = OnboardingGate;
using Remedy = PermissionAdvisory::Remedy;

// Fainter than OrvaneTheme::tertiary, which uses 0.52 on dark and 0.56 on light; the two are not
// interchangeable.
Rgba tertiary(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? OrvaneTheme::white.withAlpha(0.32) : OrvaneTheme::black.withAlpha(0.3);
}

Rgba quaternary(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? OrvaneTheme::white.withAlpha(0.2) : OrvaneTheme::black.withAlpha(0.18);
}

Rgba color(Tone tone, ColorScheme scheme)
{
    switch (tone) {
    case Tone::primary: return OrvaneTheme::primary(scheme);
    case Tone::secondary: return OrvaneTheme::secondary(scheme);
    // Scales the alpha that secondary already has instead of setting a new one, so steps ahead
    // stay fainter than secondary in both schemes: 0.55 * 0.45 is about 0.25 on dark, 0.6 * 0.45
    // is 0.27 on light.
    case Tone::ahead: {
        const Rgba secondary = OrvaneTheme::secondary(scheme);
        return secondary.withAlpha(secondary.alpha * 0.45);
    }
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return OrvaneTheme::primary(scheme);
}

std::string_view stepLabel(Gate gate)
{
    switch (gate) {
    case Gate::location: return "INSTALL";
    case Gate::microphone: return "MICROPHONE";
    case Gate::speech: return "SPEECH";
    case Gate::accessibility: return "TYPING";
    case Gate::micCheck: return "MIC CHECK";
    case Gate::shortcutCheck: return "THE KEY";
    case Gate::proveIt: return "TRY IT";
    }
    return "";
}

// Marks the steps from first to last as primary, later ones as ahead and earlier ones as
// secondary. With current at step number 2 and a span of 2, last is 3, so steps 2 and 3 are
// primary and 4 onwards are ahead. Without a current gate every step is secondary.
std::vector<Step> stepStrip(std::optional<Gate> current, std::size_t span)
{
    std::vector<Step> steps;
    const std::size_t first = current ? std::size_t(OnboardingGates::stepNumber(*current)) : 0;
    // A span of 0 counts as 1. Otherwise last would fall below first and the current step would
    // not be marked, or the unsigned subtraction would wrap when first is 0.
    const std::size_t last = first + std::max<std::size_t>(span, 1) - 1;
    for (auto gate : OnboardingGates::allCases) {
        const auto number = std::size_t(OnboardingGates::stepNumber(gate));
        Tone tone = Tone::secondary;
        if (current && number >= first && number <= last)
            tone = Tone::primary;
        else if (current && number > last)
            tone = Tone::ahead;
        // The chevron flag is read before the push, so the first step gets none and each later one
        // does.
        steps.push_back({gate, std::string(stepLabel(gate)), tone, !steps.empty()});
    }
    return steps;
}

// Measures to the end of the span, with the same last step as stepStrip, so the line and the
// primary steps agree. Step number 2 with a span of 3 gives 4 / stepCount. The result is capped at
// 1 for a span that runs past the final step, and is 1 when there is no current gate.
double progress(std::optional<Gate> current, std::size_t span)
{
    if (!current) return 1;
    const auto last = std::size_t(OnboardingGates::stepNumber(*current)) + std::max<std::size_t>(span, 1) - 1;
    return std::min(1.0, double(last) / OnboardingGates::stepCount);
}

// The continue label depends on whether a gate is still left, while canFinish alone decides
// whether the button is enabled.
Footer footer(const OnboardingFeature::State& state, const OnboardingFeature::Records& records)
{
    return {state.mode.replay ? "Close" : "Do this later",
            state.gate(records.permissions) ? "Continue" : "Start dictating", state.canFinish(records.permissions)};
}

// passedChecks stops at the first gate this rejects. A gate added here also needs a text in
// passedDetailOf and a case in permissionPage.
bool isPermissionGate(Gate gate)
{
    return gate == Gate::location || gate == Gate::microphone || gate == Gate::speech || gate == Gate::accessibility;
}

// A satisfied gate returns early with only doneTitle set, and the other fields keep their
// defaults. Otherwise the switch fills in the button, note, caption and picture action; gates that
// ask for no permission give a page without any of these.
PermissionPage permissionPage(const OnboardingFeature::State& state, const OnboardingFeature::Records& records, Gate gate)
{
    PermissionPage page;
    if (state.isSatisfied(gate, records.permissions)) {
        page.doneTitle = std::string(OnboardingGates::doneTitle(gate));
        return page;
    }
    switch (gate) {
    case Gate::location: {
        const auto advice = advisory(state.location);
        // Without advice for this location the button still gets a title, because its action is
        // set either way.
        page.buttonTitle = advice ? advice->actionTitle : "Open Install Folder";
        page.buttonAction = page.pictureAction = PageAction::revealApplications;
        page.note = "Quit Orvane Dazav, install it (its package, or copy it into ~/.local/bin), and open it from there.";
        page.caption = "WHAT TO DO IN YOUR FILE MANAGER";
        break;
    }
    case Gate::microphone:
    case Gate::speech: {
        page.caption = "WHAT ORVANE WILL CHECK";
        page.pictureAction = PageAction::requestCapture;
        const auto steps = PermissionAdvisory::steps(records.permissions);
        // With no step left, or when the first one concerns accessibility, the page keeps just its
        // caption and picture action; accessibility has a page of its own.
        if (steps.empty() || steps.front().pane == PermissionAdvisory::SettingsPane::accessibility) break;
        const auto& step = steps.front();
        // The remedy decides what the user gets: request gives a button and no note, openSettings
        // gives a button, a pane and a note, and blocked gives a note without a button.
        if (step.remedy != Remedy::blocked) {
            page.buttonTitle = step.actionTitle;
            page.buttonAction = step.remedy == Remedy::request ? PageAction::requestCapture : PageAction::openSettingsPane;
            if (step.remedy == Remedy::openSettings) page.pane = step.pane;
        }
        if (step.remedy != Remedy::request) page.note = step.detail;
        break;
    }
    case Gate::accessibility:
        page.buttonTitle = "Allow Accessibility";
        page.buttonAction = page.pictureAction = PageAction::requestAccessibility;
        page.note = "If you are in a Wayland session, log out and choose an X11 session at the login screen (often "
                    "\u201cGNOME on Xorg\u201d) \u2014 Wayland lets no app listen for your key or type for you.";
        page.caption = "WHAT GETS SWITCHED ON";
        break;
    case Gate::micCheck:
    case Gate::shortcutCheck:
    case Gate::proveIt: break;
    }
    return page;
}

namespace {

std::string_view passedDetailOf(Gate gate)
{
    switch (gate) {
    case Gate::location: return "It runs from a folder that lasts, so what you set up here stays.";
    case Gate::microphone: return "The sound server answers, and there is a microphone to record from.";
    case Gate::speech: return "The US English speech model is installed; recognition runs on this computer.";
    case Gate::accessibility: return "This X11 session lets Orvane hear your key and type for you.";
    case Gate::micCheck:
    case Gate::shortcutCheck:
    case Gate::proveIt: break;
    }
    return "";
}

} // namespace

// Collects consecutive satisfied permission gates, starting at the current one, and ends at the
// first gate that fails, at one that is not a permission gate, or when no gate follows. In a
// replay where the current gate and the next hold but the third fails, the result has two entries,
// which matches a span of 2 in stepStrip.
std::vector<PassedCheck> passedChecks(const OnboardingFeature::State& state, const OnboardingFeature::Records& records)
{
    std::vector<PassedCheck> checks;
    for (auto gate = state.gate(records.permissions);
         gate && isPermissionGate(*gate) && state.isSatisfied(*gate, records.permissions);
         gate = OnboardingGates::next(*gate)) {
        checks.push_back({*gate, std::string(OnboardingGates::doneTitle(*gate)), std::string(passedDetailOf(*gate))});
        // Setup mode stands only at a failing gate; the run continues in a replay alone.
        if (!state.mode.replay) break;
    }
    return checks;
}

// The gates that answer checklist here are the ones checklist() has rows for; keep the two
// switches in step, or a view would draw an empty list.
Mockup mockup(Gate gate)
{
    switch (gate) {
    case Gate::location: return Mockup::dragToApplications;
    case Gate::microphone:
    case Gate::speech:
    case Gate::accessibility: return Mockup::checklist;
    case Gate::micCheck:
    case Gate::shortcutCheck:
    case Gate::proveIt: break;
    }
    return Mockup::none;
}

Checklist checklist(Gate gate)
{
    switch (gate) {
    case Gate::microphone:
        return {"Sound",
                {{"waveform", "Sound server", "PulseAudio or PipeWire answers", false},
                 {"mic", "Microphone", "An input it can record from", false}},
                std::nullopt};
    case Gate::speech:
        return {"Speech recognition",
                {{"character.bubble", "Speech model", "US English, the pocketsphinx-en-us package", false},
                 {"lock.fill", "On this computer", "Nothing you say is sent anywhere", false}},
                std::nullopt};
    case Gate::accessibility:
        return {"Accessibility",
                {{"keyboard", "Keys and typing", "The X session's input and test extensions", false},
                 {"textformat", "Accessibility bus", "Finds the field you type into", true}},
                "only in an X11 session, not Wayland"};
    case Gate::location:
    case Gate::micCheck:
    case Gate::shortcutCheck:
    case Gate::proveIt: break;
    }
    return {};
}

// Row i is ticked once p reaches (i + 1) / rows: with two rows, 0.5 ticks the first and 1 ticks
// both. The negated test also sends not-a-number to 0, and with no rows the loop never divides.
std::size_t checklistDone(double p, std::size_t rows)
{
    if (!(p > 0)) return 0;
    std::size_t done = 0;
    for (std::size_t i = 0; i < rows; ++i)
        if (p >= double(i + 1) / double(rows)) done = i + 1;
    return done;
}

std::string_view dragSource(InstallLocation location)
{
    switch (location) {
    case InstallLocation::translocated: return "Temporary folder";
    case InstallLocation::diskImage: return "Removable drive";
    case InstallLocation::applications:
    case InstallLocation::elsewhere: break;
    }
    return "Where it runs now";
}

// The copy travels from -58 to 58 around the centre as p goes from 0 to 1, and is hidden close to
// both ends. The source dims past the halfway point. The badge appears after 0.9, while the copy
// is still visible until 0.98. p is not clamped here, so the caller keeps it in 0 to 1.
DragScene dragScene(double p)
{
    return {p <= 0.5 ? 1.0 : 0.25, p > 0.02 && p < 0.98, p * dragMiddleWidth - dragMiddleWidth / 2, p > 0.9};
}


int litBars(float level)
{
    if (!(level > 0)) return 0; // silence, negatives and not-a-number
    // The square root lifts quiet speech: a level of 0.25 becomes 0.5 and lights 8 of the 16 bars,
    // where a linear scale would light 4. Levels below 1/256 light none.
    const double shown = std::sqrt(std::min(1.0, double(level)));
    int lit = 0;
    for (int k = 1; k <= meterBars; ++k)
        if (shown >= k / double(meterBars)) lit = k;
    return lit;
}

// The system default takes index 0, so device i sits at option i + 1 and selected counts in
// options, not in inputDevices. If two options share a uid, the later one is selected.
MicCheck micCheck(const OnboardingFeature::State& state)
{
    MicCheck check{"Do you see the bars move while you speak?", {}, std::nullopt};
    if (state.inputDevices.size() < 2) return check;
    check.options.push_back({std::nullopt, "System default"});
    for (const auto& device : state.inputDevices) check.options.push_back({device.uid, device.name});
    for (std::size_t i = 0; i < check.options.size(); ++i)
        if (check.options[i].uid == state.micDeviceUID) check.selected = i;
    return check;
}

KeyCheck keyCheck(const OnboardingFeature::State& state, const OnboardingFeature::Records& records)
{
    // Any activation other than hold gets the tap wording.
    const bool hold = records.hotkeyBinding.activation == HotkeyActivation::hold;
    KeyCheck check;
    check.question = hold ? "Does the key light up while you hold it?" : "Does the key light up when you press it?";
    check.instruction = hold ? "Hold the key while you speak, let go when you are done."
                             : "Tap to start \u2014 nothing to hold. It stops when you tap again, or shortly after "
                               "you stop speaking.";
    if (state.shortcutFailed)
        check.note = "Then the key press is not reaching Orvane. Another app may have claimed it \u2014 try a different "
                     "key, or re-check Accessibility in the previous step.";
    check.chipLabel = records.hotkeyBinding.displayName();
    check.lit = state.shortcutHeld;
    check.showsRecorder = state.recordingShortcut;
    return check;
}

// The cue and the success line follow whether a value is present, and the placeholder follows
// whether its text is empty. A present but empty value therefore shows the placeholder together
// with the success line.
ProofArea proofArea(const std::optional<std::string>& proved)
{
    const std::string text = proved.value_or("");
    return {text, text.empty(), !proved.has_value(), proved.has_value()};
}

std::vector<MockLine> mockConversation()
{
    return {{"Maya", "Did the release notes go out?"}, {"Theo", "Checking now \u2014 one sec."}};
}

std::string_view finishedNote(bool hasTray)
{
    if (hasTray) return "Close this window and Orvane keeps listening from its icon in your desktop\u2019s system tray.";
    return "Close this window and Orvane keeps listening: with no system tray on this desktop, the window only "
           "minimises, and its menu stays in it.";
}

// Compares each use with the optional choice, so no row is selected until one has been made.
std::vector<FirstUseRow> firstUseRows(const std::optional<OnboardingFeature::FirstUse>& chosen)
{
    std::vector<FirstUseRow> rows;
    for (auto use : OnboardingFeature::allFirstUses)
        rows.push_back({use, std::string(OnboardingFeature::title(use)), std::string(OnboardingFeature::subtitle(use)),
                        chosen == use});
    return rows;
}

} // namespace orvane::OnboardingPresenter
