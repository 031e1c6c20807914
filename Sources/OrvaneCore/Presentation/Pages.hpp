#pragma once

// What the main window's pages show, computed from the root state without Qt. The views only lay these
// values out; every text, figure and bar they draw comes from here.

#include "HotkeyKit/HotkeyBinding.hpp"
#include "InsertionKit/TargetApp.hpp"
#include "OrvaneCore/Features/OnboardingFeature.hpp"
#include "OrvaneCore/Models/AgentInstall.hpp"
#include "OrvaneCore/Models/Calendar.hpp"
#include "OrvaneCore/Models/DictationRecord.hpp"
#include "OrvaneCore/Models/PermissionsSnapshot.hpp"
#include "OrvaneCore/Models/Scratchpad.hpp"
#include "OrvaneCore/Models/StyleRules.hpp"
#include "OrvaneCore/Models/TextRules.hpp"
#include "OrvaneCore/Models/UsageStats.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

// ---- shell -----------------------------------------------------------------------------------------------

namespace MainWindowPages {

enum class Section { home, insights, voice, dictionary, snippets, style, transforms, scratchpad, agent };

struct SectionInfo {
    Section section;
    std::string_view rawValue;
    std::string_view title;
    std::string_view symbol; // drawn by the sidebar: "mic", "chart.bar", …
};

// The nine pages in sidebar order.
const std::array<SectionInfo, 9>& sections();
const SectionInfo& info(Section section);
std::optional<Section> sectionFromRaw(std::string_view raw);
// Where a recorded first use sends the window; nothing for none.
std::optional<Section> firstUseSection(std::optional<OnboardingFeature::FirstUse> firstUse);

} // namespace MainWindowPages

// ---- shared ----------------------------------------------------------------------------------------------

// An integer with the locale's grouping separator between thousands: 12,480.
std::string groupedInteger(std::int64_t value, std::string_view separator = ",");

// One bar of a words-per-day chart: the busiest day fills the height, a day without words keeps a stub.
struct ChartBar {
    Date date;
    std::int64_t words = 0;
    double height = 0;
    bool filled = false;
};
std::vector<ChartBar> chartBars(const std::vector<UsageStats::Day>& days, double height, double stub = 3);
// The days under a chart's bars, one per bar, in the locale's words: a week by its abbreviated weekdays
// ("Mon"), a longer span by day and month ("Dec 9") under about six evenly spaced bars, the last always
// among them; the rest are empty. An empty locale is the user's.
std::vector<std::string> dayLabels(const std::vector<ChartBar>& bars, const Calendar& calendar,
                                   std::string_view locale = {});

// ---- Dictation home --------------------------------------------------------------------------------------

namespace HomePage {

inline constexpr double weekChartHeight = 42;
inline constexpr std::size_t recentLimit = 4;

struct Headline {
    std::string lead;      // "Hold" / "Press"
    std::string keyLabel;  // the binding's display name: "Alt+Space", "right Alt"
    std::string tail;      // "and talk." / "then talk."
    std::string firstStep; // "Hold the key" / "Press the key"
};
std::string keyLabel(const HotkeyBinding& binding);
Headline headline(const HotkeyBinding& binding);

struct Figure {
    std::string value;
    std::string label;
};
// Total words, dictations and this week's words.
std::array<Figure, 3> figures(const UsageStats& stats, Date now, const Calendar& calendar,
                              std::string_view separator = ",");
std::vector<ChartBar> weekBars(const UsageStats& stats, Date now, const Calendar& calendar);

// The first missing permission and what its button does; nothing when all three are granted.
struct PermissionStep {
    using Remedy = PermissionAdvisory::Remedy;
    PermissionAdvisory::SettingsPane pane = PermissionAdvisory::SettingsPane::microphone;
    std::string title;
    std::string detail;
    std::string actionTitle;
    Remedy remedy = Remedy::openSettings;
    bool operator==(const PermissionStep&) const = default;
};
std::optional<PermissionStep> permissionStep(const PermissionsSnapshot& permissions);

std::vector<DictationRecord> recentRecords(const std::vector<DictationRecord>& newestFirst);

inline constexpr std::string_view heardSample =
    "um so let's — let's rebase onto main and then uh run git status before we push";
inline constexpr std::string_view typedSample = "Let's rebase onto main, then run git status before we push.";

} // namespace HomePage

// ---- Insights --------------------------------------------------------------------------------------------

