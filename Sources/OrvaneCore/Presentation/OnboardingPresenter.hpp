#pragma once

// What the setup screens show, as plain values: the step strip, the footer, each gate's page, the checks,
// the first dictation and the finished page. The views draw these and send the actions they name.

#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Presentation/OrvaneTheme.hpp"

#include <optional>
#include <string>
#include <vector>

namespace orvane::OnboardingPresenter {

// ---- surfaces ------------------------------------------------------------------------------

constexpr Rgba panel(ColorScheme scheme) { return OrvaneTheme::cardFill(scheme); }
constexpr Rgba stage(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? Rgba{0.039, 0.055, 0.102, 1} : Rgba{0.910, 0.918, 0.937, 1};
}
constexpr Rgba well(ColorScheme scheme) { return OrvaneTheme::insetFill(scheme); }
Rgba tertiary(ColorScheme scheme);
Rgba quaternary(ColorScheme scheme);

inline constexpr double leftColumnWidth = 460;
inline constexpr double maxCardWidth = 420;

// ---- frame ---------------------------------------------------------------------------------

enum class Tone { primary, secondary, ahead };
Rgba color(Tone tone, ColorScheme scheme);

std::string_view stepLabel(OnboardingGate gate);

struct Step {
    OnboardingGate gate;
    std::string label;
    Tone tone;
    bool chevronBefore;
    bool operator==(const Step&) const = default;
};
// `span` steps from the current one are shown as current together (a page of passed checks).
std::vector<Step> stepStrip(std::optional<OnboardingGate> current, std::size_t span = 1);
// How much of the strip's width the progress line covers.
double progress(std::optional<OnboardingGate> current, std::size_t span = 1);

struct Footer {
    std::string skipLabel;
    std::string continueLabel;
    bool continueEnabled;
    bool operator==(const Footer&) const = default;
};
Footer footer(const OnboardingFeature::State& state, const OnboardingFeature::Records& records);

// ---- permission pages ----------------------------------------------------------------------

// What the page's main button sends.
enum class PageAction { revealApplications, requestCapture, openSettingsPane, requestAccessibility };

struct PermissionPage {
    // Set when the gate already holds: the check-marked done title, and nothing else on either side.
    std::optional<std::string> doneTitle;
    std::optional<std::string> buttonTitle;
    PageAction buttonAction = PageAction::requestCapture;
    std::optional<PermissionAdvisory::SettingsPane> pane; // for openSettingsPane
    std::optional<std::string> note;
    std::string caption;
    // What a click on the picture sends.
    PageAction pictureAction = PageAction::requestCapture;
    bool operator==(const PermissionPage&) const = default;
};
inline constexpr const char* nothingToDo = "Nothing to do here \u2014 carry on.";
bool isPermissionGate(OnboardingGate gate);
PermissionPage permissionPage(const OnboardingFeature::State& state, const OnboardingFeature::Records& records, OnboardingGate gate);

// ---- passed checks -------------------------------------------------------------------------

// A replayed permission gate that already holds leaves the user nothing to do: it shows together with the
// permission gates after it that hold too, as one page of passed checks, and Continue steps past all of
// them. Empty where the current gate needs the user (always so in setup mode, which stops only at a gate
// that fails).
struct PassedCheck {
    OnboardingGate gate;
    std::string title;
    std::string detail;
    bool operator==(const PassedCheck&) const = default;
};
std::vector<PassedCheck> passedChecks(const OnboardingFeature::State& state, const OnboardingFeature::Records& records);
inline constexpr const char* passedTitle = "Already working";
inline constexpr const char* passedDetail =
    "These checks passed on this computer, so there is nothing to do for them.";

// ---- gate illustrations --------------------------------------------------------------------

// No desktop asks the user in a dialog for these: the permission pages picture what Orvane checks, or
// switches on, instead.
enum class Mockup { none, dragToApplications, checklist };
Mockup mockup(OnboardingGate gate);

struct ChecklistRow {
    std::string symbol;
    std::string title;
    std::string detail;
    bool isSwitch = false; // switched on, rather than found
    bool operator==(const ChecklistRow&) const = default;
};
struct Checklist {
    std::string title;
    std::vector<ChecklistRow> rows;
    std::optional<std::string> footer;
    bool operator==(const Checklist&) const = default;
};
Checklist checklist(OnboardingGate gate);
// How many rows are ticked at the picture's moment p, 0…1: one after the other, all of them at 1.
std::size_t checklistDone(double p, std::size_t rows);

// The drag scene at progress p, 0…1.
struct DragScene {
    double sourceOpacity;
    bool copyVisible;
    double copyOffset; // from the middle's centre
    bool badgeShown;
    bool operator==(const DragScene&) const = default;
};
inline constexpr double dragMiddleWidth = 116;
DragScene dragScene(double p);

// Where the copy runs from, under the picture's source tile.
std::string_view dragSource(InstallLocation location);
inline constexpr const char* dragTarget = "~/.local/bin";

// ---- checks --------------------------------------------------------------------------------

inline constexpr int meterBars = 16;
// How many bars are lit for a level: the square root of the clamped level against k/16.
int litBars(float level);

struct PickerOption {
    std::optional<std::string> uid;
    std::string title;
    bool operator==(const PickerOption&) const = default;
};
struct MicCheck {
    std::string question;
    // Empty with fewer than two devices: no picker.
    std::vector<PickerOption> options;
    // Index into options of the shown selection; none when the stored device is gone.
    std::optional<std::size_t> selected;
    bool operator==(const MicCheck&) const = default;
};
MicCheck micCheck(const OnboardingFeature::State& state);

struct KeyCheck {
    std::string question;
    std::string instruction;
    std::optional<std::string> note;
    std::string chipLabel;
    bool lit;
    bool showsRecorder;
    bool operator==(const KeyCheck&) const = default;
};
inline constexpr const char* holdSegment = "Hold to talk";
inline constexpr const char* toggleSegment = "Tap to start and stop";
KeyCheck keyCheck(const OnboardingFeature::State& state, const OnboardingFeature::Records& records);

// ---- first dictation and the finished page ---------------------------------------------------

struct ProofArea {
    std::string text;
    bool showsPlaceholder;
    bool showsCue;
    bool showsSuccess;
    bool operator==(const ProofArea&) const = default;
};
inline constexpr const char* proofPlaceholder = "Your words will appear here";
inline constexpr const char* proofCue = "Hold the key and talk \u2014 it lands here";
inline constexpr const char* proofSuccess = "That worked \u2014 everything is set up.";
inline constexpr const char* proveInstruction = "Hold it and say something.";
inline constexpr const char* mockWindowTitle = "Anywhere you type";
ProofArea proofArea(const std::optional<std::string>& proved);

struct MockLine {
    std::string name;
    std::string text;
};
std::vector<MockLine> mockConversation();

inline constexpr const char* finishedTitle = "You're all set.";
// Where the app goes when its window closes: the tray where the desktop has one, else the window only
// minimises.
std::string_view finishedNote(bool hasTray);
inline constexpr const char* finishedQuestion = "What do you want to use it for first?";

struct FirstUseRow {
    OnboardingFeature::FirstUse use;
    std::string title;
    std::string subtitle;
    bool selected;
    bool operator==(const FirstUseRow&) const = default;
};
std::vector<FirstUseRow> firstUseRows(const std::optional<OnboardingFeature::FirstUse>& chosen);

} // namespace orvane::OnboardingPresenter