namespace InsightsPage {

enum class Tab { usage, apps };

inline constexpr double chartHeight = 130;
inline constexpr std::size_t appLimit = 5;

std::string_view spanTitle(UsageStats::Span span);
std::string_view tabTitle(Tab tab);
// "1h 5m", "25m", "4m 10s", "0s": hours and minutes from an hour up, else minutes and seconds; zeros left out.
std::string durationText(double seconds);
double barSpacing(std::size_t bars);
// A bar's help text: its day in the locale's abbreviated date style, then the words ("Dec 15, 2026: 12
// words" in en_US). An empty locale is the user's.
std::string barHelp(const ChartBar& bar, const Calendar& calendar, std::string_view locale = {});

struct Figure {
    std::string value;
    std::string caption;
    std::optional<std::string> note;
};

struct Content {
    bool nothingYet = false; // no dictation recorded on any day
    std::array<Figure, 3> figures;
    std::vector<ChartBar> bars;
    double spacing = 4;
    std::vector<std::pair<std::string, std::int64_t>> apps; // most first, ties by name
};
Content content(const UsageStats& stats, UsageStats::Span span, Date now, const Calendar& calendar,
                std::string_view separator = ",");

// Under the figures: these counts keep no text, but History and the scratchpad do, and where.
inline constexpr std::string_view privacyNote =
    "Counted on this computer, from the words Orvane typed for you. No transcripts are kept here, and none of it "
    "is sent anywhere. History keeps the text of your last 50 dictations and the Scratchpad your notes, both in "
    "~/.local/share/Orvane: Clear history in Settings \u203a History empties the first, and a note\u2019s "
    "trash button deletes it.";

} // namespace InsightsPage

// ---- Snippets and Transforms -----------------------------------------------------------------------------

namespace RulesPage {

struct Hero {
    std::string headline;
    std::string italicTail;
    std::string subtitle;
    std::vector<std::pair<std::string, std::string>> examples;
};

std::string_view title(TextRule::Kind kind);
Hero hero(TextRule::Kind kind);

struct Composer {
    std::string title;
    std::string triggerCaption;
    std::string replacementCaption;
    std::string commitTitle;
};
Composer composer(TextRule::Kind kind, bool editing);
// A trigger with something besides spaces and tabs, and a replacement that is not empty.
bool canCommit(std::string_view trigger, std::string_view replacement);

// What a transform card says under its trigger: the replacement, or that the word is kept as it is.
struct TransformBody {
    std::string text;
    bool alwaysSpelled = false;
};
TransformBody transformBody(const TextRule& rule);

inline constexpr std::string_view alwaysSpelled = "Always spelled this way";
inline constexpr std::string_view transformsInfo =
    "Words from your dictionary are already here. Orvane also learns terms on its own — those live under Dictionary.";

} // namespace RulesPage

// ---- Style -----------------------------------------------------------------------------------------------

namespace StylePage {

struct LegendRow {
    StyleRules::Style style;
    std::string title;
    std::string description;
};
// The three styles, in the order every picker and the legend use.
const std::array<LegendRow, 3>& legend();
std::string_view title(StyleRules::Style style);

struct CurrentApp {
    std::string bundleID; // as the target holds it
    std::string label;    // "Set for <name>"
    StyleRules::Style style = StyleRules::Style::automatic;
};
std::optional<CurrentApp> currentApp(const std::optional<TargetApp>& target, const StyleRules& rules);
// The app the current app's row offers an override for: the dictation's target while one is under way, else
// the app of the newest dictation that went to another app, so the row is there while the page is looked at.
std::optional<TargetApp> styleTarget(const std::optional<TargetApp>& target,
                                     const std::vector<DictationRecord>& newestFirst);

struct OverrideRow {
    std::string bundleID;
    StyleRules::Style style = StyleRules::Style::automatic;
    bool divider = true;
};
std::vector<OverrideRow> overrideRows(const StyleRules& rules);

} // namespace StylePage

// ---- Scratchpad ------------------------------------------------------------------------------------------

namespace ScratchpadPage {

// Under "Nothing yet." while there is no note; the page is already open, so it says what dictating does.
inline constexpr std::string_view emptySentence =
    "Dictate while this page is open \u2014 what you say is kept here rather than typed into another app.";

// The open note, else the newest; nothing without notes.
std::optional<ScratchpadNote> displayedNote(const Scratchpad& scratchpad, const std::optional<Uuid>& openNote);

struct Row {
    Uuid id;
    std::string title;
    Date modified;
    bool highlighted = false;
};
std::vector<Row> rows(const Scratchpad& scratchpad, const std::optional<Uuid>& openNote);

} // namespace ScratchpadPage

// ---- Agent -----------------------------------------------------------------------------------------------

namespace AgentPage {

inline constexpr std::string_view exampleAddress = "sam@example.com";

std::vector<std::string> exampleRequests();
std::vector<std::string> commandLines();
// The example in typographic quotes, as its row shows it.
std::string quoted(std::string_view example);

struct InstallRow {
    std::string buttonTitle; // "Reinstall" while installed and nothing was pressed this visit
    std::optional<std::string> status;
    bool failed = false;
};
InstallRow installRow(bool isInstalled, const std::optional<AgentInstall::Outcome>& outcome);

} // namespace AgentPage

} // namespace orvane
